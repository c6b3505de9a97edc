/*
 * Owns one upload's descriptor and path from creation to removal. write() counts bytes only after
 * all of them were written, and finish() or discard() ends the descriptor.
 */
#include "support/upload_file.h"

#include "support/platform.h"

#include <system_error>

namespace service {

UploadFile::UploadFile(std::filesystem::path path) : path_(std::move(path))
{
    fd_ = platform::createNewFile(path_);
}

UploadFile::~UploadFile()
{
    // A kept upload has been moved away by now; anything still here is dropped.
    discard();
}

bool UploadFile::write(std::string_view bytes)
{
    if (!platform::writeAll(fd_, bytes)) {
        return false;
    }
    size_ += bytes.size();
    return true;
}

bool UploadFile::finish()
{
    const bool done = platform::syncAndClose(fd_);
    // The descriptor is closed even on failure; clearing it keeps discard() from closing it again.
    fd_ = -1;
    if (!done) {
        discard();
        return false;
    }
    return true;
}

void UploadFile::discard()
{
    if (fd_ >= 0) {
        platform::closeFile(fd_);
        fd_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace service
