// The protocol of the online service in one place: its base address, the endpoint paths,
// the form fields the program sends and the reply members it reads.
#pragma once

#include <QString>
#include <optional>

namespace Protocol {

// Compiled-in base address, overridden by TUNESHELF_SERVICE_URL (and, for tests, by the
// program state's configuration).
inline constexpr char kDefaultBaseUrl[] = "http://127.0.0.1:8787";
inline constexpr char kBaseUrlVariable[] = "TUNESHELF_SERVICE_URL";

// Scheme, host and optional port, without a trailing slash: `configured` when given, else
// the environment's or the compiled-in address.
QString baseUrl(const std::optional<QString> &configured = std::nullopt);
// The base address followed by `path` (which begins with "/").
QString url(const QString &base, const char *path);

// Endpoints (POST with form fields, JSON replies; kSaveMotec takes a multipart form).
inline constexpr char kLogin[] = "/tuneshelf/login.php";
inline constexpr char kCreateAccount[] = "/tuneshelf/createAccount.php";
inline constexpr char kVersionInfo[] = "/tuneshelf/getVersionInfo.php";
inline constexpr char kMarketSetups[] = "/tuneshelf/getMarketSetups.php";
inline constexpr char kMySetups[] = "/tuneshelf/getMySetups.php";
inline constexpr char kCarIcons[] = "/tuneshelf/getCarIcons.php";
inline constexpr char kSaveSetup[] = "/tuneshelf/saveSetup.php";
inline constexpr char kRemoveSetup[] = "/tuneshelf/removeSetup.php";
inline constexpr char kGetSharingInfo[] = "/tuneshelf/getSharinginfo.php";
inline constexpr char kSetSharingInfo[] = "/tuneshelf/setSharinginfo.php";
inline constexpr char kGetMotec[] = "/tuneshelf/getMotec.php";
inline constexpr char kSaveMotec[] = "/tuneshelf/saveMotec.php";
inline constexpr char kGetFriends[] = "/tuneshelf/friends/getFriends.php";
inline constexpr char kFriendRequest[] = "/tuneshelf/friends/request.php";
inline constexpr char kFriendChange[] = "/tuneshelf/friends/change.php";
// Ends the session on the service as well (token only), so that the token is worth nothing
// wherever it was kept.
inline constexpr char kLogout[] = "/tuneshelf/logout.php";

// Addresses outside the endpoints.
// "/resources/tuneshelf/icons/{picture}.png"
QString carIconUrl(const QString &base, const QString &picture);
// "/tuneshelf/motec_data/{file}", not encoded
QString motecDownloadUrl(const QString &base, const QString &file);
QString updatePageUrl(const QString &base); // "/tuneshelf"

// Form fields and reply members.
namespace Key {
inline const QString token = QStringLiteral("token");
inline const QString username = QStringLiteral("username");
inline const QString password = QStringLiteral("password");
inline const QString message = QStringLiteral("message");
inline const QString ver = QStringLiteral("ver");
inline const QString content = QStringLiteral("content");
inline const QString id = QStringLiteral("id");
inline const QString name = QStringLiteral("name");
inline const QString track = QStringLiteral("track");
inline const QString car = QStringLiteral("car");
inline const QString brand = QStringLiteral("brand");
inline const QString userId = QStringLiteral("user_id");
inline const QString borrowingPolicy = QStringLiteral("borrowing_policy");
inline const QString carname = QStringLiteral("carname");
inline const QString picture = QStringLiteral("picture");
inline const QString motecFiles = QStringLiteral("motec_files");
inline const QString timestamp = QStringLiteral("timestamp");
inline const QString filename = QStringLiteral("filename");
inline const QString ownerId = QStringLiteral("owner_id");
inline const QString setupId = QStringLiteral("setup_id");
inline const QString file = QStringLiteral("file");
inline const QString setup = QStringLiteral("setup");
inline const QString status = QStringLiteral("status");
inline const QString lastChange = QStringLiteral("last_change");
inline const QString error = QStringLiteral("error");
inline const QString laps = QStringLiteral("laps");
} // namespace Key

// The three borrowing policies.
namespace Policy {
inline const QString nobody = QStringLiteral("nobody");
inline const QString friends = QStringLiteral("friends");
inline const QString everyone = QStringLiteral("everyone");
} // namespace Policy

} // namespace Protocol
