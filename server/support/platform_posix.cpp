/*
 * Wraps the POSIX calls behind stopping the process and storing files. Constructing StopSignals
 * blocks the stop signals so that wait() can collect them, and wake() ends that wait from within
 * the process. A descriptor from createNewFile goes through writeAll and ends in either
 * syncAndClose or closeFile.
 */
#include "support/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

namespace service::platform {

namespace {

sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

StopSignals::StopSignals()
{
    const sigset_t set = stopSet();
    // Threads started after this inherit the mask, so the signals stay pending for sigwait instead
    // of killing the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void StopSignals::wait() const
{
    const sigset_t set = stopSet();
    int signal = 0;
    sigwait(&set, &signal);
}

void StopSignals::wake() const
{
    kill(getpid(), SIGTERM);
}

int createNewFile(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create upload file");
    }
    return fd;
}

bool writeAll(int file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(file, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool syncAndClose(int file)
{
    const bool synced = ::fsync(file) == 0;
    // Closes even after a failed sync, so the descriptor is released either way.
    const bool closed = ::close(file) == 0;
    return synced && closed;
}

void closeFile(int file)
{
    ::close(file);
}

void syncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace service::platform
