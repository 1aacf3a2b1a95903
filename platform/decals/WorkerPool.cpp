#include "platform/decals/WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace vorn {
namespace {

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until done() or the spin time is up; true when done.
template <typename F>
bool SpinFor(F&& done) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::microseconds(WorkerPool::SPIN_MICROSECONDS);
    for (int i = 0;; ++i) {
        if (done()) return true;
        if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) return false;
        Relax();
    }
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
    workers.reserve(size_t(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : workers) t.join();
}

int WorkerPool::DefaultThreads(int cap) {
    int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, std::max(cap, 0));
}

void WorkerPool::Drain(void* c, Fn f, int count, uint32_t call) {
    // An index is claimed together with the call it belongs to, so a helper that wakes late takes
    // nothing of a later call with this call's job, and the caller waits only for indices that
    // were really taken, never for a helper the machine has not scheduled yet.
    uint64_t seen = claim.load(std::memory_order_relaxed);
    for (;;) {
        if (uint32_t(seen >> 32) != call || int(uint32_t(seen)) >= count) return;
        if (!claim.compare_exchange_weak(seen, seen + 1, std::memory_order_relaxed)) continue;
        f(c, int(uint32_t(seen)));
        if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            std::lock_guard lock(mutex);
            done.notify_all();
        }
        seen = claim.load(std::memory_order_relaxed);
    }
}

void WorkerPool::Prewake() {
    if (sleeping.load(std::memory_order_relaxed) == 0) return;
    {
        // An empty call: each helper takes nothing from it and goes on to spin.
        std::lock_guard lock(mutex);
        ctx = nullptr;
        fn = nullptr;
        total = 0;
        const uint32_t call = uint32_t(++generation);
        claim.store(uint64_t(call) << 32, std::memory_order_release);
        published.store(generation, std::memory_order_release);
    }
    wake.notify_all();
}

void WorkerPool::RunRaw(int count, void* c, Fn f) {
    uint32_t call;
    {
        std::lock_guard lock(mutex);
        ctx = c;
        fn = f;
        total = count;
        call = uint32_t(++generation);
        finished.store(0, std::memory_order_relaxed);
        claim.store(uint64_t(call) << 32, std::memory_order_release);
        published.store(generation, std::memory_order_release);
    }
    // Wake only as many helpers as there are indices beyond the caller's first.
    const int helpers = std::min(count - 1, int(workers.size()));
    for (int i = 0; i < helpers; ++i) wake.notify_one();
    Drain(c, f, count, call);
    SpinFor([&] { return finished.load(std::memory_order_acquire) == count; });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished.load(std::memory_order_acquire) == count; });
    fn = nullptr;
    ctx = nullptr;
    total = 0;
}

void WorkerPool::Loop() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        lock.unlock();
        SpinFor([&] { return published.load(std::memory_order_acquire) != seen; });
        lock.lock();
        sleeping.fetch_add(1, std::memory_order_relaxed);
        wake.wait(lock, [&] { return stopping || generation != seen; });
        sleeping.fetch_sub(1, std::memory_order_relaxed);
        if (stopping) return;
        seen = generation;
        void* c = ctx;
        Fn f = fn;
        const int count = total;
        lock.unlock();
        Drain(c, f, count, uint32_t(seen));
        lock.lock();
    }
}

}  // namespace vorn
