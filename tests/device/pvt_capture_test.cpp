/*
 * Runs live position capture end to end against a scripted converter process. Each test writes a
 * scenario, starts the capture, and waits until fixes reach the text area and the shared record
 * list or until the worker's end reaches the log. Scenario steps leave files behind, such as a
 * mark after SIGINT or one character per run, which show what happened inside the process. The
 * running flag outlives a worker that ends by itself, so a stop has to come before the next start.
 */
#include "device/pvt_capture.h"

#include "device/converter_runner.h"
#include "device/device_test_fixture.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace orvenil::testing {
namespace {

// A record line as the real converter prints it, with the position in radians.
std::string fix_step(const char* lat, const char* lon) {
    // The trailing \\n reaches the scenario as a backslash and an n, not as a line feed.
    return std::string("stdout D800(alt=150.0, epe=3.0, fix=3, tow=1001.0, posn=[") + lat + ", " + lon +
           "], east=0.1, msl_hght=-14.0, leap_scnds=18)\\n";
}

// Anchored at both ends, so a line with two fixes run together or with a local time instead of the
// final Z doesn't match.
const QRegularExpression
    shown_fix(QStringLiteral(R"(^Lat: (\S+), Lon: (\S+), time: (\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)$)"));

#ifndef _WIN32
// The local time zone changed for the scope.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        // Held in an optional so that the destructor can end the change at a moment of its
        // choosing.
        variable_.emplace("TZ");
        variable_->set(QString::fromLatin1(zone));
        tzset();
    }
    ~LocalZone() {
        // The variable has to go before tzset runs. Members are destroyed only after the
        // destructor body, so without this reset tzset would read the temporary zone once more.
        variable_.reset();
        tzset();
    }

private:
    std::optional<EnvironmentVariable> variable_;
};
#endif

class PvtCaptureTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The fixture keeps ownership and the capture gets a raw pointer; one test destroys the
        // widget while it is still registered.
        text_area_ = std::make_unique<QPlainTextEdit>();
        register_pvt_textbox(text_area_.get());
        set_port(QStringLiteral("COM3"));
    }

    void TearDown() override {
        stop_pvt();
        end_pvt_capture(); // no converter outlives the test
        // What the workers posted goes to this test's log, not the next one's.
        QCoreApplication::sendPostedEvents();
    }

    // qWaitFor processes events while it polls, which lets the workers' posted lines arrive. It
    // gives up after 20 seconds and returns false.
    static bool wait_for(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

    // The lines of the PVT text area; every line there ends in a line feed.
    QStringList shown() const {
        // Splitting "a\nb\n" gives "a", "b" and an empty string; the last is taken off, leaving
        // two lines. An empty text area gives an empty list.
        QStringList lines = text_area_->toPlainText().split(u'\n');
        EXPECT_EQ(lines.takeLast(), QString()) << "the text area ends in a line feed";
        return lines;
    }

    // Returns as soon as enough lines are there, so a test that cares about surplus lines must
    // check the exact count itself.
    bool wait_until_shown(qsizetype count) {
        return wait_for([&] { return text_area_->toPlainText().count(u'\n') >= count; });
    }

    // Counts over the whole log since it was last cleared: after a restart the second worker's
    // line needs times = 2.
    bool wait_until_logged(const QString& line, qsizetype times = 1) {
        return wait_for([&] { return logged().count(line + u'\n') >= times; });
    }

    static std::size_t record_count() {
        PvtDataList& list = pvt_data_list();
        std::lock_guard lock(list.mutex);
        return list.records.size();
    }

    // Copies the list under its mutex, so a test can go through the records while the worker is
    // still adding more.
    static std::vector<PvtRecord> records() {
        PvtDataList& list = pvt_data_list();
        std::lock_guard lock(list.mutex);
        return {list.records.begin(), list.records.end()};
    }

    QString file_text(const char* name) const { return QString::fromUtf8(read_bytes(path(name))); }
    std::string file_path(const char* name) const { return path(name).toStdString(); }

#ifndef _WIN32
    // The converter whose process id the scenario recorded has ended and been collected.
    bool converter_is_gone() const {
        // Signal 0 only probes. A process that has ended but has not been collected still answers,
        // so ESRCH means both are done. The check for pid > 0 comes first because an empty record
        // reads as 0, and kill(0, 0) would address the test's own process group.
        const qint64 pid = read_bytes(path(QStringLiteral("pid"))).toLongLong();
        return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
    }
#endif

    std::unique_ptr<QPlainTextEdit> text_area_;
    const QString worker_started = QStringLiteral("PVT-поток запущен...");
    const QString worker_stopped = QStringLiteral("PVT-поток остановлен.");
};

// Follows a single capture from start to stop. The step that writes the "sigint" file stands
// behind the one that prints until SIGINT, so the file appears only if the converter was
// interrupted and could finish its script.
TEST_F(PvtCaptureTest, ShowsAndKeepsEachFixAndStopsTheConverterWithSigint) {
    scenario({record_args(), step("stderr", "Press Ctrl-C to quit\n"), fix_step("0.973", "0.6565"),
              "stdout-lines-until-sigint 20 Satellite(records=[])\\n",
              "write-file " + file_path("sigint") + " yes"});
#ifndef _WIN32
    // A local time would pass unnoticed on a machine whose zone is UTC: capture in a zone far from it.
    const LocalZone zone("XXX-05:30");
#endif
    // Shown times have whole seconds. A fix received at 10:00:00.7 is kept as 10:00:00, which
    // would lie before a start at 10:00:00.5; the spare second allows for that.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    start_pvt();
    ASSERT_TRUE(wait_until_shown(1));

    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\nPVT-поток запущен...\n"));
    EXPECT_EQ(recorded_args(),
              (QStringList{QStringLiteral("-p"), QStringLiteral("COM3"), QStringLiteral("pvt")}));
    const QRegularExpressionMatch line = shown_fix.match(shown().value(0));
    ASSERT_TRUE(line.hasMatch()) << text_area_->toPlainText().toStdString();
    EXPECT_EQ(line.captured(1), QStringLiteral("55.748793"));
    EXPECT_EQ(line.captured(2), QStringLiteral("37.614679"));
    const std::vector<PvtRecord> kept = records();
    ASSERT_EQ(kept.size(), 1u);
    // 0.973 radians are 55.7487934... degrees, kept with six decimals.
    EXPECT_EQ(kept[0].Lat, 55.748793);
    EXPECT_EQ(kept[0].Lon, 37.614679);
    EXPECT_EQ(kept[0].time, line.captured(3));
    EXPECT_TRUE(kept[0].speed.isEmpty());
    EXPECT_TRUE(kept[0].course.isEmpty());
    // The receive time in UTC, whatever the local zone.
    const QDateTime received = QDateTime::fromString(kept[0].time, Qt::ISODate);
    EXPECT_EQ(received.timeSpec(), Qt::UTC);
    EXPECT_LE(before, received);
    EXPECT_LE(received, QDateTime::currentDateTimeUtc());
#ifndef _WIN32
    // POSIX zone strings count westward, so XXX-05:30 lies 19800 seconds ahead of UTC. If the zone
    // had not taken effect, the UTC checks above would prove little.
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 5 * 3600 + 1800) << "the zone did not change";
#endif

    stop_pvt();
    ASSERT_TRUE(wait_until_logged(worker_stopped));
    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\nPVT-поток запущен...\nОстановка PVT...\n") +
                            worker_stopped + u'\n');
    EXPECT_FALSE(pvt_running().load());
    // The worker logs its end without waiting for the converter, so the file may appear a little
    // later and has to be waited for.
    EXPECT_TRUE(wait_for([&] { return file_text("sigint") == QStringLiteral("yes"); }))
        << "the converter was not stopped with SIGINT";
    EXPECT_EQ(shown().size(), 1) << "the Satellite lines are no fixes";
}

// Only a stop clears the running flag. Until then another start does nothing, whether the
// converter ended with an error or was never found.
TEST_F(PvtCaptureTest, AWorkerThatEndsByItselfLeavesTheFlagSetUntilStop) {
    const struct {
        const char* name;
        bool converter_on_path;
        QString reason; // the log line between the worker's two, if any
    } cases[] = {
        {"a converter that ends at once", true, {}},
        {"no converter", false, missing_converter_text() + u'\n'},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        log_->clear();
        if (!test.converter_on_path) {
            // Nothing in the loop sets the search path back, so the row without a converter has to
            // stay last.
            path_.set(path(QStringLiteral("tmp")));
        }
        scenario({"append-file " + file_path("runs") + " x", "exit 1"});

        start_pvt();
        ASSERT_TRUE(wait_until_logged(worker_stopped));
        EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\n") + worker_started + u'\n' + test.reason +
                                worker_stopped + u'\n');
        EXPECT_TRUE(records().empty());
        EXPECT_TRUE(pvt_running().load());

        // The first run's converter must be gone before the second start, or the check below would
        // see that one and take it for a new converter.
        ASSERT_TRUE(wait_for([] { return !pvt_converter_alive(); }));
        start_pvt(); // the stale state: nothing happens
        // A start logs and registers its converter before it returns.
        EXPECT_EQ(logged().count(QStringLiteral("PVT запущен.")), 1);
        EXPECT_FALSE(pvt_converter_alive()) << "a converter was started";

        stop_pvt();
        EXPECT_TRUE(logged().endsWith(QStringLiteral("Остановка PVT...\n")));
        start_pvt();
        // The log was not cleared after the first run, so this run's end is the second such line.
        ASSERT_TRUE(wait_until_logged(worker_stopped, 2));
        EXPECT_EQ(logged().count(QStringLiteral("PVT запущен.")), 2);
        stop_pvt();
    }
    // One x for each converter that ran: two from the first row, before and after its stop. The
    // ignored starts and the row without a converter add none.
    EXPECT_EQ(file_text("runs"), QStringLiteral("xx"));
}

// The pauses cut the output at awkward places: within a record, between a carriage return and its
// line feed, and between the two bytes of one UTF-8 character. The divided CR LF must count as a
// single line end, the invalid byte \xff must not spoil its line, and the last record has to be
// read although no line end follows it.
TEST_F(PvtCaptureTest, ReadsUtf8LinesEndingInLfCrLfOrCrAcrossReads) {
    // Error output of over a megabyte comes first: unread, it would stall the converter.
    scenario({step("stderr", "Press Ctrl-C to quit\n"), "stderr-repeat 100000 0123456789abcdef",
              step("stdout", "junk\rD800(posn=[0.1, 0.2])\r\n"), "sleep 30",
              step("stdout", "D800(posn=[0.3,"), "sleep 30", step("stdout", " 0.4])\r"), "sleep 30",
              step("stdout", "\nD800(alt=1.0)\nposn=[0.5, 0.6]\rD800(\xd0"), "sleep 30",
              step("stdout", "\x96 \xff posn=[1e-07,\t-1.2E-07])")});

    start_pvt();
    ASSERT_TRUE(wait_until_logged(worker_stopped));

    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\n") + worker_started + u'\n' + worker_stopped + u'\n');
    const QStringList lines = shown();
    // Three of the lines are fixes: "junk" is no record, D800(alt=1.0) has no position, and
    // posn=[0.5, 0.6] stands without D800.
    ASSERT_EQ(lines.size(), 3) << text_area_->toPlainText().toStdString();
    // 0.3 radians become 17.188734 degrees; 1e-07 radians are about 5.73e-06 degrees and round to
    // 6e-06.
    const QStringList expected[] = {
        {"5.729578", "11.459156"}, {"17.188734", "22.918312"}, {"6e-06", "-7e-06"}};
    const std::vector<PvtRecord> kept = records();
    ASSERT_EQ(kept.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRegularExpressionMatch match = shown_fix.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ((QStringList{match.captured(1), match.captured(2)}), expected[i]);
        // Exact equality is meant: the shown text must read back as the very number that was kept.
        EXPECT_EQ(kept[i].Lat, expected[i][0].toDouble());
        EXPECT_EQ(kept[i].Lon, expected[i][1].toDouble());
    }
}

// A position made of number characters that form no number is an error, unlike a line without a
// position, which is passed over. It ends the worker, but the running flag stays set as after any
// other end without a stop.
TEST_F(PvtCaptureTest, ARunThatIsNoNumberEndsTheCaptureAndStopsTheConverter) {
    scenario({fix_step("0.1", "0.2"), "stdout D800(posn=[1.2.3, 0.5])\\n",
              "stdout-lines-until-sigint 20 D800(posn=[0.1, 0.2])\\n",
              "write-file " + file_path("sigint") + " yes"});

    start_pvt();
    ASSERT_TRUE(wait_until_logged(worker_stopped));

    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\n") + worker_started +
                            QStringLiteral("\nPVT ошибка: «1.2.3» не является числом\n") + worker_stopped +
                            u'\n');
    // Only the fix before the fault is kept, although valid records keep coming until SIGINT.
    EXPECT_EQ(records().size(), 1u);
    EXPECT_TRUE(pvt_running().load());
    EXPECT_TRUE(wait_for([&] { return file_text("sigint") == QStringLiteral("yes"); }));
}

// A stop does not break off the worker's wait for its next line. The worker still handles that
// line, then interrupts the converter and ends.
TEST_F(PvtCaptureTest, AFixThatArrivesAfterStopIsStillKeptAndShown) {
    scenario({fix_step("0.1", "0.2"), "wait-file " + file_path("go"), fix_step("0.3", "0.4"), "wait-sigint",
              "write-file " + file_path("sigint") + " yes"});

    start_pvt();
    ASSERT_TRUE(wait_until_shown(1));
    stop_pvt();
    // The converter holds its second fix back until this file exists, so the fix can't be sent
    // before the stop.
    write_bytes(path(QStringLiteral("go")), "");
    ASSERT_TRUE(wait_until_logged(worker_stopped));

    // The worker's end is logged after all it showed: a worker that left at the stop never shows this fix.
    EXPECT_EQ(shown().size(), 2) << "the worker did not wait for the next line";
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[1].Lat, 17.188734);
    EXPECT_TRUE(wait_for([&] { return file_text("sigint") == QStringLiteral("yes"); }));
}

TEST_F(PvtCaptureTest, PressingStartTwiceStartsOneWorker) {
    scenario({"append-file " + file_path("runs") + " x", fix_step("0.1", "0.2"), "exit 0"});

    start_pvt();
    start_pvt();
    // Every converter started is gone, a second one too, and what the workers posted has been taken.
    ASSERT_TRUE(wait_for([] { return !pvt_converter_alive(); }));
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\n") + worker_started + u'\n' + worker_stopped + u'\n');
    EXPECT_EQ(shown().size(), 1);
    // Counts processes rather than log lines: a second converter would leave "xx" even if its
    // worker had logged nothing.
    EXPECT_EQ(file_text("runs"), QStringLiteral("x"));
    EXPECT_EQ(records().size(), 1u);
}

// Each converter writes "<" when it starts and ">" after SIGINT. Runs in sequence give "<><" while
// the second is still waiting; two at once would give "<<".
TEST_F(PvtCaptureTest, ARestartFirstStopsTheConverterOfTheWorkerStillWaiting) {
    // The first run's converter sends one fix, then nothing until SIGINT.
    const std::string runs = file_path("runs");
    scenario(
        {"append-file " + runs + " <", fix_step("0.1", "0.2"), "wait-sigint", "append-file " + runs + " >"});

    start_pvt();
    ASSERT_TRUE(wait_until_shown(1));
    stop_pvt();
    // The second run sends another position, so the fix on show tells which run it came from.
    scenario(
        {"append-file " + runs + " <", fix_step("0.3", "0.4"), "wait-sigint", "append-file " + runs + " >"});
    start_pvt();
    ASSERT_TRUE(wait_until_logged(worker_started, 2));
    ASSERT_TRUE(wait_until_shown(1));

    EXPECT_EQ(file_text("runs"), QStringLiteral("<><")) << "two converters on the port at once";
    // The second start logs its own line at once, while the first worker's end follows later. The
    // new worker reports its start only after that.
    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\n") + worker_started +
                            QStringLiteral("\nОстановка PVT...\n") + QStringLiteral("PVT запущен.\n") +
                            worker_stopped + u'\n' + worker_started + u'\n');
    // The first worker's end was logged before the second worker's start, after all it showed or kept:
    // nothing of it can come later.
    const QStringList lines = shown();
    // A single line also means that the restart emptied the text area and dropped the first run's
    // fix.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Lat: 17.188734,"))) << lines[0].toStdString();
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].Lat, 17.188734);
}

#ifndef _WIN32
// SIGINT is tried first and recorded by the converter, which carries on regardless; only a kill
// can then make its process id vanish.
TEST_F(PvtCaptureTest, AConverterThatIgnoresSigintIsKilled) {
    scenario({"record-pid " + file_path("pid"), "ignore-sigint " + file_path("sigints"),
              fix_step("0.1", "0.2"), "stdout-lines-until-sigint 20 Satellite()\\n"});

    start_pvt();
    ASSERT_TRUE(wait_until_shown(1));
    stop_pvt();
    ASSERT_TRUE(wait_until_logged(worker_stopped)) << "the worker does not wait for the converter";
    EXPECT_TRUE(wait_for([&] { return converter_is_gone(); }));
    // A single line: the interrupt is not repeated before the kill.
    EXPECT_EQ(file_text("sigints"), QStringLiteral("SIGINT\n"));
}

// Unlike a stop, ending the capture blocks until the converter has gone, so the checks after it
// need no waiting. It also clears the running flag without a prior stop_pvt.
TEST_F(PvtCaptureTest, TheProgramsEndStopsTheConverterAndWaitsNoLongerThanTheGrace) {
    const struct {
        const char* name;
        bool ignores_sigint;
    } cases[] = {{"a converter that stops on SIGINT", false}, {"a converter that ignores it", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The steps append to this file, so the previous row's line would otherwise be counted
        // again.
        QFile::remove(path(QStringLiteral("sigints")));
        // Both rows leave the same single line: the obedient converter writes it after its wait,
        // the other one from its ignore-sigint step.
        scenario({"record-pid " + file_path("pid"),
                  test.ignores_sigint ? "ignore-sigint " + file_path("sigints") : std::string(),
                  fix_step("0.1", "0.2"), "wait-sigint",
                  "append-file " + file_path("sigints") + " SIGINT\\n"});
        start_pvt();
        ASSERT_TRUE(wait_until_shown(1));

        end_pvt_capture();

        EXPECT_TRUE(converter_is_gone());
        EXPECT_EQ(file_text("sigints"), QStringLiteral("SIGINT\n"));
        EXPECT_FALSE(pvt_running().load());
    }
}
#endif

// More lines than may wait for the window at once, written as fast as the pipe takes them.
constexpr std::size_t flood_lines = 12000;
const std::string flood_step = "stdout-repeat " + std::to_string(flood_lines) + " D800(posn=[0.1, 0.2])\\n";

TEST_F(PvtCaptureTest, AFloodIsShownLineForLine) {
    scenario({flood_step, "wait-sigint"});
    start_pvt();
    ASSERT_TRUE(wait_for([] { return record_count() == flood_lines; }));
    // The line feed after the last fix opens one more, empty block: 12000 lines make 12001 blocks.
    ASSERT_TRUE(wait_for([&] { return text_area_->blockCount() == int(flood_lines) + 1; }));

    QStringList expected;
    // The times come from the records themselves, since the flood may run across a change of
    // second.
    for (const PvtRecord& record : records()) {
        expected << QStringLiteral("Lat: 5.729578, Lon: 11.459156, time: ") + record.time;
    }
    // Compared inside EXPECT_TRUE so that a failure doesn't print both lists of 12000 lines.
    EXPECT_TRUE(shown() == expected) << "lines joined, split, lost or out of order";
}

// The flood is larger than what may wait for the window, so a worker that kept waiting for a
// destroyed text area would never reach the full count.
TEST_F(PvtCaptureTest, FixesStillArriveWhenTheTextAreaIsGone) {
    scenario({flood_step, "wait-sigint"});
    start_pvt();
    // One record is enough to know that the worker is busy; the text area then goes in the middle
    // of the flood.
    ASSERT_TRUE(wait_for([] { return record_count() > 0; }));

    text_area_.reset(); // as when the window goes while fixes still arrive
    EXPECT_TRUE(wait_for([] { return record_count() == flood_lines; }))
        << "the worker waits for a window that is gone";
    EXPECT_EQ(logged(), QStringLiteral("PVT запущен.\n") + worker_started + u'\n');
}

TEST_F(PvtCaptureTest, SavesTheFixesWhileCapturingAsCsvWithoutByteOrderMark) {
    scenario({fix_step("0.973", "0.6565"), fix_step("-1e-09", "-0.0"), fix_step("-1.2e-07", "0.1"),
              "wait-sigint"});
    start_pvt();
    ASSERT_TRUE(wait_until_shown(3));
    const QString target = path(QStringLiteral("фиксы.csv"));
    dialogs_.answer_save(target);

    save_pvt_to_file();

    const std::vector<PvtRecord> kept = records();
    ASSERT_EQ(kept.size(), 3u);
    // The numbers look as they do on screen: -1e-09 radians round to zero but keep their sign as
    // -0.0. Speed and course are empty, hence the two commas that end each row. Comparing bytes
    // from "Lat" onwards also rules out a byte order mark.
    const QByteArray expected = "Lat,Lon,time,speed,course\r\n"
                                "55.748793,37.614679," +
                                kept[0].time.toUtf8() +
                                ",,\r\n"
                                "-0.0,-0.0," +
                                kept[1].time.toUtf8() +
                                ",,\r\n"
                                "-7e-06,5.729578," +
                                kept[2].time.toUtf8() + ",,\r\n";
    EXPECT_EQ(read_bytes(target), expected);
    EXPECT_TRUE(logged().endsWith(QStringLiteral("PVT сохранён: ") + target + u'\n'));
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].filters,
              (QList<FileFilter>{{QStringLiteral("CSV"), QStringLiteral("*.csv")}}));
    EXPECT_EQ(dialogs_.calls()[0].default_extension, QStringLiteral(".csv"));
}

// Without records the save logs a line and opens no dialog. With records but a cancelled dialog it
// logs nothing at all.
TEST_F(PvtCaptureTest, SavingNothingOrCancellingTheDialogWritesNothing) {
    scenario({"exit 0"});
    start_pvt();
    ASSERT_TRUE(wait_until_logged(worker_stopped));
    log_->clear();
    save_pvt_to_file();
    EXPECT_EQ(logged(), QStringLiteral("Нет данных для сохранения.\n"));
    EXPECT_TRUE(dialogs_.calls().empty());

    // The first run ended by itself and left the running flag set; without this stop the next
    // start would do nothing.
    stop_pvt();
    scenario({fix_step("0.1", "0.2"), "exit 0"});
    start_pvt();
    ASSERT_TRUE(wait_until_shown(1));
    log_->clear();
    // An empty path is the answer of a cancelled dialog.
    dialogs_.answer_save(QString());
    save_pvt_to_file();
    EXPECT_EQ(logged(), QString());
}

} // namespace
} // namespace orvenil::testing
