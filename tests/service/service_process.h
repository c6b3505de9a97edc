// The real tuneshelf-server, started as a child process on 127.0.0.1 with a port it
// picks itself. Its standard error (the request log) goes to a file of its own (beside
// the data folder) that the test can read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace servicetest {

class ServiceProcess {
public:
    // Starts the service on `dataDir` with `--hash-cost min` and the extra arguments, and
    // waits for its "listening on" line. On PostgreSQL (test_database.h) the service
    // gets the folder's database instead, and the folder spoolFolder() as its
    // temporary folder.
    ServiceProcess(const std::filesystem::path &dataDir, std::vector<std::string> extraArgs = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string &firstLine() const { return firstLine_; }
    // Everything this process wrote to standard error so far.
    std::string log() const;

    // SIGTERM and wait; returns the exit status, or -1 when nothing is running.
    int stop();
    // SIGKILL and wait.
    void kill();
    bool running() const { return pid_ > 0; }

    static std::filesystem::path binary();
    // Where a service on PostgreSQL keeps the uploads it is receiving.
    static std::filesystem::path spoolFolder(const std::filesystem::path &dataDir);
    // Runs the binary to its end with the arguments; returns exit status and stdout.
    static std::pair<int, std::string> runToEnd(const std::vector<std::string> &args);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string firstLine_;
    std::filesystem::path logFile_;
};

} // namespace servicetest
