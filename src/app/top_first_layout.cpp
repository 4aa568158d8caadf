/*
 * Stacks two layouts and shares the height between them in setGeometry, while the size queries add
 * up heights and take the largest width. The items belong to this layout from addItem until takeAt
 * hands them out, and whatever is left is deleted with it.
 */
#include "app/top_first_layout.h"

#include <algorithm>

namespace orvenil {

TopFirstLayout::TopFirstLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TopFirstLayout::~TopFirstLayout() {
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void TopFirstLayout::add_layout(QLayout* layout) {
    // Makes this layout the parent, which addItem alone would not do.
    addChildLayout(layout);
    addItem(layout);
}

void TopFirstLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* TopFirstLayout::itemAt(int index) const {
    // value() gives null for an index out of range, as Qt expects when it walks the items.
    return items_.value(index);
}

QLayoutItem* TopFirstLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int TopFirstLayout::count() const {
    return int(items_.size());
}

QSize TopFirstLayout::sizeHint() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        size = QSize(std::max(size.width(), hint.width()), size.height() + hint.height());
    }
    return size;
}

QSize TopFirstLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        const QSize minimum = item->minimumSize();
        size = QSize(std::max(size.width(), minimum.width()), size.height() + minimum.height());
    }
    return size;
}

Qt::Orientations TopFirstLayout::expandingDirections() const {
    return Qt::Horizontal | Qt::Vertical;
}

void TopFirstLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (items_.isEmpty()) {
        return;
    }
    QLayoutItem* top = items_.first();
    QLayoutItem* bottom = items_.size() > 1 ? items_.at(1) : nullptr;
    int bottom_height = 0;
    if (bottom != nullptr) {
        const int smallest = bottom->minimumSize().height();
        // Keeps the upper bound from falling below the lower one, which std::clamp requires.
        const int preferred = std::max(smallest, bottom->sizeHint().height());
        // With a top hint of 700 and a bottom between 60 and 150, a height of 800 gives the bottom
        // 100; at 740 it keeps 60 and the top shrinks to 680.
        bottom_height = std::clamp(rect.height() - top->sizeHint().height(), smallest, preferred);
    }
    const int top_height = std::max(0, rect.height() - bottom_height);
    top->setGeometry(QRect(rect.left(), rect.top(), rect.width(), top_height));
    if (bottom != nullptr) {
        bottom->setGeometry(QRect(rect.left(), rect.top() + top_height, rect.width(), bottom_height));
    }
}

} // namespace orvenil
