#pragma once
// Hands network results back to the main thread the way the real advert libraries do: an action
// scheduled here runs from the engine's frame loop (a frame service, before Update) once its delay
// of real time has passed, never inside the call that scheduled it. Actions belong to an owner;
// when the owner is gone its pending actions are dropped. The queue belongs to the running engine
// (a service of it): what is pending when the engine goes is dropped with it.
#include <cstdint>
#include <functional>
#include <memory>

namespace vorn {

// A liveness token for dispatcher owners. Copies (clones of a component) get a token of their own,
// so a clone never receives the original's callbacks.
class AliveToken {
public:
    AliveToken() : token(std::make_shared<char>(0)) {}
    AliveToken(const AliveToken&) : token(std::make_shared<char>(0)) {}
    AliveToken& operator=(const AliveToken&) { return *this; }
    std::weak_ptr<void> Weak() const { return token; }

private:
    std::shared_ptr<char> token;
};

class AdDispatcher {
public:
    // Runs action on a later frame once delaySeconds of real time have passed (0: next frame).
    static void Schedule(const AliveToken& owner, double delaySeconds,
                         std::function<void()> action);
    // Runs every action that was due when the call began; the frame loop calls it each frame.
    static void Pump();
    static int PendingCount();
    // The clock the delays count on: the engine's real time.
    static double Now();
};

}  // namespace vorn
