#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <semaphore>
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
    struct Handoff
    {
        std::binary_semaphore done{0};
        std::exception_ptr failure;
        bool ran = false;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
        std::atomic<bool> released = false;

        void letCallerGo()
        {
            if (!released.exchange(true))
                done.release();
        }
    };
    const auto handoff = std::make_shared<Handoff>();
    // Lets the caller go once the call ran, or once it never will (the context went away and
    // took the queued call with it). Standard synchronisation, which thread checkers can follow.
    std::shared_ptr<void> release(nullptr, [handoff](void *) { handoff->letCallerGo(); });
    QMetaObject::invokeMethod(
        &context,
        [&call, state = handoff.get(), release = std::move(release)] {
            state->ran = true;
            try {
                if constexpr (std::is_void_v<Result>)
                    call();
                else
                    state->result.emplace(call());
            } catch (...) {
                state->failure = std::current_exception();
            }
            state->letCallerGo();
        },
        Qt::QueuedConnection);
    handoff->done.acquire();
    if (handoff->failure)
        std::rethrow_exception(handoff->failure);
    // No answer is better than a made-up one.
    if (!handoff->ran)
        throw std::runtime_error("The window closed before the work could go on.");
    if constexpr (!std::is_void_v<Result>)
        return std::move(*handoff->result);
}
