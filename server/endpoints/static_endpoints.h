// The addresses read with GET: the car icons, the downloads of shared MoTeC logs and the
// service's page, where a newer program is offered.
#pragma once

#include "http/router.h"
#include "store/motec_store.h"
#include "store/version_table.h"
#include "support/icon_painter.h"

namespace service {

class StaticEndpoints {
public:
    StaticEndpoints(const IconPainter &icons, MotecStore &motec, VersionTable &versions);

    void registerOn(Router &router);

    // The last path component of an uploader's file name ("motec.ld" for none, "." or "..").
    static std::string baseName(const std::string &name);
    // The base name for a quoted header value: quotes, backslashes, semicolons, controls
    // and non-ASCII letters replaced by "_".
    static std::string plainFileName(const std::string &name);
    // "attachment; filename="{plain}"; filename*=UTF-8''{percent-encoded base name}"
    static std::string contentDisposition(const std::string &name);

private:
    void icon(const httplib::Request &request, httplib::Response &response);
    void download(const httplib::Request &request, httplib::Response &response);
    void page(const httplib::Request &request, httplib::Response &response);

    const IconPainter &icons_;
    MotecStore &motec_;
    VersionTable &versions_;
};

} // namespace service
