/*
 * Checks the main window from the outside: its tabs and buttons, its behaviour when resized, the
 * port selector, the About box and the event log. The fixture shows a real window and waits until
 * it is exposed, because positions and sizes mean little before the layout has run. log_print and
 * port_text take no window argument; the tests call them and compare the result with the widgets
 * of the window that is open. The port tests build their own window, since the port lister has to
 * be replaced before the window reads it at construction.
 */
#include "app/main_window.h"
#include "app/port_selector.h"
#include "route/ui/route_editor_frame.h"
#include "sonar/ui/sonar_analyzer_frame.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "ui/shell.h"
#include "ui/shortened_lines.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the namespace of the argument's type, so this stands in the
// global namespace beside QSize. A failed size comparison then prints 950x850 instead of raw
// bytes.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << 'x' << size.height();
}

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace orvenil {
namespace {

// GoogleTest makes a new fixture object for each test, so the window, its log text and its size
// start afresh and no test sees what another one did to them.
class MainWindowTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test measures a window that did
    // not appear.
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // What the event log gained since `before` was taken.
    QString logged_since(const QString& before) const {
        // Cutting by length gives the added text only if the log was merely appended to. The
        // prefix check reports a log that was cleared or edited in between, where the cut would
        // fall in the wrong place.
        const QString all = window.log_text()->toPlainText();
        EXPECT_TRUE(all.startsWith(before));
        return all.mid(before.size());
    }

    MainWindow window;
};

TEST_F(MainWindowTest, TabsInOrderWithTheirButtonsAndPanels) {
    const struct {
        const char* label;
        const char* button; // object name; empty for the panels
        const char* caption;
    } tabs[] = {
        {"PVT", "start_pvt", "Старт PVT"},
        {"Выгрузка точек", "get_waypoints", "Выгрузить точки (GPX)"},
        {"Выгрузка трека", "get_tracks", "Выгрузить трек"},
        {"Загрузка пути", "put_routes", "Загрузить путь"},
        {"Загрузка точек", "put_waypoints", "Загрузить точки"},
        {"Информация", "info_file", "Получить информацию"},
        {"Анализ эхолота", "", ""},
        {"Редактор маршрутов", "", ""},
        {"ID устройства", "id_info", "Получить ID"},
        {"Координаты", "get_position", "Получить координаты"},
    };
    QTabWidget* widget = window.tabs();
    ASSERT_EQ(widget->count(), int(std::size(tabs)));
    EXPECT_EQ(widget->currentIndex(), 0);
    for (int i = 0; i < widget->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(widget->tabText(i), QString::fromUtf8(tabs[i].label));
        // The two panel rows have no button to look up; their pages are checked by type after the
        // loop, at indexes 6 and 7. The table's order is the tab order, so a tab moved or inserted
        // means changing the rows and those two indexes together.
        if (*tabs[i].button != '\0') {
            auto* button = widget->widget(i)->findChild<QPushButton*>(QLatin1String(tabs[i].button));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QString::fromUtf8(tabs[i].caption));
        }
    }
    EXPECT_NE(qobject_cast<SonarAnalyzerFrame*>(widget->widget(6)), nullptr);
    EXPECT_NE(qobject_cast<RouteEditorFrame*>(widget->widget(7)), nullptr);

    QWidget* pvt = widget->widget(0);
    const struct {
        const char* name;
        const char* caption;
    } pvt_buttons[] = {
        {"start_pvt", "Старт PVT"}, {"stop_pvt", "Стоп PVT"}, {"save_pvt_to_file", "Сохранить"}};
    // Starting at -1 lets the first button stand at x = 0; after that each button has to begin
    // further right than the one before it.
    int previous_x = -1;
    for (const auto& expected : pvt_buttons) {
        auto* button = pvt->findChild<QPushButton*>(QLatin1String(expected.name));
        ASSERT_NE(button, nullptr) << expected.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(expected.caption));
        EXPECT_GT(button->x(), previous_x) << "the PVT buttons stand side by side in order";
        previous_x = button->x();
    }
    // Searching below the PVT page, not the whole window, also shows that the widget the accessor
    // returns stands on that tab.
    auto* text = pvt->findChild<QPlainTextEdit*>(QStringLiteral("pvt_textbox"));
    ASSERT_EQ(text, window.pvt_textbox());
    EXPECT_EQ(text->wordWrapMode(), QTextOption::WordWrap);
    EXPECT_GT(text->y(), pvt->findChild<QPushButton*>(QStringLiteral("start_pvt"))->geometry().bottom());
}

// The button of each one-button page sits centred at the top, clear of the tab's frame and in line with the
// PVT page's row of buttons, so that switching tabs does not make the button jump.
TEST_F(MainWindowTest, SingleButtonsAreCentredAtTheTopInLineWithThePvtButtons) {
    // A widget's y() is relative to its parent, so the rows of different pages can be compared
    // although one page is visible at a time.
    const int pvt_row = window.findChild<QPushButton*>(QStringLiteral("start_pvt"))->y();
    EXPECT_GT(pvt_row, 0) << "the PVT buttons touch the tab's frame";
    for (const char* operation : {"get_waypoints", "get_tracks", "put_routes", "put_waypoints", "info_file",
                                  "id_info", "get_position"}) {
        SCOPED_TRACE(operation);
        auto* button = window.findChild<QPushButton*>(QLatin1String(operation));
        ASSERT_NE(button, nullptr);
        QWidget* page = button->parentWidget();
        // A page that has not been shown may not have been laid out yet, so it is made current
        // before its button is measured.
        window.tabs()->setCurrentWidget(page);
        const int left = button->x();
        // QRect::right() is x + width - 1, hence the extra 1. A button 200 wide at x = 350 on a
        // page of 900 has right() = 549, which leaves 900 - 549 - 1 = 350, equal to the left
        // margin. The tolerance of 1 below covers spare space that is an odd number of pixels.
        const int right = page->width() - button->geometry().right() - 1;
        EXPECT_LE(std::abs(left - right), 1);
        EXPECT_EQ(button->y(), pvt_row);
    }
}

TEST_F(MainWindowTest, TitleAndInitialSize) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvenil"));
    EXPECT_EQ(window.size(), QSize(950, 850));
}

TEST_F(MainWindowTest, ClosingTheWindowAnnouncesTheEndEvenWithOtherWindowsOpen) {
    // While a second top-level window is open, Qt does not emit lastWindowClosed for the main one.
    // The end of the program therefore has to be announced by the main window's own signal, which
    // is what the spy counts.
    QWidget map_window;
    map_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map_window))
        << "another window is open when the main one closes";
    QSignalSpy closing(&window, &MainWindow::closing);
    window.close();
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(MainWindowTest, AllTabLabelsFitTheInitialWidthWithoutScrollArrows) {
    ASSERT_EQ(window.width(), 950);
    // A tab bar that demanded its full width would push up the window's minimum, and the window
    // could then not be made narrower than its labels.
    EXPECT_LE(window.minimumSizeHint().width(), 950) << "the tab bar widens the window";
    QTabBar* bar = window.tabs()->tabBar();
    const QFontMetrics metrics = bar->fontMetrics();
    int total = 0;
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        const QRect tab = bar->tabRect(i);
        // A tab's rectangle includes the padding around its label, so one narrower than the bare
        // text is sure to cut it.
        EXPECT_GE(tab.width(), metrics.horizontalAdvance(bar->tabText(i))) << "the label is cut or elided";
        total += tab.width();
    }
    EXPECT_LE(total, bar->width());
    EXPECT_GE(QFontInfo(bar->font()).pixelSize(), 10) << "labels too small to read";
    EXPECT_LE(bar->geometry().right(), window.tabs()->width());
    // QTabBar keeps its scroll arrows as QToolButton children and hides them while the tabs fit,
    // so they are checked for visibility, not for absence.
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
        EXPECT_FALSE(arrow->isVisible());
    }
}

TEST_F(MainWindowTest, ANarrowWindowScrollsTheTabBarAndKeepsEveryLabelWhole) {
    window.resize(800, 600);
    // Processes the events the resize has queued, so that the layout has settled before anything
    // is measured. The other tests that resize or print use the same call.
    QTest::qWait(0);
    ASSERT_EQ(window.size(), QSize(800, 600)) << "the window cannot be made that small";
    QTabBar* bar = window.tabs()->tabBar();
    int visible_arrows = 0;
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
        visible_arrows += arrow->isVisible() ? 1 : 0;
    }
    // One arrow for each direction; both are shown as soon as the tabs overflow, even when one end
    // is already reached.
    EXPECT_EQ(visible_arrows, 2);
    const QFontMetrics metrics = bar->fontMetrics();
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_GE(bar->tabRect(i).width(), metrics.horizontalAdvance(bar->tabText(i)));
        // Every tab can be brought into view and chosen.
        window.tabs()->setCurrentIndex(i);
        // tabRect takes the scroll offset into account, so the rectangle is read again after the
        // tab was chosen: a tab left outside the view would have a negative left edge or a right
        // edge beyond the bar.
        const QRect shown = bar->tabRect(i);
        EXPECT_GE(shown.left(), 0);
        EXPECT_LE(shown.right(), bar->width());
    }
}

TEST_F(MainWindowTest, AWindowTooLowForBothTakesHeightFromTheBottomStripFirst) {
    QTabWidget* tabs = window.tabs();
    // The heights before any resize are the baseline for the whole test. If the tabs stood at 600
    // with a hint of 500, the surplus would be 100 and the first resize would take 110: the tabs
    // return to 500 and the log loses the remaining 10.
    const int preferred_tabs = tabs->sizeHint().height();
    QPlainTextEdit* log = window.log_text();
    const int full_log = log->height();
    // The window is higher than both need: the tabs take the surplus.
    const int surplus = tabs->height() - preferred_tabs;
    // Without a surplus the first resize would not start from the state its arithmetic assumes, so
    // the test stops here.
    ASSERT_GT(surplus, 0);

    // A little short of room for both: only the log gives it up.
    constexpr int short_by = 10;
    window.resize(window.width(), window.height() - surplus - short_by);
    QTest::qWait(0);
    EXPECT_EQ(tabs->height(), preferred_tabs);
    EXPECT_EQ(log->height(), full_log - short_by);

    // Lower still: the strip is at its smallest, the tabs shrink.
    window.resize(window.width(), window.minimumSizeHint().height());
    QTest::qWait(0);
    EXPECT_LT(tabs->height(), preferred_tabs);
    EXPECT_EQ(log->height(), log->minimumSizeHint().height());
}

TEST_F(MainWindowTest, TheLogShowsAScrollBarOnlyWhenItsTextIsLongerThanItIsHigh) {
    QPlainTextEdit* log = window.log_text();
    // Emptied first, so that text already in the log cannot bring up the scroll bar by itself.
    log->clear();
    QTest::qWait(0);
    EXPECT_FALSE(log->verticalScrollBar()->isVisible());
    for (int i = 0; i < 20; ++i) {
        log_print(QString::number(i));
    }
    QTest::qWait(0);
    EXPECT_TRUE(log->verticalScrollBar()->isVisible());
}

TEST_F(MainWindowTest, AMegabyteLineIsShownShortenedAndCopiedWhole) {
    QPlainTextEdit* log = window.log_text();
    log->clear();
    // 16 * 65536 = 1048576 characters without a single line break, so nothing but the shortening
    // can limit the length of the displayed line.
    const QString line = QStringLiteral("0123456789abcdef").repeated(65536);
    log_print(QStringLiteral("Ошибка получения ID: ") + line + QStringLiteral("\nTraceback"));
    log_print(QStringLiteral("после"));
    QTest::qWait(0);

    // The document is read in two ways: whole_text gives back what was logged, while toPlainText
    // gives what is displayed. The stretch compared next ends with the bracket of the following
    // stamp, which shows that the long line did not swallow or displace the next message.
    const QString whole = whole_text(*log->document());
    EXPECT_TRUE(
        whole.contains(QStringLiteral("] Ошибка получения ID: ") + line + QStringLiteral("\nTraceback\n[")));
    const QString first_line = whole.section(u'\n', 0, 0);
    const QStringList shown = log->toPlainText().split(u'\n');
    // Three lines of text and the empty piece after the last line feed.
    ASSERT_EQ(shown.size(), 4);
    // The limit counts the stamp too. The stamp with its space is 22 characters, the start of the
    // message 21 and the long part 1048576, together 1048619; 2000 of them are shown and the note
    // gives the other 1046619.
    EXPECT_EQ(shown[0], first_line.left(2000) +
                            QStringLiteral(" … [не показано символов: %1]").arg(first_line.size() - 2000));
    EXPECT_EQ(shown[1], QStringLiteral("Traceback"));

    log->selectAll();
    log->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
}

TEST_F(MainWindowTest, WhiteTextOnTheColouredButtonsIsReadable) {
    // Contrast as WCAG defines it, of white against the button's own painted background.
    const auto luminance = [](QColor colour) {
        // Undoes the sRGB encoding of one channel, given as 0 to 1, because luminance is a
        // weighted sum of linear light, not of the stored values.
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    for (const char* role : {"primary", "success", "danger", "info"}) {
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(std::string(role) + (hovered ? " hovered" : ""));
            // The button has no parent, so its look can come only from the style and style sheet
            // set on the application. The role is set before the button is first painted, as the
            // theme asks.
            QPushButton button(QStringLiteral("Загрузить"));
            button.setProperty("role", QString::fromLatin1(role));
            // Styles read this attribute to decide whether a widget is hovered, so setting it by
            // hand needs no real pointer over the button.
            button.setAttribute(Qt::WA_UnderMouse, hovered);
            button.resize(160, 40);
            // A point near the left edge at half the height of 40, away from the centred caption,
            // so that the sampled pixel is background and not text.
            const QColor background = button.grab().toImage().pixelColor(8, 20);
            // White has luminance 1, so the upper term is 1 + 0.05. A background passes up to a
            // luminance of 1.05 / 4.5 - 0.05, about 0.183; a lighter hover colour is the likeliest
            // to go beyond it.
            EXPECT_GE(1.05 / (luminance(background) + 0.05), 4.5) << background.name().toStdString();
        }
    }
}

TEST_F(MainWindowTest, BottomStripHoldsPortSelectorAndEventLog) {
    QComboBox* combo = window.combo();
    QPlainTextEdit* log = window.log_text();
    EXPECT_EQ(combo->objectName(), QStringLiteral("combo"));
    EXPECT_EQ(log->objectName(), QStringLiteral("log_text"));
    EXPECT_GT(combo->y(), window.tabs()->geometry().bottom());
    EXPECT_GT(log->x(), combo->geometry().right());

    // The limits are counted in digits of the widget's own font, here from 15 up to but not
    // including 25, so they hold whatever font and scaling the machine uses.
    const QFontMetrics combo_metrics = combo->fontMetrics();
    EXPECT_GE(combo->width(), combo_metrics.horizontalAdvance(QString(15, QLatin1Char('0'))));
    EXPECT_LT(combo->width(), combo_metrics.horizontalAdvance(QString(25, QLatin1Char('0'))));

    const QFontMetrics log_metrics = log->fontMetrics();
    // The viewport is the area left for text, without the frame and scroll bars, so these are
    // lines and columns that can really be read.
    EXPECT_GE(log->viewport()->height(), 8 * log_metrics.lineSpacing())
        << "the log is squeezed below 8 lines";
    EXPECT_GE(log->viewport()->width(), 80 * log_metrics.horizontalAdvance(QLatin1Char('0')));
    EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(log->isReadOnly());
}

// The ports present at start-up are listed, none chosen.
TEST(PortSelector, StartsWithThePortsPresentAndTypedTextIsUsedUnchanged) {
    const QStringList present = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB3")};
    set_port_lister([&present] { return present; });
    // The lister refers to the local list. Locals are destroyed in reverse order, so the window
    // goes first, then the lister is reset, and the list it reads goes last, also when an ASSERT
    // leaves the test early.
    const struct RestoreLister {
        ~RestoreLister() { set_port_lister({}); }
    } restore_lister;
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QComboBox* combo = window.combo();
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i) {
        listed << combo->itemText(i);
    }
    EXPECT_EQ(listed, present);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(port_text(), QString());

    // Outer spaces, a semicolon and quotes must all come back as typed: trimming, splitting or
    // unquoting the text would change one of these two.
    for (const QString& typed : {QStringLiteral(" COM7 "), QStringLiteral("a;b \"c\"")}) {
        SCOPED_TRACE(typed.toStdString());
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), typed);
        // By default an editable combo box adds its text to the list on Return, so the key is
        // pressed to provoke that before the count is checked.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(port_text(), typed);
        EXPECT_EQ(combo->count(), present.size()) << "a typed name is not added to the list";
    }
}

TEST_F(MainWindowTest, AboutNamesVersionLicenceLibrariesAndConverter) {
    // Has to exist before the click: it records the message box, which is then read back below as
    // a kind, a title and a text.
    ScriptedDialogs scripted;
    auto* about = window.findChild<QToolButton*>(QStringLiteral("about"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("О программе"));
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(about, Qt::LeftButton);
    ASSERT_EQ(scripted.messages().size(), 1u);
    const DialogCall box = scripted.messages()[0];
    EXPECT_EQ(box.kind, DialogCall::Kind::information);
    EXPECT_EQ(box.title, QStringLiteral("О программе"));
    const QStringList lines = box.text.split(u'\n');
    // The pattern accepts any version of three numbers, so a new release needs no change here. The
    // licence lines below have to match whole lines, while the converter's name may stand anywhere
    // in the text.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Orvenil \\d+\\.\\d+\\.\\d+$")).match(lines.value(0)).hasMatch())
        << lines.value(0).toStdString();
    for (const char* line : {"Лицензия: GPL-3.0-or-later", "Qt — LGPL-3.0-only", "QCustomPlot — GPL-3.0-only",
                             "GDAL — MIT", "expat — MIT", "ICU — Unicode-3.0 (ICU)",
                             "uchardet — MPL-1.1 / GPL-2.0-or-later / LGPL-2.1-or-later"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    }
    EXPECT_TRUE(box.text.contains(QStringLiteral("pygarmin"))) << "the converter's name";
}

// The list as the ports come and go: "нет портов" while there is none, the refresh reads them anew and
// keeps what the user chose or typed.
TEST(PortSelector, IsLabelledAndReadsThePortsAnewOnRequest) {
    QStringList present;
    // The lister reads the local list by reference, so assigning to it stands for ports being
    // plugged in or removed. The window learns of the change through the refresh button.
    set_port_lister([&present] { return present; });
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QComboBox* combo = window.combo();
    const auto listed = [combo] {
        QStringList names;
        for (int i = 0; i < combo->count(); ++i) {
            names << combo->itemText(i);
        }
        return names;
    };
    const auto* label = window.findChild<QLabel*>(QStringLiteral("port_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Порт:"));
    EXPECT_EQ(label->buddy(), combo);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->lineEdit()->placeholderText(), QStringLiteral("нет портов"));
    EXPECT_EQ(port_text(), QString()) << "the placeholder is no port text";

    present = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
    QTest::mouseClick(window.refresh_ports_button(), Qt::LeftButton);
    EXPECT_EQ(listed(), present);
    EXPECT_EQ(combo->currentIndex(), -1) << "refreshing chooses no port by itself";
    EXPECT_EQ(combo->lineEdit()->placeholderText(), QString());

    // The chosen port is present in both lists while its neighbour is exchanged, so after the
    // refresh both the index and the text must still name it.
    combo->setCurrentIndex(1);
    present = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB1")};
    QTest::mouseClick(window.refresh_ports_button(), Qt::LeftButton);
    EXPECT_EQ(listed(), present);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(port_text(), QStringLiteral("/dev/ttyUSB1"));

    // Emptying the list is the hardest case for typed text: it has no entry to be restored from,
    // so the refresh itself has to preserve it.
    combo->lineEdit()->setText(QStringLiteral("COM7"));
    present.clear();
    QTest::mouseClick(window.refresh_ports_button(), Qt::LeftButton);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(port_text(), QStringLiteral("COM7")) << "a typed port stays typed";
    set_port_lister({});
}

TEST_F(MainWindowTest, EveryDeviceButtonRunsItsOperation) {
    // With no port chosen each operation only logs its refusal, so a click shows the binding without a
    // converter.
    ScriptedDialogs no_dialog_expected;
    for (const char* name : {"get_waypoints", "get_tracks", "put_routes", "put_waypoints", "info_file",
                             "id_info", "get_position"}) {
        SCOPED_TRACE(name);
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        // Taken anew for each button, so that the checks below see one click's output. The ending
        // and the single line feed together prove that exactly one line was added.
        const QString before = window.log_text()->toPlainText();
        QTest::mouseClick(button, Qt::LeftButton);
        const QString added = logged_since(before);
        EXPECT_TRUE(added.endsWith(QStringLiteral("] Выберите COM-порт!\n"))) << added.toStdString();
        EXPECT_EQ(added.count('\n'), 1);
    }
    // For the operations that work with files this also fixes the order: the port is checked
    // before the user is asked for a file.
    EXPECT_TRUE(no_dialog_expected.calls().empty());
}

TEST_F(MainWindowTest, LogPrintAppendsOneStampedLinePerCall) {
    const QRegularExpression line(QStringLiteral(R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\] (.*)$)"));
    const QString before = window.log_text()->toPlainText();
    // A stamp holds whole seconds, so a line printed at 12:00:00.9 reads 12:00:00, earlier than
    // the moment before the call. Moving the start back by one second allows for that.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    log_print(QStringLiteral("первое"));
    // Tags, an entity and a percent sign must appear literally; a log that took messages as HTML
    // would change this one.
    log_print(QStringLiteral("<b>второе</b> &amp; 100%"));
    const QDateTime end = QDateTime::currentDateTime().addSecs(1);

    const QString added = logged_since(before);
    ASSERT_TRUE(added.endsWith('\n'));
    // The last line feed is cut off first, because split would otherwise return an empty third
    // piece.
    const QStringList lines = added.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), 2) << added.toStdString();
    const QString messages[] = {QStringLiteral("первое"), QStringLiteral("<b>второе</b> &amp; 100%")};
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = line.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(2), messages[i]);
        const QDateTime stamp =
            QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_GE(stamp, start);
        EXPECT_LE(stamp, end);
    }
}

TEST_F(MainWindowTest, LogPrintKeepsLineBreaksOfTheMessage) {
    const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )"));
    const QString before = window.log_text()->toPlainText();
    log_print(QStringLiteral("строка 1\nстрока 2"));
    log_print(QStringLiteral("с переводом в конце\n"));

    const QStringList lines = logged_since(before).split('\n');
    // log_print adds a line feed of its own after the message. The first message gives two pieces,
    // the second its text and an empty line, and the end of the text the fifth.
    ASSERT_EQ(lines.size(), 5) << "four lines and the empty remainder after the last line feed";
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] строка 1")));
    EXPECT_EQ(lines[1], QStringLiteral("строка 2"));
    EXPECT_TRUE(stamp.match(lines[2]).hasMatch());
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("] с переводом в конце")));
    EXPECT_EQ(lines[3], QString()) << "a message ending in a line break leaves an empty line";
    EXPECT_EQ(lines[4], QString());
}

TEST_F(MainWindowTest, LogPrintAppendsAtTheEndAndScrollsThere) {
    QPlainTextEdit* log = window.log_text();
    // This text does not end in a line feed and log_print puts none before its stamp, so the first
    // stamp follows it directly on the same line.
    log->setPlainText(QStringLiteral("typed by the user"));
    // With the cursor at the start, a log that inserted at the cursor would put its lines before
    // the user's text.
    QTextCursor at_start = log->textCursor();
    at_start.movePosition(QTextCursor::Start);
    log->setTextCursor(at_start);
    for (int i = 0; i < 40; ++i) {
        log_print(QString::number(i));
    }
    EXPECT_TRUE(log->toPlainText().startsWith(QStringLiteral("typed by the user[")));
    EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral("] 39\n")));
    QScrollBar* bar = log->verticalScrollBar();
    // Shows that the 40 lines really overflow; otherwise value and maximum would both be 0 and the
    // next check would prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

#ifndef _WIN32
// A stamp in UTC would pass unnoticed on a machine whose zone is UTC: run once in a zone far from it.
TEST_F(MainWindowTest, LogStampIsLocalTime) {
    // 5 hours 30 minutes east of UTC, 19800 seconds. In the POSIX form of TZ the sign is reversed,
    // so the -05:30 set below means UTC+05:30.
    constexpr int zone_offset = 5 * 3600 + 1800;
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "XXX-05:30");
    tzset();
    // Noted while the zone is changed but asserted after it is put back, because an ASSERT leaves
    // the function at once and the later tests would run in the wrong zone.
    const int offset_seen = int(QDateTime::currentDateTime().offsetFromUtc());
    const QDateTime utc_before = QDateTime::currentDateTimeUtc();
    const QString before = window.log_text()->toPlainText();
    log_print(QStringLiteral("x"));
    const QString added = logged_since(before);
    // A null value means the variable was not set at all, which differs from being set to an empty
    // string, so it is removed again instead of written back.
    if (saved.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", saved);
    }
    tzset();

    ASSERT_EQ(offset_seen, zone_offset) << "the test could not change the local zone";
    // Skips the opening bracket and takes the 19 characters of date and time. They are parsed
    // without a zone, so the next line declares the same clock reading to be at +05:30. A stamp
    // written in UTC would then miss the noted time by 19800 seconds, far beyond the 2 allowed.
    QDateTime stamp = QDateTime::fromString(added.mid(1, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    stamp.setOffsetFromUtc(zone_offset);
    ASSERT_TRUE(stamp.isValid()) << added.toStdString();
    EXPECT_LE(std::abs(utc_before.secsTo(stamp)), 2) << added.toStdString();
}
#endif

} // namespace
} // namespace orvenil
