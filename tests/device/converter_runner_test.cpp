/*
 * Runs the converter launcher against a fake pygarmin that plays back a scripted scenario. A test
 * sets the script or the search path, calls run_converter with a port and a command, and checks
 * the ConverterResult and in some cases the recorded arguments. The script must be set before the
 * call, since the call returns once the run has ended, been stopped or failed to start. Three
 * fields tell those outcomes apart: started, failure and abandoned. A timer set before the call is
 * how a test acts during a run.
 */
#include "device/converter_runner.h"

#include "device/device_test_fixture.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

namespace orvenil::testing {
namespace {

using ConverterRunnerTest = DeviceTest;

TEST_F(ConverterRunnerTest, PassesThePortAndCommandAsSeparateArgumentsUnchanged) {
    // Names that a shell or careless quoting would split, trim or expand: a lone space, a trailing
    // space, quotes with $( ) and |, and one that looks like an option. Each has to arrive as the
    // single argument after -p.
    const QStringList ports = {QStringLiteral("COM3"), QStringLiteral(" "), QStringLiteral("COM 7 "),
                               QStringLiteral(R"(a;b "c" 'd' $(x) | y)"), QStringLiteral("-t")};
    for (const QString& port : ports) {
        SCOPED_TRACE(port.toStdString());
        scenario({record_args()});
        const ConverterResult result =
            run_converter(port, {QStringLiteral("get-waypoints"), QStringLiteral("/tmp/a b.gpx"),
                                 QStringLiteral("-t"), QStringLiteral("gpx")});
        EXPECT_TRUE(result.started) << result.failure.toStdString();
        EXPECT_EQ(recorded_args(),
                  (QStringList{QStringLiteral("-p"), port, QStringLiteral("get-waypoints"),
                               QStringLiteral("/tmp/a b.gpx"), QStringLiteral("-t"), QStringLiteral("gpx")}));
    }
}

TEST_F(ConverterRunnerTest, CollectsBothOutputsAsBytesWhateverTheExitStatus) {
    // All 256 byte values, including zero, CR and LF. Decoding the output as text or translating
    // its line ends would change some of them.
    QByteArray every_byte;
    for (int byte = 0; byte < 256; ++byte) {
        every_byte += static_cast<char>(byte);
    }
    // Output goes to the two pipes in turn and the program ends with status 7. The pieces of each
    // pipe must be joined in order, and a nonzero status neither discards them nor counts as a
    // failed start.
    scenario({step("stdout", every_byte), step("stderr", "warning\r\n"), step("stdout", "end"), "exit 7"});

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.standard_output, every_byte + "end");
    EXPECT_EQ(result.standard_error, QByteArray("warning\r\n"));
}

TEST_F(ConverterRunnerTest, ReadsAMegabyteWithoutLineBreaksOnBothPipes) {
    // Both pipes fill at once: a runner that read one pipe after the other would stall here.
    scenario({"stderr-repeat 65536 0123456789abcdef", "stdout-repeat 65536 fedcba9876543210",
              "stderr-repeat 65536 0123456789abcdef"});

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("get-tracks")});

    // 65536 times 16 bytes is 1 MiB on standard output, with twice that on the error pipe, so
    // nothing may be lost when both are read in many pieces.
    EXPECT_EQ(result.standard_output, QByteArray("fedcba9876543210").repeated(65536));
    EXPECT_EQ(result.standard_error, QByteArray("0123456789abcdef").repeated(2 * 65536));
}

TEST_F(ConverterRunnerTest, ErrorTextLeavesOutTheProgressBarOnly) {
    // The bar redraws itself after carriage returns, so everything up to the first line feed
    // belongs to it. Its blocks are written as UTF-8 bytes.
    scenario(
        {step("stderr", "\r0it [00:00, ?it/s]\r100%|\xe2\x96\x88\xe2\x96\x88| 2/2 [00:00<00:00, 844.94it/s]\n"
                        "'Packet was not received correctly'\n")});

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("put-waypoints")});

    // Read as cp866 the bar's bytes become other characters, so it has to be recognised under
    // either encoding. The message itself is plain ASCII and comes out the same in both.
    EXPECT_EQ(result.error_text("UTF-8"), QStringLiteral("'Packet was not received correctly'\n"));
    EXPECT_EQ(result.error_text("cp866"), QStringLiteral("'Packet was not received correctly'\n"));
}

TEST_F(ConverterRunnerTest, AMissingConverterIsNotStarted) {
    path_.set(path(QStringLiteral("tmp"))); // a folder without pygarmin

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    EXPECT_FALSE(result.started);
    // The comparison ties the result to the shared text; the phrases below are spelled out, so a
    // change to that text itself is noticed too.
    EXPECT_EQ(result.failure, missing_converter_text());
    // What is missing and how to get it, in words a newcomer follows.
    EXPECT_TRUE(result.failure.startsWith(QStringLiteral("Не найдена программа pygarmin")))
        << result.failure.toStdString();
    EXPECT_TRUE(result.failure.contains(QStringLiteral("PyGarmin")));
    EXPECT_TRUE(result.failure.contains(QStringLiteral("установщиком пакетов Python: pip install pygarmin")));
    EXPECT_TRUE(result.failure.contains(QStringLiteral("PATH")));
#ifdef _WIN32
    EXPECT_TRUE(result.failure.contains(QStringLiteral("папку, где лежит pygarmin.exe")));
#endif
}

TEST_F(ConverterRunnerTest, NeverLooksInTheCurrentDirectory) {
    // A pygarmin in the current directory, and PATH entries that would mean it: empty and ".".
    const QString fake = QDir(QStringLiteral(ORVENIL_FAKE_PYGARMIN_DIR)).filePath(QStringLiteral("pygarmin"));
    // A working program is placed there and checked to be executable. Without that, not starting
    // it could merely mean that it was unable to run.
    ASSERT_TRUE(QFile::copy(fake, path(QStringLiteral("pygarmin"))));
    ASSERT_TRUE(QFileInfo(path(QStringLiteral("pygarmin"))).isExecutable());
    // The current directory belongs to the whole process, so it is put back right after the run
    // and before the checks, or later tests would start in the wrong place.
    const QString old_directory = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_.path()));
    // Joined, this reads ":.:tmp" where the separator is a colon. An empty entry traditionally
    // stands for the current directory, just as "." does, and "tmp" is a relative path.
    path_.set(QStringList{QString(), QStringLiteral("."), QStringLiteral("tmp")}.join(QDir::listSeparator()));
    scenario({record_args()});

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    QDir::setCurrent(old_directory);
    EXPECT_FALSE(result.started);
    // A second proof besides `started`: the record shows that the program in the current directory
    // never ran.
    EXPECT_EQ(recorded_args(), QStringList{QStringLiteral("not started")});
}

TEST_F(ConverterRunnerTest, OnlyTheProgramItselfIsAcceptedNeverABatchFile) {
    // On Windows a search through PATHEXT would run these through cmd.exe.
    const QString folder = path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"pygarmin.bat", "pygarmin.cmd", "pygarmin.com"}) {
        const QString script = QDir(folder).filePath(QString::fromLatin1(name));
        write_bytes(script, "@echo off\r\n");
        // With the execute bit set the scripts would pass a test of permissions, so they have to
        // be turned down for their names.
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    path_.set(folder);

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.failure, missing_converter_text());
    // The search itself reports nothing found as an empty string, so the refusal doesn't depend on
    // an attempt to start the file.
    EXPECT_EQ(find_converter(), QString());
}

TEST_F(ConverterRunnerTest, TheEventLoopRunsWithABusyCursorWhileTheConverterWorks) {
    const QString release = path(QStringLiteral("release"));
    // Between its two lines of output the converter waits for a file that the timer below creates.
    scenario({step("stdout", "before\n"), "wait-file " + release.toStdString(), step("stdout", "after\n")});
    bool timer_fired = false;
    // Starts as the ordinary arrow, so a run that sets no override cursor fails the comparison at
    // the end.
    Qt::CursorShape cursor_during_run = Qt::ArrowCursor;
    // The converter waits for this timer: the run can only end if the loop ran meanwhile.
    QTimer::singleShot(0, [&] {
        timer_fired = true;
        // overrideCursor returns null when none is set. The shape is copied here, during the run,
        // because the override must be gone once run_converter returns.
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            cursor_during_run = cursor->shape();
        }
        write_bytes(release, "go");
    });

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    EXPECT_TRUE(timer_fired);
    EXPECT_EQ(cursor_during_run, Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor outlived the run";
    EXPECT_EQ(result.standard_output, QByteArray("before\nafter\n"));
    EXPECT_EQ(result.failure, QString());
    // A run that ends by itself leaves both failure and abandoned unset.
    EXPECT_FALSE(result.abandoned);
}

TEST_F(ConverterRunnerTest, AConverterThatStopsAnsweringIsStoppedAfterTheStallLimit) {
    // Shortens the limit to one second for this test; the same figure appears in the expected
    // message. The hold step comes first in the script, ahead of the error text and the long
    // silence that has to be cut short.
    const StallLimitFromOutput stall_limit(std::chrono::seconds(1), path(QStringLiteral("release")));
    scenario({stall_limit.hold_step(), step("stderr", "'Maximum retries exceeded'\n"), "sleep 600000"});

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.failure,
              QStringLiteral("pygarmin перестал отвечать: 1 с ничего не выводил, его работа прервана"));
    // Stopping the converter must not throw away its last words, as they may tell why it fell
    // silent.
    EXPECT_EQ(result.standard_error, QByteArray("'Maximum retries exceeded'\n"))
        << "what came before is kept";
}

TEST_F(ConverterRunnerTest, OutputBeyondTheCapStopsTheRunWithoutHoldingIt) {
    // 16 bytes a time, past 64 MB on standard output.
    scenario({"stdout-repeat 4300000 0123456789abcdef", "sleep 600000"});

    // 4,300,000 times 16 is 68,800,000 bytes, just over the 67,108,864 of 64 MB. The sleep after
    // it keeps the converter alive, so the run ends early because of the cap and not because the
    // output ran out.
    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("get-tracks")});

    EXPECT_EQ(result.failure,
              QStringLiteral("pygarmin вывел в стандартный вывод больше 64 МБ, его работа прервана"));
    // The bytes beyond the cap are not kept, although more than that was written.
    EXPECT_LE(result.standard_output.size(), converter_output_cap);

    // The error pipe has the same cap with its own wording, so the message tells which of the two
    // overflowed.
    scenario({"stderr-repeat 4300000 0123456789abcdef"});
    EXPECT_EQ(run_converter(QStringLiteral("COM3"), {QStringLiteral("info")}).failure,
              QStringLiteral("pygarmin вывел в поток ошибок больше 64 МБ, его работа прервана"));
}

TEST_F(ConverterRunnerTest, StoppingTheRunsAbandonsTheWaitingOne) {
    scenario({"sleep 600000"});
    // Set before the call because run_converter doesn't return while the converter sleeps; the
    // timer fires from the event loop inside it.
    QTimer::singleShot(0, [] { stop_converter_runs(); });

    const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});

    EXPECT_TRUE(result.started);
    // Being stopped on request is reported by this flag with an empty failure, so a caller can
    // tell it from a converter that went wrong.
    EXPECT_TRUE(result.abandoned);
    EXPECT_EQ(result.failure, QString());
}

#ifndef _WIN32
TEST_F(ConverterRunnerTest, AConverterEndedBySignalFails) {
    // A kill that can't be caught, a crash and a polite request to end. Each has to be reported as
    // a failure with its own number, even though valid output came first.
    for (const int signal : {9, 11, 15}) {
        SCOPED_TRACE(signal);
        scenario({step("stdout", "Unit ID: 1\n"), "signal " + std::to_string(signal)});
        const ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("unit-id")});
        EXPECT_EQ(result.failure, QStringLiteral("pygarmin завершился аварийно (сигнал %1)").arg(signal));
    }
}

TEST_F(ConverterRunnerTest, AConverterThatCannotRunIsReportedWithTheReason) {
    const QString folder = path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString converter = QDir(folder).filePath(QStringLiteral("pygarmin"));
    // The literal is split because a hex escape takes in every hex digit that follows: "\x7fE"
    // would be read as one number too large for a char. The bytes begin like an ELF program, but
    // no valid header follows.
    write_bytes(converter, QByteArray("\x7f"
                                      "ELF not a program"));
    path_.set(folder);

    // First without the execute bit: the file is found but refused, and the message names its full
    // path.
    ASSERT_TRUE(QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner));
    ConverterResult result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});
    EXPECT_FALSE(result.started);
    EXPECT_EQ(
        result.failure,
        QStringLiteral("Не удалось запустить pygarmin: файл «%1» не является исполняемым").arg(converter));

    // With the bit set the same file gets as far as the launch, and the launch fails. Just the
    // start of the message is compared, since the reason after it can differ between systems.
    ASSERT_TRUE(QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    result = run_converter(QStringLiteral("COM3"), {QStringLiteral("info")});
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.failure.startsWith(
        QStringLiteral("Не удалось запустить pygarmin: программа не запускается: ")))
        << result.failure.toStdString();
}
#endif

} // namespace
} // namespace orvenil::testing
