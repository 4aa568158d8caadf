/*
 * Starts a program without a shell, polls until it ends, is cancelled or runs out of time, and
 * hands back how it ended together with what it printed. run_child forwards to whichever
 * run_platform the build compiles: CreateProcessW on Windows, posix_spawn elsewhere. Both send the
 * child's output to the file run.output and read it back with captured only after the wait is
 * over. A start that fails returns early with a failure text and leaves the outcome at
 * not_started.
 */
#include "chart/child_process.h"

#include "gpx/file_io.h"

#include <cstring>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace orvenil {
namespace {

// Bounds how late a cancel request or the time limit is noticed. On POSIX the child's own end is
// noticed up to this much late too; on Windows the wait returns as soon as the process ends.
constexpr std::chrono::milliseconds poll_period{20};

// An unreadable output file gives an empty text instead of an exception, so the caller still
// learns how the child ended.
std::string captured(const std::filesystem::path& output) {
    try {
        return read_file_bytes(output);
    } catch (const FileError&) {
        return {};
    }
}

#ifdef _WIN32

// Converts in two calls: the first, without a buffer, only returns the length, the second fills
// the text. Empty input returns early because MultiByteToWideChar treats a zero length as an
// error.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

// One argument as CommandLineToArgvW reads it back.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    // Backslashes are held back until the next character shows whether they stand before a quote,
    // where they need doubling.
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the held backslashes are doubled and one more escapes the quote: one
        // backslash and a quote become three backslashes and the quote. Before another character
        // they are written as they were.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled; otherwise a folder ending
    // in a backslash would escape that quote and run into the next argument.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

ChildOutcome run_platform(const ChildRun& run) {
    ChildOutcome outcome;
    // The TRUE makes the log handle inheritable; without it the child could not write to the
    // handle named in its startup data.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = CreateFileW(run.output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        outcome.failure = std::system_category().message(int(GetLastError()));
        return outcome;
    }
    std::wstring line;
    append_quoted(line, run.program.wstring());
    for (const std::string& arg : run.args) {
        line += L' ';
        append_quoted(line, wide(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the mutable line.data(). Handle
    // inheritance is switched on here as well, as the redirected output depends on it.
    const BOOL started = CreateProcessW(run.program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // Read before CloseHandle, which could overwrite the thread's last error.
    const DWORD start_error = GetLastError();
    CloseHandle(output);
    if (!started) {
        outcome.failure = std::system_category().message(int(start_error));
        return outcome;
    }
    CloseHandle(process.hThread);
    const auto deadline = std::chrono::steady_clock::now() + run.time_limit;
    for (;;) {
        // The wait doubles as the pause between two looks at the cancel flag and the clock.
        if (WaitForSingleObject(process.hProcess, DWORD(poll_period.count())) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            outcome.end = ChildEnd::exited;
            outcome.exit_code = int(code);
            break;
        }
        const bool cancelled = run.cancel && run.cancel->load();
        if (cancelled || std::chrono::steady_clock::now() >= deadline) {
            TerminateProcess(process.hProcess, 1);
            // TerminateProcess only begins the ending; this waits until the process is really
            // gone, before its output is read.
            WaitForSingleObject(process.hProcess, INFINITE);
            outcome.end = cancelled ? ChildEnd::cancelled : ChildEnd::timed_out;
            break;
        }
    }
    CloseHandle(process.hProcess);
    outcome.output = captured(run.output);
    return outcome;
}

#else

// The environment with the locale set to UTF-8.
std::vector<std::string> child_environment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // LC_ALL outranks LANG and the other LC_ variables, so replacing this one is enough. The
        // inherited value is dropped so that the name does not appear twice.
        if (std::strncmp(*variable, "LC_ALL=", 7) != 0) {
            variables.emplace_back(*variable);
        }
    }
    variables.emplace_back("LC_ALL=C.UTF-8");
    return variables;
}

// Builds the null-ended array that posix_spawn expects. The pointers lead into `texts`, which must
// stay alive and unchanged until the spawn has returned.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

ChildOutcome run_platform(const ChildRun& run) {
    ChildOutcome outcome;
    std::vector<std::string> argv_texts{run.program.string()};
    argv_texts.insert(argv_texts.end(), run.args.begin(), run.args.end());
    std::vector<std::string> environment = child_environment();
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added, so standard output is already the file here.
    // Duplicating it makes both streams share one file position, and neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's own pid, which is what lets kill(-pid)
    // below reach the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, run.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        outcome.failure = std::strerror(error);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + run.time_limit;
    int status = 0;
    for (;;) {
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid || (waited < 0 && errno != EINTR)) {
            break;
        }
        const bool cancelled = run.cancel && run.cancel->load();
        if (cancelled || std::chrono::steady_clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            // Collects the killed child so that no zombie stays behind, trying again when a signal
            // interrupts the wait.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            outcome.end = cancelled ? ChildEnd::cancelled : ChildEnd::timed_out;
            outcome.output = captured(run.output);
            return outcome;
        }
        std::this_thread::sleep_for(poll_period);
    }
    // Whatever it left running in its group goes with it.
    kill(-pid, SIGKILL);
    // A child ended by a signal has no exit status, so exit_code then keeps its initial -1.
    if (WIFEXITED(status)) {
        outcome.end = ChildEnd::exited;
        outcome.exit_code = WEXITSTATUS(status);
    } else {
        outcome.end = ChildEnd::killed;
    }
    outcome.output = captured(run.output);
    return outcome;
}

#endif

} // namespace

ChildOutcome run_child(const ChildRun& run) {
    return run_platform(run);
}

} // namespace orvenil
