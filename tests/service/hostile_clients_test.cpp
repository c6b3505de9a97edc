// Clients that try to take the service down rather than use it: slow request heads and
// bodies, floods of headers, bodies of framing, fields or parts without end, uploads without
// a session or at a crawl, and a stop while bodies still arrive. Each case names the limit
// it meets and what the client gets back; the service answers everyone else all the while.
#include "raw_connection.h"
#include "service_fixture.h"

#include <gendata.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

using namespace servicetest;
using namespace std::chrono_literals;

namespace {

constexpr double MiB = 1024.0 * 1024.0;

std::string requestHead(const std::string &path, const std::string &extraHeaders = "")
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

std::string chunk(const std::string &bytes)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}

// Gives `first`, then `piece` `count` times, then `last`, then nothing.
std::function<std::string()> repeated(const std::string &first, const std::string &piece,
                                      std::size_t count, const std::string &last = "")
{
    std::size_t given = 0;
    return [=]() mutable -> std::string {
        ++given;
        if (given == 1) {
            return first;
        }
        if (given <= count + 1) {
            return piece;
        }
        return given == count + 2 ? last : std::string();
    };
}

// Sends `piece` on each connection every `every`, from a thread of its own, until it is
// destroyed; a connection the service has closed is left alone from then on.
class Trickle {
public:
    Trickle(std::vector<RawConnection *> connections, std::string piece,
            std::chrono::milliseconds every)
        : thread_([this, connections = std::move(connections), piece = std::move(piece), every] {
              std::vector<bool> open(connections.size(), true);
              auto next = std::chrono::steady_clock::now();
              std::unique_lock lock(mutex_);
              while (!stopped_) {
                  for (std::size_t i = 0; i < connections.size(); ++i) {
                      open[i] = open[i] && connections[i]->send(piece);
                  }
                  next += every;
                  changed_.wait_until(lock, next, [this] { return stopped_; });
              }
          })
    {
    }
    ~Trickle()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    std::thread thread_;
};

// The head of a multipart upload whose file part begins, without a session.
std::string uploadStart(std::size_t contentLength)
{
    return requestHead("/tuneshelf/saveMotec.php",
                       "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                           std::to_string(contentLength) + "\r\n") +
           "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"slow.ld\"\r\n\r\n";
}

} // namespace

class HostileClients : public ServiceTest {
protected:
    bool othersAnswered(std::chrono::milliseconds within)
    {
        const auto start = std::chrono::steady_clock::now();
        const Reply reply = client_->get("/tuneshelf/");
        const auto took = std::chrono::steady_clock::now() - start;
        slowestAnswer = std::max(slowestAnswer, std::chrono::duration<double>(took).count());
        EXPECT_EQ(reply.status, 200) << "another client was not answered";
        EXPECT_LE(took, within) << "another client waited "
                                << std::chrono::duration<double>(took).count() << " s";
        return reply.status == 200 && took <= within;
    }
    double slowestAnswer = 0; // seconds
};

// Limit: a request's head must arrive whole within 10 s of the connection's start, and
// heads are read without holding a request thread. 32 connections from one address send a
// head byte every 4 s: everyone else is answered at once, and each slow client gets 408.
TEST_F(HostileClients, SlowHeadsHoldNoRequestThread)
{
    const std::string head = requestHead("/tuneshelf/login.php", "Content-Length: 0\r\n");
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 32; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service_->port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
    }
    // A connection that sends nothing is idle, not slow: it is closed without a reply, as a
    // kept-alive one between requests is, so that no 408 waits in the socket for the
    // client's next request.
    RawConnection idle(service_->port(), "127.0.0.3");
    ASSERT_TRUE(idle.connected());
    const auto start = std::chrono::steady_clock::now();
    std::size_t sentBytes = 0;
    auto nextByteAt = start;
    while (std::chrono::steady_clock::now() - start < 9s) {
        if (std::chrono::steady_clock::now() >= nextByteAt) {
            for (auto &connection : slow) {
                EXPECT_TRUE(connection->send(head.substr(sentBytes, 1)));
            }
            ++sentBytes;
            nextByteAt += 4s;
        }
        othersAnswered(2s);
        std::this_thread::sleep_for(250ms);
    }
    std::cout << "slowest answer to another client: " << slowestAnswer * 1000 << " ms\n";
    for (auto &connection : slow) {
        const RawReply reply = connection->readReply(5s);
        EXPECT_EQ(reply.status, 408) << reply.text;
        EXPECT_EQ(reply.message, "The request's headers did not arrive in time.");
    }
    const RawReply idleReply = idle.readReply(5s);
    EXPECT_EQ(idleReply.status, 0);
    EXPECT_EQ(idleReply.text, "");
}

// Limit: a body is received by the thread that reads heads, never by a request thread, and
// must bring 16 KiB a second (or its rest) in every 10 s from its start. 64 connections
// from one address send a valid head and then a byte of their body every half second:
// everyone else is answered at once, and each slow body is cut with 408.
TEST_F(HostileClients, SlowBodiesHoldNoRequestThread)
{
    const std::string head = requestHead("/tuneshelf/getMySetups.php",
                                         "Content-Type: application/x-www-form-urlencoded\r\n"
                                         "Content-Length: 1000\r\n");
    std::vector<std::unique_ptr<RawConnection>> slow;
    std::vector<RawConnection *> trickled;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service_->port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send(head + "token="));
        trickled.push_back(slow.back().get());
    }
    {
        const Trickle trickle(trickled, "a", 500ms);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 12s) {
            othersAnswered(2s);
            std::this_thread::sleep_for(250ms);
        }
    }
    std::cout << "slowest answer to another client: " << slowestAnswer * 1000 << " ms\n";
    for (auto &connection : slow) {
        const RawReply reply = connection->readReply(5s);
        EXPECT_EQ(reply.status, 408) << reply.text;
        EXPECT_EQ(reply.message, "The request body did not arrive in time.");
    }
}

// Limit: chunk framing is taken apart a block at a time, so a body of 1-byte chunks costs
// the service little. 16 clients at once send forms in 1-byte chunks (and one sends far
// more framing than the budget): everyone else is answered at once, and each gets its
// answer: 401 for a form without a session, 413 for the flood.
TEST_F(HostileClients, BodiesOfTinyChunksHoldNoOneUp)
{
    const auto byteChunks = [](const std::string &data) {
        std::string framed;
        for (const char c : data) {
            framed += chunk(std::string(1, c));
        }
        return framed;
    };
    const std::string head = requestHead("/tuneshelf/getMySetups.php",
                                         "Content-Type: application/x-www-form-urlencoded\r\n"
                                         "Transfer-Encoding: chunked\r\n");
    const std::string form =
        byteChunks("token=x&pad=" + std::string(200 * 1024, 'a')) + "0\r\n\r\n";
    const std::string flood = byteChunks(std::string(64 * 1024, 'a'));
    const double cpuBefore = cpuSeconds(service_->pid());
    std::atomic<int> answered = 0;
    std::atomic<int> running = 17;
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i) {
        clients.emplace_back([&] {
            RawConnection connection(service_->port(), "127.0.0.2");
            const RawReply reply = connection.exchange(repeated(head, form, 1), 60s);
            answered += reply.status == 401 ? 1 : 0;
            --running;
        });
    }
    clients.emplace_back([&] {
        RawConnection connection(service_->port(), "127.0.0.2");
        const RawReply reply = connection.exchange(repeated(head, flood, 80), 60s);
        EXPECT_EQ(reply.status, 413) << reply.text.substr(0, 200);
        EXPECT_EQ(reply.message, "The request is too large.");
        --running;
    });
    while (running > 0) {
        othersAnswered(2s);
        std::this_thread::sleep_for(100ms);
    }
    for (auto &client : clients) {
        client.join();
    }
    EXPECT_EQ(answered, 16);
    std::cout << "service processor time for the bodies of 1-byte chunks: "
              << cpuSeconds(service_->pid()) - cpuBefore << " s\n";
}

// Limit: at most 64 connections open at once from one address. The 65th gets 503 with
// its reason; another address is served.
TEST_F(HostileClients, ConnectionsFromOneAddressAreCapped)
{
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 64; ++i) {
        open.push_back(std::make_unique<RawConnection>(service_->port(), "127.0.0.3"));
        ASSERT_TRUE(open.back()->connected());
    }
    {
        RawConnection oneTooMany(service_->port(), "127.0.0.3");
        const RawReply reply = oneTooMany.readReply(5s);
        EXPECT_EQ(reply.status, 503) << reply.text;
        EXPECT_EQ(reply.message, "Too many connections from your address.");
    }
    othersAnswered(2s);
    for (auto &connection : open) {
        EXPECT_FALSE(connection->answeredOrClosed()) << "a connection within the cap was closed";
    }
    // A connection that ends makes room for another.
    open.pop_back();
    std::this_thread::sleep_for(200ms);
    RawConnection again(service_->port(), "127.0.0.3");
    ASSERT_TRUE(again.send("GET /tuneshelf/ HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(again.readReply(5s).status, 200);
}

// Limits: a request head holds at most 64 header lines and 16 KiB. Beyond either the client
// gets 431 and the connection ends; the service's memory does not grow with the flood.
TEST_F(HostileClients, HeadsBeyondTheCapsAreRefused)
{
    const std::string line = "X-Filler: " + std::string(10, 'a') + "\r\n";
    std::string thousandLines;
    for (int i = 0; i < 1000; ++i) {
        thousandLines += line;
    }
    const std::string get = "GET /tuneshelf/ HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        const char *name;
        std::string first;
        std::string piece;
        std::size_t count;
        int status;
    };
    const std::vector<Case> cases = {
        {"2,000,000 header lines", get, thousandLines, 2000, 431},
        {"one header of 1 MiB", get + "X-Big: ", std::string(4096, 'b'), 256, 431},
        {"65 header lines", get, line, 64, 431},
        {"63 header lines", get, line, 62, 200},
    };
    const double before = residentMiB(service_->pid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(service_->port());
        const RawReply reply = connection.exchange(
            repeated(c.first, c.piece, c.count, c.count == 256 ? "\r\n\r\n" : "\r\n"));
        EXPECT_EQ(reply.status, c.status) << reply.text.substr(0, 200);
        if (c.status == 431) {
            EXPECT_EQ(reply.message, "The request's headers are too large.");
        }
    }
    if (residentMemoryIsTheService) {
        EXPECT_LT(residentMiB(service_->pid()), before + 16) << "memory grew with the headers";
    }
    othersAnswered(2s);
}

// Limits: every byte of a body counts against the endpoint's budget, the multipart and
// chunk framing included (4 MiB and 64 KiB for a form, read on to 16 MiB past it so that
// the reply reaches the client), and a body holds at most 16 parts. Parts without content
// and framing without parts, each sent whole or chunked (down to chunks of 7 bytes, to an
// upload's far larger budget), are refused early and not kept.
TEST_F(HostileClients, MultipartFramingCountsAgainstTheBody)
{
    const std::string boundary = "b0undary";
    const std::string emptyPart =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\n\r\n";
    // One part whose head never ends: framing that reaches no field.
    const std::string partStart =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"p\"\r\n";
    std::string padding;
    while (padding.size() < 64 * 1024) {
        padding += "X-Pad: " + std::string(55, 'p') + "\r\n";
    }
    // Seven empty parts cut into chunks of 7 bytes.
    std::string sevenParts;
    for (int i = 0; i < 7; ++i) {
        sevenParts += emptyPart;
    }
    std::string inSevens;
    for (std::size_t at = 0; at < sevenParts.size(); at += 7) {
        inSevens += chunk(sevenParts.substr(at, 7));
    }
    const std::string login = "/tuneshelf/login.php";
    const std::string upload = "/tuneshelf/saveMotec.php";
    struct Case {
        const char *name;
        std::string path;
        std::string first; // after the request head
        std::string piece;
        std::size_t count;
        bool chunked;
        std::string message;
    };
    const auto count = [](double bytes, const std::string &piece) {
        return static_cast<std::size_t>(bytes / static_cast<double>(piece.size()));
    };
    const std::vector<Case> cases = {
        {"empty parts", login, "", emptyPart, count(6 * MiB, emptyPart), false,
         "The request holds too many parts."},
        {"empty parts, chunked", login, "", chunk(emptyPart), count(600 * MiB, emptyPart), true,
         "The request holds too many parts."},
        {"empty parts in 7-byte chunks, to the upload", upload, "", inSevens,
         count(600 * MiB, sevenParts), true, "The request holds too many parts."},
        {"framing without a field", login, partStart, padding, count(18 * MiB, padding), false,
         "The request is too large."},
        {"framing without a field, chunked", login, chunk(partStart), chunk(padding),
         count(600 * MiB, padding), true, "The request is too large."},
    };
    const double before = residentMiB(service_->pid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string length =
            c.chunked
                ? std::string("Transfer-Encoding: chunked\r\n")
                : "Content-Length: " + std::to_string(c.first.size() + c.count * c.piece.size()) +
                      "\r\n";
        const std::string head = requestHead(
            c.path, "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n" + length);
        RawConnection connection(service_->port());
        const RawReply reply = connection.exchange(repeated(head + c.first, c.piece, c.count), 60s);
        EXPECT_EQ(reply.message, c.message) << reply.text.substr(0, 300);
    }
    if (residentMemoryIsTheService) {
        EXPECT_LT(residentMiB(service_->pid()), before + 64) << "the service kept the bodies";
    }
    othersAnswered(2s);
}

// Limit: a form holds at most 16 fields; the 17th is refused before any field is kept.
// 16 clients at once, each with 440,000 empty fields and no session, keep the service's
// peak memory under 300 MiB.
TEST_F(HostileClients, FormsBeyondTheFieldCapAreRefused)
{
    // call() adds the field "token".
    Fields fifteen;
    for (int i = 0; i < 15; ++i) {
        fifteen.emplace_back("f" + std::to_string(i), "");
    }
    Fields sixteen = fifteen;
    sixteen.emplace_back("f15", "");
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", fifteen, "").status, 401);
    const Reply refused = call("/tuneshelf/getMySetups.php", sixteen, "");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json().value("message", ""), "The request holds too many fields.");

    std::string flood;
    for (int i = 0; i < 440'000; ++i) {
        flood += "f" + std::to_string(i) + "=&";
    }
    ASSERT_LT(flood.size(), 4u * 1024 * 1024); // within the form's byte budget: only the count
    std::atomic<int> refusedCount = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i) {
        clients.emplace_back([&] {
            ServiceClient client(service_->port());
            const Reply reply = client.postRaw("/tuneshelf/getMySetups.php", flood,
                                               "application/x-www-form-urlencoded");
            if (reply.status == 400 &&
                reply.json().value("message", "") == "The request holds too many fields.") {
                ++refusedCount;
            }
        });
    }
    for (auto &client : clients) {
        client.join();
    }
    EXPECT_EQ(refusedCount, 16);
    const double peak = peakResidentMiB(service_->pid());
    if (residentMemoryIsTheService) {
        EXPECT_LT(peak, 300) << "peak resident memory " << peak << " MiB";
    }
    std::cout << "peak resident memory after 16 field floods: " << peak << " MiB\n";
}

// Limit: an upload is written to a temporary file and synced to disk only once its session
// is known. Without one, the client gets the refusal of a request without a session, and
// the file leaves nothing behind: not on disk, not in the folder.
TEST_F(HostileClients, AnUploadWithoutSessionIsNeitherSyncedNorKept)
{
    const Session alice = signUp("alice");
    const PublishedSetup shared = publish(alice, 1, "everyone");
    const std::string bytes(16 * 1024 * 1024, 'L');
    const long long storedBefore = storedBytes(service_->pid());
    const std::vector<std::string> tokens = {"", "alice~1~" + std::string(64, 'f')};
    for (const std::string &token : tokens) {
        const Reply reply = client_->uploadMotec("lap.ld", bytes, shared.id, alice.idText(), token);
        EXPECT_EQ(reply.status, 401) << reply.body;
    }
    const long long stored = storedBytes(service_->pid()) - storedBefore;
    EXPECT_LT(stored, 4 * 1024 * 1024) << stored << " bytes of refused uploads reached the disk";
    EXPECT_EQ(filesIn(dataDir() / "motec" / "incoming"), 0u);

    // With the session, the same upload is kept (and synced).
    expectJsonOk(client_->uploadMotec("lap.ld", bytes, shared.id, alice.idText(), alice.token));
    EXPECT_GE(storedBytes(service_->pid()) - storedBefore, static_cast<long long>(bytes.size()));
}

// Limit: the cap on uploads stored at once counts uploads whose body is whole and whose
// session is checked; bodies still arriving are bounded by the connections per address, the
// spool's size and the minimum rate. Four uploads without a session, declaring 60 MiB and
// sending 20 KiB a second (above the minimum rate), hold none of the four slots: real
// uploads go through all the while, and the slow ones are not cut.
TEST_F(HostileClients, SlowUploadsHoldNoUploadSlot)
{
    const Session alice = signUp("alice");
    const PublishedSetup shared = publish(alice, 1, "everyone");
    std::vector<std::unique_ptr<RawConnection>> slow;
    std::vector<RawConnection *> trickled;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service_->port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->send(uploadStart(60 * 1024 * 1024)));
        trickled.push_back(slow.back().get());
    }
    {
        const Trickle trickle(trickled, std::string(20 * 1024, 'L'), 1s);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; std::chrono::steady_clock::now() - start < 13s; ++i) {
            const Reply reply = client_->uploadMotec("real" + std::to_string(i) + ".ld",
                                                     std::string(512 * 1024, 'R'), shared.id,
                                                     alice.idText(), alice.token);
            EXPECT_EQ(reply.status, 200) << reply.body;
            std::this_thread::sleep_for(2s);
        }
        for (auto &connection : slow) {
            EXPECT_FALSE(connection->answeredOrClosed()) << "an upload above the rate was cut";
        }
    }
    slow.clear();
    // Dropped uploads leave nothing behind.
    for (int i = 0; i < 50 && !nothingIncoming(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(nothingIncoming());
}

class SmallSpool : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override { return {"--spool-bytes", "1048576"}; }
};

// Limit: uploads being received take at most --spool-bytes of disk together (here 1 MiB).
// While one slow upload holds 800 KiB, another of 512 KiB is refused as busy; once the slow
// one is gone, it goes through.
TEST_F(SmallSpool, UploadsBeyondTheSpoolAreRefusedAsBusy)
{
    const Session alice = signUp("alice");
    const PublishedSetup shared = publish(alice, 1, "everyone");
    const std::string bytes(512 * 1024, 'R');
    {
        RawConnection slow(service_->port(), "127.0.0.2");
        ASSERT_TRUE(slow.send(uploadStart(60 * 1024 * 1024) + std::string(800 * 1024, 'L')));
        std::this_thread::sleep_for(300ms);
        const Reply busy =
            client_->uploadMotec("a.ld", bytes, shared.id, alice.idText(), alice.token);
        EXPECT_EQ(busy.status, 503) << busy.body;
        EXPECT_EQ(busy.json().value("message", ""),
                  "The service is busy; please try again in a moment.");
    }
    std::this_thread::sleep_for(300ms);
    expectJsonOk(client_->uploadMotec("b.ld", bytes, shared.id, alice.idText(), alice.token));
    EXPECT_TRUE(nothingIncoming());
}

// A stop (SIGTERM) with a health checker watching: /healthz answers 503 at once and the
// service goes on accepting for 2 s, answering requests (and closing their connections);
// then it stops accepting and closes idle connections; a body still arriving is cut once
// the 5-second grace is over; the process ends within 10 s.
TEST_F(HostileClients, AStopCutsBodiesStillArrivingAndEndsInTime)
{
    RawConnection uploading(service_->port(), "127.0.0.2");
    ASSERT_TRUE(uploading.send(uploadStart(60 * 1024 * 1024)));
    RawConnection open(service_->port());
    RawConnection idle(service_->port());
    ASSERT_TRUE(open.connected() && idle.connected());
    EXPECT_EQ(client_->get("/healthz").status, 200); // the checker
    std::this_thread::sleep_for(200ms);
    const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    const pid_t pid = service_->pid();
    const auto start = std::chrono::steady_clock::now();
    std::thread stopping([&] { EXPECT_EQ(service_->stop(), 0); });
    RawReply unhealthy;
    RawReply onOpen;
    RawReply onIdle;
    {
        // The upload keeps coming at 20 KiB a second, well into the grace.
        const Trickle trickle({&uploading}, std::string(20 * 1024, 'L'), 1s);
        std::this_thread::sleep_until(start + 500ms);
        RawConnection early(service_->port());
        EXPECT_TRUE(early.send(health)) << "no longer accepting at once";
        unhealthy = early.readReply(3s);
        EXPECT_TRUE(open.send(health));
        onOpen = open.readReply(3s);
        std::this_thread::sleep_until(start + 2500ms);
        EXPECT_FALSE(RawConnection(service_->port()).connected()) << "still accepting";
        onIdle = idle.readReply(1s);
        std::this_thread::sleep_until(start + 4s);
    }
    stopping.join();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "the stop took " << took << " s\n";
    EXPECT_LT(took, 10.0);
    EXPECT_NE(::kill(pid, 0), 0) << "the process is still there";
    EXPECT_EQ(unhealthy.status, 503) << unhealthy.text;
    EXPECT_EQ(onOpen.status, 503) << onOpen.text;
    EXPECT_NE(onOpen.text.find("Connection: close"), std::string::npos) << onOpen.text;
    EXPECT_EQ(onIdle.text, "") << "an idle connection is closed without a word";
    EXPECT_TRUE(idle.answeredOrClosed());
    const RawReply cut = uploading.readReply(2s);
    EXPECT_EQ(cut.status, 503) << cut.text;
    EXPECT_EQ(cut.message, "The service is stopping; please try again.");
}
