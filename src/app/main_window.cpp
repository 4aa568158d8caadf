#include "app/main_window.h"

#include "app/about_box.h"
#include "app/device_buttons.h"
#include "app/port_selector.h"
#include "app/tab_pages.h"
#include "app/top_first_layout.h"
#include "app/window_placement.h"
#include "device/converter_runner.h"
#include "route/ui/route_editor_frame.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "ui/settings.h"
#include "ui/shell.h"
#include "ui/text_area.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace orvenil {
namespace {

constexpr QSize initial_size(950, 850);
constexpr int window_margin = 10;
constexpr int strip_padding = 5;
constexpr int smallest_tab_font_pixels = 9;
// Room the tab widget's frame takes beside the bar.
constexpr int tab_frame_reserve = 4;

const QString port_key = QStringLiteral("port");
const QString geometry_key = QStringLiteral("main_window/geometry");
const QString maximised_key = QStringLiteral("main_window/maximised");

// Sets the largest tab font, from the body text's size down, at which all labels fit the width side by side.
// The default fonts differ much in width (DejaVu Sans on Linux is far wider than Segoe UI on Windows), so no
// one fixed size suits both.
void fit_tab_labels(QTabBar& bar, int width) {
    bar.ensurePolished();
    QFont font = bar.font();
    for (int pixels = QFontInfo(font).pixelSize(); pixels >= smallest_tab_font_pixels; --pixels) {
        font.setPixelSize(pixels);
        bar.setFont(font);
        if (bar.sizeHint().width() <= width) {
            return;
        }
    }
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("root"));
    setWindowTitle(QStringLiteral("Orvenil"));
    resize(initial_size);

    // The tabs are laid out first: when the window is too low for both, the bottom strip gives up its
    // height before the tabs do.
    auto* layout = new TopFirstLayout(this);
    build_tabs();
    auto* tab_area = new QVBoxLayout;
    tab_area->setContentsMargins(window_margin, window_margin, window_margin, window_margin);
    tab_area->addWidget(tabs_);
    layout->add_layout(tab_area);
    layout->add_layout(build_bottom_strip());

    register_shell_widgets(combo_, log_text_);
    register_pvt_textbox(pvt_textbox_);
    choose_listed_port(*combo_, open_settings()->value(port_key).toString());
}

void MainWindow::open() {
    const WindowPlacement placement = remembered_placement().value_or(placement_on_screen());
    setGeometry(placement.geometry);
    if (placement.maximised) {
        showMaximized();
    } else {
        show();
    }
}

std::optional<WindowPlacement> MainWindow::remembered_placement() const {
    const std::unique_ptr<QSettings> settings = open_settings();
    const QRect geometry = settings->value(geometry_key).toRect();
    if (!fits_a_screen(geometry)) {
        return std::nullopt;
    }
    return WindowPlacement{geometry, settings->value(maximised_key).toBool()};
}

WindowPlacement MainWindow::placement_on_screen() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        return {QRect(QPoint(), initial_size), false};
    }
    return initial_placement(initial_size, screen->availableGeometry());
}

void MainWindow::remember_state() const {
    const std::unique_ptr<QSettings> settings = open_settings();
    settings->setValue(geometry_key, normalGeometry());
    settings->setValue(maximised_key, isMaximized());
    settings->setValue(port_key, combo_->currentText());
}

void MainWindow::build_tabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    // Every label stays whole, never elided: the tab font is fitted so that all fit the initial width, and a
    // narrower window gets scroll arrows, so that no tab becomes unreachable.
    tabs_->tabBar()->setUsesScrollButtons(true);
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    tabs_->tabBar()->setExpanding(true);

    auto* device_buttons = new DeviceButtons(this);
    add_device_tabs(*device_buttons, TabGroup::before_panels);
    tabs_->addTab(new SonarAnalyzerFrame, QString::fromUtf8("Анализ эхолота"));
    tabs_->addTab(new RouteEditorFrame, QString::fromUtf8("Редактор маршрутов"));
    add_device_tabs(*device_buttons, TabGroup::after_panels);
    tabs_->setCurrentIndex(0);
    fit_tab_labels(*tabs_->tabBar(), initial_size.width() - 2 * window_margin - tab_frame_reserve);
}

void MainWindow::add_device_tabs(DeviceButtons& buttons, TabGroup group) {
    for (const DeviceTab& tab : device_tabs(group)) {
        QList<QPushButton*> made;
        for (const DeviceOperation& operation : tab.operations) {
            made << buttons.make(operation);
        }
        tabs_->addTab(make_device_page(tab, made), QString::fromUtf8(tab.label));
    }
}

// The live capture's tab holds its buttons in a row above the capture's text area; every other device tab
// holds one button.
QWidget* MainWindow::make_device_page(const DeviceTab& tab, const QList<QPushButton*>& buttons) {
    const bool live_capture = std::any_of(tab.operations.begin(), tab.operations.end(), [](const auto& row) {
        return row.converter == ConverterUse::live_capture;
    });
    if (!live_capture) {
        return make_single_button_page(buttons.front());
    }
    const PvtPage page = make_pvt_page(buttons);
    pvt_textbox_ = page.text;
    return page.page;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    remember_state();
    // A converter still running would keep the program waiting for it; the operation that started it ends
    // without a word.
    stop_converter_runs();
    emit closing();
}

QLayout* MainWindow::build_bottom_strip() {
    // The strip's own 10 px margins plus each widget's padding: 5 px around the selector, 10 px around the
    // log.
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(window_margin + strip_padding, strip_padding, 2 * window_margin, strip_padding);
    strip->setSpacing(strip_padding + window_margin);

    strip->addLayout(build_port_column());

    log_text_ = new TextArea(80, 8, this);
    log_text_->setObjectName(QStringLiteral("log_text"));
    // The scroll bar tells the user that there is more above (a converter's error text alone can be longer
    // than the log is high).
    log_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->addWidget(log_text_, 1);
    return strip;
}

// The label beside the selector, and below it the button that reads the ports anew and "О программе": the
// strip keeps the log's width and its smallest height.
QLayout* MainWindow::build_port_column() {
    combo_ = make_port_selector(listed_port_names(), this);
    auto* label = new QLabel(QStringLiteral("Порт:"), this);
    label->setObjectName(QStringLiteral("port_label"));
    label->setBuddy(combo_);
    auto* selector_row = new QHBoxLayout;
    selector_row->setSpacing(strip_padding);
    selector_row->addWidget(label);
    selector_row->addWidget(combo_);

    refresh_ports_ = new QToolButton(this);
    refresh_ports_->setObjectName(QStringLiteral("refresh_ports"));
    refresh_ports_->setText(QStringLiteral("Обновить"));
    refresh_ports_->setToolTip(QStringLiteral("Обновить список портов"));
    refresh_ports_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(refresh_ports_, &QToolButton::clicked, this,
            [this] { set_listed_ports(*combo_, listed_port_names()); });
    auto* about = new QToolButton(this);
    about->setObjectName(QStringLiteral("about"));
    about->setText(QStringLiteral("О программе"));
    about->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(about, &QToolButton::clicked, this, [this] { show_about(this); });
    auto* button_row = new QHBoxLayout;
    button_row->setSpacing(strip_padding);
    button_row->addWidget(refresh_ports_);
    button_row->addWidget(about);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(strip_padding);
    column->addLayout(selector_row);
    column->addLayout(button_row);
    column->addStretch(1);
    return column;
}

} // namespace orvenil
