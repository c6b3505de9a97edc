/*
 * Creates a private, locked upload folder and clears away those left by dead processes. The
 * constructor sweeps the parent folder first, then makes its own folder and locks a file inside
 * it. That lock is the sign of life removeAbandoned tests in other instances' folders.
 */
#include "support/spool_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace service {

namespace {

constexpr const char *prefix = "tuneshelf-server-";
constexpr const char *lockName = "lock";

} // namespace

SpoolFolder::SpoolFolder()
{
    const auto parent = std::filesystem::temp_directory_path();
    removeAbandoned(parent);
    // mkdtemp replaces the six X characters in place, so `name` holds the real path afterwards.
    std::string name = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(name.data())) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a folder for incoming uploads");
    }
    path_ = name;
    lockFd_ = ::open((path_ / lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The kernel drops a flock when its last descriptor closes, even if the process is killed, so
    // a stale folder can be told from a live one.
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since the removal may change errno.
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        throw std::system_error(error, std::generic_category(), "cannot lock the upload folder");
    }
}

SpoolFolder::~SpoolFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

void SpoolFolder::removeAbandoned(const std::filesystem::path &parent)
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !entry.is_directory(error) || entry.is_symlink(error)) {
            continue;
        }
        const int fd = ::open((entry.path() / lockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue; // not ours, or being made right now
        }
        // Getting the lock without waiting shows that no process holds it; a live owner makes this
        // fail and keeps its folder.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
        ::close(fd);
    }
}

} // namespace service
