/*
 * Reads a stored log at a given offset, from a file or from database chunks, behind one interface.
 * A call may give fewer bytes than asked, since the file reader stops at its buffer size and the
 * chunk reader at the end of a chunk, so the caller moves its offset by what was appended and
 * calls again until read() returns false.
 */
#include "store/motec_content.h"

#include <algorithm>

namespace service {

namespace {

constexpr std::size_t filePieceBytes = 64 * 1024;

} // namespace

MotecFileContent::MotecFileContent(const std::filesystem::path &file)
    : stream_(file, std::ios::binary)
{
}

bool MotecFileContent::read(std::uint64_t offset, std::size_t length, std::string &out)
{
    char buffer[filePieceBytes];
    // A read that hit the end leaves the stream failed, and seekg() would then do nothing.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
    const auto got = stream_.gcount();
    if (got <= 0) {
        return false;
    }
    out.append(buffer, static_cast<std::size_t>(got));
    return true;
}

MotecChunkContent::MotecChunkContent(ConnectionPool &pool, std::int64_t uploadId)
    : pool_(pool), uploadId_(uploadId)
{
}

bool MotecChunkContent::read(std::uint64_t offset, std::size_t length, std::string &out)
{
    // Sequential reads inside the loaded chunk need no query.
    if (!loaded_ || offset < chunkStart_ || offset >= chunkStart_ + chunk_.size()) {
        // The connection is held for one chunk only, never for the whole download.
        auto db = pool_.acquire();
        // Takes the last chunk that starts at or before the offset. With chunks of 262144 bytes,
        // offset 300000 finds the one at 262144 and reads from byte 37856 in it.
        auto query = db->prepare("SELECT first_byte, bytes FROM motec_chunks "
                                 "WHERE upload_id = ? AND first_byte <= ? "
                                 "ORDER BY first_byte DESC LIMIT 1");
        query.bind(1, uploadId_).bind(2, static_cast<std::int64_t>(offset));
        if (!query.step()) {
            return false; // expired meanwhile
        }
        chunkStart_ = static_cast<std::uint64_t>(query.integer(0));
        chunk_ = query.blob(1);
        loaded_ = true;
    }
    const std::uint64_t within = offset - chunkStart_;
    // An offset past the end of the log still finds the last chunk, and is caught here.
    if (within >= chunk_.size()) {
        return false;
    }
    const std::size_t count =
        std::min<std::uint64_t>(length, chunk_.size() - static_cast<std::size_t>(within));
    out.append(chunk_, static_cast<std::size_t>(within), count);
    return count > 0;
}

} // namespace service
