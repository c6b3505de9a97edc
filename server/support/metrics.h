// What an operator watches the service by, written out in the Prometheus text format:
// requests by endpoint and status with their latency, refusals by cause, and the state of
// the connections, the arriving bodies and the database pool as they are when asked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace service {

class Metrics {
public:
    enum class Refusal {
        Rate,        // per-address limits of logins and new accounts
        Quota,       // a user's published setups
        Busy,        // connection caps, waiting requests, hash and upload slots, full spool
        HeadTooSlow, // a request head not whole in time
        BodyTooSlow, // a request body below the minimum rate
        TooLarge,    // a head or body beyond its cap
        Malformed,   // a body that cannot be read
        Stopping,    // cut while the service stops
    };
    static constexpr std::size_t refusalKinds = 8;

    // Read when the text is written.
    struct Gauges {
        std::function<std::uint64_t()> openConnections;
        std::function<std::uint64_t()> waitingRequests;
        std::function<std::uint64_t()> spoolBytes;
        std::function<std::uint64_t()> bodyMemoryBytes;
        std::function<std::uint64_t()> poolWaits;
        std::function<double()> poolWaitSeconds;
    };

    Metrics();

    // One reply written: `endpoint` names its address from a fixed set.
    void countRequest(std::string_view endpoint, int status, double seconds);
    void countRefusal(Refusal cause);
    void setGauges(Gauges gauges);

    std::string text() const;

    static const char *refusalName(Refusal cause);

private:
    static constexpr std::size_t bucketCount = 13;
    struct Endpoint {
        std::map<int, std::uint64_t> byStatus;
        std::array<std::uint64_t, bucketCount> buckets{}; // each counts its own range only
        std::uint64_t count = 0;
        double seconds = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Endpoint, std::less<>> endpoints_;
    Gauges gauges_;
    std::array<std::atomic<std::uint64_t>, refusalKinds> refusals_{};
};

} // namespace service
