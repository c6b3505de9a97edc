/*
 * Runs Caddy as a child process in front of the given ports on 127.0.0.1. The constructor picks a
 * free port, passes it and the upstream list to the child through the environment, and then polls
 * until the port accepts connections. It returns after about 10 seconds even if that never
 * happens, so ready() tells whether Caddy is up. The destructor ends the child and waits for it.
 */
#include "caddy_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace servicetest {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning, since Caddy couldn't bind the port otherwise.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    const bool named = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0;
    if (fd >= 0)
        close(fd);
    if (!named)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

} // namespace

bool accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

bool CaddyProcess::installed()
{
    return std::system("command -v caddy >/dev/null 2>&1") == 0;
}

CaddyProcess::CaddyProcess(const std::filesystem::path &caddyfile,
                           const std::filesystem::path &folder, const std::vector<int> &upstreams)
    : port_(freePort())
{
    std::string list;
    for (const int upstream : upstreams) {
        list += (list.empty() ? "" : " ") + std::string("127.0.0.1:") + std::to_string(upstream);
    }
    const std::string config = caddyfile.string();
    const std::string home = folder.string();
    const std::string log = (folder / "caddy.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        // The kernel kills Caddy when the thread that forked it ends, so a crashed test leaves no
        // Caddy behind; that thread must outlive the object's use.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("TUNESHELF_PROXY_PORT", std::to_string(port_).c_str(), 1);
        setenv("TUNESHELF_UPSTREAMS", list.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) {
            _exit(126);
        }
        execlp("caddy", "caddy", "run", "--config", config.c_str(), "--adapter", "caddyfile",
               static_cast<char *>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    for (int i = 0; i < 200 && !ready(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

CaddyProcess::~CaddyProcess()
{
    // After a failed fork pid_ is -1, and kill(-1) would signal every process it may.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool CaddyProcess::ready() const
{
    return accepts(port_);
}

} // namespace servicetest
