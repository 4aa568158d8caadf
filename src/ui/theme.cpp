/*
 * Gives the application one dark look through three layers: the Fusion style, a palette, and a
 * style sheet for the details a palette cannot express, such as rounded corners, padding and hover
 * states. The palette and the sheet draw on the same theme colours, so a colour changed there
 * reaches both. Some greys, such as those of plain buttons and scroll bar handles, are written
 * directly in the sheet and have to be changed there. apply_dark_theme() puts the layers in place,
 * registering the resources first.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

// Outside any namespace, as Qt requires of Q_INIT_RESOURCE.
static void init_theme_resources() {
    // Explicit registration matters when the resources are linked from a static library, where the
    // linker may drop the automatic one.
    Q_INIT_RESOURCE(theme);
}

namespace orvenil {
namespace {

QPalette dark_palette() {
    QPalette palette;
    palette.setColor(QPalette::Window, theme::window);
    palette.setColor(QPalette::WindowText, theme::text);
    palette.setColor(QPalette::Base, theme::field);
    palette.setColor(QPalette::AlternateBase, theme::surface);
    palette.setColor(QPalette::ToolTipBase, theme::surface);
    palette.setColor(QPalette::ToolTipText, theme::text);
    palette.setColor(QPalette::PlaceholderText, theme::muted_text);
    palette.setColor(QPalette::Text, theme::text);
    palette.setColor(QPalette::Button, theme::surface);
    palette.setColor(QPalette::ButtonText, theme::text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, theme::border.lighter(130));
    palette.setColor(QPalette::Midlight, theme::border);
    palette.setColor(QPalette::Mid, theme::surface);
    palette.setColor(QPalette::Dark, theme::window.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, theme::primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, theme::primary.lighter(130));
    // The calls above set a role for all colour groups at once, so these Disabled overrides must
    // come after them or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, theme::disabled_text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, theme::border);
    return palette;
}

// The colour a share of the way from `from` to `to`.
QColor mixed(const QColor& from, const QColor& to, double share) {
    // Adding 0.5 makes the cast round to the nearest value instead of cutting off: from 40 to 46
    // with share 0.3 gives 41.8, stored as 42. This also holds when b is below a, since the sum
    // stays positive for shares between 0 and 1.
    const auto channel = [share](int a, int b) { return int(a + (b - a) * share + 0.5); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// Hovered and pressed buttons turn darker, never lighter, so their white text keeps its contrast. A disabled
// one keeps a dim trace of its colour (as "Отмена" while nothing runs), so that it does not look pressable.
QString role_rules(const char* role, const QColor& colour) {
    // The selector matches a dynamic property called role; a button whose property changes after
    // it has been styled needs its style polished again to show it. Hover, pressed and disabled
    // rules weigh the same, so the later one wins: pressed must follow hover, because a button
    // under the mouse is usually both.
    return QStringLiteral(
               "QPushButton[role=\"%1\"] { background: %2; border-color: %2; color: white; }\n"
               "QPushButton[role=\"%1\"]:hover { background: %3; border-color: %3; }\n"
               "QPushButton[role=\"%1\"]:pressed { background: %4; border-color: %4; }\n"
               "QPushButton[role=\"%1\"]:disabled { background: %5; border-color: %5; color: %6; }\n")
        .arg(QLatin1String(role), colour.name(), colour.darker(115).name(), colour.darker(135).name(),
             mixed(theme::surface, colour, 0.3).name(), theme::disabled_text.lighter(125).name());
}

QString style_sheet() {
    // Modest tab padding: ten labels share the window's initial width.
    QString sheet = QStringLiteral(R"(
QToolTip { color: %text; background: %surface; border: 1px solid %border; }
QTabWidget::pane { background: %surface; border: 1px solid %border; border-radius: 6px; top: -1px; }
QTabBar::tab { color: %muted; background: transparent; padding: 7px 5px 6px 5px;
               border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:hover { color: %text; background: %surface; }
QTabBar::tab:selected { color: white; background: %surface; border-bottom: 2px solid %primary; }
QPushButton { color: %text; background: #343940; border: 1px solid #454b54; border-radius: 5px;
              padding: 6px 14px; min-height: 18px; }
QPushButton:hover { background: #3d434b; }
QPushButton:pressed { background: #2b2f35; }
QPushButton:disabled { color: %disabled; background: #2a2d32; border-color: #33373d; }
QPlainTextEdit, QTextEdit, QListWidget, QListView, QLineEdit, QComboBox {
    color: %text; background: %field; border: 1px solid %border; border-radius: 5px;
    selection-background-color: %primary; selection-color: white; }
QPlainTextEdit:focus, QTextEdit:focus, QListWidget:focus, QLineEdit:focus, QComboBox:focus { border-color: %primary; }
QLineEdit:disabled, QComboBox:disabled { color: %disabled; }
QComboBox { padding: 4px 6px; }
QComboBox QLineEdit { border: none; background: transparent; padding: 0; }
QComboBox::drop-down { border: none; background: transparent; width: 22px; }
QComboBox::down-arrow { image: url(:/orvenil/arrow_down.xpm); width: 10px; height: 5px; }
QComboBox QAbstractItemView { background: %surface; border: 1px solid %border; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: #4a5059; border-radius: 3px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)");
    // Plain text replacement, so no placeholder may be the beginning of another: a new "%text2"
    // would be spoilt by the "%text" step unless replaced before it. The inserted names have the
    // form #rrggbb and hold no percent sign, so a later step cannot alter them.
    sheet.replace("%surface", theme::surface.name())
        .replace("%field", theme::field.name())
        .replace("%border", theme::border.name())
        .replace("%text", theme::text.name())
        .replace("%muted", theme::muted_text.name())
        .replace("%disabled", theme::disabled_text.name())
        .replace("%primary", theme::primary.name());
    // These go after the general button rules. The attribute selector makes each one more specific
    // than its plain QPushButton counterpart, so a button with a role keeps its own colours in
    // every state listed.
    sheet += role_rules("primary", theme::primary);
    sheet += role_rules("success", theme::success);
    sheet += role_rules("danger", theme::danger);
    sheet += role_rules("info", theme::info);
    return sheet;
}

} // namespace

void apply_dark_theme(QApplication& app) {
    init_theme_resources();
    // The application takes ownership of the style. Fusion draws its controls from the palette on
    // every platform, while native styles may ignore parts of it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(dark_palette());
    app.setStyleSheet(style_sheet());
}

} // namespace orvenil
