#include "device/pvt_worker.h"

#include "device/converter_runner.h"
#include "device/output_lines.h"
#include "device/pvt_fix.h"
#include "device/pvt_run.h"

#include <QDateTime>
#include <QTimeZone>

#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace orvenil {
namespace {

// How often a converter that closed its output but runs on is looked at again.
constexpr int closed_output_check_ms = 100;

// The converter's standard output as lines, each read waiting as long as it takes.
class ConverterLines {
public:
    explicit ConverterLines(QProcess& process) : process_(process), chunk_(std::size_t{1} << 16) {}

    // The next line. Nothing at the end of the output (then ended() is true), and now and then while a
    // converter that closed its output runs on.
    std::optional<QString> next();
    bool ended() const { return ended_; }

private:
    QProcess& process_;
    OutputLineSplitter splitter_;
    std::deque<QString> lines_;
    std::vector<char> chunk_;
    bool ended_ = false;
};

std::optional<QString> ConverterLines::next() {
    while (lines_.empty()) {
        if (process_.bytesAvailable() > 0) {
            const qint64 size = process_.read(chunk_.data(), static_cast<qint64>(chunk_.size()));
            if (size > 0) {
                splitter_.add(std::string_view(chunk_.data(), static_cast<std::size_t>(size)), lines_);
            }
            continue;
        }
        if (process_.state() == QProcess::NotRunning) {
            ended_ = true;
            return splitter_.finish(); // the last line may lack its line break
        }
        if (!process_.waitForReadyRead(-1) && process_.state() != QProcess::NotRunning &&
            process_.bytesAvailable() == 0) {
            process_.waitForFinished(closed_output_check_ms);
            if (process_.state() != QProcess::NotRunning) {
                return std::nullopt;
            }
        }
    }
    QString line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

// The UTC time as "%Y-%m-%dT%H:%M:%SZ", made once a second: the fixes of one second share one text.
class UtcTimeText {
public:
    const QString& now() {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        if (second != second_) {
            second_ = second;
            const QDateTime time = QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc());
            text_ = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", time.date().year(),
                                      time.date().month(), time.date().day(), time.time().hour(),
                                      time.time().minute(), time.time().second());
        }
        return text_;
    }

private:
    qint64 second_ = std::numeric_limits<qint64>::min();
    QString text_;
};

// Reads lines until the flag is cleared, the run is abandoned or the output ends. Returns the reason when a
// position is no number.
std::optional<QString> capture_fixes(PvtRun& run, QProcess& process) {
    ConverterLines lines(process);
    const PvtFixReader fixes;
    UtcTimeText clock;
    while (pvt_running().load() && !run.abandoned()) {
        const std::optional<QString> line = lines.next();
        if (!line) {
            if (lines.ended()) {
                break;
            }
            continue;
        }
        // A line that came after a stop is still handled in full; after a newer start it is not.
        if (run.abandoned()) {
            break;
        }
        const PvtLine read = fixes.read(*line);
        if (read.kind == PvtLine::Kind::fault) {
            return read.fault;
        }
        if (read.kind == PvtLine::Kind::fix) {
            const QString& time = clock.now();
            run.keep(PvtRecord{read.lat, read.lon, time, {}, {}});
            run.show(pvt_fix_text(read.lat, read.lon, time));
        }
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<QProcess> pvt_worker(PvtRun& run) {
    run.log(QStringLiteral("PVT-поток запущен..."));
    run.clear_records();
    auto process = std::make_unique<QProcess>();
    // Its error output ("Press Ctrl-C to quit") is never used; discarded, it cannot fill a pipe.
    process->setStandardErrorFile(QProcess::nullDevice());
    QString failure;
    if (start_converter(*process, run.port(), {QStringLiteral("pvt")}, failure)) {
        run.converter().attach(*process);
        std::optional<QString> fault;
        try {
            fault = capture_fixes(run, *process);
        } catch (const std::exception& e) { // memory, above all; nothing may end the program from here
            fault = QString::fromLocal8Bit(e.what());
        }
        if (fault) {
            run.log(QStringLiteral("PVT ошибка: ") + *fault);
        }
        run.converter().interrupt();
    } else {
        run.log(failure_line(QStringLiteral("PVT ошибка: "), failure));
    }
    run.log(QStringLiteral("PVT-поток остановлен."));
    return process;
}

} // namespace orvenil
