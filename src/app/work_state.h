#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// What long work runs in the program, and whether the user asked it to stop. The window, the
// print run and the document conversion share the one instance that work() returns.
//
// Only a WorkGuard marks work as running, and the request to stop lives exactly as long as some
// work runs: a request made while nothing runs is dropped, and the request ends when the last
// guard leaves its scope. So nothing can be left told to stop once the work it was meant for is
// over, and new work never starts stopped.
//
// Everything but stopFlag() and stopRequested() is for the user-interface thread; a worker
// thread (the converter) may poll the flag.
class WorkState
{
public:
    enum class Kind : uint8_t {
        Printing, // a print run
        Converting, // a document conversion waits for the converter
        OpeningProject, // a project file is being opened
        LoadingListItem, // a clicked image item of the list is being loaded
        Cancelling, // the Cancel button lets the stopped work unwind
    };
    static constexpr int kKinds = 5;

    WorkState() = default;
    WorkState(const WorkState&) = delete;
    WorkState& operator=(const WorkState&) = delete;

    // Whether any work runs, or work of that kind.
    bool running() const;
    bool running(Kind kind) const;

    // Asks the running work to stop; does nothing while no work runs.
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }
    // The flag that loops and worker threads poll; only this class writes it.
    const std::atomic<bool>& stopFlag() const { return m_stop; }

    // listener runs after any work starts or ends (a window updating its commands). owner names
    // it for removeListener, which its owner calls before it goes.
    void addListener(const void* owner, std::function<void()> listener);
    void removeListener(const void* owner);

private:
    friend class WorkGuard;
    void begin(Kind kind);
    void end(Kind kind);

    void changed() const;

    std::array<int, kKinds> m_running {};
    std::vector<std::pair<const void*, std::function<void()>>> m_listeners;
    std::atomic<bool> m_stop { false };
};

// The program's work state.
WorkState& work();

// Marks work of one kind as running for as long as it lives (guards nest, also of one kind). When
// the last running work ends, a request to stop ends with it.
class WorkGuard
{
public:
    explicit WorkGuard(WorkState::Kind kind, WorkState& state = work());
    ~WorkGuard();
    WorkGuard(const WorkGuard&) = delete;
    WorkGuard& operator=(const WorkGuard&) = delete;

private:
    WorkState& m_state;
    WorkState::Kind m_kind;
};
