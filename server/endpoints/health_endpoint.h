// GET /healthz, for a proxy or a monitor deciding whether to send requests here: 200 while
// the database answers, 503 when it does not or while the service stops. Every check is
// told to `checked` (a stop then gives the checker time to notice).
#pragma once

#include "db/connection_pool.h"
#include "http/router.h"

#include <functional>

namespace service {

class HealthEndpoint {
public:
    HealthEndpoint(ConnectionPool &pool, std::function<bool()> stopping,
                   std::function<void()> checked);

    void registerOn(Router &router);

private:
    void check(httplib::Response &response);

    ConnectionPool &pool_;
    std::function<bool()> stopping_;
    std::function<void()> checked_;
};

} // namespace service
