/*
 * Starts the server binary as a child process, learns its port from the first line it prints, and
 * ends it by signal. The constructor builds the arguments, forks with a pipe on standard output
 * and a log file on standard error, then waits for the announcement. A positive pid_ means there
 * is a child still to be reaped; stop() and kill() both wait for it and then reset the field. A
 * separate static path runs the binary until it exits and collects its output.
 */
#include "service_process.h"

#include "test_database.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace servicetest {

namespace {

// The pointers lead into the strings of `args`, which must stay alive and unchanged until execv;
// the closing null is the end mark it requires.
std::vector<char *> argvOf(std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (auto &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Reads from `fd` until a newline or the deadline.
std::string readLine(int fd, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            // A timeout or an interrupting signal leads back to the deadline check, which decides
            // whether to go on.
            continue;
        }
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of file means that the child closed its output, usually by exiting, so there is no
        // point in waiting out the deadline.
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

// Forks a child that sends its standard output to `out` and its standard error to
// `errFd`, then runs `args`. Throws when no child could be made.
pid_t spawn(std::vector<std::string> &args, int out[2], int errFd, bool dieWithParent,
            const std::string &tmpDir = {})
{
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        if (errFd >= 0) {
            close(errFd);
        }
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        if (dieWithParent) {
            // A test that dies takes its service with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        }
        if (!tmpDir.empty()) {
            // Set after the fork, so only the child sees the change.
            setenv("TMPDIR", tmpDir.c_str(), 1);
        }
        dup2(out[1], STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        auto argv = argvOf(args);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test program; 127 is the shell's status for a command not found.
        _exit(127);
    }
    return pid;
}

// Each process's log file is its own, also where several share a data folder.
std::atomic<int> started{0};

int waitFor(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

std::filesystem::path ServiceProcess::binary()
{
    const char *path = std::getenv("TUNESHELF_SERVER_BIN");
    if (!path || !*path) {
        throw std::runtime_error("TUNESHELF_SERVER_BIN is not set");
    }
    return path;
}

std::filesystem::path ServiceProcess::spoolFolder(const std::filesystem::path &dataDir)
{
    return dataDir.string() + ".tmp";
}

ServiceProcess::ServiceProcess(const std::filesystem::path &dataDir,
                               std::vector<std::string> extraArgs)
    : logFile_(dataDir.string() + "." + std::to_string(++started) + ".log")
{
    // Port 0 lets the system choose a free port, so several services can run side by side.
    std::vector<std::string> args = {binary().string(), "--listen", "127.0.0.1:0"};
    std::string tmpDir;
    if (onPostgres()) {
        tmpDir = spoolFolder(dataDir).string();
        std::filesystem::create_directories(tmpDir);
        args.insert(args.end(), {"--database", databaseFor(dataDir)});
    } else {
        args.insert(args.end(), {"--data", dataDir.string()});
    }
    args.insert(args.end(), {"--hash-cost", "min", "--threads", "6"});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int logFd = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_ = spawn(args, out, logFd, true, tmpDir);
    // With the parent's write end closed, a child that dies early brings end of file at once
    // instead of a 30-second wait.
    close(out[1]);
    close(logFd);
    firstLine_ = readLine(out[0], std::chrono::seconds(30));
    close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (firstLine_.rfind(prefix, 0) != 0) {
        // The destructor does not run when a constructor throws, so the child has to be ended and
        // reaped here.
        kill();
        throw std::runtime_error("the service did not start: " + firstLine_ + "\n" + log());
    }
    port_ = std::atoi(firstLine_.c_str() + prefix.size());
}

ServiceProcess::~ServiceProcess()
{
    if (pid_ > 0) {
        kill();
    }
}

std::string ServiceProcess::log() const
{
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int ServiceProcess::stop()
{
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    const int status = waitFor(pid_);
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    pid_ = -1;
    // A child ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServiceProcess::kill()
{
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGKILL);
    waitFor(pid_);
    pid_ = -1;
}

std::pair<int, std::string> ServiceProcess::runToEnd(const std::vector<std::string> &extra)
{
    std::vector<std::string> args = {binary().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(args, out, null, false);
    close(out[1]);
    if (null >= 0) {
        close(null);
    }
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // Reads to end of file before waiting, since a child that fills the pipe would block and never
    // exit. The loop ends only because the parent's write end was closed above.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const int status = waitFor(pid);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

} // namespace servicetest
