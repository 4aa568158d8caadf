#include "ui/post_to_ui.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orvenil {

void post_to_ui(std::function<void()> callback) {
    // A queued call on the application object runs in the UI thread's event loop, in posting order.
    QMetaObject::invokeMethod(qApp, std::move(callback), Qt::QueuedConnection);
}

} // namespace orvenil
