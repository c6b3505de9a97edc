// A number of bytes shared by many holders: the memory that arriving request bodies may
// take together, or the disk that uploads being received may take together. A holder
// grows its share as its bytes arrive and gives it back when it goes.
#pragma once

#include <atomic>
#include <cstdint>

namespace service {

class ByteBudget {
public:
    explicit ByteBudget(std::uint64_t limit) : limit_(limit) {}
    ByteBudget(const ByteBudget &) = delete;
    ByteBudget &operator=(const ByteBudget &) = delete;

    std::uint64_t limit() const { return limit_; }
    std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }

    // One holder's share. Moving it moves the share; destroying it gives the share back.
    class Share {
    public:
        Share() = default;
        explicit Share(ByteBudget &budget) : budget_(&budget) {}
        ~Share() { release(); }
        Share(Share &&other) noexcept;
        Share &operator=(Share &&other) noexcept;
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;

        // Grows the share to `bytes` in all; false, and nothing taken, when the budget
        // cannot give that much. A smaller number keeps the share as it is.
        bool growTo(std::uint64_t bytes);
        void release();
        std::uint64_t bytes() const { return bytes_; }

    private:
        ByteBudget *budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

private:
    bool take(std::uint64_t bytes);
    void give(std::uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

    std::uint64_t limit_;
    std::atomic<std::uint64_t> used_{0};
};

} // namespace service
