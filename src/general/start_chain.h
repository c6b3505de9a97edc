// Starts a chain of asynchronous steps that nobody awaits (a click's handler, a timer's
// tick). A QCoro task that is not awaited keeps an exception to itself, so one that escapes
// such a chain would be lost without a trace: startChain() awaits the task in a guard of
// its own and logs what escaped with where the chain was started, as one line.
#pragma once

#include <exception>
#include <qcoro/qcorotask.h>
#include <utility>

namespace StartChain {

// The debug log's line for an exception that escaped the chain started at `origin`.
void logEscaped(const char *origin, const std::exception_ptr &error);

template <typename T> QCoro::Task<void> guarded(QCoro::Task<T> task, const char *origin)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logEscaped(origin, std::current_exception());
    }
}

} // namespace StartChain

// Runs `task` on to its end without awaiting it. `origin` names the place that started it
// ("Login::submit") and must be a string literal.
template <typename T> void startChain(QCoro::Task<T> &&task, const char *origin)
{
    StartChain::guarded(std::move(task), origin);
}
