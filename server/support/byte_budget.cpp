/*
 * Keeps one atomic count of the bytes in use, which shares raise through take() and lower through
 * give(). A Share remembers how much it took, so growing asks only for the difference and
 * releasing returns exactly that amount.
 */
#include "support/byte_budget.h"

#include <utility>

namespace service {

bool ByteBudget::take(std::uint64_t bytes)
{
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    do {
        // Subtracts because used + bytes could overflow: with a limit of 100 and 70 used, 30 more
        // pass and 31 fail. A failed exchange reloads `used`, so this test runs again on the new
        // count.
        if (bytes > limit_ || used > limit_ - bytes) {
            return false;
        }
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

ByteBudget::Share::Share(Share &&other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
{
}

ByteBudget::Share &ByteBudget::Share::operator=(Share &&other) noexcept
{
    if (this != &other) {
        // Without this the bytes held so far would stay counted for good.
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool ByteBudget::Share::growTo(std::uint64_t bytes)
{
    if (!budget_ || bytes <= bytes_) {
        return budget_ != nullptr;
    }
    if (!budget_->take(bytes - bytes_)) {
        return false;
    }
    bytes_ = bytes;
    return true;
}

void ByteBudget::Share::release()
{
    if (budget_ && bytes_ > 0) {
        budget_->give(bytes_);
    }
    // Zeroed so that a second release, such as the destructor's, gives nothing back twice.
    bytes_ = 0;
}

} // namespace service
