// A request body as the connection front received it, whole, before the request goes to
// a request thread: a form's bytes in memory, a multipart body's plain parts as fields and
// its one file part on disk (written, not yet synced). Or the reason it was refused.
#pragma once

#include "http/form_fields.h"
#include "http/json_reply.h"
#include "support/byte_budget.h"
#include "support/upload_file.h"

#include <memory>
#include <string>

namespace service {

struct ReceivedBody {
    enum class Outcome { Ok, TooLarge, Malformed, TooSlow, Busy, Failed };

    Outcome outcome = Outcome::Ok;
    std::string problem; // why it was refused, for the reply
    // The endpoint it was received for (its full path; empty for none), and the shape of
    // that endpoint's replies.
    std::string route;
    ReplyShape shape = ReplyShape::Object;

    bool multipart = false;
    std::string form;  // the bytes of a body that is not multipart (a url-encoded form)
    FormFields fields; // the plain parts of a multipart body
    // The file part, where the endpoint takes one: the caller syncs it with finish() once
    // the request is known to be allowed, or drops it.
    std::unique_ptr<UploadFile> file;
    std::string fileName; // the file part's own name

    // The memory and the disk the body holds while it lives.
    ByteBudget::Share memory;
    ByteBudget::Share spool;

    // The reply status of a refusal.
    int status() const
    {
        switch (outcome) {
        case Outcome::Ok:
            return 200;
        case Outcome::TooLarge:
            return 413;
        case Outcome::Malformed:
            return 400;
        case Outcome::TooSlow:
            return 408;
        case Outcome::Busy:
            return 503;
        case Outcome::Failed:
            break;
        }
        return 500;
    }
};

} // namespace service
