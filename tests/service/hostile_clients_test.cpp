// Clients that try to take the service down rather than use it: slow request heads, floods
// of headers, bodies of framing, fields or parts without end, uploads without a session.
// Each case names the limit it meets and what the client gets back; the service answers
// everyone else all the while.
#include "raw_connection.h"
#include "service_fixture.h"

#include <gendata.h>

#include <atomic>
#include <iostream>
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
std::function<std::string()> repeated(std::string first, std::string piece, std::size_t count,
                                      std::string last = "")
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
// and framing without parts, each sent whole or chunked, are refused early and not kept.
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
    struct Case {
        const char *name;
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
        {"empty parts", "", emptyPart, count(6 * MiB, emptyPart), false,
         "The request holds too many parts."},
        {"empty parts, chunked", "", chunk(emptyPart), count(600 * MiB, emptyPart), true,
         "The request holds too many parts."},
        {"framing without a field", partStart, padding, count(18 * MiB, padding), false,
         "The request is too large."},
        {"framing without a field, chunked", chunk(partStart), chunk(padding),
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
            "/tuneshelf/login.php",
            "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n" + length);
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

class BoundedUploads : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override { return {"--concurrent-uploads", "1"}; }
};

// Limit: at most N uploads are received at once (here 1). Another one waits two seconds for
// its turn and is then refused with 503 "busy"; once the first ends, uploads go through.
TEST_F(BoundedUploads, AnUploadBeyondTheBoundIsRefusedAsBusy)
{
    const Session alice = signUp("alice");
    const PublishedSetup shared = publish(alice, 1, "everyone");
    {
        RawConnection holding(service_->port());
        ASSERT_TRUE(holding.send(requestHead("/tuneshelf/saveMotec.php",
                                             "Content-Type: multipart/form-data; boundary=b\r\n"
                                             "Content-Length: 100000\r\n") +
                                 "--b\r\nContent-Disposition: form-data; name=\"file\"; "
                                 "filename=\"a.ld\"\r\n\r\nsome bytes"));
        std::this_thread::sleep_for(300ms);
        const Reply busy =
            client_->uploadMotec("b.ld", "bytes", shared.id, alice.idText(), alice.token);
        EXPECT_EQ(busy.status, 503) << busy.body;
        EXPECT_EQ(busy.json().value("message", ""),
                  "The service is busy; please try again in a moment.");
    }
    std::this_thread::sleep_for(300ms);
    expectJsonOk(client_->uploadMotec("c.ld", "bytes", shared.id, alice.idText(), alice.token));
}
