/*
 * Answers a health check by running one trivial query on a pooled connection. The stop test comes
 * before the pool is touched, so a stopping service replies 503 without taking a connection.
 */
#include "endpoints/health_endpoint.h"

#include "http/json_reply.h"

#include <httplib.h>

namespace service {

HealthEndpoint::HealthEndpoint(ConnectionPool &pool, std::function<bool()> stopping,
                               std::function<void()> checked)
    : pool_(pool), stopping_(std::move(stopping)), checked_(std::move(checked))
{
}

void HealthEndpoint::registerOn(Router &router)
{
    router.get("/healthz",
               [this](const httplib::Request &, httplib::Response &response) { check(response); });
}

void HealthEndpoint::check(httplib::Response &response)
{
    // Runs before any result is known, so checks answered with 503 are reported too.
    checked_();
    if (stopping_()) {
        reply::json(response, 503, {{"status", "stopping"}});
        return;
    }
    // A std::exception from the pool or the query ends in the same 503 as an unexpected result.
    try {
        auto db = pool_.acquire();
        auto query = db->prepare("SELECT 1");
        if (query.step() && query.integer(0) == 1) {
            reply::json(response, 200, {{"status", "ok"}});
            return;
        }
    } catch (const std::exception &) {
        // answered below: the database did not answer
    }
    reply::json(response, 503, {{"status", "the database does not answer"}});
}

} // namespace service
