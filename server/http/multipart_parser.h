// Takes apart a "multipart/form-data" body as its bytes arrive, in blocks of any size: the
// head of each part (its name and file name) and its content, handed on as they are found.
// Only the few bytes that may begin a delimiter, and an unfinished part head, are kept
// between blocks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace service {

class MultipartParser {
public:
    // TooLarge: a part's head is beyond its cap.
    enum class Status { More, Done, Malformed, TooLarge, Stopped };

    struct Part {
        std::string name;
        std::string fileName; // empty for a plain field
    };

    // What the parser finds. Returning false stops the parsing (Status::Stopped).
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual bool partBegins(const Part &part) = 0;
        virtual bool partData(std::string_view bytes) = 0;
        virtual void partEnds() = 0;
    };

    // The boundary of a content type "multipart/form-data; boundary=..."; empty when it
    // has none or an unusable one.
    static std::string boundaryOf(std::string_view contentType);

    MultipartParser(const std::string &boundary, Receiver &receiver);

    Status feed(std::string_view bytes);
    // At the end of the body: Done when the closing delimiter came, Malformed otherwise.
    Status finish();
    // Why the body was refused (Malformed, TooLarge).
    const std::string &problem() const { return problem_; }

private:
    enum class State { Preamble, AfterDelimiter, PartHead, Data, Epilogue };

    Status fail(std::string problem, Status status = Status::Malformed);
    bool beginPart(std::string_view head);

    Receiver &receiver_;
    std::string delimiter_; // CRLF "--" boundary
    std::string pending_;   // received, not yet handed on
    State state_ = State::Preamble;
    Status status_ = Status::More;
    std::string problem_;
};

} // namespace service
