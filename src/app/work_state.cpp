/*
 * Keeps a running count for each kind of work; WorkGuard raises it through begin and lowers it
 * through end, and every listener is called after each change. running() is true while any count
 * is above zero. The stop flag is set only while that holds, and it is cleared by the end call
 * that brings every count back to zero.
 */
#include "app/work_state.h"

bool WorkState::running() const
{
    for (const int count : m_running)
        if (count > 0)
            return true;
    return false;
}

bool WorkState::running(Kind kind) const
{
    return m_running[size_t(kind)] > 0;
}

void WorkState::requestStop()
{
    if (running())
        m_stop = true;
}

void WorkState::addListener(const void* owner, std::function<void()> listener)
{
    m_listeners.emplace_back(owner, std::move(listener));
}

void WorkState::removeListener(const void* owner)
{
    std::erase_if(m_listeners, [owner](const auto& entry) { return entry.first == owner; });
}

void WorkState::changed() const
{
    // A listener may remove itself or another: call a copy.
    const auto listeners = m_listeners;
    for (const auto& entry : listeners)
        entry.second();
}

void WorkState::begin(Kind kind)
{
    ++m_running[size_t(kind)];
    changed();
}

void WorkState::end(Kind kind)
{
    --m_running[size_t(kind)];
    if (!running())
        m_stop = false;
    changed();
}

WorkState& work()
{
    // Built on the first call, so every caller of work() shares this one instance.
    static WorkState state;
    return state;
}

WorkGuard::WorkGuard(WorkState::Kind kind, WorkState& state)
    : m_state(state)
    , m_kind(kind)
{
    m_state.begin(kind);
}

WorkGuard::~WorkGuard()
{
    m_state.end(m_kind);
}
