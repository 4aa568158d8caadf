// The sonar tab's list of chosen files, with drops and removal.

#include "sonar/ui/sonar_file_list.h"

#include "ui/dropped_files.h"

#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <utility>

namespace orvenil {
namespace {

// Turns drops, the Delete key and a context menu entry into calls of the two callbacks given at
// construction; it changes no rows itself, leaving that to their owner.
constexpr int list_lines = 6;

} // namespace

SonarFileList::SonarFileList(QWidget* parent, std::function<void(const QStringList&)> add,
                             std::function<void()> remove)
    : QListWidget(parent), add_(std::move(add)), remove_(std::move(remove)) {
    setAcceptDrops(true);
    // Rows cannot be dragged, so their order changes only through the owner.
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* removal = new QAction(QStringLiteral("Удалить из списка"), this);
    removal->setObjectName(QStringLiteral("remove_files"));
    QObject::connect(removal, &QAction::triggered, this, [this] { remove_(); });
    addAction(removal);
    // Qt builds the menu from the actions added to the widget.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QSize SonarFileList::sizeHint() const {
    const int frame = 2 * frameWidth();
    // With a line spacing of 16 and a frame of 1 this gives 6 * 16 + 2 + 4 = 102 pixels.
    return {QListWidget::sizeHint().width(), list_lines * fontMetrics().lineSpacing() + frame + 4};
}

void SonarFileList::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out so that Delete there works too; with Shift or Ctrl the key
    // goes to the base class.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        remove_();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SonarFileList::dragEnterEvent(QDragEnterEvent* event) {
    answer_drag(event);
}

void SonarFileList::dragMoveEvent(QDragMoveEvent* event) {
    answer_drag(event);
}

void SonarFileList::dropEvent(QDropEvent* event) {
    const QStringList files = dropped_gpx_files(*event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    add_(files);
}

// Serves enter and move events alike, since QDragEnterEvent derives from QDragMoveEvent.
void SonarFileList::answer_drag(QDragMoveEvent* event) {
    if (dropped_gpx_files(*event->mimeData()).isEmpty()) {
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
}

} // namespace orvenil
