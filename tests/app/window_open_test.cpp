// Where the main window opens and what it remembers, on two screens: a 1366 × 768 laptop and a 1920 × 1080
// desktop to its right.
#include "app/main_window.h"
#include "app/port_selector.h"
#include "support/qt_printers.h"
#include "ui/settings.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace orvenil {
namespace {

// Before main() builds the application: the offscreen platform with the two screens. The platform's
// arguments are split at colons, so on Windows the file is named from the project root, where the tests run,
// rather than with its drive letter.
#ifdef _WIN32
#define ORVENIL_SCREENS_FILE "tests/data/screens/laptop_and_desktop.json"
#else
#define ORVENIL_SCREENS_FILE ORVENIL_TEST_DATA_DIR "/screens/laptop_and_desktop.json"
#endif
// qputenv's result is kept so that SetUp can fail each test when the variable could not be set.
const bool two_screens = qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVENIL_SCREENS_FILE);

std::string text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Centred, give or take the room kept for a title bar above.
void expect_centred(const QRect& geometry, const QRect& area) {
    EXPECT_EQ(geometry.center().x(), area.center().x());
    EXPECT_NEAR(geometry.center().y(), area.center().y(), 16);
}

class WindowOpenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(two_screens);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_TRUE(settings_dir.isValid());
        use_settings_file(settings_path);
        // The lister reads ports at each call, so a test that assigns ports changes what a window
        // built afterwards finds.
        set_port_lister([this] { return ports; });
    }
    // The lister holds a pointer to this fixture, so it is replaced before the fixture is
    // destroyed.
    void TearDown() override { set_port_lister({}); }

    static QScreen* screen(const char* name) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == QLatin1String(name)) {
                return screen;
            }
        }
        // A missing screen fails the test but still gives a usable pointer, so that callers can go
        // on to dereference it.
        ADD_FAILURE() << "no screen " << name;
        return QGuiApplication::primaryScreen();
    }
    static QScreen* laptop() { return screen("laptop"); }
    static QScreen* desktop() { return screen("desktop"); }

    // A window opened on the screen as the program opens it at start-up.
    static void open_on(MainWindow& window, QScreen* screen) {
        // Set before open(), so that the window has its screen when it chooses a place; a stored
        // place still wins over it, as the test of the next start shows.
        window.setScreen(screen);
        window.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QTemporaryDir settings_dir;
    // Must stay below settings_dir, from which it is built: members are initialised in the order
    // of their declaration.
    const QString settings_path = settings_dir.filePath(QStringLiteral("settings.ini"));
    QStringList ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
};

void expect_tabs_and_log_visible(const MainWindow& window) {
    const QPlainTextEdit* log = window.log_text();
    // mapTo gives the log's corner in window coordinates whatever widgets lie between, so the
    // rectangle can be compared with window.rect().
    const QRect log_in_window(log->mapTo(&window, QPoint()), log->size());
    EXPECT_TRUE(window.rect().contains(log_in_window)) << "the log lies outside the window";
    // The viewport leaves out the frame and scroll bars, so this counts lines that can really be
    // read: at a spacing of 17 px it needs 136 px.
    EXPECT_GE(log->viewport()->height(), 8 * log->fontMetrics().lineSpacing()) << "the log lost its 8 lines";
    EXPECT_LT(window.tabs()->geometry().bottom(), log_in_window.top());
    EXPECT_GT(window.tabs()->height(), 300);
}

TEST_F(WindowOpenTest, OnALaptopScreenTheWindowFillsTheAvailableAreaWithTheLogVisible) {
    MainWindow window;
    open_on(window, laptop());
    EXPECT_TRUE(laptop()->availableGeometry().contains(window.frameGeometry()))
        << text(window.frameGeometry()) << " outside " << text(laptop()->availableGeometry());
    EXPECT_TRUE(window.isMaximized());
    expect_tabs_and_log_visible(window);

    // A maximised window keeps a separate normal rectangle; showNormal brings it out so that its
    // frame can be checked against the screen too.
    window.showNormal();
    EXPECT_TRUE(laptop()->availableGeometry().contains(window.frameGeometry()))
        << "restored from maximised, the window is larger than the screen: " << text(window.frameGeometry());

    // A real laptop screen also holds a task bar (40 px) and the window's title bar.
    window.resize(1366 - 16, 768 - 40 - 32 - 8);
    // Handles the pending events, so that the layout follows the new size of 1350 × 688 before the
    // log is measured.
    QTest::qWait(0);
    expect_tabs_and_log_visible(window);
}

TEST_F(WindowOpenTest, OnAFullHdScreenTheWindowKeepsItsSizeCentred) {
    MainWindow window;
    // Taken before opening, as the size the constructor gave; on this screen open() may move the
    // window but not resize it.
    const QSize made = window.size();
    open_on(window, desktop());
    EXPECT_EQ(window.size(), made) << text(window.geometry());
    EXPECT_FALSE(window.isMaximized());
    EXPECT_TRUE(desktop()->availableGeometry().contains(window.frameGeometry()))
        << text(window.frameGeometry());
    expect_centred(window.geometry(), desktop()->availableGeometry());
    expect_tabs_and_log_visible(window);
}

TEST_F(WindowOpenTest, PortAndPlaceWrittenAtCloseAreTakenAtTheNextStart) {
    // Runs from x = 1500 to 2499, beyond the laptop's 1366 px, so a window opened for the laptop
    // gets here only through the stored place.
    const QRect place(1500, 120, 1000, 900);
    {
        MainWindow window;
        open_on(window, desktop());
        window.setGeometry(place);
        // Index 1 is the second port, so the next window cannot pass by simply taking the first.
        window.combo()->setCurrentIndex(1);
        window.close();
    }
    {
        MainWindow window;
        // Checked before open(), so the constructor must already have restored the port.
        EXPECT_EQ(window.combo()->currentText(), QStringLiteral("/dev/ttyUSB1"));
        open_on(window, laptop());
        EXPECT_EQ(window.geometry(), place);
        // Closing while maximised must store both the state and the normal rectangle; the next
        // block checks the two.
        window.showMaximized();
        window.close();
    }
    {
        // The stored port is /dev/ttyUSB1, now missing from the list; the window must choose
        // nothing rather than fall back to the port that remains.
        ports = {QStringLiteral("/dev/ttyUSB0")};
        MainWindow window;
        EXPECT_EQ(window.combo()->currentIndex(), -1) << "a port that is gone is not chosen";
        EXPECT_EQ(window.combo()->currentText(), QString());
        open_on(window, laptop());
        EXPECT_TRUE(window.isMaximized());
        EXPECT_EQ(window.normalGeometry(), place);
    }
}

TEST_F(WindowOpenTest, ADamagedOrForeignStoreGivesTheDefaults) {
    // The place a window takes with no settings stored yet, used as the reference so that the test
    // needs no fixed coordinates.
    QRect first_start;
    {
        MainWindow window;
        open_on(window, desktop());
        ASSERT_FALSE(window.isMaximized());
        first_start = window.geometry();
    }
    // The first store needs its length given, because a plain C string would end at the zero byte
    // after two bytes. The port in the second differs from a listed one by a single added letter,
    // so matching by prefix would be caught. The last rectangle starts on the laptop at x = 10 and
    // runs to 1809, past its right edge.
    const QByteArray stores[] = {
        QByteArray("\xff\xfe\x00garbage[[[\n=\n\x01\x02", 17),
        QByteArray("[main_window]\ngeometry=nonsense\nmaximised=banana\n[General]\nport=/dev/ttyUSB1x\n"),
        // Saved on a screen that is no longer there.
        QByteArray("[main_window]\ngeometry=@Rect(5000 100 950 850)\nmaximised=false\n"),
        // Larger than any screen present.
        QByteArray("[main_window]\ngeometry=@Rect(10 40 1800 1000)\n"),
    };
    for (const QByteArray& store : stores) {
        SCOPED_TRACE(store.toStdString());
        QFile file(settings_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(store);
        // Closed before the window is built, so that the bytes are on disk when its constructor
        // reads the settings.
        file.close();
        MainWindow window;
        EXPECT_EQ(window.combo()->currentIndex(), -1);
        open_on(window, desktop());
        EXPECT_EQ(window.geometry(), first_start)
            << text(window.geometry()) << ", not where a first start opens it: " << text(first_start);
        EXPECT_FALSE(window.isMaximized());
        expect_centred(window.geometry(), desktop()->availableGeometry());
    }
}

} // namespace
} // namespace orvenil
