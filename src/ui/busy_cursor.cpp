/*
 * Sets Qt's override cursor on construction and restores it on destruction; shown_ records whether
 * this object set one, so that a restore never undoes another's cursor.
 */
#include "ui/busy_cursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace orvenil {

BusyCursor::BusyCursor(Qt::CursorShape shape) {
    // The cast gives null for a missing application and for a plain QCoreApplication alike.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    shown_ = application != nullptr && QThread::currentThread() == application->thread();
    if (shown_) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
}

BusyCursor::~BusyCursor() {
    if (shown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace orvenil
