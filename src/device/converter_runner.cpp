#include "device/converter_runner.h"

#include "device/progress_output.h"
#include "gpx/text_decoding.h"
#include "ui/busy_cursor.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvenil {

namespace {

// Only the program itself: on Windows a search through PATHEXT would also take pygarmin.bat or .cmd, which
// run through cmd.exe and would read `&` or `%` in a port name or path as commands.
#ifdef _WIN32
const QString converter_file_name = QStringLiteral("pygarmin.exe");
#else
const QString converter_file_name = QStringLiteral("pygarmin");
#endif

// How long a killed converter may take to be reaped.
constexpr int reap_wait_ms = 5000;

std::chrono::milliseconds stall_limit = default_stall_limit;

// The folders of PATH that are absolute; empty and relative entries would mean the current directory.
QStringList absolute_search_folders() {
    QStringList folders;
    const QStringList entries = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (QDir::isAbsolutePath(entry)) {
            folders << QDir::cleanPath(entry);
        }
    }
    return folders;
}

// The first file named like the converter in the folders; with `runnable`, only one that can be run.
QString converter_file(const QStringList& folders, bool runnable) {
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(converter_file_name));
        if (file.isFile() && (!runnable || file.isExecutable())) {
            return file.absoluteFilePath();
        }
    }
    return {};
}

QString not_found_reason() {
    const QString unrunnable = converter_file(absolute_search_folders(), false);
    if (!unrunnable.isEmpty()) {
        return QStringLiteral("Не удалось запустить pygarmin: файл «%1» не является исполняемым")
            .arg(QDir::toNativeSeparators(unrunnable));
    }
    return missing_converter_text();
}

QString seconds_text(std::chrono::milliseconds limit) {
    return QString::number(double(limit.count()) / 1000.0, 'g', 6);
}

QString crash_reason(int exit_code) {
#ifdef _WIN32
    return QStringLiteral("pygarmin завершился аварийно (код 0x%1)")
        .arg(unsigned(exit_code), 8, 16, QLatin1Char('0'));
#else
    return QStringLiteral("pygarmin завершился аварийно (сигнал %1)").arg(exit_code);
#endif
}

// Waits for one started converter in a local event loop, reading both pipes as their bytes arrive.
class RunWaiter {
public:
    RunWaiter(QProcess& process, ConverterResult& result);
    ~RunWaiter();
    RunWaiter(const RunWaiter&) = delete;
    RunWaiter& operator=(const RunWaiter&) = delete;

    void wait();
    // Ends the wait: the converter is killed and the run fails with the reason (or is abandoned when the
    // reason is empty).
    void stop(const QString& reason);

private:
    enum class End { finished, stopped };

    void take(QByteArray& into, const QByteArray& chunk, const QString& pipe_name);
    void finish();

    QProcess& process_;
    ConverterResult& result_;
    QEventLoop loop_;
    QTimer stall_timer_;
    std::optional<End> end_;
};

// The waits in progress, innermost last; UI thread only.
std::vector<RunWaiter*>& active_waiters() {
    static std::vector<RunWaiter*> waiters;
    return waiters;
}

RunWaiter::RunWaiter(QProcess& process, ConverterResult& result) : process_(process), result_(result) {
    stall_timer_.setSingleShot(true);
    QObject::connect(&stall_timer_, &QTimer::timeout, &loop_, [this] {
        stop(QStringLiteral("pygarmin перестал отвечать: %1 с ничего не выводил, его работа прервана")
                 .arg(seconds_text(stall_limit)));
    });
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop_, [this] {
        take(result_.standard_output, process_.readAllStandardOutput(), QStringLiteral("стандартный вывод"));
    });
    QObject::connect(&process_, &QProcess::readyReadStandardError, &loop_, [this] {
        take(result_.standard_error, process_.readAllStandardError(), QStringLiteral("поток ошибок"));
    });
    QObject::connect(&process_, &QProcess::finished, &loop_, [this] {
        if (!end_) {
            end_ = End::finished;
            loop_.quit();
        }
    });
    active_waiters().push_back(this);
}

RunWaiter::~RunWaiter() {
    std::erase(active_waiters(), this);
}

void RunWaiter::wait() {
    if (process_.state() != QProcess::NotRunning) {
        stall_timer_.start(stall_limit);
        loop_.exec();
        stall_timer_.stop();
    } else {
        end_ = End::finished;
    }
    if (!end_) {
        stop({}); // the loop was ended from outside: the program is going
    }
    finish();
}

void RunWaiter::stop(const QString& reason) {
    if (end_) {
        return;
    }
    end_ = End::stopped;
    if (reason.isEmpty()) {
        result_.abandoned = true;
    } else {
        result_.failure = reason;
    }
    process_.kill();
    loop_.quit();
}

void RunWaiter::take(QByteArray& into, const QByteArray& chunk, const QString& pipe_name) {
    if (end_ == End::stopped || chunk.isEmpty()) {
        return;
    }
    if (into.size() + chunk.size() > converter_output_cap) {
        const QString reason = QStringLiteral("pygarmin вывел в %1 больше %2 МБ, его работа прервана")
                                   .arg(pipe_name)
                                   .arg(converter_output_cap / (1024 * 1024));
        if (end_) {
            result_.failure = reason; // the rest came with the end
        } else {
            stop(reason);
        }
        return;
    }
    into += chunk;
    stall_timer_.start(stall_limit);
}

void RunWaiter::finish() {
    if (*end_ == End::stopped) {
        if (process_.state() != QProcess::NotRunning) {
            process_.waitForFinished(reap_wait_ms);
        }
        return;
    }
    // Whatever arrived after the last notice.
    take(result_.standard_output, process_.readAllStandardOutput(), QStringLiteral("стандартный вывод"));
    take(result_.standard_error, process_.readAllStandardError(), QStringLiteral("поток ошибок"));
    if (!result_.failure.isEmpty()) {
        return;
    }
    result_.exit_code = process_.exitCode();
    if (process_.exitStatus() == QProcess::CrashExit) {
        result_.failure = crash_reason(result_.exit_code);
    }
}

} // namespace

QString ConverterResult::output_text(const char* encoding) const {
    return decode_output(standard_output, encoding);
}

QString ConverterResult::error_text(const char* encoding) const {
    return remove_progress_frames(decode_output(standard_error, encoding));
}

QString missing_converter_text() {
#ifdef _WIN32
    return QStringLiteral(
        "Не найдена программа pygarmin.exe, через которую Orvenil обменивается данными с прибором.\n"
        "Она входит в пакет PyGarmin для Python. Установите его установщиком пакетов Python: "
        "pip install pygarmin. Затем добавьте папку, где лежит pygarmin.exe (обычно Scripts в папке Python), "
        "в переменную среды PATH и запустите Orvenil заново.");
#else
    return QStringLiteral(
        "Не найдена программа pygarmin, через которую Orvenil обменивается данными с прибором.\n"
        "Она входит в пакет PyGarmin для Python. Установите его установщиком пакетов Python: "
        "pip install pygarmin (или pipx install pygarmin). Папка, куда встаёт команда pygarmin "
        "(обычно ~/.local/bin), должна быть в переменной среды PATH.");
#endif
}

QString failure_line(const QString& failure_prefix, const QString& reason) {
    return reason == missing_converter_text() ? reason : failure_prefix + reason;
}

QString find_converter() {
    return converter_file(absolute_search_folders(), true);
}

void get_startupinfo([[maybe_unused]] QProcess& process) {
#ifdef _WIN32
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        arguments->startupInfo->wShowWindow = SW_HIDE;
    });
#endif
}

bool start_converter(QProcess& process, const QString& port, const QStringList& command, QString& failure) {
    const QString program = find_converter();
    if (program.isEmpty()) {
        failure = not_found_reason();
        return false;
    }
    get_startupinfo(process);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, QStringList{QStringLiteral("-p"), port} + command);
    if (!process.waitForStarted(-1)) {
        failure = QStringLiteral("Не удалось запустить pygarmin: программа не запускается: %1")
                      .arg(process.errorString());
        return false;
    }
    return true;
}

ConverterResult run_converter(const QString& port, const QStringList& command) {
    ConverterResult result;
    result.port = port;
    QProcess process;
    if (!start_converter(process, port, command, result.failure)) {
        return result;
    }
    result.started = true;
    const BusyCursor busy;
    RunWaiter waiter(process, result);
    waiter.wait();
    return result;
}

void stop_converter_runs() {
    // A copy: stopping ends loops, and their waiters leave the list as their runs return.
    const std::vector<RunWaiter*> waiters = active_waiters();
    for (RunWaiter* waiter : waiters) {
        waiter->stop({});
    }
}

void set_converter_stall_limit(std::chrono::milliseconds limit) {
    stall_limit = limit;
}

QString decode_output(const QByteArray& bytes, const char* encoding) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    try {
        return QString::fromStdString(decode_to_utf8(view, encoding));
    } catch (const DecodeError&) {
        // Only an encoding name the decoder does not know ends here; never lose the output over it.
        return QString::fromUtf8(bytes);
    }
}

} // namespace orvenil
