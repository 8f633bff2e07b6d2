#pragma once
// The caller's hold on one running request: cancel() asks the engine to stop it. Safe to call from any
// thread, any number of times; the request still completes once, usually with the engine's `cancelled`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace sorvik {

class RequestHandle
{
public:
    RequestHandle() = default;

    void cancel() const;
    bool isCancelled() const { return m_state && m_state->cancelled.load(); }

    struct State
    {
        std::atomic<bool> cancelled { false };
        // Set by the client; runs once, on the first cancel().
        std::function<void()> onCancel;
        // The request's id, once the client has taken one (client's executor only).
        std::uint64_t id = 0;
    };

    explicit RequestHandle(std::shared_ptr<State> state)
        : m_state(std::move(state))
    { }

private:
    std::shared_ptr<State> m_state;
};

inline void RequestHandle::cancel() const
{
    if (!m_state || m_state->cancelled.exchange(true))
        return;
    if (m_state->onCancel)
        m_state->onCancel();
}

} // namespace sorvik
