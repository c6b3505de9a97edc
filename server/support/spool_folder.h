// A folder of this process's own under the system's temporary folder, for uploads being
// received when the service keeps no data folder (PostgreSQL). The process holds a lock
// on it for its whole life; a folder whose lock nobody holds was left by a process that
// was killed, and the next instance to start removes it.
#pragma once

#include <filesystem>

namespace service {

class SpoolFolder {
public:
    SpoolFolder();
    ~SpoolFolder();
    SpoolFolder(const SpoolFolder &) = delete;
    SpoolFolder &operator=(const SpoolFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    static void removeAbandoned(const std::filesystem::path &parent);

    std::filesystem::path path_;
    int lockFd_ = -1;
};

} // namespace service
