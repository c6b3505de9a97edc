/*
 * Serves the metrics text over HTTP from a server that runs on its own thread. Call bind() first,
 * since start() only listens on what is already bound; stop() then ends the loop and joins the
 * thread.
 */
#include "http/metrics_listener.h"

#include <httplib.h>

#include <chrono>

namespace service {

MetricsListener::MetricsListener(const Metrics &metrics)
    : server_(std::make_unique<httplib::Server>())
{
    // The handler keeps a reference, so the metrics must outlive this listener.
    server_->Get("/metrics", [&metrics](const httplib::Request &, httplib::Response &response) {
        response.set_content(metrics.text(), "text/plain; version=0.0.4; charset=utf-8");
    });
}

MetricsListener::~MetricsListener()
{
    stop();
}

int MetricsListener::bind(const std::string &host, int port)
{
    if (port == 0) {
        const int bound = server_->bind_to_any_port(host);
        return bound > 0 ? bound : 0;
    }
    return server_->bind_to_port(host, port) ? port : 0;
}

void MetricsListener::start()
{
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Running before stop() can be asked: a stop before that would be missed.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void MetricsListener::stop()
{
    // Not joinable before start() or after an earlier stop(), so the destructor may call this
    // again.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

} // namespace service
