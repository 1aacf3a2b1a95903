#pragma once
// Routines: frame-stepped coroutines started on a component.
//
//   Routine Blink() {
//       while (true) {
//           lamp->SetActive(!lamp->activeSelf());
//           co_await WaitSeconds(0.5f);   // scaled game time; paused at FREEZE_TIME
//       }
//   }
//   RoutineHandle h = StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It can wait for the next frame (NextFrame),
// game seconds (WaitSeconds), real seconds (WaitRealSeconds), the next physics step
// (NextPhysicsStep) or another routine's end (co_await handle, or co_await SubRoutine()).
// It stops when it ends, when stopped by handle or with StopAllRoutines on its component, when the
// component's node is deactivated, or when the component is destroyed. Disabling the component
// alone does not stop it.
//
// Write routines as member functions (the implicit `this` stays valid while the routine lives,
// because the routine dies with its component) or as lambdas without captures.
#include <coroutine>
#include <cstdint>
#include <exception>

namespace vorn {

class Component;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, PhysicsStep, Routine };

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
    bool IsRunning() const;
};

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;                 // absolute game/real time for the timed waits
        uint64_t waitFor = 0;             // routine id for WaitKind::Routine
        Routine* pendingChild = nullptr;  // `co_await SubRoutine()` hands its routine here

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        auto h = handle;
        handle = nullptr;
        return h;
    }

    // `co_await Child()`: runs the child on the same component and waits for its end.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// `co_await WaitRoutine{handle}` waits until another routine has ended.
struct WaitRoutine {
    RoutineHandle other;
    bool await_ready() const noexcept { return !other.IsRunning(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

}  // namespace vorn
