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

std::vector<Pending> g_pending;
uint64_t g_nextSeq = 1;

void EnsurePumped() {
    if (Engine* engine = Engine::Current())
        engine->AddFrameService("ads", [] { AdDispatcher::Pump(); });
}

}  // namespace

double AdDispatcher::Now() {
    return Time::unscaledTime;
}

void AdDispatcher::Schedule(const AliveToken& owner, double delaySeconds,
                            std::function<void()> action) {
    if (!action) return;
    if (!(delaySeconds > 0)) delaySeconds = 0;  // also catches NaN
    g_pending.push_back({Now() + delaySeconds, g_nextSeq++, owner.Weak(), std::move(action)});
    EnsurePumped();
}

void AdDispatcher::Pump() {
    const double now = Now();
    const uint64_t cutoff = g_nextSeq;  // actions scheduled from inside this pump wait a frame
    while (true) {
        auto best = g_pending.end();
        for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
            if (it->seq >= cutoff || it->due > now) continue;
            if (best == g_pending.end() || it->due < best->due ||
                (it->due == best->due && it->seq < best->seq))
                best = it;
        }
        if (best == g_pending.end()) break;
        Pending p = std::move(*best);
        g_pending.erase(best);
        if (p.owner.expired()) continue;
        try {
            p.action();
        } catch (const std::exception& e) {
            Log::Error("Advert network callback failed: {}", e.what());
        }
    }
    std::erase_if(g_pending, [](const Pending& p) { return p.owner.expired(); });
}

int AdDispatcher::PendingCount() {
    return int(std::count_if(g_pending.begin(), g_pending.end(),
                             [](const Pending& p) { return !p.owner.expired(); }));
}

void AdDispatcher::Clear() {
    g_pending.clear();
}

}  // namespace vorn
