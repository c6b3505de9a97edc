#include "endpoints/static_endpoints.h"

#include "http/entity_tag.h"

#include <httplib.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>

namespace service {

namespace {

std::string escapeHtml(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

void notFound(httplib::Response &response)
{
    response.status = 404;
    response.set_content("Not found.\n", "text/plain; charset=utf-8");
}

} // namespace

StaticEndpoints::StaticEndpoints(const IconPainter &icons, MotecStore &motec,
                                 VersionTable &versions)
    : icons_(icons), motec_(motec), versions_(versions)
{
}

void StaticEndpoints::registerOn(Router &router)
{
    router.get(R"(/resources/tuneshelf/icons/([a-z0-9_]{1,64})\.png)",
               [this](const httplib::Request &request, httplib::Response &response) {
                   icon(request, response);
               });
    router.get(R"(/tuneshelf/motec_data/([^/]{1,128}))",
               [this](const httplib::Request &request, httplib::Response &response) {
                   download(request, response);
               });
    router.get(R"(/tuneshelf/?)", [this](const httplib::Request &request,
                                         httplib::Response &response) { page(request, response); });
}

std::string StaticEndpoints::baseName(const std::string &name)
{
    const auto slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base == "." || base == ".." || base.empty()) {
        return "motec.ld";
    }
    return base;
}

std::string StaticEndpoints::plainFileName(const std::string &name)
{
    std::string out;
    for (const char c : baseName(name)) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == ';' ? '_' : c);
    }
    return out;
}

std::string StaticEndpoints::contentDisposition(const std::string &name)
{
    // The quoted name is plain ASCII; the exact name follows in RFC 8187 form, which
    // browsers prefer where they read it.
    static const char *const hex = "0123456789ABCDEF";
    const std::string base = baseName(name);
    std::string encoded;
    for (const char c : base) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || (c != '\0' && std::strchr("!#$&+-.^_`|~", c))) {
            encoded.push_back(c);
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0f];
        }
    }
    return "attachment; filename=\"" + plainFileName(name) + "\"; filename*=UTF-8''" + encoded;
}

void StaticEndpoints::icon(const httplib::Request &request, httplib::Response &response)
{
    const auto png = icons_.png(request.matches[1].str());
    if (!png) {
        notFound(response);
        return;
    }
    response.set_header("Cache-Control", "max-age=86400");
    if (reply::validated(request, response, EntityTag("icon1").add(*png).strong())) {
        return;
    }
    response.set_content(*png, "image/png");
}

void StaticEndpoints::download(const httplib::Request &request, httplib::Response &response)
{
    // The name is only ever looked up; where the bytes are comes from the service's record.
    const auto found = motec_.download(request.matches[1].str());
    if (!found) {
        notFound(response);
        return;
    }
    response.set_header("Content-Disposition", contentDisposition(found->originalName));
    response.set_header("Cache-Control", "no-store");
    response.set_content_provider(found->size, "application/octet-stream",
                                  [content = found->content](std::size_t offset, std::size_t length,
                                                             httplib::DataSink &sink) {
                                      std::string piece;
                                      if (!content->read(offset, length, piece)) {
                                          return false;
                                      }
                                      return sink.write(piece.data(), piece.size());
                                  });
}

void StaticEndpoints::page(const httplib::Request &, httplib::Response &response)
{
    std::string versions;
    for (const auto &entry : versions_.list()) {
        versions += "<li>Version " + escapeHtml(entry.version) + ": " +
                    (entry.usableUntil ? "usable until " + escapeHtml(*entry.usableUntil)
                                       : std::string("current")) +
                    "</li>\n";
    }
    if (versions.empty()) {
        versions = "<li>Every version is current.</li>\n";
    }
    response.set_content(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Tuneshelf</title>"
        "<style>body{font-family:sans-serif;background:#1e1e1e;color:#eee;max-width:40em;"
        "margin:3em auto;padding:0 1em}h1{color:#e53935}</style></head><body>\n"
        "<h1>Tuneshelf</h1>\n"
        "<p>This is a Tuneshelf service: it keeps the car setups that drivers of Assetto "
        "Corsa Competizione publish and share, their friends lists, and the MoTeC logs sent "
        "for shared setups.</p>\n"
        "<h2>Program versions</h2>\n<ul>\n" +
            versions +
            "</ul>\n<p>To update, build the newest Tuneshelf from its source and start it "
            "again.</p>\n</body></html>\n",
        "text/html; charset=utf-8");
}

} // namespace service
