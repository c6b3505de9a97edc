// A file being received, under a name the service made. finish() syncs it to disk; the
// owner then moves it into place. Whatever is still at the path when the object goes is
// removed, so an upload that is refused leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace service {

class UploadFile {
public:
    explicit UploadFile(std::filesystem::path path);
    ~UploadFile();
    UploadFile(const UploadFile &) = delete;
    UploadFile &operator=(const UploadFile &) = delete;

    bool write(std::string_view bytes);
    // Flushes the file to disk and closes it.
    bool finish();
    void discard();

    const std::filesystem::path &path() const { return path_; }
    std::uint64_t size() const { return size_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace service
