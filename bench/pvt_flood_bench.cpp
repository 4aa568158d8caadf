// How the window copes with a converter that floods the PVT capture: the real window, the real capture and
// the fake converter writing fix lines as fast as the pipe takes them. Reports the time until the worker has
// read every line and until the text area shows them all, the longest time the event loop went without a pass
// (how long the window froze), and the peak memory. Checks that the text area holds exactly one line per fix.
//
// Usage: pvt-flood-bench [LINES]            (default 1000000)
//        pvt-flood-bench --long-line MB     one line of MB megabytes without a break, then one fix

#include "app/main_window.h"
#include "device/pvt_capture.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <mutex>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

const char* const real_fix_line =
    "D800(alt=150.0, epe=3.0, eph=2.0, epv=2.5, fix=3, tow=1001.0, posn=[0.972999999999492, "
    "0.6564999999993273], east=0.10000000149011612, north=0.20000000298023224, up=0.0, msl_hght=-14.0, "
    "leap_scnds=18, wn_days=12345)\\n";

double peak_megabytes() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // KiB on Linux
#else
    return 0;
#endif
}

std::size_t record_count() {
    orvenil::PvtDataList& list = orvenil::pvt_data_list();
    std::lock_guard lock(list.mutex);
    return list.records.size();
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orvenil::apply_dark_theme(app);
    const QStringList arguments = app.arguments();
    const bool long_line = arguments.value(1) == QStringLiteral("--long-line");
    const long long count = long_line ? 1 : arguments.value(1, QStringLiteral("1000000")).toLongLong();
    const long long line_megabytes = long_line ? arguments.value(2, QStringLiteral("50")).toLongLong() : 0;

    QTemporaryDir work;
    const QString scenario = work.filePath(QStringLiteral("scenario.txt"));
    QFile file(scenario);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "pvt-flood-bench: cannot write %s\n", qPrintable(scenario));
        return 1;
    }
    if (long_line) {
        file.write(QStringLiteral("stdout-repeat %1 0123456789\n").arg(line_megabytes * 100000).toUtf8());
        file.write("stdout \\n\n");
    }
    file.write(QStringLiteral("stdout-repeat %1 %2\nwait-sigint\n")
                   .arg(count)
                   .arg(QLatin1String(real_fix_line))
                   .toUtf8());
    file.close();
    qputenv("ORVENIL_FAKE_PYGARMIN_SCENARIO", scenario.toLocal8Bit());
    qputenv("PATH",
            QByteArray(ORVENIL_FAKE_PYGARMIN_DIR) + QDir::listSeparator().toLatin1() + qgetenv("PATH"));

    orvenil::MainWindow window;
    window.show();
    window.combo()->setEditText(QStringLiteral("COM3"));
    QPlainTextEdit* text = window.pvt_textbox();
    const double start_megabytes = peak_megabytes();

    QElapsedTimer clock;
    qint64 last_pass = 0;
    qint64 longest_gap = 0;
    qint64 all_read = -1;
    QTimer pass_timer; // notes each pass of the event loop
    pass_timer.setInterval(5);
    QObject::connect(&pass_timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest_gap = std::max(longest_gap, now - last_pass);
        last_pass = now;
        if (all_read < 0 && record_count() == static_cast<std::size_t>(count)) {
            all_read = now;
        }
        if (all_read >= 0 && text->blockCount() == count + 1) {
            app.quit();
        }
    });
    QTimer::singleShot(600000, &app, [&] {
        std::fprintf(stderr, "pvt-flood-bench: not all shown after 10 minutes\n");
        app.exit(1);
    });
    clock.start();
    pass_timer.start();
    orvenil::start_pvt();
    const int status = app.exec();
    const qint64 all_shown = clock.elapsed();
    if (status != 0) {
        return status;
    }

    // The same text as one line per fix, in order.
    const QString shown = text->toPlainText();
    const qsizetype line_length = shown.indexOf(u'\n') + 1;
    const bool same_text = shown.size() == line_length * count &&
                           shown.startsWith(QStringLiteral("Lat: 55.748793, Lon: 37.614679, time: "));
    orvenil::stop_pvt();
    orvenil::end_pvt_capture();

    std::printf("%-40s %lld%s\n", "fix lines", count,
                long_line ? qPrintable(QStringLiteral(" after a line of %1 MB").arg(line_megabytes)) : "");
    std::printf("%-40s %8.3f s\n", "all read and kept by the worker", all_read / 1000.0);
    std::printf("%-40s %8.3f s\n", "all shown in the text area", all_shown / 1000.0);
    std::printf("%-40s %8.3f s\n", "longest event loop gap (window frozen)", longest_gap / 1000.0);
    std::printf("%-40s %8.1f MB (%.1f MB before the capture)\n", "peak resident memory", peak_megabytes(),
                start_megabytes);
    std::printf("%-40s %s\n", "text area holds one line per fix", same_text ? "yes" : "NO");
    return same_text ? 0 : 1;
}
