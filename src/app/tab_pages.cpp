#include "app/tab_pages.h"

#include "ui/text_area.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvenil {
namespace {

constexpr int page_padding = 10;
constexpr int button_padding = 5;

} // namespace

QWidget* make_single_button_page(QPushButton* button) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(page_padding, page_padding, page_padding, page_padding);
    layout->setSpacing(0);
    layout->addSpacing(button_padding);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addSpacing(button_padding);
    layout->addStretch(1);
    return page;
}

PvtPage make_pvt_page(const QList<QPushButton*>& buttons) {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(page_padding, page_padding, page_padding, page_padding);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);

    int column = 0;
    for (QPushButton* button : buttons) {
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(button_padding, button_padding, button_padding, button_padding);
        cell->addWidget(button, 0, Qt::AlignHCenter);
        layout->addLayout(cell, 0, column);
        ++column;
    }

    auto* text = new TextArea(90, 20, page);
    text->setObjectName(QStringLiteral("pvt_textbox"));
    text->setWordWrapMode(QTextOption::WordWrap);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Its size in characters and lines holds however large the window grows: the buttons and the area keep to
    // the top left corner, and the rest of the page stays empty. A window made smaller than that (800 × 600)
    // shrinks the area rather than cutting the page off.
    text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* text_cell = new QVBoxLayout;
    text_cell->setContentsMargins(0, page_padding, 0, page_padding);
    text_cell->addWidget(text);
    layout->addLayout(text_cell, 1, 0, 1, column);
    layout->setColumnStretch(column, 1);
    layout->setRowStretch(2, 1);
    return {page, text};
}

} // namespace orvenil
