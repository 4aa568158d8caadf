#include "app/tab_pages.h"

#include "ui/text_area.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvenil {
namespace {

constexpr int page_padding = 10;
constexpr int button_padding = 5;

QPushButton* make_button(const QString& caption, const QString& operation, const char* role,
                         QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(operation);
    button->setProperty("role", QString::fromLatin1(role));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QWidget* make_single_button_page(const QString& caption, const QString& operation, const char* role) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(page_padding, page_padding, page_padding, page_padding);
    layout->setSpacing(0);
    layout->addSpacing(button_padding);
    layout->addWidget(make_button(caption, operation, role, page), 0, Qt::AlignHCenter);
    layout->addSpacing(button_padding);
    layout->addStretch(1);
    return page;
}

QWidget* make_pvt_page() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(page_padding, page_padding, page_padding, page_padding);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);

    const struct {
        const char* caption;
        const char* operation;
        const char* role;
    } buttons[] = {{"Старт PVT", "start_pvt", "success"},
                   {"Стоп PVT", "stop_pvt", "danger"},
                   {"Сохранить", "save_pvt_to_file", "primary"}};
    int column = 0;
    for (const auto& entry : buttons) {
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(button_padding, button_padding, button_padding, button_padding);
        cell->addWidget(make_button(QString::fromUtf8(entry.caption), QString::fromLatin1(entry.operation),
                                    entry.role, page),
                        0, Qt::AlignHCenter);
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
    return page;
}

} // namespace orvenil
