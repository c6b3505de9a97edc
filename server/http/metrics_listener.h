// GET /metrics on an address of its own, for the operator's monitoring only: the service's
// metrics in the Prometheus text format. Served by a small server of its own on its own
// threads, apart from the clients' connections.
#pragma once

#include "support/metrics.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace service {

class MetricsListener {
public:
    explicit MetricsListener(const Metrics &metrics);
    ~MetricsListener();
    MetricsListener(const MetricsListener &) = delete;
    MetricsListener &operator=(const MetricsListener &) = delete;

    // Binds; returns the port (a free one for port 0), or 0 when the address cannot be had.
    int bind(const std::string &host, int port);
    // Serves on a thread of its own until stop().
    void start();
    void stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

} // namespace service
