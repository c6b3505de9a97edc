// The bytes of one stored MoTeC log, read piece by piece for a download: from its file
// in the data folder (SQLite), or from its chunks in the database (PostgreSQL), one
// chunk in memory at a time.
#pragma once

#include "db/connection_pool.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace service {

class MotecContent {
public:
    virtual ~MotecContent() = default;
    // Appends up to `length` bytes from `offset` to `out`; false when none can be read.
    virtual bool read(std::uint64_t offset, std::size_t length, std::string &out) = 0;
};

class MotecFileContent : public MotecContent {
public:
    explicit MotecFileContent(const std::filesystem::path &file);
    bool isOpen() const { return static_cast<bool>(stream_); }
    bool read(std::uint64_t offset, std::size_t length, std::string &out) override;

private:
    std::ifstream stream_;
};

class MotecChunkContent : public MotecContent {
public:
    MotecChunkContent(ConnectionPool &pool, std::int64_t uploadId);
    bool read(std::uint64_t offset, std::size_t length, std::string &out) override;

private:
    ConnectionPool &pool_;
    std::int64_t uploadId_;
    std::uint64_t chunkStart_ = 0;
    std::string chunk_;
    bool loaded_ = false;
};

} // namespace service
