/*
 * Holds delayed actions in a queue owned by the running engine and runs them from its frame loop.
 * Schedule stamps an action with a due time and a sequence number; Pump, hooked up when the queue
 * is first made, takes out the due ones in order. Owners are held weakly, so a queued action does
 * not keep its owner's token alive.
 */
#include "platform/ads/AdDispatcher.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace vorn {
namespace {

struct Pending {
    double due;
    uint64_t seq;
    std::weak_ptr<void> owner;
    std::function<void()> action;
};

// The engine's queue; made with the first action, which also hooks the pump into the frame loop.
struct PendingQueue {
    PendingQueue() {
        Engine::Get().AddFrameService("ads", [] { AdDispatcher::Pump(); });
    }
    std::vector<Pending> pending;
    uint64_t nextSeq = 1;
};

// Only looks the queue up: Pump and PendingCount treat a missing engine or queue as nothing
// pending, while Schedule makes the queue.
PendingQueue* Queue() {
    Engine* engine = Engine::Current();
    return engine ? engine->services().Find<PendingQueue>() : nullptr;
}

}  // namespace

double AdDispatcher::Now() {
    return Time::unscaledTime;
}

void AdDispatcher::Schedule(const AliveToken& owner, double delaySeconds,
                            std::function<void()> action) {
    if (!action) return;
    if (!(delaySeconds > 0)) delaySeconds = 0;  // also catches NaN
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("Advert network callback dropped: no engine running");
        return;
    }
    PendingQueue& queue = engine->Service<PendingQueue>();
    queue.pending.push_back(
        {Now() + delaySeconds, queue.nextSeq++, owner.Weak(), std::move(action)});
}

void AdDispatcher::Pump() {
    PendingQueue* queue = Queue();
    if (!queue) return;
    auto& pending = queue->pending;
    const double now = Now();
    const uint64_t cutoff = queue->nextSeq;  // actions scheduled from inside this pump wait a frame
    // The list is searched afresh after each action, since an action may schedule more and move
    // the vector's storage. The earliest due goes first and ties go by sequence: with due times
    // 1.0 (seq 5) and 0.5 (seq 7) at time 1.2, seq 7 runs before seq 5.
    while (true) {
        auto best = pending.end();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->seq >= cutoff || it->due > now) continue;
            if (best == pending.end() || it->due < best->due ||
                (it->due == best->due && it->seq < best->seq))
                best = it;
        }
        if (best == pending.end()) break;
        // Taken out before it runs, so the action is free to change the queue and is not run again
        // if it throws.
        Pending p = std::move(*best);
        pending.erase(best);
        if (p.owner.expired()) continue;
        try {
            p.action();
        } catch (const std::exception& e) {
            Log::Error("Advert network callback failed: {}", e.what());
        }
    }
    // Also drops actions of dead owners that are not due yet, which the loop above passes over.
    std::erase_if(pending, [](const Pending& p) { return p.owner.expired(); });
}

int AdDispatcher::PendingCount() {
    PendingQueue* queue = Queue();
    if (!queue) return 0;
    return int(std::count_if(queue->pending.begin(), queue->pending.end(),
                             [](const Pending& p) { return !p.owner.expired(); }));
}

}  // namespace vorn
