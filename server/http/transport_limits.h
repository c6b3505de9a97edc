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
    // A body must keep coming: in every span of bodyWindow from its start it must bring
    // bodyBytesPerSecond for each second of the span (or the rest of the body, where that
    // is less), or it is cut with 408.
    std::chrono::milliseconds bodyWindow{10'000};
    std::uint64_t bodyBytesPerSecond = 16 * 1024;
    // Arriving bodies together: in memory (forms and plain parts), and on disk (files).
    // Beyond either, a body is refused with 503.
    std::uint64_t bodyMemoryBytes = 256ULL * 1024 * 1024;
    std::uint64_t spoolBytes = 1024ULL * 1024 * 1024;
    std::chrono::milliseconds writeTimeout{10'000};
    std::size_t maxConnections = 512;       // open at once, in every state
    std::size_t connectionsPerAddress = 64; // open at once from one peer address; 0: no cap
    std::size_t readyQueue = 256;           // whole requests waiting for a worker
    std::size_t requestsPerConnection = 100;
    // On a stop, counted from its start: how long connections are still accepted where a
    // health check came within healthWatch (while /healthz answers 503, so that a proxy
    // checking it every second takes the service out of its rotation before connections
    // are refused), how long requests and bodies still arriving may take to become whole,
    // and when the process ends what is left.
    std::chrono::milliseconds stopAccepting{2'000};
    std::chrono::milliseconds healthWatch{10'000};
    std::chrono::milliseconds stopGrace{5'000};
    std::chrono::milliseconds stopDeadline{9'000};
};

} // namespace service
