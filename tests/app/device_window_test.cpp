// The main window while the device operations run: the real window, its buttons and the fake converter.
#include "app/device_operations.h"
#include "app/main_window.h"
#include "app/port_selector.h"
#include "device/device_test_fixture.h"
#include "device/pvt_capture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace orvenil::testing {
namespace {

const char* const one_shot_buttons[] = {"get_waypoints", "get_tracks", "put_routes",  "put_waypoints",
                                        "info_file",     "id_info",    "get_position"};

class DeviceWindowTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // This machine has no serial ports; the window lists these instead.
        set_port_lister([] { return QStringList{QStringLiteral("COM12"), QStringLiteral("/dev/ttyS0")}; });
        window_ = std::make_unique<MainWindow>();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        set_port_lister({});
    }

    QPushButton* button(const char* name) const {
        auto* found = window_->findChild<QPushButton*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void type_port(const QString& text) {
        QLineEdit* edit = window_->combo()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The window's event log, time stamps taken off.
    QString window_log() const {
        static const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )"),
                                              QRegularExpression::MultilineOption);
        return whole_text(*window_->log_text()->document()).remove(stamp);
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(DeviceWindowTest, TypedTextIsNeverCompletedFromTheListedPorts) {
    ASSERT_EQ(window_->combo()->count(), 2);
    for (const QString& typed : {QStringLiteral("COM1"), QStringLiteral("com"), QStringLiteral("/dev/tty"),
                                 QStringLiteral("/dev/ttys0")}) {
        SCOPED_TRACE(typed.toStdString());
        type_port(typed);
        QTest::keyClick(window_->combo()->lineEdit(), Qt::Key_Return);
        window_->tabs()->setFocus(); // editing ends
        EXPECT_EQ(port_text(), typed);
    }

    type_port(QStringLiteral("COM1"));
    scenario({record_args()});
    QTest::mouseClick(button("id_info"), Qt::LeftButton);
    EXPECT_EQ(recorded_args(),
              (QStringList{QStringLiteral("-p"), QStringLiteral("COM1"), QStringLiteral("unit-id")}));
}

TEST_F(DeviceWindowTest, TheWindowLivesWhileTheConverterRunsAndItsDeviceButtonsWait) {
    type_port(QStringLiteral("COM12"));
    const QString release = path(QStringLiteral("release"));
    scenario({"wait-file " + release.toStdString(), step("stdout", "Unit ID: 3456789012\n")});

    struct Seen {
        bool timer_fired = false;
        QStringList enabled_device_buttons;
        bool live_capture_stop_and_save_enabled = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        int tab_after_switch = -1;
    } seen;
    // The converter waits until this timer has looked at the window, so the run cannot end without it.
    QTimer::singleShot(0, [&] {
        seen.timer_fired = true;
        for (const char* name : one_shot_buttons) {
            if (button(name)->isEnabled()) {
                seen.enabled_device_buttons << QString::fromLatin1(name);
            }
        }
        if (button("start_pvt")->isEnabled()) {
            seen.enabled_device_buttons << QStringLiteral("start_pvt");
        }
        seen.live_capture_stop_and_save_enabled =
            button("stop_pvt")->isEnabled() && button("save_pvt_to_file")->isEnabled();
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            seen.cursor = cursor->shape();
        }
        window_->tabs()->setCurrentIndex(6);
        seen.tab_after_switch = window_->tabs()->currentIndex();
        // A click meanwhile is not queued as another run.
        QTest::mouseClick(button("id_info"), Qt::LeftButton);
        write_bytes(release, "go");
    });

    QTest::mouseClick(button("id_info"), Qt::LeftButton);

    EXPECT_TRUE(seen.timer_fired);
    EXPECT_EQ(seen.enabled_device_buttons, QStringList());
    EXPECT_TRUE(seen.live_capture_stop_and_save_enabled);
    EXPECT_EQ(seen.cursor, Qt::BusyCursor);
    EXPECT_EQ(seen.tab_after_switch, 6);
    EXPECT_EQ(window_log(), QStringLiteral("ID устройства: Unit ID: 3456789012\n\n"));
    for (const char* name : one_shot_buttons) {
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(button("start_pvt")->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// One converter per port: while the capture's converter is alive, after "Стоп PVT" too until it has ended, no
// one-shot operation can start a second one; "Стоп PVT" and "Сохранить" stay usable.
TEST_F(DeviceWindowTest, WhileACaptureConverterIsAliveNoOtherOperationStartsOne) {
    type_port(QStringLiteral("COM12"));
    const QString started = path(QStringLiteral("started"));
    scenario({"append-file " + started.toStdString() + " pvt\\n",
              "stdout-lines-until-sigint 20 Satellite(records=[])\\n"});
    const auto enabled_one_shot_buttons = [&] {
        QStringList names;
        for (const char* name : one_shot_buttons) {
            if (button(name)->isEnabled()) {
                names << QString::fromLatin1(name);
            }
        }
        return names;
    };

    // No capture outlives the test, whatever it finds.
    struct CaptureEnd {
        ~CaptureEnd() { end_pvt_capture(); }
    } capture_end;
    QTest::mouseClick(button("start_pvt"), Qt::LeftButton);

    // (Enabled, the buttons below would start a second converter that never ends.)
    ASSERT_EQ(enabled_one_shot_buttons(), QStringList());
    EXPECT_TRUE(button("stop_pvt")->isEnabled());
    EXPECT_TRUE(button("save_pvt_to_file")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, 20000));
    QTest::mouseClick(button("info_file"), Qt::LeftButton);
    QTest::mouseClick(button("id_info"), Qt::LeftButton);
    EXPECT_EQ(read_bytes(started), QByteArray("pvt\n")) << "a second converter was started";

    QTest::mouseClick(button("stop_pvt"), Qt::LeftButton);

    EXPECT_TRUE(QTest::qWaitFor([&] { return enabled_one_shot_buttons().size() == 7; }, 20000))
        << enabled_one_shot_buttons().join(u' ').toStdString();
    EXPECT_FALSE(pvt_converter_alive());
}

// The operations table as the window shows it: each row's button stands on its tab with its caption, and a
// click runs the row's own operation, the converter's included. What each operation does is told here apart
// from the table: the command it gives the converter, or the line it logs when it starts none.
TEST_F(DeviceWindowTest, EveryOperationsButtonStandsOnItsTabAndRunsItsOperation) {
    type_port(QStringLiteral("COM12"));
    const QString runs = path(QStringLiteral("runs.txt"));
    // Each run adds its arguments to `runs`; the unit answers as a GPSMAP 76S, every other command ends at
    // once.
    scenario({"append-args " + runs.toStdString(), "unit d108-291"});
    const QString route = path(QStringLiteral("route.gpx"));
    write_bytes(route, "<gpx><rte><name>R1</name><rtept lat=\"1\" lon=\"2\"><name>P1</name></rtept>"
                       "<rtept lat=\"3\" lon=\"4\"><name>P2</name></rtept></rte></gpx>");
    const QString points = path(QStringLiteral("points.gpx"));
    write_bytes(points, "<gpx><wpt lat=\"1\" lon=\"2\"><name>P1</name></wpt></gpx>");
    struct CaptureEnd {
        ~CaptureEnd() { end_pvt_capture(); }
    } capture_end;

    struct Expected {
        QString command; // the last command the converter was given; empty when none ran
        QString logged;  // a line the click logs, if any
        std::function<void()> prepare;
    };
    const std::map<std::string, Expected> expected = {
        {"start_pvt", {QStringLiteral("pvt"), {}, {}}},
        // A capture whose converter has ended by itself is still on until "Стоп PVT".
        {"stop_pvt",
         {{},
          QStringLiteral("Остановка PVT..."),
          [] {
              start_pvt();
              EXPECT_TRUE(QTest::qWaitFor([] { return !pvt_converter_alive(); }, 20000));
          }}},
        {"save_pvt_to_file", {{}, QStringLiteral("Нет данных для сохранения."), {}}},
        {"get_waypoints", {QStringLiteral("get-waypoints"), {}, [this] { dialogs_.answer_save(QString()); }}},
        {"get_tracks",
         {QStringLiteral("get-tracks"),
          {},
          [this] { dialogs_.answer_save(path(QStringLiteral("track.gpx"))); }}},
        {"put_routes", {QStringLiteral("put-routes"), {}, [&] { dialogs_.answer_open(route); }}},
        {"put_waypoints", {QStringLiteral("put-waypoints"), {}, [&] { dialogs_.answer_open(points); }}},
        {"info_file", {QStringLiteral("info"), {}, {}}},
        {"id_info", {QStringLiteral("unit-id"), {}, {}}},
        {"get_position", {QStringLiteral("get-position"), {}, {}}},
    };
    const auto last_command = [&runs] {
        const QStringList lines = QString::fromUtf8(read_bytes(runs)).split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last().section(u' ', 2, 2);
    };
    const auto tab_index = [this](const char* label) {
        for (int i = 0; i < window_->tabs()->count(); ++i) {
            if (window_->tabs()->tabText(i) == QString::fromUtf8(label)) {
                return i;
            }
        }
        return -1;
    };

    ASSERT_EQ(device_operations().size(), expected.size());
    for (const DeviceOperation& row : device_operations()) {
        SCOPED_TRACE(row.object_name);
        const auto found = expected.find(row.object_name);
        ASSERT_NE(found, expected.end()) << "a row this test does not know";
        const int tab = tab_index(row.tab);
        ASSERT_GE(tab, 0) << row.tab;
        window_->tabs()->setCurrentIndex(tab);
        auto* button = window_->tabs()->widget(tab)->findChild<QPushButton*>(QLatin1String(row.object_name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.caption));

        if (found->second.prepare) {
            found->second.prepare();
        }
        // A capture's converter (the one-run buttons wait for it) has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 20000));
        QFile::remove(runs);
        const QString log_before = window_log();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return !pvt_converter_alive(); }, 20000));

        EXPECT_EQ(last_command(), found->second.command);
        if (!found->second.logged.isEmpty()) {
            EXPECT_TRUE(window_log().mid(log_before.size()).contains(found->second.logged + u'\n'))
                << window_log().toStdString();
        }
    }
}

TEST_F(DeviceWindowTest, ClosingTheWindowDuringARunStopsTheConverterAndEndsQuietly) {
    type_port(QStringLiteral("COM12"));
    scenario({"sleep 600000"});
    QSignalSpy closing(window_.get(), &MainWindow::closing);
    QTimer::singleShot(0, [&] { window_->close(); });

    QTest::mouseClick(button("get_waypoints"), Qt::LeftButton);

    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(window_log(), QString()) << "an ending program logs nothing for the stopped run";
    EXPECT_TRUE(dialogs_.calls().empty()) << "nor asks where to save";
    EXPECT_EQ(temporary_files(), QStringList());
}

} // namespace
} // namespace orvenil::testing
