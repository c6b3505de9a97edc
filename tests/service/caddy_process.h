// Caddy in front of instances of the service on 127.0.0.1, with the configuration
// proxy.Caddyfile, on a free port; stopped when the object goes.
#pragma once

#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace servicetest {

class CaddyProcess {
public:
    // `folder` takes Caddy's own files and its log.
    CaddyProcess(const std::filesystem::path &caddyfile, const std::filesystem::path &folder,
                 const std::vector<int> &upstreams);
    ~CaddyProcess();
    CaddyProcess(const CaddyProcess &) = delete;
    CaddyProcess &operator=(const CaddyProcess &) = delete;

    int port() const { return port_; }
    // Whether Caddy accepts connections.
    bool ready() const;

    static bool installed();

private:
    int port_;
    pid_t pid_ = -1;
};

// Whether something accepts connections on 127.0.0.1:port.
bool accepts(int port);

} // namespace servicetest
