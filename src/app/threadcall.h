#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs call on the thread the context object lives on and hands back its result, waiting for it
// when called from another thread; an exception thrown by call reaches the caller. The context's
// thread must not be waiting for the caller.
template <typename Call> std::invoke_result_t<Call> callOnThreadOf(QObject &context, Call call)
{
    using Result = std::invoke_result_t<Call>;
    if (QThread::currentThread() == context.thread())
        return call();
    std::exception_ptr failure;
    bool ran = false;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    QMetaObject::invokeMethod(
        &context,
        [&] {
            ran = true;
            try {
                if constexpr (std::is_void_v<Result>)
                    call();
                else
                    result.emplace(call());
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    // The context went away before it got to the call: no answer is better than a made-up one.
    if (!ran)
        throw std::runtime_error("The window closed before the work could go on.");
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}
