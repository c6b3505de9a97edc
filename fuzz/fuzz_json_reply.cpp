// A service reply: the first line is the content type, the rest the body. Decoding never
// crashes, and the direct UTF-8 path gives what the round trip through a QString gives: the
// same value, or an error for both.
#include "general/json_error.h"
#include "general/json_reader.h"
#include "general/webservice.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

std::optional<JsonValue> direct(const QByteArray &body, const QByteArray &contentType)
{
    try {
        return WebService::decodeJsonBody(body, contentType);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

std::optional<JsonValue> roundTrip(const QByteArray &body, const QByteArray &contentType)
{
    try {
        return JsonReader::parse(WebService::decodeBody(body, contentType));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto newline = input.indexOf('\n');
    const QByteArray contentType =
        newline < 0 ? QByteArray("application/json; charset=utf-8") : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    if (direct(body, contentType) != roundTrip(body, contentType))
        std::abort();
    return 0;
}
