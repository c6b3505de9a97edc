/*
 * Gathers counts as replies and refusals happen and writes them out as one text on request.
 * Figures by endpoint sit in a map under the mutex, refusals in atomics that need no lock, and
 * gauges are functions called while the text is built. text() holds the mutex during those calls,
 * so a gauge function must not call countRequest(), setGauges() or text() on the same object.
 */
#include "support/metrics.h"

#include <cstdio>

namespace service {

namespace {

// Upper bounds of the latency buckets, in seconds; the last bucket is +Inf.
constexpr std::array<double, 12> bucketBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                 0.1,   0.25,   0.5,   1,    2.5,   10};

// Up to nine significant digits without trailing zeros: 0.0025 gives "0.0025" and 1.0 gives "1".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The format wants these two lines once for a metric name, ahead of its samples, so text() calls
// this outside its loops.
void family(std::string &out, const char *name, const char *type, const char *help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// `labels` is the finished text between the braces. Nothing is escaped here, so label values must
// come without quotes, backslashes or line breaks.
void sample(std::string &out, const char *name, const std::string &labels, const std::string &value)
{
    out += name;
    if (!labels.empty()) {
        out += '{' + labels + '}';
    }
    out += ' ' + value + '\n';
}

} // namespace

Metrics::Metrics()
{
    for (auto &count : refusals_) {
        count.store(0, std::memory_order_relaxed);
    }
}

const char *Metrics::refusalName(Refusal cause)
{
    // Without a default case the compiler can warn about a cause that has no name. Stopping shares
    // the final return, which gives every path a value.
    switch (cause) {
    case Refusal::Rate:
        return "rate";
    case Refusal::Quota:
        return "quota";
    case Refusal::Busy:
        return "busy";
    case Refusal::HeadTooSlow:
        return "head_too_slow";
    case Refusal::BodyTooSlow:
        return "body_too_slow";
    case Refusal::TooLarge:
        return "too_large";
    case Refusal::Malformed:
        return "malformed";
    case Refusal::Stopping:
        break;
    }
    return "stopping";
}

void Metrics::countRequest(std::string_view endpoint, int status, double seconds)
{
    // A bound belongs to its own bucket, as the format's `le` (less or equal) requires: 0.005 s
    // falls in bucket 2 and 0.006 s in bucket 3. Anything above 10 s passes all twelve bounds and
    // ends at index 12, the +Inf bucket, so bucketCount must stay one more than the number of
    // bounds.
    std::size_t bucket = 0;
    while (bucket < bucketBounds.size() && seconds > bucketBounds[bucket]) {
        ++bucket;
    }
    std::lock_guard lock(mutex_);
    // The map's std::less<> allows a search by string_view; a string is built only for the first
    // request of an endpoint.
    auto found = endpoints_.find(endpoint);
    if (found == endpoints_.end()) {
        found = endpoints_.emplace(std::string(endpoint), Endpoint()).first;
    }
    Endpoint &stats = found->second;
    ++stats.byStatus[status];
    ++stats.buckets[bucket];
    ++stats.count;
    stats.seconds += seconds;
}

void Metrics::countRefusal(Refusal cause)
{
    // The enumerator's value is the index, so a new cause also needs refusalKinds raised and a
    // name in refusalName(). Relaxed order is enough because no other data depends on these
    // counts.
    refusals_[static_cast<std::size_t>(cause)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::setGauges(Gauges gauges)
{
    std::lock_guard lock(mutex_);
    gauges_ = std::move(gauges);
}

std::string Metrics::text() const
{
    std::string out;
    std::lock_guard lock(mutex_);

    family(out, "tuneshelf_requests_total", "counter", "Replies written, by endpoint and status.");
    for (const auto &[endpoint, stats] : endpoints_) {
        for (const auto &[status, count] : stats.byStatus) {
            sample(out, "tuneshelf_requests_total",
                   "endpoint=\"" + endpoint + "\",status=\"" + std::to_string(status) + "\"",
                   std::to_string(count));
        }
    }

    family(out, "tuneshelf_request_duration_seconds", "histogram",
           "Time from a whole request to its reply written, by endpoint.");
    for (const auto &[endpoint, stats] : endpoints_) {
        const std::string name = "endpoint=\"" + endpoint + "\"";
        // The stored buckets count their own range, but the format wants each to include all the
        // smaller ones: 3, 0, 2 is written as 3, 3, 5. The +Inf line therefore equals the
        // endpoint's count.
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < bucketCount; ++i) {
            cumulative += stats.buckets[i];
            const std::string bound = i < bucketBounds.size() ? number(bucketBounds[i]) : "+Inf";
            sample(out, "tuneshelf_request_duration_seconds_bucket", name + ",le=\"" + bound + "\"",
                   std::to_string(cumulative));
        }
        sample(out, "tuneshelf_request_duration_seconds_sum", name, number(stats.seconds));
        sample(out, "tuneshelf_request_duration_seconds_count", name, std::to_string(stats.count));
    }

    family(out, "tuneshelf_refusals_total", "counter",
           "Requests and connections refused, by cause.");
    // Causes still at 0 are written too, so each series exists before its first refusal.
    for (std::size_t i = 0; i < refusalKinds; ++i) {
        sample(out, "tuneshelf_refusals_total",
               std::string("cause=\"") + refusalName(static_cast<Refusal>(i)) + "\"",
               std::to_string(refusals_[i].load(std::memory_order_relaxed)));
    }

    // The type is a parameter because the two pool figures are running totals, declared as
    // counters.
    const auto gauge = [&](const char *name, const char *type, const char *help,
                           const std::string &value) {
        family(out, name, type, help);
        sample(out, name, "", value);
    };
    const auto read = [](const std::function<std::uint64_t()> &source) {
        // A source that was not set reads as 0; calling an empty std::function would throw.
        return std::to_string(source ? source() : 0);
    };
    gauge("tuneshelf_open_connections", "gauge", "Client connections open, in every state.",
          read(gauges_.openConnections));
    gauge("tuneshelf_waiting_requests", "gauge", "Whole requests waiting for a request thread.",
          read(gauges_.waitingRequests));
    gauge("tuneshelf_spool_bytes", "gauge", "Bytes of uploads being received, on disk.",
          read(gauges_.spoolBytes));
    gauge("tuneshelf_body_memory_bytes", "gauge", "Bytes of request bodies held in memory.",
          read(gauges_.bodyMemoryBytes));
    gauge("tuneshelf_db_pool_waits_total", "counter",
          "Times a request waited for a database connection.", read(gauges_.poolWaits));
    gauge("tuneshelf_db_pool_wait_seconds_total", "counter",
          "Time requests waited for a database connection.",
          number(gauges_.poolWaitSeconds ? gauges_.poolWaitSeconds() : 0.0));
    return out;
}

} // namespace service
