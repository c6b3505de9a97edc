// A fresh folder under the system's temporary folder, removed with its content.
#pragma once

#include <filesystem>

namespace servicetest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace servicetest
