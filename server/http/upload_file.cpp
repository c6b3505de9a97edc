/*
 * Owns one upload on disk: the constructor creates the file, write() appends to it, and finish()
 * syncs and closes it. The destructor removes whatever still lies at the path, so a file to be
 * kept has to be moved away before.
 */
#include "http/upload_file.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace service {

UploadFile::UploadFile(std::filesystem::path path) : path_(std::move(path))
{
    // O_EXCL makes a name already in use fail. No destructor runs after the throw, so the file
    // that holds the name is left alone.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create upload file");
    }
}

UploadFile::~UploadFile()
{
    // A kept upload has been moved away by now; anything still here is dropped.
    discard();
}

bool UploadFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        size_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool UploadFile::finish()
{
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared before discard(), which would otherwise close the descriptor a second time.
    fd_ = -1;
    if (!synced || !closed) {
        discard();
        return false;
    }
    return true;
}

void UploadFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace service
