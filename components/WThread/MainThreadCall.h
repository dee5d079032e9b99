#pragma once

#include "HandOver.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tolm {

// Runs fn on the application's main thread and returns its result (an exception from fn is
// rethrown here). On the main thread itself fn runs directly. From another thread the caller
// waits until fn has returned or until its own job is killed, whichever comes first; on a kill
// it throws JobKilled, and fn is never run if it had not started.
//
// fn is copied into the hand-over, which may outlive the caller: a caller that is killed while
// fn runs (fn showing a modal box, say) leaves at once and fn finishes on its own. So fn must
// capture by value, never the caller's locals by reference; objects that outlive every job (the
// windows) may be captured by pointer.
template <class F> auto mainThreadCall(F&& fn) -> std::invoke_result_t<std::decay_t<F>&>
{
    using R = std::invoke_result_t<std::decay_t<F>&>;
    static_assert(!std::is_reference_v<R>, "return a value, not a reference");
    if (HandOver::onMainThread())
        return fn();

    if constexpr (std::is_void_v<R>) {
        HandOver::callOnMainThread(std::forward<F>(fn));
    } else {
        auto result = std::make_shared<std::optional<R>>();
        HandOver::callOnMainThread([body = std::decay_t<F>(std::forward<F>(fn)), result]() mutable {
            result->emplace(body());
        });
        return std::move(**result);
    }
}

} // namespace tolm
