/*
 * Drives one IPv4 socket by hand, so that a test decides how a request's bytes arrive, and reads a
 * process's costs from /proc. The descriptor is the connection's only state: it is -1 when bind or
 * connect failed, and the sending and reading methods then return without touching the network.
 * exchange() sends a request piece by piece and ends in readReply(), which gathers bytes and
 * passes them to parseReply(). The /proc helpers keep nothing between calls and open their file
 * afresh each time.
 */
#include "raw_connection.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

namespace servicetest {

namespace {

// Returns the number after the first line that starts with `key`, or -1 when the file cannot be
// read or no line matches. For "VmRSS:" the line "VmRSS:  2048 kB" gives 2048: extraction skips
// the blanks and stops before the unit.
long long statusValue(pid_t pid, const std::string &file, const std::string &key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            std::istringstream rest(line.substr(key.size()));
            long long value = 0;
            rest >> value;
            return value;
        }
    }
    return -1;
}

} // namespace

RawConnection::RawConnection(int port, const std::string &fromAddress)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind() fixes the source address and leaves the choice of a free port
    // to the kernel.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RawConnection::send(const std::string &bytes)
{
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

RawReply RawConnection::exchange(const std::function<std::string()> &next,
                                 std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string pending = next();
    std::size_t offset = 0;
    while (fd_ >= 0 && !pending.empty() && std::chrono::steady_clock::now() < end) {
        pollfd entry{fd_, POLLIN | POLLOUT, 0};
        // The wait is cut at one second so that the deadline is checked again even while the
        // service reads nothing.
        if (::poll(&entry, 1, 1000) <= 0) {
            continue;
        }
        if (entry.revents & (POLLIN | POLLERR | POLLHUP)) {
            break; // an early reply, or the end of the connection
        }
        // Without MSG_DONTWAIT a large piece could block here once the socket's buffer is full,
        // and an early reply would go unseen.
        const ssize_t n = ::send(fd_, pending.data() + offset, pending.size() - offset,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
        // A full buffer leaves `offset` where it was, so the same bytes are offered again after
        // the next poll.
        offset += n > 0 ? static_cast<std::size_t>(n) : 0;
        if (offset == pending.size()) {
            pending = next();
            offset = 0;
        }
    }
    // Sending and reading share one deadline; when sending has used it up, nothing is read and the
    // status stays 0.
    return readReply(std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()));
}

RawReply RawConnection::readReply(std::chrono::milliseconds timeout)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buffer[16 * 1024];
    while (fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd entry{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // One reply with a length is enough; the connection may stay open.
        const auto headEnd = text.find("\r\n\r\n");
        const auto lengthAt = text.find("Content-Length: ");
        // The length counts only when it stands in the head, not in the body. With the head's end
        // found at 80 and a length of 5, reading stops at 89 bytes. A reply without that header is
        // read until close or timeout.
        if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd) {
            const auto length = std::stoul(text.substr(lengthAt + 16));
            if (text.size() >= headEnd + 4 + length) {
                break;
            }
        }
    }
    return parseReply(std::move(text));
}

bool RawConnection::answeredOrClosed()
{
    pollfd entry{fd_, POLLIN, 0};
    // A zero timeout makes this a glance without waiting, and it takes no bytes, so readReply()
    // can still read them.
    return fd_ < 0 || ::poll(&entry, 1, 0) > 0;
}

RawReply parseReply(std::string text)
{
    RawReply reply;
    // Twelve characters are the nine of the prefix and three digits: "HTTP/1.1 404" gives 404.
    if (text.rfind("HTTP/1.1 ", 0) == 0 && text.size() >= 12) {
        reply.status = std::stoi(text.substr(9, 3));
    }
    const auto headEnd = text.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
        // With exceptions off, a body that is not JSON gives a discarded value, which is no
        // object, and `message` stays empty.
        const auto body = nlohmann::json::parse(text.substr(headEnd + 4), nullptr, false);
        if (body.is_object() && body.contains("message") && body["message"].is_string()) {
            reply.message = body["message"].get<std::string>();
        }
    }
    reply.text = std::move(text);
    return reply;
}

double residentMiB(pid_t pid)
{
    // The kernel gives the value in kB: 204800 becomes 200.0.
    return static_cast<double>(statusValue(pid, "status", "VmRSS:")) / 1024.0;
}

double peakResidentMiB(pid_t pid)
{
    return static_cast<double>(statusValue(pid, "status", "VmHWM:")) / 1024.0;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Past the command's name (in parentheses, which may hold blanks): fields 3 onwards.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    // The text after the name starts at field 3, so the count does too. Fields 14 and 15 are user
    // and system time in clock ticks: 250 and 50 at 100 ticks a second make 3.0 seconds.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::stoll(field);
        } else if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long long storedBytes(pid_t pid)
{
    // The key is matched at the start of a line only, so "write_bytes:" does not pick up the
    // "cancelled_write_bytes:" line.
    return statusValue(pid, "io", "write_bytes:") -
           statusValue(pid, "io", "cancelled_write_bytes:");
}

} // namespace servicetest
