/*
 * Records on a coroutine's promise what it is waiting for, and manages ownership of the coroutine
 * frame. The awaiters resume nothing themselves: each stores a wait kind with a deadline, counter
 * or routine, and control returns to whoever resumed the coroutine.
 */
#include "engine/Routine.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace vorn {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception in flight to learn its type. Returning normally then takes the
        // coroutine to its final suspend point.
        throw;
    } catch (const std::exception& e) {
        Log::Error("A routine threw and was stopped: {}", e.what());
    } catch (...) {
        Log::Error("A routine threw and was stopped");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

void Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    parent.promise().wait = WaitKind::Routine;
    // A temporary in the co_await expression lives in the parent's frame until the parent resumes,
    // so this pointer holds while it is suspended.
    parent.promise().pendingChild = this;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::NextFrame;
    // Here until holds a frame number, not a time.
    h.promise().until = double(Time::frameCount);
}

void NextPhysicsStep::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::PhysicsStep;
    h.promise().until = double(Time::fixedStepCount);
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::GameSeconds;
    h.promise().until = Time::time + double(seconds);
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().until = Time::unscaledTime + double(seconds);
}

void WaitRoutine::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::Routine;
    h.promise().waitFor = other.id;
}

bool RoutineHandle::IsRunning() const {
    Engine* e = Engine::Current();
    // Id 0 counts as not running, so awaiting an empty handle continues without suspending.
    return id != 0 && e && e->IsRoutineRunning(id);
}

}  // namespace vorn
