// What the service takes from the operating system beyond the C++ library: stopping on a
// signal, files written straight to disk. The one implementation is platform_posix.cpp
// (Linux and other POSIX systems, where the service is hosted).
#pragma once

#include <filesystem>
#include <string_view>

namespace service::platform {

// SIGINT and SIGTERM, taken by one waiting thread. Made before any other thread starts:
// from then on no thread but the waiter receives them. SIGPIPE is ignored.
class StopSignals {
public:
    StopSignals();
    // Blocks until a stop signal arrives (or wake() is called).
    void wait() const;
    // Ends a wait() that is still running.
    void wake() const;
};

// A new file only this user may read, made exclusively (an existing file is an error);
// throws std::system_error when it cannot be made.
int createNewFile(const std::filesystem::path &path);
// Writes all bytes, going on after interruptions; false on an error.
bool writeAll(int file, std::string_view bytes);
// Flushes the file to the disk and closes it; false when either failed.
bool syncAndClose(int file);
void closeFile(int file);
// Flushes a folder's entries (a file created or renamed in it) to the disk, where possible.
void syncFolder(const std::filesystem::path &folder);

} // namespace service::platform
