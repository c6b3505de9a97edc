// How the body of a request to one address is to be received: its budget, whether it may
// carry a file and where that goes, and the shape of the endpoint's replies, so that a
// body refused before it reaches the endpoint is answered as the endpoint would answer.
#pragma once

#include "http/json_reply.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace service {

struct ReadLimits {
    std::size_t formBytes = 0;   // the form body, or all plain parts together
    std::uint64_t fileBytes = 0; // the file part; 0 where the endpoint takes no file
};

struct BodyPlan {
    // The endpoint's full path; empty for an address that has no POST endpoint.
    std::string route;
    ReadLimits limits;
    ReplyShape shape = ReplyShape::Object;
    // Where the endpoint takes a file: a new path for it.
    std::function<std::filesystem::path()> makeFilePath;
};

// The plan for a method and a (decoded) path.
using BodyPlanner = std::function<BodyPlan(std::string_view method, std::string_view path)>;

} // namespace service
