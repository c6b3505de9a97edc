// Runs a task that is expected to fail. QCoro's waitFor never returns when the task
// throws, so the exception is caught inside a coroutine of our own and handed back.
#pragma once

#include "temp_home.h"

#include <exception>
#include <qcoro/qcorotask.h>

namespace detail {
struct Failure {
    std::exception_ptr error;
};
template <typename T> QCoro::Task<Failure> catching(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}
} // namespace detail

// True when the task ends with an exception of type E.
template <typename E, typename T> bool awaitThrows(QCoro::Task<T> &&task)
{
    const std::exception_ptr failure = await(detail::catching(std::move(task))).error;
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}
