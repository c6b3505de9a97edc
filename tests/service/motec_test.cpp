// MoTeC uploads: saveMotec.php (multipart), getMotec.php, the logs listed by
// getSharinginfo.php with their lap figures, their downloads, the upload cap, stored names
// and expiry.
#include "service_fixture.h"

#include <algorithm>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace servicetest;

namespace {

// Given to the service as its upload limit. It is small, so that a test can go one byte past it
// without sending much.
constexpr std::uint64_t cap = 65536;
// Holds no character that needs escaping, so it appears unchanged in both forms of the name in a
// download's Content-Disposition.
const std::string logName = "Spa-bmw_m4_gt3-5-2024.09.10-18.59.58.ld";

// Makes repeatable content from a size and a seed, so that a download can be compared byte for
// byte. With seed 1 the first bytes are 17, 148 and 23 (279 & 0xff). As 131 is odd, any 256 bytes
// in a row hold every byte value, including zero and line breaks, which a transfer that treats the
// file as text would damage.
std::string bytesOf(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 17) & 0xff);
    }
    return bytes;
}

// Every file below the data folder, relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path &folder)
{
    std::vector<std::string> files;
    // The iterator throws when the folder does not exist, so callers need a data folder on disk.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A header of a GET reply exactly as it came over the wire (the HTTP library of the
// tests decodes percent escapes in header values).
std::string rawHeader(int port, const std::string &path, const std::string &name)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // If the connection fails the reply stays empty and the function returns "", the same as for a
    // header that is not there.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // Without MSG_NOSIGNAL, a connection closed by the service could end the whole test
        // program with SIGPIPE.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t n = 0;
        // Reads until the blank line after the headers has come, since one recv may bring only a
        // part of them. A closed connection or an error ends the loop as well. Bytes of the body
        // that came along are cut off below.
        while (reply.find("\r\n\r\n") == std::string::npos &&
               (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const std::string head = reply.substr(0, reply.find("\r\n\r\n"));
    // The line break in front ties the match to the start of a header line; the status line comes
    // first, so even the first header has one. The name must be given in the case the service
    // writes.
    const auto start = head.find("\r\n" + name + ": ");
    if (start == std::string::npos) {
        return "";
    }
    const auto value = start + 4 + name.size();
    // The 4 skipped above are the line break and the ": ". For the last header no further line
    // break is found, and substr then stops at the end of head.
    return head.substr(value, head.find("\r\n", value) - value);
}

} // namespace

// The tests share one scene: alice owns a setup that everyone may borrow, and bob uploads logs to
// it. The uploader sees his logs through getMotec.php under their original names, while the
// setup's owner sees them through sharedLogs under their stored names, which are also the names
// used for downloading. Most checks therefore upload as bob, list as alice and fetch the file by
// the name alice was given. Refusals are checked from the other side, by finding no record, no
// stored file and nothing left incoming.
class Motec : public ServiceTest {
protected:
    std::vector<std::string> serviceArgs() const override
    {
        return {"--max-upload-bytes", std::to_string(cap)};
    }
    void SetUp() override
    {
        // The base class has to go first, because signing up and publishing need the running
        // service.
        ServiceTest::SetUp();
        alice = signUp("alice");
        bob = signUp("bob");
        shared = publish(alice, 1, "everyone");
    }

    // Returns the reply unchecked, since tests use it for uploads that must be refused as well.
    Reply upload(const Session &from, const std::string &setupId, const std::string &name,
                 const std::string &bytes)
    {
        return client_->uploadMotec(name, bytes, setupId, from.idText(), from.token);
    }
    // The program's upload with the lap figures: the part "laps" after the file and before
    // the token.
    Reply uploadWithLaps(const Session &from, const std::string &setupId, const std::string &bytes,
                         const std::string &laps)
    {
        // Each part is its name, its content and a file name; the empty file name marks a plain
        // field.
        return client_->uploadParts("/tuneshelf/saveMotec.php", {{"file", bytes, logName},
                                                                 {"setup", setupId, ""},
                                                                 {"user_id", from.idText(), ""},
                                                                 {"laps", laps, ""},
                                                                 {"token", from.token, ""}});
    }
    // Asks with the owner's session, which must still be valid: the tests that restart the service
    // log alice in again before calling this.
    Json sharedLogs(const Session &owner, const std::string &setupId)
    {
        return call("/tuneshelf/getSharinginfo.php", {{"id", setupId}}, owner)
            .json()["motec_files"];
    }
    std::size_t storedFiles() { return storedLogs(); }

    // Not const, because tests replace the sessions when they log in again after a restart.
    Session alice, bob;
    PublishedSetup shared;
};

TEST_F(Motec, UploadIsListedForItsUploaderSharedWithTheOwnerAndDownloadable)
{
    const std::string bytes = bytesOf(5000, 1);
    const Reply reply = upload(bob, shared.id, logName, bytes);
    expectJsonOk(reply);

    const Reply mine = call("/tuneshelf/getMotec.php", {}, bob);
    expectJsonOk(mine);
    const Json list = mine.json();
    ASSERT_EQ(list.size(), 1u);
    const std::vector<std::string> keys = keysOf(list[0]);
    ASSERT_GE(keys.size(), 3u);
    // Only the first three members are fixed, so more may follow them. The size check before this
    // keeps begin() + 3 inside the list.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
              (std::vector<std::string>{"owner_id", "filename", "setup_id"}));
    EXPECT_EQ(list[0]["owner_id"], bob.idText());
    EXPECT_EQ(list[0]["filename"], logName);
    EXPECT_EQ(list[0]["setup_id"], shared.id);
    EXPECT_EQ(call("/tuneshelf/getMotec.php", {}, alice).body, "[]") << "only one's own uploads";

    const Json logs = sharedLogs(alice, shared.id);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["username"], "bob");
    EXPECT_TRUE(logs[0]["timestamp"].is_string());
    EXPECT_EQ(logs[0]["timestamp"].get<std::string>().find('~'), std::string::npos);
    // For the owner "filename" is the stored name, not the name bob gave the file; that one comes
    // back in the download's Content-Disposition.
    const std::string stored = logs[0]["filename"];
    EXPECT_TRUE(isLowerHex(stored, 32)) << stored;

    // Neither user nor token goes with a download; the stored name alone selects the file.
    const Reply download = client_->get("/tuneshelf/motec_data/" + stored);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.contentType, "application/octet-stream");
    EXPECT_EQ(download.body, bytes);
    EXPECT_NE(download.contentDisposition.find(logName), std::string::npos)
        << download.contentDisposition;
}

TEST_F(Motec, TakesTheMultipartLayoutOfTheDesktopProgram)
{
    // A quoted boundary with base64 letters, part headers in the order Qt writes them.
    const std::string boundary = "boundary_.oOo._MzQ1Njc4+OTAx/MjM0NTY3=";
    const std::string bytes = bytesOf(777, 11);
    // The line break after the content belongs to the next boundary, not to the content. A parser
    // that counted it in would make the file two bytes too long, and the comparison at the end
    // would fail.
    const auto part = [&](const std::string &disposition, const std::string &type,
                          const std::string &content) {
        return "--" + boundary + "\r\n" + (type.empty() ? "" : "Content-Type: " + type + "\r\n") +
               "Content-Disposition: " + disposition + "\r\n\r\n" + content + "\r\n";
    };
    const std::string body = part("form-data; name=\"file\"; filename=\"" + logName + "\"",
                                  "application/octet-stream", bytes) +
                             part("form-data; name=\"setup\"", "", shared.id) +
                             part("form-data; name=\"user_id\"", "", bob.idText()) +
                             part("form-data; name=\"token\"", "", bob.token) + "--" + boundary +
                             "--\r\n";
    // The boundary contains "/" and "=", which a header parameter may hold only inside quotes.
    const Reply reply = client_->postRaw("/tuneshelf/saveMotec.php", body,
                                         "multipart/form-data; boundary=\"" + boundary + "\"");
    expectJsonOk(reply);
    const Json logs = sharedLogs(alice, shared.id);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(client_->get("/tuneshelf/motec_data/" + logs[0]["filename"].get<std::string>()).body,
              bytes);
}

TEST_F(Motec, StoredNamesAreRandomAndRequestNamesNeverBecomePaths)
{
    const std::vector<std::string> names = {
        logName,
        logName,
        "../../../escape.ld",
        "/etc/passwd",
        "..\\..\\win.ld",
        "a/b/c.ld",
        "N\xc3\xbcrburgring-\xd1\x81-1-2024.01.01-10.00.00.ld",
        "quote\"and;semicolon.ld",
    };
    // Every upload has its own size and seed, and all must succeed: an odd name is no reason for a
    // refusal.
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(upload(bob, shared.id, names[i], bytesOf(100 + i, static_cast<int>(i))).status,
                  200)
            << names[i];
    }
    const Json mine = call("/tuneshelf/getMotec.php", {}, bob).json();
    ASSERT_EQ(mine.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Comparing by index also requires the list to be in the order of the uploads.
        EXPECT_EQ(mine[i]["filename"], names[i]) << "the original name is kept as it came";
    }

    std::vector<std::string> expectedFiles;
    std::set<std::string> storedNames;
    for (const auto &log : sharedLogs(alice, shared.id)) {
        const std::string stored = log["filename"];
        storedNames.insert(stored);
        expectedFiles.push_back("motec/files/" + stored);
        const Reply download = client_->get("/tuneshelf/motec_data/" + stored);
        EXPECT_EQ(download.status, 200);
        EXPECT_EQ(download.contentDisposition.find_first_of("\r\n"), std::string::npos);
        const std::string raw =
            rawHeader(service_->port(), "/tuneshelf/motec_data/" + stored, "Content-Disposition");
        // The two quotes are those around the plain file name. For quote"and;semicolon.ld a quote
        // copied from the name would make three. The raw header is needed because the HTTP library
        // turns %22 back into a quote, which would be counted too.
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '"'), 2) << raw;
    }
    EXPECT_EQ(storedNames.size(), names.size()) << "the same name twice is stored twice";

    if (onPostgres()) {
        // Everything is in the database: the instance keeps no file of its own.
        EXPECT_FALSE(std::filesystem::exists(dataDir()));
        EXPECT_EQ(storedLogs(), names.size());
        EXPECT_TRUE(nothingIncoming());
        // filesBelow would throw here, as there is no data folder to walk.
        return;
    }
    // Nothing but the database and the stored logs exists in the data folder.
    for (const auto &file : filesBelow(dataDir())) {
        // A match on the beginning also covers the files SQLite keeps beside its database, such as
        // the one ending in "-wal".
        const bool database = file.rfind("tuneshelf.sqlite3", 0) == 0;
        const bool stored =
            std::find(expectedFiles.begin(), expectedFiles.end(), file) != expectedFiles.end();
        EXPECT_TRUE(database || stored) << file;
    }
    // Three steps up from motec/files lead out of the data folder, where filesBelow does not look,
    // so this name needs a check of its own.
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "escape.ld"));
}

TEST_F(Motec, DownloadsAnswerOnlyForStoredNames)
{
    // One log exists, so the original name below is refused although it belongs to a real upload.
    ASSERT_EQ(upload(bob, shared.id, logName, bytesOf(10, 2)).status, 200);
    // The first name has the right form but was not given out. The others try the database file,
    // directly and through encoded path steps, the original name and the folder of the logs.
    for (const std::string &name :
         {std::string(32, '0'), std::string("tuneshelf.sqlite3"),
          std::string("..%2ftuneshelf.sqlite3"), std::string("%2e%2e%2ftuneshelf.sqlite3"), logName,
          std::string("files")}) {
        EXPECT_EQ(client_->get("/tuneshelf/motec_data/" + name).status, 404) << name;
    }
}

TEST_F(Motec, TheUploadCapIsExact)
{
    // The cap counts the file's bytes alone: with the other parts and their headers this body is
    // larger than 65536 bytes and still passes, while one more byte in the file gives 413.
    EXPECT_EQ(upload(bob, shared.id, "exact.ld", bytesOf(cap, 3)).status, 200);
    EXPECT_EQ(upload(bob, shared.id, "over.ld", bytesOf(cap + 1, 4)).status, 413);
    EXPECT_EQ(upload(bob, shared.id, "far-over.ld", bytesOf(cap + 3 * 1024 * 1024, 5)).status, 413);
    // Beyond what it reads at all the service refuses the body unread; the client may see
    // the refusal or a closed connection, but never success.
    EXPECT_NE(upload(bob, shared.id, "huge.ld", bytesOf(24 * 1024 * 1024, 6)).status, 200);

    const Json mine = call("/tuneshelf/getMotec.php", {}, bob).json();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["filename"], "exact.ld");
    // Three uploads were refused, and neither a record, a stored file nor an incoming remainder of
    // them may be left.
    EXPECT_EQ(storedFiles(), 1u);
    EXPECT_TRUE(nothingIncoming());
}

TEST_F(Motec, RefusedUploadsStoreNothing)
{
    const Session carol = signUp("carol");
    const auto hidden = publish(alice, 2, "nobody");
    const auto friendsOnly = publish(alice, 3, "friends");
    const std::string bytes = bytesOf(1000, 6);
    struct Case {
        const char *what;
        std::vector<UploadPart> parts;
        int status;
    };
    // Each row differs from a good upload in one point. A setup that bob may not borrow gives the
    // same 404 as an unknown one, so the reply does not reveal that it exists. A user_id that does
    // not match the token gives 403, and missing, misnamed or doubled parts give 400.
    const std::vector<Case> cases = {
        {"user_id of another user",
         {{"file", bytes, logName},
          {"setup", shared.id, ""},
          {"user_id", alice.idText(), ""},
          {"token", bob.token, ""}},
         403},
        {"setup nobody may borrow",
         {{"file", bytes, logName},
          {"setup", hidden.id, ""},
          {"user_id", bob.idText(), ""},
          {"token", bob.token, ""}},
         404},
        {"friends setup of a non-friend",
         {{"file", bytes, logName},
          {"setup", friendsOnly.id, ""},
          {"user_id", bob.idText(), ""},
          {"token", bob.token, ""}},
         404},
        {"unknown setup",
         {{"file", bytes, logName},
          {"setup", "ffff", ""},
          {"user_id", bob.idText(), ""},
          {"token", bob.token, ""}},
         404},
        {"no file part",
         {{"setup", shared.id, ""}, {"user_id", bob.idText(), ""}, {"token", bob.token, ""}},
         400},
        {"no setup part",
         {{"file", bytes, logName}, {"user_id", bob.idText(), ""}, {"token", bob.token, ""}},
         400},
        {"file under another part name",
         {{"log", bytes, logName},
          {"setup", shared.id, ""},
          {"user_id", bob.idText(), ""},
          {"token", bob.token, ""}},
         400},
        {"two files",
         {{"file", bytes, logName},
          {"file", bytes, logName},
          {"setup", shared.id, ""},
          {"user_id", bob.idText(), ""},
          {"token", bob.token, ""}},
         400},
    };
    // One connection kept open throughout: a refused file is gone once its reply is in, not
    // only when the connection closes.
    client_->setKeepAlive(true);
    for (const auto &c : cases) {
        // The parts go out as the row has them, without the helpers, which could not leave one out
        // or send it twice.
        const Reply reply = client_->uploadParts("/tuneshelf/saveMotec.php", c.parts);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        EXPECT_TRUE(nothingIncoming()) << c.what;
    }
    EXPECT_EQ(call("/tuneshelf/getMotec.php", {}, bob).body, "[]");
    EXPECT_EQ(storedFiles(), 0u);
    EXPECT_TRUE(nothingIncoming());

    // Once friends, the friends-only setup takes uploads.
    befriend(bob, alice);
    // The same upload got 404 in the table above; only the friendship has changed since.
    EXPECT_EQ(upload(bob, friendsOnly.id, logName, bytes).status, 200);
    EXPECT_EQ(sharedLogs(alice, friendsOnly.id).size(), 1u);
    // carol neither owns the setup nor is a friend of alice, so its sharing information is refused
    // as if it did not exist.
    EXPECT_EQ(call("/tuneshelf/getSharinginfo.php", {{"id", friendsOnly.id}}, carol).status, 404);
}

TEST_F(Motec, AnIdentifierPublishedTwiceGoesToTheFirstOtherPublisher)
{
    const Session carol = signUp("carol");
    // carol publishes first, then alice and bob publish the same file (same identifier).
    PublishedSetup same = sampleSetup(9);
    // The casts give all the pointers the type const Session *. carol is const but the members are
    // not, and a braced list of mixed types would not compile in this loop.
    for (const Session *owner :
         {&carol, &static_cast<const Session &>(alice), &static_cast<const Session &>(bob)}) {
        ASSERT_EQ(save(*owner, same).status, 200);
        // Each publisher has a policy for their own copy, though the identifier is the same.
        setPolicy(*owner, same.id, "everyone");
    }
    ASSERT_EQ(upload(bob, same.id, logName, bytesOf(50, 7)).status, 200);
    EXPECT_EQ(sharedLogs(carol, same.id).size(), 1u);
    EXPECT_EQ(sharedLogs(alice, same.id).size(), 0u);
    // bob has a copy too, yet his upload does not go to himself.
    EXPECT_EQ(sharedLogs(bob, same.id).size(), 0u);

    // Hidden from bob, carol's copy is passed over for alice's.
    setPolicy(carol, same.id, "nobody");
    ASSERT_EQ(upload(bob, same.id, logName, bytesOf(50, 8)).status, 200);
    // This is alice's first log: the earlier one stayed with carol, and hiding her copy affects
    // only later uploads.
    EXPECT_EQ(sharedLogs(alice, same.id).size(), 1u);
}

TEST_F(Motec, ALogGoesToTheFirstPublisherAlsoAfterItPublishedAgain)
{
    // alice publishes first, carol copies the same file later; alice takes hers offline
    // and publishes it again. The log still goes to alice, not to the copy.
    const Session carol = signUp("carol");
    const PublishedSetup same = sampleSetup(11);
    // The order of the list is the order of publishing, which the whole test depends on.
    for (const Session *owner : {&static_cast<const Session &>(alice), &carol}) {
        ASSERT_EQ(save(*owner, same).status, 200);
        setPolicy(*owner, same.id, "everyone");
    }
    ASSERT_EQ(call("/tuneshelf/removeSetup.php", {{"id", same.id}}, alice).status, 200);
    // By the time of the latest save carol would now come first, so the checks below fail if
    // publishing again costs alice her place. Her policy has to be set anew because removing the
    // setup discards it.
    ASSERT_EQ(save(alice, same).status, 200);
    setPolicy(alice, same.id, "everyone");

    ASSERT_EQ(upload(bob, same.id, logName, bytesOf(50, 3)).status, 200);
    EXPECT_EQ(sharedLogs(alice, same.id).size(), 1u);
    EXPECT_EQ(sharedLogs(carol, same.id).size(), 0u);
}

TEST_F(Motec, DownloadsNameTheUploadedFileByItsBaseNameOnly)
{
    struct Case {
        std::string uploaded;
        std::string disposition;
    };
    // The name is what follows the last slash or backslash, and "motec.ld" stands in when nothing
    // usable remains, as for ".." and "a/b/". In the quoted form quotes, semicolons and each byte
    // outside ASCII become "_", so the two bytes of "\xc3\xbc" give "N__rburgring.ld". The second
    // form keeps the full name in percent escapes, here "%C3%BC".
    const std::vector<Case> cases = {
        {logName, "attachment; filename=\"" + logName + "\"; filename*=UTF-8''" + logName},
        {"../../../../tmp/x", "attachment; filename=\"x\"; filename*=UTF-8''x"},
        {"C:\\Users\\me\\lap 1.ld",
         "attachment; filename=\"lap 1.ld\"; filename*=UTF-8''lap%201.ld"},
        {"..", "attachment; filename=\"motec.ld\"; filename*=UTF-8''motec.ld"},
        {"a/b/", "attachment; filename=\"motec.ld\"; filename*=UTF-8''motec.ld"},
        {"quote\"and;semi\\colon.ld",
         "attachment; filename=\"colon.ld\"; filename*=UTF-8''colon.ld"},
        {"quote\"and;semicolon.ld", "attachment; filename=\"quote_and_semicolon.ld\"; "
                                    "filename*=UTF-8''quote%22and%3Bsemicolon.ld"},
        {"N\xc3\xbcrburgring.ld",
         "attachment; filename=\"N__rburgring.ld\"; filename*=UTF-8''N%C3%BCrburgring.ld"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(
            upload(bob, shared.id, cases[i].uploaded, bytesOf(10, static_cast<int>(i))).status, 200)
            << cases[i].uploaded;
    }
    const Json logs = sharedLogs(alice, shared.id);
    ASSERT_EQ(logs.size(), cases.size());
    // Logs are listed in the order of their uploads, so index i is the same file in both lists.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Read from the socket, since the HTTP library would decode the escapes that are being
        // compared.
        EXPECT_EQ(rawHeader(service_->port(),
                            "/tuneshelf/motec_data/" + logs[i]["filename"].get<std::string>(),
                            "Content-Disposition"),
                  cases[i].disposition)
            << cases[i].uploaded;
    }
}

TEST_F(Motec, DownloadsEndThirtyDaysAfterTheUploadWhileTheUploaderKeepsTheRecord)
{
    const std::string bytes = bytesOf(3000, 9);
    ASSERT_EQ(upload(bob, shared.id, logName, bytes).status, 200);
    // Kept now, because after the thirty days the listing no longer gives the name.
    const std::string stored = sharedLogs(alice, shared.id)[0]["filename"];
    const std::int64_t thirtyDays = 30LL * 24 * 3600;

    // Thirty days are 2592000 seconds, and this offset is 2591880. The two minutes left over keep
    // a slow run from reaching the limit before the checks are done.
    restart({"--clock-offset", std::to_string(thirtyDays - 120)});
    alice = login("alice", "pass word&=");
    EXPECT_EQ(client_->get("/tuneshelf/motec_data/" + stored).body, bytes);
    EXPECT_EQ(sharedLogs(alice, shared.id).size(), 1u);

    // One second past the limit is enough, as the upload happened before this start.
    restart({"--clock-offset", std::to_string(thirtyDays + 1)});
    alice = login("alice", "pass word&=");
    bob = login("bob", "pass word&=");
    EXPECT_EQ(client_->get("/tuneshelf/motec_data/" + stored).status, 404);
    EXPECT_EQ(sharedLogs(alice, shared.id), Json::array());
    EXPECT_EQ(storedFiles(), 0u) << "the file is deleted";
    // Only the file and its entry for the owner end; bob's own list still has the upload.
    EXPECT_EQ(call("/tuneshelf/getMotec.php", {}, bob).json().size(), 1u);
}

TEST_F(Motec, LapFiguresTravelWithTheirLogToTheSetupsOwner)
{
    // As the program writes them; with blanks and in another order, they are kept in the
    // same compact form.
    const std::string figures =
        R"({"laps":12,"best_ms":107312,"best_lap":7,"times_ms":[109870,108020,108456,107990,)"
        R"(108101,107312,107650,108333,109002,108777]})";
    // These figures hold ten times for twelve laps, so the list may be shorter than the count. The
    // best time, 107312, is the sixth in the list while best_lap is 7, so a place in the list is
    // not a lap number.
    ASSERT_EQ(uploadWithLaps(bob, shared.id, bytesOf(300, 1), figures).status, 200);
    ASSERT_EQ(
        uploadWithLaps(bob, shared.id, bytesOf(300, 2),
                       " {\"times_ms\": [ ], \"best_lap\": 0,\n \"laps\": 2, \"best_ms\": 0} ")
            .status,
        200);
    ASSERT_EQ(upload(bob, shared.id, logName, bytesOf(300, 3)).status, 200) << "without figures";

    const Json logs = sharedLogs(alice, shared.id);
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0]["laps"], Json::parse(figures));
    EXPECT_EQ(logs[0]["laps"].dump(), figures) << "the members keep the program's order";
    // Blanks and the line break are gone and the members stand in the usual order. Zero for
    // best_ms and best_lap together is accepted.
    EXPECT_EQ(logs[1]["laps"].dump(), R"({"laps":2,"best_ms":0,"best_lap":0,"times_ms":[]})");
    // An upload without the part still has the member "laps" in the listing, with null as its
    // value.
    EXPECT_TRUE(logs[2]["laps"].is_null());
    EXPECT_EQ(keysOf(logs[0]),
              (std::vector<std::string>{"username", "timestamp", "filename", "laps"}));

    // The figures live in the database with their log: a restart (and on PostgreSQL any
    // instance) answers the same.
    restart();
    alice = login("alice", "pass word&=");
    EXPECT_EQ(sharedLogs(alice, shared.id), logs);
}

TEST_F(Motec, LapFiguresThatAreNotTheExpectedObjectRefuseTheUpload)
{
    // 2000 times of six digits with commas between them make 13999 characters, far below 32 KiB,
    // so the row with too many laps is not refused for its length.
    const std::string times2000 = [] {
        std::string list;
        for (int i = 0; i < 2000; ++i) {
            list += (i ? "," : "") + std::string("100000");
        }
        return list;
    }();
    struct Case {
        const char *what;
        std::string laps;
    };
    // Several rows sit just past a limit. A day has 86400000 milliseconds and the row sends one
    // more; "too many laps" adds a 2001st time to match its count. 18446744073709551615 is the
    // largest unsigned 64-bit number and would become -1 if forced into a signed one. The last row
    // is valid JSON followed by 32768 blanks, so only its length can be the reason.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not JSON", "12 laps"},
        {"a list", "[12,107312,7,[]]"},
        {"text values", R"({"laps":"12","best_ms":107312,"best_lap":7,"times_ms":[]})"},
        {"a fraction", R"({"laps":12,"best_ms":107312.5,"best_lap":7,"times_ms":[]})"},
        {"a member missing", R"({"laps":12,"best_ms":107312,"best_lap":7})"},
        {"an unknown member",
         R"({"laps":12,"best_ms":107312,"best_lap":7,"times_ms":[],"driver":"x"})"},
        {"a member twice", R"({"laps":12,"laps":13,"best_ms":1,"best_lap":7,"times_ms":[]})"},
        {"a nested object", R"({"laps":12,"best_ms":1,"best_lap":7,"times_ms":[{"a":1}]})"},
        {"a nested list", R"({"laps":12,"best_ms":1,"best_lap":7,"times_ms":[[1]]})"},
        {"no laps", R"({"laps":0,"best_ms":0,"best_lap":0,"times_ms":[]})"},
        {"best lap past the laps", R"({"laps":3,"best_ms":1000,"best_lap":4,"times_ms":[1000]})"},
        {"best lap without time", R"({"laps":3,"best_ms":0,"best_lap":2,"times_ms":[1000]})"},
        {"a lap of no time", R"({"laps":3,"best_ms":0,"best_lap":0,"times_ms":[0]})"},
        {"a lap longer than a day", R"({"laps":3,"best_ms":0,"best_lap":0,"times_ms":[86400001]})"},
        {"more times than laps", R"({"laps":1,"best_ms":0,"best_lap":0,"times_ms":[1000,1000]})"},
        {"too many laps",
         R"({"laps":2001,"best_ms":0,"best_lap":0,"times_ms":[)" + times2000 + ",1]}"},
        {"a huge number",
         R"({"laps":18446744073709551615,"best_ms":0,"best_lap":0,"times_ms":[]})"},
        {"trailing text", R"({"laps":2,"best_ms":0,"best_lap":0,"times_ms":[]} x)"},
        {"over 32 KiB",
         R"({"laps":2,"best_ms":0,"best_lap":0,"times_ms":[]})" + std::string(32 * 1024, ' ')},
    };
    for (const auto &c : cases) {
        const Reply reply = uploadWithLaps(bob, shared.id, bytesOf(100, 4), c.laps);
        EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.body;
        // Everything else in these uploads is good, and the reply must name "laps", which shows
        // that the figures were the reason for the refusal.
        EXPECT_NE(reply.body.find("laps"), std::string::npos) << c.what << ": " << reply.body;
    }
    EXPECT_EQ(call("/tuneshelf/getMotec.php", {}, bob).body, "[]");
    EXPECT_EQ(storedFiles(), 0u);
    EXPECT_TRUE(nothingIncoming());

    // The largest figures a log can have are taken.
    const std::string largest =
        R"({"laps":2000,"best_ms":100000,"best_lap":2,"times_ms":[)" + times2000 + "]}";
    // Exactly 2000 laps with 2000 times, one fewer than the refused row.
    EXPECT_EQ(uploadWithLaps(bob, shared.id, bytesOf(100, 5), largest).status, 200);
    // All uploads before this one were refused, so it is the first entry. Its text must come back
    // whole, not shortened on the way through the database.
    EXPECT_EQ(sharedLogs(alice, shared.id)[0]["laps"].dump(), largest);
}
