// The bounds the service's own transport holds every client to, whether or not it sits
// behind a reverse proxy.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace service {

struct TransportLimits {
    // A request's line and headers must arrive whole within this time, counted from the
    // moment the connection is accepted or its previous reply was sent.
    std::chrono::milliseconds headerDeadline{10'000};
    std::size_t headerBytes = 16 * 1024; // the request line and every header together
    std::size_t headerCount = 64;        // header lines
    // The body's budget, framing included, where the endpoint sets no budget of its own.
    std::uint64_t bodyBytes = 4 * 1024 * 1024 + 64 * 1024;
    // A body must keep arriving: each read waits at most readTimeout, and the whole body
    // may take bodyGrace plus one second per bodyBytesPerSecond bytes received.
    std::chrono::milliseconds readTimeout{10'000};
    std::chrono::milliseconds writeTimeout{10'000};
    std::chrono::milliseconds bodyGrace{30'000};
    std::uint64_t bodyBytesPerSecond = 16 * 1024;
    std::size_t maxConnections = 512;       // open at once, in every state
    std::size_t connectionsPerAddress = 64; // open at once from one peer address; 0: no cap
    std::size_t readyQueue = 256;           // whole requests waiting for a worker
    std::size_t requestsPerConnection = 100;
};

} // namespace service
