// The reference service against nginx serving the same bytes as static files, both on
// 127.0.0.1 and loaded in turns by wrk with 8 connections:
//   - the marketplace reply of a viewer with 5 friends over 2,000 setups of about 4.5 KB,
//     seeded through the protocol;
//   - one car icon, requested again and again over kept-alive connections;
//   - the marketplace reply compressed (Accept-Encoding: gzip) against the plain one, both
//     from the service;
//   - the service's resident memory after the load against before it;
//   - the marketplace read again while 64 connections send request bodies a byte at a
//     time (from 127.0.0.2) and 4 uploads without a session crawl at 20 KiB a second
//     (from 127.0.0.3), against the quiet read; and real uploads of 1 MiB meanwhile.
// Usage: bench_service SERVER_BINARY [ROUNDS] [SECONDS]
#include "raw_connection.h"
#include "service_client.h"
#include "service_process.h"
#include "temp_dir.h"

#include <gendata.h>
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace servicetest;

namespace {

// Fills the service with accounts and setups through its own protocol, then saves its marketplace
// reply and one icon as files, so that nginx sends the same bodies. main drives it all: seeding
// comes first, the checked replies next, then nginx, and the timed wrk runs last, because each
// step uses what the one before produced. The helpers report failure by throwing, and main turns
// that into exit status 1. The figures are printed after the last measurement, so a failed run
// leaves no partial table.
constexpr int kFriends = 5;
constexpr int kFriendSetups = 200; // each friend's, shared with friends
constexpr int kOthers = 10;
constexpr int kOtherSetups = 100; // each other user's, shared with everyone
// A lower bound: publish pads shorter texts to exactly this size and leaves longer ones as they
// are.
constexpr std::size_t kSetupBytes = 4500;

// Takes its own copy, so sorting leaves the caller's values in the order of the rounds, which main
// prints later. With an even count it returns the upper of the two middle values: index 2 of 4. An
// empty list gives 0.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Scans the process's status text for its resident size. The 6 characters of "VmRSS:" are cut off;
// stoll then skips the blanks and stops at the unit. A process that is gone, or a text without
// that line, gives 0.
std::int64_t rssKib(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return 0;
}

// Binds to port 0, which lets the kernel choose a free port, and reads the choice back. The socket
// is closed before returning so that nginx can bind the same number itself.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The chain stops at the first failure, so getsockname runs only on a bound socket. It
    // overwrites address, whose port was 0 until then.
    const bool named = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0;
    if (fd >= 0)
        close(fd);
    if (!named)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

// A file that cannot be opened leaves the stream in a failed state and the write does nothing, so
// the single check at the end covers opening and writing.
void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// nginx in the foreground with a configuration of its own, on its own port.
class Nginx {
public:
    // Returns only once nginx answers, so a caller can load it at once. The port is chosen first
    // because the configuration text contains it.
    Nginx(const std::filesystem::path &folder, const std::filesystem::path &root)
    {
        port_ = freePort();
        const std::string f = folder.string();
        // With "daemon off" the forked child stays nginx's master process, so pid_ is the one to
        // signal and wait for. The log, pid and temporary paths lie in the given folder, so no
        // system folder has to be writable. The high keepalive_requests keeps nginx from closing
        // connections during a run, which would add reconnects to its figure.
        writeFile(folder / "nginx.conf",
                  "worker_processes 2;\ndaemon off;\npid " + f + "/nginx.pid;\nerror_log " + f +
                      "/error.log;\nevents { worker_connections 256; }\nhttp {\n"
                      "  access_log off;\n  sendfile on;\n  tcp_nopush on;\n  tcp_nodelay on;\n"
                      "  keepalive_requests 1000000;\n"
                      "  types { application/json json; image/png png; }\n"
                      "  client_body_temp_path " +
                      f + "/body;\n  proxy_temp_path " + f + "/proxy;\n  fastcgi_temp_path " + f +
                      "/fastcgi;\n  uwsgi_temp_path " + f + "/uwsgi;\n  scgi_temp_path " + f +
                      "/scgi;\n"
                      "  server { listen 127.0.0.1:" +
                      std::to_string(port_) + "; root " + root.string() + "; }\n}\n");
        pid_ = fork();
        if (pid_ == 0) {
            // The -e option names the error log nginx uses before it has read its configuration,
            // so an error in that text also lands in the folder. The cast gives the variadic call
            // a real null pointer as its end mark.
            execlp("nginx", "nginx", "-p", f.c_str(), "-c", (f + "/nginx.conf").c_str(), "-e",
                   (f + "/error.log").c_str(), static_cast<char *>(nullptr));
            // Reached only when nginx could not be executed. _exit skips the exit handlers and
            // stream buffers that the child copied from the benchmark.
            _exit(127);
        }
        httplib::Client probe("127.0.0.1", port_);
        for (int i = 0; i < 100; ++i) {
            // Whatever HTTP status comes back counts as running, even an error for "/", since the
            // result is false only when no reply arrived. With refused connections the loop gives
            // up after about 100 * 50 ms = 5 s.
            if (probe.Get("/")) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("nginx did not start; see " + f + "/error.log");
    }
    ~Nginx()
    {
        // The check keeps -1 away from kill, which would take it as every process the user may
        // signal. SIGQUIT asks nginx for a graceful stop, and waitpid blocks until it has ended,
        // so no zombie remains.
        if (pid_ > 0) {
            ::kill(pid_, SIGQUIT);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// wrk's requests per second; throws when any reply was not 200.
double wrk(const std::string &url, const std::filesystem::path &script, int seconds)
{
    // Without a script wrk sends plain GET requests; the scripts main writes turn them into form
    // posts. Error output is joined to the normal output so that the exception below can show it.
    std::string command = "wrk -t2 -c8 -d" + std::to_string(seconds) + "s --timeout 10s ";
    if (!script.empty()) {
        command += "-s " + script.string() + " ";
    }
    command += url + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("cannot run wrk");
    }
    std::string output;
    char buffer[4096];
    // Reads until wrk closes its end, so the report is complete before it is searched.
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    pclose(pipe);
    const auto rate = output.find("Requests/sec:");
    // wrk prints the "Non-2xx" and "Socket errors" lines only when there were some. Such a run is
    // thrown away, because quick error replies would count as throughput.
    if (rate == std::string::npos || output.find("Non-2xx") != std::string::npos ||
        output.find("Socket errors") != std::string::npos) {
        throw std::runtime_error("wrk on " + url + " failed:\n" + output);
    }
    // 13 is the length of "Requests/sec:"; atof skips the blanks after it and stops at the end of
    // the number.
    return std::atof(output.c_str() + rate + 13);
}

// What seeding leaves behind for the measurements. The token signs the viewer's requests and goes
// into the wrk scripts; the id is cut out of that same token.
struct Seeded {
    std::string viewerToken;
    std::string viewerId;
    std::string sharedSetupId; // a setup shared with everyone, for the viewer's uploads
    std::string iconPath;
};

// Clients that hold the service's bodies open: 64 connections from 127.0.0.2 that send a
// form's head and then a byte every half second (cut after 10 s, they come back), and 4
// uploads without a session from 127.0.0.3 declaring 60 MiB and sending 20 KiB a second.
class SlowBodies {
public:
    explicit SlowBodies(int port) : port_(port)
    {
        // Started in the constructor's body, when port_ and stop_ are already initialised, since
        // run() reads both.
        thread_ = std::thread([this] { run(); });
    }
    ~SlowBodies()
    {
        // The thread looks at the flag once per pass, so the join can take about half a second.
        // The connections are local to run() and are gone when the join returns.
        stop_ = true;
        thread_.join();
    }

private:
    void run()
    {
        // The declared 100,000 bytes never arrive: at two bytes a second they would take nearly 14
        // hours, so the request stays unfinished for as long as the server allows.
        const std::string form = "POST /tuneshelf/getMySetups.php HTTP/1.1\r\nHost: x\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\n"
                                 "Content-Length: 100000\r\n\r\ntoken=";
        // 62914560 is 60 * 1024 * 1024. At 20 KiB a second the whole body would take 3,072 s, far
        // longer than a default run.
        const std::string upload =
            "POST /tuneshelf/saveMotec.php HTTP/1.1\r\nHost: x\r\n"
            "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 62914560\r\n\r\n"
            "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"slow.ld\"\r\n\r\n";
        std::vector<std::unique_ptr<RawConnection>> bodies(64);
        std::vector<std::unique_ptr<RawConnection>> uploads(4);
        // Fills a slot that is empty, as all are on the first pass, or whose connection the server
        // has answered or closed. The head goes out right after connecting, so the bytes sent next
        // always belong to a body.
        const auto refresh = [&](std::unique_ptr<RawConnection> &connection, const char *from,
                                 const std::string &head) {
            if (!connection || connection->answeredOrClosed()) {
                connection = std::make_unique<RawConnection>(port_, from);
                connection->send(head);
            }
        };
        // One piece of 10 KiB goes out on each pass, and the passes are half a second apart: 20
        // KiB a second.
        const std::string uploadPiece(10 * 1024, 'L');
        while (!stop_) {
            for (auto &connection : bodies) {
                refresh(connection, "127.0.0.2", form);
                connection->send("a");
            }
            for (auto &connection : uploads) {
                refresh(connection, "127.0.0.3", upload);
                connection->send(uploadPiece);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }

    int port_;
    // Atomic because the owner's thread writes it while the sending thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The viewer's account comes first, since each friend's request names it and the viewer then
// accepts. Setups are published account by account, with one counter running through them all.
Seeded seed(ServiceClient &client)
{
    // The reply to the creation is not looked at; the login decides, and a reply without a token
    // ends the benchmark.
    const auto account = [&](const std::string &name) {
        client.post("/tuneshelf/createAccount.php", {{"username", name}, {"password", "pw"}});
        const Json reply =
            client.post("/tuneshelf/login.php", {{"username", name}, {"password", "pw"}}).json();
        if (!reply.contains("token")) {
            throw std::runtime_error("no session for " + name + ": " + reply.dump());
        }
        return reply["token"].get<std::string>();
    };
    // The id is the part between the first and the last '~': for "a~42~z" these are at 1 and 4, so
    // 2 characters from position 2 are taken, "42".
    const auto idOf = [](const std::string &token) {
        return token.substr(token.find('~') + 1, token.rfind('~') - token.find('~') - 1);
    };
    // Counts the setups of all accounts together, so no two share an id.
    int next = 0;
    const auto publish = [&](const std::string &token, int count, const std::string &policy) {
        // The range is built once, before next moves on, so each account gets one generator seed:
        // 7 for the first friend, 207 for the second.
        for (const auto &file : gendata::makeSetups(count, static_cast<std::uint32_t>(next + 7))) {
            std::string content = file.content;
            // About 4.5 KB each: the generated text, padded with blanks the game ignores.
            if (content.size() < kSetupBytes) {
                // The blanks go in just before the last closing brace, so they stay inside the
                // outermost object. A text of 4,300 bytes gets 200 of them.
                content.insert(content.rfind('}'), kSetupBytes - content.size(), ' ');
            }
            char id[33];
            // 32 hexadecimal digits and the terminating zero fill the 33 bytes. The counter is
            // raised first, so the first id ends in 1.
            std::snprintf(id, sizeof id, "%032x", ++next);
            const Reply saved = client.post("/tuneshelf/saveSetup.php", {{"id", id},
                                                                         {"user_id", idOf(token)},
                                                                         {"track", file.track},
                                                                         {"car", file.car},
                                                                         {"name", file.name},
                                                                         {"content", content},
                                                                         {"token", token}});
            // Sharing is set by id, so the setup has to be saved before.
            const Reply shared =
                client.post("/tuneshelf/setSharinginfo.php",
                            {{"id", id}, {"borrowing_policy", policy}, {"token", token}});
            if (saved.status != 200 || shared.status != 200) {
                throw std::runtime_error("seeding failed: " + saved.body + shared.body);
            }
        }
    };

    Seeded seeded;
    seeded.viewerToken = account("viewer");
    seeded.viewerId = idOf(seeded.viewerToken);
    for (int f = 0; f < kFriends; ++f) {
        const std::string name = "friend" + std::to_string(f);
        const std::string token = account(name);
        client.post("/tuneshelf/friends/request.php", {{"username", "viewer"}, {"token", token}});
        for (const auto &relation :
             client.post("/tuneshelf/friends/getFriends.php", {{"token", seeded.viewerToken}})
                 .json()) {
            // The list can also hold friends accepted in earlier turns; matching the name changes
            // just the relation this turn's request made.
            if (relation["username"] == name) {
                client.post("/tuneshelf/friends/change.php",
                            {{"id", relation["id"].get<std::string>()},
                             {"status", "1"},
                             {"token", seeded.viewerToken}});
            }
        }
        publish(token, kFriendSetups, "friends");
    }
    for (int o = 0; o < kOthers; ++o) {
        if (o == 0) {
            char id[33];
            // Must run before publish moves the counter. The friends have used 5 * 200 = 1000 ids,
            // so this is number 1001, ending in 3e9, which the next call gives to its first setup.
            std::snprintf(id, sizeof id, "%032x", next + 1);
            seeded.sharedSetupId = id;
        }
        publish(account("racer" + std::to_string(o)), kOtherSetups, "everyone");
    }
    const Json icon = client
                          .post("/tuneshelf/getCarIcons.php",
                                {{"carname", "bmw_m4_gt3"}, {"token", seeded.viewerToken}})
                          .json();
    seeded.iconPath = "/resources/tuneshelf/icons/" + icon.value("picture", "") + ".png";
    return seeded;
}

// The whole reply as one gzip member at zlib's default level, as a server compressing each
// reply would make it: its size and the milliseconds of one core it takes.
std::pair<std::size_t, double> gzipWhole(const std::string &body)
{
    const auto start = std::chrono::steady_clock::now();
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for these settings, so the single deflate call with
    // Z_FINISH has room for the whole result.
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer's size less what deflate left unused is the compressed size.
    const std::size_t size = out.size() - stream.avail_out;
    deflateEnd(&stream);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return {size, took.count()};
}

} // namespace

// Returns 2 for missing arguments, 1 after an exception and 0 otherwise. A missed target is only
// visible in the printed figures and does not change the status.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: bench_service SERVER_BINARY [ROUNDS] [SECONDS]\n";
        return 2;
    }
    setenv("TUNESHELF_SERVER_BIN", argv[1], 1);
    // Text that is no number reads as 0 and is raised to 1, so there is always at least one round
    // of one second.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    // The slow clients may write to a connection the server has just cut; by default that signal
    // would end the whole benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // Declared before the service and nginx, and so destroyed after them: both stop before
        // their folder goes away.
        TempDir temp;
        const auto www = temp.path() / "www";
        std::filesystem::create_directories(www);
        // nginx's workers may run as another user: they must read the files.
        std::filesystem::permissions(temp.path(), std::filesystem::perms(0755));
        // The service as it is deployed, without its request log (nginx keeps none either).
        ServiceProcess service(temp.path() / "data",
                               {"--threads", "16", "--quiet", "--account-limit", "100"});
        ServiceClient client(service.port());
        const Seeded seeded = seed(client);

        const std::string base = "http://127.0.0.1:" + std::to_string(service.port());
        const Reply market =
            client.post("/tuneshelf/getMarketSetups.php", {{"token", seeded.viewerToken}});
        const Reply icon = client.get(seeded.iconPath);
        // Set only after the plain replies were fetched. The compressed body is kept as it came,
        // so its size is the number of bytes sent.
        client.setInflate(false);
        const Reply packed =
            client.post("/tuneshelf/getMarketSetups.php", {{"token", seeded.viewerToken}},
                        {{"Accept-Encoding", "gzip"}});
        if (packed.header("Content-Encoding") != "gzip") {
            throw std::runtime_error("the marketplace reply was not compressed");
        }
        const std::size_t listed = market.json().size();
        // The viewer must see 5 * 200 + 10 * 100 = 2000 setups. If the friendships had not taken
        // effect, the friends' 1000 would be absent and the load would be a smaller reply.
        if (market.status != 200 || listed != kFriends * kFriendSetups + kOthers * kOtherSetups ||
            icon.status != 200) {
            throw std::runtime_error("unexpected replies: " + std::to_string(market.status) + " " +
                                     std::to_string(listed) + " setups, icon " +
                                     std::to_string(icon.status));
        }
        writeFile(www / "market.json", market.body);
        writeFile(www / "icon.png", icon.body);
        const auto script = temp.path() / "market.lua";
        writeFile(script, "wrk.method = \"POST\"\nwrk.body = \"" +
                              ServiceClient::formEncode({{"token", seeded.viewerToken}}) +
                              "\"\nwrk.headers[\"Content-Type\"] = "
                              "\"application/x-www-form-urlencoded; charset=utf-8\"\n");
        const auto gzipScript = temp.path() / "market-gzip.lua";
        // Differs from the first script only in the Accept-Encoding header, so the ratio of the
        // two rates shows the cost of compressed replies.
        writeFile(gzipScript, "wrk.method = \"POST\"\nwrk.body = \"" +
                                  ServiceClient::formEncode({{"token", seeded.viewerToken}}) +
                                  "\"\nwrk.headers[\"Content-Type\"] = "
                                  "\"application/x-www-form-urlencoded; charset=utf-8\"\n"
                                  "wrk.headers[\"Accept-Encoding\"] = \"gzip\"\n");
        Nginx nginx(temp.path(), www);
        const std::string nginxBase = "http://127.0.0.1:" + std::to_string(nginx.port());

        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Read after seeding and the first marketplace replies, so the memory these took counts in
        // the starting figure and not as growth under load.
        const std::int64_t before = rssKib(service.pid());
        std::vector<double> serviceMarket, gzipMarket, nginxMarket, serviceIcon, nginxIcon,
            hostileMarket;
        // Each round measures all six cases in turn, so a slow drift of the machine touches them
        // alike. The defaults take at least 3 * (6 * 5 + 1) = 93 s.
        for (int round = 0; round < rounds; ++round) {
            serviceMarket.push_back(wrk(base + "/tuneshelf/getMarketSetups.php", script, seconds));
            gzipMarket.push_back(wrk(base + "/tuneshelf/getMarketSetups.php", gzipScript, seconds));
            nginxMarket.push_back(wrk(nginxBase + "/market.json", {}, seconds));
            serviceIcon.push_back(wrk(base + seeded.iconPath, {}, seconds));
            nginxIcon.push_back(wrk(nginxBase + "/icon.png", {}, seconds));
            // Lives until the end of the round; its destructor joins the thread, so the next
            // round's quiet runs start without slow clients. The second of waiting lets them
            // connect first.
            const SlowBodies slow(service.port());
            std::this_thread::sleep_for(std::chrono::seconds(1));
            hostileMarket.push_back(wrk(base + "/tuneshelf/getMarketSetups.php", script, seconds));
        }
        // Real uploads of 1 MiB, one after another, while the slow ones crawl.
        std::vector<double> uploadMs;
        {
            const SlowBodies slow(service.port());
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::string log(1024 * 1024, 'M');
            for (int i = 0; i < 50; ++i) {
                const auto start = std::chrono::steady_clock::now();
                const Reply reply =
                    client.uploadMotec("lap" + std::to_string(i) + ".ld", log, seeded.sharedSetupId,
                                       seeded.viewerId, seeded.viewerToken);
                // Taken before the status is checked, so it covers the request alone.
                uploadMs.push_back(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
                if (reply.status != 200) {
                    throw std::runtime_error("an upload failed: " + std::to_string(reply.status) +
                                             " " + reply.body);
                }
            }
        }
        std::sort(uploadMs.begin(), uploadMs.end());
        // For 50 uploads the index is 50 * 99 / 100 = 49, the last one, so the figure is the
        // slowest upload. The minimum keeps the index inside the list.
        const double uploadP99 =
            uploadMs[std::min(uploadMs.size() - 1, uploadMs.size() * 99 / 100)];
        // The slow clients ended with the block above; this gives the service the same second of
        // rest as before the first memory reading.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::int64_t after = rssKib(service.pid());

        // A zero divisor, such as a memory reading that failed, gives 0 instead of infinity.
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("market reply: %zu setups, %.1f MiB; %d rounds of %d s each, taking turns\n",
                    listed, static_cast<double>(market.body.size()) / (1024 * 1024), rounds,
                    seconds);
        std::printf("service market c8 req/s: %.0f (median of", medianOf(serviceMarket));
        for (const double v : serviceMarket) {
            std::printf(" %.0f", v);
        }
        std::printf(")\nservice market gzip c8 req/s: %.0f (median of", medianOf(gzipMarket));
        for (const double v : gzipMarket) {
            std::printf(" %.0f", v);
        }
        std::printf(")\nmarket gzip reply: %.2f MiB, %.2f of the plain one\n",
                    static_cast<double>(packed.body.size()) / (1024 * 1024),
                    ratio(static_cast<double>(packed.body.size()),
                          static_cast<double>(market.body.size())));
        // Done after the load has ended, so its processor time does not slow a measured run.
        const auto [wholeBytes, wholeMs] = gzipWhole(market.body);
        std::printf("market reply gzipped whole (per request, zlib's default level): %.2f MiB, "
                    "%.0f ms of one core\n",
                    static_cast<double>(wholeBytes) / (1024 * 1024), wholeMs);
        std::printf("nginx market c8 req/s: %.0f\n", medianOf(nginxMarket));
        std::printf("service icon keepalive c8 req/s: %.0f\n", medianOf(serviceIcon));
        std::printf("nginx icon keepalive c8 req/s: %.0f\n", medianOf(nginxIcon));
        std::printf("service rss before: %.1f MiB, after: %.1f MiB\n",
                    static_cast<double>(before) / 1024, static_cast<double>(after) / 1024);
        std::printf("service market c8 / nginx: %.2f      (target at least 0.5)\n",
                    ratio(medianOf(serviceMarket), medianOf(nginxMarket)));
        std::printf("service market gzip c8 / plain c8: %.2f   (target at least 0.8)\n",
                    ratio(medianOf(gzipMarket), medianOf(serviceMarket)));
        std::printf("service icon keepalive c8 / nginx: %.2f   (target at least 0.5)\n",
                    ratio(medianOf(serviceIcon), medianOf(nginxIcon)));
        std::printf("service rss after load / before: %.2f     (target at most 2)\n",
                    ratio(static_cast<double>(after), static_cast<double>(before)));
        std::printf("service market c8 under slow bodies req/s: %.0f (median of",
                    medianOf(hostileMarket));
        for (const double v : hostileMarket) {
            std::printf(" %.0f", v);
        }
        std::printf(")\n");
        std::printf(
            "service market c8 under slow bodies / quiet: %.2f      (target at least 0.8)\n",
            ratio(medianOf(hostileMarket), medianOf(serviceMarket)));
        std::printf("service upload p99 under slow uploads ms: %.0f      (target under 2000)\n",
                    uploadP99);
    } catch (const std::exception &error) {
        // By now the objects of the try block are destroyed, so nginx has already been stopped
        // when the message appears.
        std::cerr << "bench_service: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
