// A plain TCP connection to the service for tests that misbehave on purpose: sending a
// request head a byte at a time, from another loopback address, or a body of any framing.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <sys/types.h>

namespace servicetest {

struct RawReply {
    int status = 0;      // 0 when no status line came back
    std::string message; // the JSON body's "message", when there is one
    std::string text;    // everything received
};

class RawConnection {
public:
    // Connects to 127.0.0.1:port from `fromAddress` (any 127.x.y.z address).
    explicit RawConnection(int port, const std::string &fromAddress = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all the bytes; false when the service closed the connection.
    bool send(const std::string &bytes);
    // Sends what `next` gives (an empty piece ends the request) until the service answers
    // or closes, then reads the reply, as a client that watches for an early reply does.
    RawReply exchange(const std::function<std::string()> &next,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Reads until the service closes the connection or the time is up.
    RawReply readReply(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // True when the service has closed the connection or sent something.
    bool answeredOrClosed();

private:
    int fd_ = -1;
};

// Parses the status and the JSON "message" of an HTTP reply.
RawReply parseReply(std::string text);

// The process's resident memory now, and at its peak, in MiB (from /proc/PID/status).
// Under AddressSanitizer a service's memory holds the sanitizer's shadow and the freed
// blocks it keeps back to catch late uses (up to 256 MiB): the bounds then say nothing of
// the service, and the tests leave them out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryIsTheService = false;
#else
constexpr bool residentMemoryIsTheService = true;
#endif
double residentMiB(pid_t pid);
double peakResidentMiB(pid_t pid);
// The processor time the process has used so far, in seconds (from /proc/PID/stat).
double cpuSeconds(pid_t pid);
// Bytes the process has caused to be written to storage and not cancelled before they
// were (from /proc/PID/io).
long long storedBytes(pid_t pid);

} // namespace servicetest
