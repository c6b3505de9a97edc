// Publishing and sharing: saveSetup.php, getMySetups.php, removeSetup.php,
// getSharinginfo.php, setSharinginfo.php and getCarIcons.php with the icons they name.
#include "service_fixture.h"

#include <gendata.h>

#include <random>

using namespace servicetest;

// Adds one signed-up user, alice, who owns the setups in most of these tests.
class Setups : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base class must come first: signing up needs the running service and its client.
        ServiceTest::SetUp();
        alice = signUp("alice");
    }
    Session alice;
};

TEST_F(Setups, PublishedSetupComesBackWithItsMembersInOrderAndPolicyNobody)
{
    const PublishedSetup setup = publish(alice, 11);
    const Reply reply = call("/tuneshelf/getMySetups.php", {}, alice);
    expectJsonOk(reply);
    const Json list = reply.json();
    ASSERT_EQ(list.size(), 1u);
    // The order of the members is checked as well as their names, since keysOf keeps the order of
    // the reply.
    EXPECT_EQ(keysOf(list[0]), (std::vector<std::string>{"content", "id", "name", "track",
                                                         "username", "borrowing_policy", "brand"}));
    EXPECT_EQ(list[0]["content"], setup.content);
    EXPECT_EQ(list[0]["id"], setup.id);
    EXPECT_EQ(list[0]["name"], setup.name);
    EXPECT_EQ(list[0]["track"], setup.track);
    EXPECT_EQ(list[0]["username"], "alice");
    EXPECT_EQ(list[0]["borrowing_policy"], "nobody");
    EXPECT_TRUE(list[0]["brand"].is_string());
}

TEST_F(Setups, TextsSurviveByteForByte)
{
    // A long pit strategy makes the form body far larger than 8 KiB once encoded.
    std::mt19937 rng(5);
    PublishedSetup big = sampleSetup(3);
    big.content = gendata::setupJson(rng, "porsche_992_gt3_r", 30, true);
    // Guards the premise of the test: if the generator ever made smaller content, the large-body
    // case would no longer be covered.
    ASSERT_GT(ServiceClient::formEncode({{"content", big.content}}).size(), 16000u);
    PublishedSetup odd = sampleSetup(4);
    // Mixes two-byte UTF-8 characters with the characters that form encoding treats specially. The
    // literal is split because the digits of "16" would otherwise be read as part of the hex
    // escape before them.
    odd.name = "15\xd1\x81"
               "16\xd1\x81 (Jardier)(1-2024) DRY &=+%20 #1.json";
    odd.track = "N\xc3\xbcrburgring";
    // Carriage returns, the tab and the "%41" must come back unchanged; decoding twice would turn
    // the latter into "A".
    odd.content = "{\r\n\t\"carName\": \"bmw_m4_gt3\", \"note\": \"a+b=c&d %41 \xe2\x82\xac\"\r\n}";

    for (const auto &setup : {big, odd}) {
        ASSERT_EQ(save(alice, setup).status, 200);
    }
    const Json list = call("/tuneshelf/getMySetups.php", {}, alice).json();
    ASSERT_EQ(list.size(), 2u);
    for (const auto &setup : {big, odd}) {
        bool found = false;
        // Entries are matched by identifier, so the test does not depend on the order of the list.
        for (const auto &entry : list) {
            if (entry["id"] == setup.id) {
                found = true;
                EXPECT_EQ(entry["content"], setup.content);
                EXPECT_EQ(entry["name"], setup.name);
                EXPECT_EQ(entry["track"], setup.track);
            }
        }
        EXPECT_TRUE(found) << setup.id;
    }
}

TEST_F(Setups, SavingAgainReplacesTheFileAndKeepsThePolicy)
{
    // Starts from "friends", because a policy wrongly reset to the initial "nobody" would go
    // unnoticed if it had been "nobody" all along.
    PublishedSetup setup = publish(alice, 12, "friends");
    setup.car = "audi_r8_lms_evo_ii";
    setup.content = "{\"carName\": \"audi_r8_lms_evo_ii\"}";
    setup.name = "renamed.json";
    const Reply reply = save(alice, setup);
    expectJsonOk(reply);
    EXPECT_TRUE(reply.json().is_array());

    const Json list = call("/tuneshelf/getMySetups.php", {}, alice).json();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["content"], setup.content);
    EXPECT_EQ(list[0]["name"], "renamed.json");
    EXPECT_EQ(list[0]["borrowing_policy"], "friends");
    // The brand must follow the new car, which shows that it is not left over from the first save.
    EXPECT_EQ(list[0]["brand"], "audi");
}

TEST_F(Setups, RemoveTakesTheSetupOfflineOnce)
{
    // The second setup shows that removal takes only the one that was named.
    const PublishedSetup kept = publish(alice, 13);
    const PublishedSetup gone = publish(alice, 14);
    const Reply removed = call("/tuneshelf/removeSetup.php", {{"id", gone.id}}, alice);
    expectJsonOk(removed);
    EXPECT_TRUE(removed.json().is_object());
    EXPECT_EQ(idsIn(call("/tuneshelf/getMySetups.php", {}, alice)),
              (std::vector<std::string>{kept.id}));

    // The setup is gone by now, so the same request must be answered with 404 and a message, not
    // with a second success.
    const Reply again = call("/tuneshelf/removeSetup.php", {{"id", gone.id}}, alice);
    EXPECT_EQ(again.status, 404);
    EXPECT_TRUE(again.json()["message"].is_string());
}

TEST_F(Setups, SharingInfoReadsAndChangesThePolicy)
{
    const PublishedSetup setup = publish(alice, 15);
    // Each value differs from the one before it, starting from the initial "nobody", so a change
    // that had no effect would show in the following read. The round ends on "everyone", which the
    // check after the refused values relies on.
    for (const char *policy : {"everyone", "friends", "nobody", "everyone"}) {
        const Reply set = call("/tuneshelf/setSharinginfo.php",
                               {{"id", setup.id}, {"borrowing_policy", policy}}, alice);
        expectJsonOk(set);
        EXPECT_TRUE(set.json().is_array());
        const Reply info = call("/tuneshelf/getSharinginfo.php", {{"id", setup.id}}, alice);
        expectJsonOk(info);
        EXPECT_EQ(keysOf(info.json()),
                  (std::vector<std::string>{"borrowing_policy", "motec_files"}));
        EXPECT_EQ(info.json()["borrowing_policy"], policy);
        EXPECT_EQ(info.json()["motec_files"], Json::array());
    }
    // The policy must match exactly: an empty value, a capital letter, an unknown word and a
    // trailing space are all refused.
    for (const char *bad : {"", "Everyone", "public", "nobody "}) {
        EXPECT_EQ(call("/tuneshelf/setSharinginfo.php",
                       {{"id", setup.id}, {"borrowing_policy", bad}}, alice)
                      .status,
                  400)
            << bad;
    }
    // Still the last accepted value, so none of the refused requests changed anything.
    EXPECT_EQ(
        call("/tuneshelf/getSharinginfo.php", {{"id", setup.id}}, alice).json()["borrowing_policy"],
        "everyone");
    EXPECT_EQ(call("/tuneshelf/getSharinginfo.php", {{"id", "0123"}}, alice).status, 404);
}

TEST_F(Setups, TwoOwnersMayPublishTheSameIdentifier)
{
    const Session bob = signUp("bob");
    const PublishedSetup aliceCopy = publish(alice, 16, "everyone");
    // The same identifier with different content, so that the lists below show whose copy was
    // returned.
    PublishedSetup bobCopy = aliceCopy;
    bobCopy.content = "{\"carName\": \"bmw_m4_gt3\"}";
    ASSERT_EQ(save(bob, bobCopy).status, 200);

    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, alice).json()[0]["content"],
              aliceCopy.content);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, bob).json()[0]["content"], bobCopy.content);
    // Bob's copy has a policy of its own and does not take over "everyone" from alice's.
    EXPECT_EQ(call("/tuneshelf/getSharinginfo.php", {{"id", aliceCopy.id}}, bob)
                  .json()["borrowing_policy"],
              "nobody");

    // Removing by identifier must touch only the caller's copy: alice still has one setup
    // afterwards and bob has none.
    ASSERT_EQ(call("/tuneshelf/removeSetup.php", {{"id", aliceCopy.id}}, bob).status, 200);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, alice).json().size(), 1u);
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, bob).body, "[]");
}

TEST_F(Setups, SaveChecksEveryFieldAndItsLengthAndStoresNothingOnRefusal)
{
    const PublishedSetup setup = sampleSetup(17);
    // A well-formed form without the token, which call() adds. Each case below replaces or leaves
    // out exactly one of these fields.
    const Fields good = {{"id", setup.id},       {"user_id", alice.idText()},
                         {"track", setup.track}, {"car", setup.car},
                         {"name", setup.name},   {"content", setup.content}};
    struct Case {
        std::string field;
        std::optional<std::string> value; // nothing: the field is left out
        int status;
    };
    // Where a limit is tested from both sides, the longest accepted value stands beside one that
    // is a single byte longer: 64 and 65 for the id, 255 and 256 for the name, 1 MiB and one more
    // for the content. Appending "0" to alice's id names a different user, hence 403 and not 400.
    const std::vector<Case> cases = {
        {"id", std::nullopt, 400},
        {"id", "", 400},
        {"id", std::string(64, 'f'), 200},
        {"id", std::string(65, 'e'), 400},
        {"user_id", std::nullopt, 400},
        {"user_id", "-1", 403},
        {"user_id", alice.idText() + "0", 403},
        {"track", std::nullopt, 400},
        {"track", std::string(129, 't'), 400},
        {"car", std::nullopt, 400},
        {"car", "?", 200},
        {"car", std::string(129, 'c'), 400},
        {"name", std::nullopt, 400},
        {"name", std::string(255, 'n'), 200},
        {"name", std::string(256, 'n'), 400},
        {"content", std::nullopt, 400},
        {"content", "", 200},
        {"content", std::string(1024 * 1024, '{'), 200},
        {"content", std::string(1024 * 1024 + 1, '{'), 400},
    };
    int stored = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto &c = cases[i];
        Fields fields;
        for (const auto &[name, value] : good) {
            if (name != c.field) {
                // The case number replaces the last digits of the identifier, so each accepted
                // save is a setup of its own instead of overwriting an earlier one. For case 10
                // the id is 30 zeros followed by "10".
                fields.emplace_back(name,
                                    name == "id" ? value.substr(0, 30) + std::to_string(i) : value);
            } else if (c.value) {
                fields.emplace_back(name, *c.value);
            }
        }
        const Reply reply = call("/tuneshelf/saveSetup.php", fields, alice);
        // The reply is cut to 200 characters to keep failure messages readable.
        EXPECT_EQ(reply.status, c.status) << c.field << " " << reply.body.substr(0, 200);
        stored += reply.status == 200 ? 1 : 0;
    }
    // The five accepted cases should leave five setups; any more would mean that a refused save
    // was stored.
    EXPECT_EQ(call("/tuneshelf/getMySetups.php", {}, alice).json().size(),
              static_cast<std::size_t>(stored));
}

TEST_F(Setups, CarIconsNameABrandPictureThatTheServiceServes)
{
    // Covers identifiers whose brand is spelt differently from their prefix (amr gives
    // aston_martin), a display name with spaces and capitals, and cars without a known brand.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bmw_m4_gt3", "bmw"},
        {"amr_v8_vantage_gt4", "aston_martin"},
        {"mercedes_amg_gt3_evo", "mercedes_amg"},
        {"lamborghini_huracan_st_evo2", "lamborghini"},
        {"?", "unknown"},
        {"Ford Mustang GT3", "ford"},
        {"unheard_of_car", "unknown"},
    };
    for (const auto &[car, picture] : cases) {
        const Reply reply = call("/tuneshelf/getCarIcons.php", {{"carname", car}}, alice);
        expectJsonOk(reply);
        EXPECT_EQ(reply.json()["picture"], picture) << car;
    }
    // Every car of the game has a brand of its own, and every picture is a PNG file.
    for (const auto &car : gendata::carIds()) {
        // The conversion to std::string throws when "picture" is missing or not text, which fails
        // the test.
        const std::string picture =
            call("/tuneshelf/getCarIcons.php", {{"carname", car}}, alice).json()["picture"];
        EXPECT_NE(picture, "unknown") << car;
        const Reply icon = client_->get("/resources/tuneshelf/icons/" + picture + ".png");
        EXPECT_EQ(icon.status, 200) << picture;
        EXPECT_EQ(icon.contentType, "image/png");
        // Compares the eight-byte PNG signature, so an error page sent with status 200 and an
        // image type would still be caught.
        EXPECT_EQ(icon.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << picture;
    }
    // An unknown brand, a path that climbs out of the icon folder and a name in the wrong case
    // must all give 404.
    for (const char *path : {"/resources/tuneshelf/icons/nosuchbrand.png",
                             "/resources/tuneshelf/icons/../../../etc/passwd.png",
                             "/resources/tuneshelf/icons/BMW.png"}) {
        EXPECT_EQ(client_->get(path).status, 404) << path;
    }
}

TEST_F(Setups, ServicePageIsServedAtTheUpdateAddress)
{
    // Sent without a token: the page has to be available without a session.
    const Reply page = client_->get("/tuneshelf");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("Tuneshelf"), std::string::npos);
}
