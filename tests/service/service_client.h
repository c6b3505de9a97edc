// Talks to the service over real HTTP the way the desktop program does: form POSTs in
// UTF-8 ("application/x-www-form-urlencoded; charset=utf-8"), fields in the given order,
// and the multipart upload of a MoTeC log.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Client;
}

namespace servicetest {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 0; // 0 when the exchange failed
    std::string contentType;
    std::string body;
    std::string contentDisposition;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body as JSON; discarded when it is not JSON.
    Json json() const;
    // The value of a header (the first of that name, ignoring case); empty when absent.
    std::string header(const std::string &name) const;
};

struct UploadPart {
    std::string name;
    std::string content;
    std::string fileName; // empty: a plain field
};

class ServiceClient {
public:
    explicit ServiceClient(int port);
    ~ServiceClient();

    Reply post(const std::string &path, const Fields &fields, const Fields &headers = {});
    Reply postRaw(const std::string &path, const std::string &body, const std::string &contentType,
                  const Fields &headers = {});
    Reply get(const std::string &path, const Fields &headers = {});
    // The four parts in the program's order: file, setup, user_id, token.
    Reply uploadMotec(const std::string &fileName, const std::string &bytes,
                      const std::string &setupId, const std::string &userId,
                      const std::string &token);
    Reply uploadParts(const std::string &path, const std::vector<UploadPart> &parts);

    static std::string formEncode(const Fields &fields);

    // Whether a compressed reply is inflated before the body is handed back (the default);
    // without, the body is the bytes as they arrived.
    void setInflate(bool inflate);
    // Whether the connection stays open between requests (off by default: one per request).
    void setKeepAlive(bool keepAlive);

private:
    std::unique_ptr<httplib::Client> client_;
};

} // namespace servicetest
