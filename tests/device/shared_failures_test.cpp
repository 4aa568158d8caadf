// The failures every device operation meets alike: no converter to be found, a file chosen where it cannot be
// written.
#include "device/converter_runner.h"
#include "device/device_queries.h"
#include "device/device_test_fixture.h"
#include "device/known_unit.h"
#include "device/pvt_capture.h"
#include "device/transfers.h"

#include <QTest>

#include <functional>

namespace orvenil::testing {
namespace {

class SharedFailuresTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        set_port(QStringLiteral("COM3"));
    }
    void TearDown() override {
        stop_pvt();
        end_pvt_capture(); // no converter outlives the test
        QCoreApplication::sendPostedEvents();
    }

    // The files of the test's own folder, temporary ones aside.
    QStringList own_files() const { return QDir(work_.path()).entryList(QDir::Files); }
};

// The explanation stands alone: "Ошибка получения ID: Не найдена программа…" would tell a newcomer less.
TEST_F(SharedFailuresTest, EveryOperationExplainsAMissingConverterAloneAndWritesNothing) {
    const QString route = path(QStringLiteral("route.gpx"));
    write_bytes(route,
                "<gpx><rte><name>R1</name><rtept lat=\"1\" lon=\"2\"><name>P1</name></rtept></rte></gpx>");
    const QString points = path(QStringLiteral("points.gpx"));
    write_bytes(points, "<gpx><wpt lat=\"1\" lon=\"2\"><name>P1</name></wpt></gpx>");
    const struct {
        const char* name;
        void (*operation)();
        std::function<void()> answer_dialogs; // the dialogs before the converter would run
    } operations[] = {
        {"info_file", info_file, {}},
        {"id_info", id_info, {}},
        {"get_position", get_position, {}},
        {"get_waypoints", get_waypoints, {}},
        {"get_tracks", get_tracks, [&] { dialogs_.answer_save(path(QStringLiteral("track.gpx"))); }},
        {"put_routes", put_routes, [&] { dialogs_.answer_open(route); }},
        {"put_waypoints", put_waypoints, [&] { dialogs_.answer_open(points); }},
    };
    path_.set(path(QStringLiteral("tmp"))); // a folder without pygarmin
    const QStringList files_before = own_files();
    for (const auto& row : operations) {
        SCOPED_TRACE(row.name);
        forget_known_unit(); // an upload asks the unit first
        if (row.answer_dialogs) {
            row.answer_dialogs();
        }
        log_->clear();

        row.operation();

        EXPECT_EQ(logged(), missing_converter_text() + u'\n');
        EXPECT_EQ(temporary_files(), QStringList());
        EXPECT_EQ(own_files(), files_before);
    }
}

// The operation's failure line names the file with the writer's own reason; nothing is left, temporary
// files included.
TEST_F(SharedFailuresTest, ASaveIntoAFolderThatDoesNotExistNamesTheFileAndWritesNothing) {
    const struct {
        const char* name;
        const char* file;
        std::function<void()> prepare; // up to the moment the save is asked for
        void (*save)();
        const char* failure_prefix;
    } saves[] = {
        {"waypoints", "points.gpx", [&] { scenario({step("write-file-arg 4", "<gpx/>")}); }, get_waypoints,
         "Критическая ошибка: "},
        {"track", "track.gpx", [&] { scenario({step("stdout", "<gpx/>")}); }, get_tracks,
         "Ошибка выгрузки трека: "},
        {"live capture", "fixes.csv",
         [&] {
             scenario({"stdout D800(posn=[0.1, 0.2])\\n", "exit 0"});
             start_pvt();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !pvt_converter_alive(); }, 20000));
         },
         save_pvt_to_file, "Ошибка сохранения: "},
    };
    for (const auto& row : saves) {
        SCOPED_TRACE(row.name);
        const QString target = path(QStringLiteral("missing/") + QString::fromLatin1(row.file));
        row.prepare();
        QCoreApplication::sendPostedEvents(); // what a capture logged comes before
        dialogs_.answer_save(target);
        log_->clear();

        row.save();

        EXPECT_TRUE(logged().startsWith(
            QString::fromUtf8(row.failure_prefix) +
            QStringLiteral("Не удалось создать файл «%1»: ").arg(QDir::toNativeSeparators(target))))
            << logged().toStdString();
        EXPECT_EQ(logged().count(u'\n'), 1);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(temporary_files(), QStringList());
    }
}

} // namespace
} // namespace orvenil::testing
