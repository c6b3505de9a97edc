// saveMotec.php (the multipart upload) and getMotec.php.
#pragma once

#include "http/router.h"
#include "store/motec_store.h"
#include "store/setup_store.h"

namespace service {

// Both stores are held by reference and the registered callbacks capture this object, so all three
// must outlive the router's use of them.
class MotecEndpoints {
public:
    MotecEndpoints(MotecStore &motec, SetupStore &setups);

    void registerOn(Router &router);

private:
    void save(Call &call, httplib::Response &response);
    void list(Call &call, httplib::Response &response);

    MotecStore &motec_;
    SetupStore &setups_;
};

} // namespace service
