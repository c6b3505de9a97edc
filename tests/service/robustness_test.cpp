// Malformed and hostile requests get an error reply and never take the service down;
// concurrent requests are all served correctly.
#include "service_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace servicetest;

namespace {

// Sends raw bytes on a fresh connection and returns what comes back before it closes.
std::string rawExchange(int port, const std::string &bytes)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return "";
    }
    // A service that neither answers nor closes makes recv() fail after ten seconds instead of
    // hanging the test.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // The result is ignored because the service may close before it has read everything;
    // MSG_NOSIGNAL keeps that from killing the test process.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Closing the sending side tells the service that no more will come, so a body shorter than
    // its announced length is seen as cut off and not waited for.
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    ssize_t n = 0;
    // Close, timeout and error end the loop alike, and what arrived until then is returned.
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return reply;
}

} // namespace

// Keeps one signed-up user whose session serves to probe the service after each bad request.
class Robustness : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        alice = signUp("alice");
    }
    // Uses an ordinary request with a valid token, so it shows that the service still checks
    // sessions and reads its data, not merely that the port is open.
    void expectStillServing()
    {
        const Reply reply = call("/tuneshelf/getMySetups.php", {}, alice);
        EXPECT_EQ(reply.status, 200) << "the service stopped answering";
    }
    Session alice;
};

TEST_F(Robustness, MalformedBodiesGetAnErrorReply)
{
    // The token goes in front of the malformed fields, so those bodies get past the session check
    // and are refused for their own fault. The empty and the JSON body carry no form token and
    // expect 401.
    const std::string token = ServiceClient::formEncode({{"token", alice.token}});
    struct Case {
        const char *what;
        std::string path;
        std::string body;
        std::string contentType;
        int status;
    };
    const std::vector<Case> cases = {
        {"empty body", "/tuneshelf/saveSetup.php", "", "application/x-www-form-urlencoded", 401},
        {"fields but no values", "/tuneshelf/saveSetup.php", token + "&id&user_id&&=&",
         "application/x-www-form-urlencoded", 400},
        {"invalid UTF-8", "/tuneshelf/saveSetup.php",
         token + "&id=1&user_id=1&track=t&car=c&name=%FF%FE&content=x",
         "application/x-www-form-urlencoded", 400},
        {"broken percent escapes", "/tuneshelf/getCarIcons.php", token + "&carname=%G1%4",
         "application/x-www-form-urlencoded", 200},
        {"form body over 4 MiB", "/tuneshelf/saveSetup.php",
         token + "&content=" + std::string(5 * 1024 * 1024, 'a'),
         "application/x-www-form-urlencoded", 413},
        {"multipart without boundary", "/tuneshelf/saveMotec.php", "--x\r\n\r\n",
         "multipart/form-data", 400},
        {"multipart cut short", "/tuneshelf/saveMotec.php",
         "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.ld\"\r\n\r\nabc",
         "multipart/form-data; boundary=b", 400},
        {"multipart of garbage", "/tuneshelf/getMySetups.php", std::string(3000, '\x01'),
         "multipart/form-data; boundary=zz", 400},
        {"JSON body", "/tuneshelf/getMySetups.php", "{\"token\": \"x\"}", "application/json", 401},
    };
    for (const auto &c : cases) {
        const Reply reply = client_->postRaw(c.path, c.body, c.contentType);
        // Only the first 200 bytes of the body go into the failure message, which keeps the log
        // readable.
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.substr(0, 200);
        // An error must come as JSON too, so that a client can parse each of these replies.
        EXPECT_FALSE(reply.json().is_discarded()) << c.what;
        expectStillServing();
    }
}

TEST_F(Robustness, FormFieldsMayAlsoArriveAsMultipartParts)
{
    // The third value of a part is its file name; left empty, the part is meant as a plain field.
    const Reply reply = client_->uploadParts(
        "/tuneshelf/getCarIcons.php", {{"carname", "bmw_m4_gt3", ""}, {"token", alice.token, ""}});
    expectJsonOk(reply);
    EXPECT_EQ(reply.json()["picture"], "bmw");
    // Here the part named "file" has a file name and the token is valid, so the 400 is due to the
    // file.
    EXPECT_EQ(client_
                  ->uploadParts("/tuneshelf/getCarIcons.php",
                                {{"file", "x", "x.ld"}, {"token", alice.token, ""}})
                  .status,
              400)
        << "only saveMotec.php takes a file";
}

TEST_F(Robustness, ProtocolGarbageAndUnknownAddressesLeaveTheServiceRunning)
{
    // The first string is given its length of 11 because it holds zero bytes; without it the text
    // would end at the first of them, after four bytes.
    for (const std::string &bytes :
         {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11),
          std::string("GET /") + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
          std::string(
              "POST /tuneshelf/login.php HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n"),
          std::string("POST /tuneshelf/login.php HTTP/1.1\r\nContent-Length: 10\r\n\r\nuser"),
          std::string(
              "POST /tuneshelf/login.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
          std::string("\r\n\r\n\r\n")}) {
        // The answer is not checked, since the service may reply or just close; what counts is
        // that it serves the next request.
        rawExchange(service_->port(), bytes);
        expectStillServing();
    }
    // login.php exists for POST, as the requests above use it, and must still give 404 to a GET.
    for (const char *path : {"/tuneshelf/nothing.php", "/tuneshelf/login.php", "/",
                             "/tuneshelf/motec_data/", "/resources/tuneshelf/icons/"}) {
        const Reply reply = client_->get(path);
        EXPECT_EQ(reply.status, 404) << path;
    }
    expectStillServing();
}

TEST_F(Robustness, ConcurrentRequestsAreAllServedCorrectly)
{
    constexpr int threads = 8;
    constexpr int perThread = 15;
    std::vector<Session> users;
    for (int t = 0; t < threads; ++t) {
        // The users are made one after another before any thread starts, so the threads only read
        // the vector.
        users.push_back(signUp("user" + std::to_string(t)));
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is copied because the loop goes on changing it; the rest is taken by reference and
        // lives until the threads are joined.
        workers.emplace_back([&, t] {
            // Each thread has a client of its own, so no client is shared between threads.
            ServiceClient client(service_->port());
            for (int i = 0; i < perThread; ++i) {
                // The seeds of two threads never meet: thread 3 uses 3000 to 3014, thread 4 starts
                // at 4000.
                PublishedSetup setup = sampleSetup(t * 1000 + i);
                const Reply saved =
                    client.post("/tuneshelf/saveSetup.php", saveFields(users[t], setup));
                const Reply listed =
                    client.post("/tuneshelf/getMarketSetups.php", {{"token", users[t].token}});
                const Reply friends =
                    client.post("/tuneshelf/friends/request.php",
                                {{"username", "alice"}, {"token", users[t].token}});
                // A refused repeat of the friend request counts as success here, because it is
                // answered with status 200 too. Threads add to an atomic count, which is checked
                // after the join.
                if (saved.status != 200 || listed.status != 200 || friends.status != 200) {
                    ++failures;
                }
            }
        });
    }
    for (auto &worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // Each user must own exactly the 15 setups of one thread: fewer would mean a lost save, more a
    // setup stored under the wrong user.
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, users[t]).json().size(),
                  static_cast<std::size_t>(perThread));
    }
    // Each user asked alice once; every later request of the same pair was refused.
    EXPECT_EQ(call("/tuneshelf/friends/getFriends.php", {}, alice).json().size(),
              static_cast<std::size_t>(threads));
}
