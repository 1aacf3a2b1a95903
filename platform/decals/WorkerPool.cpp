#include "platform/decals/WorkerPool.h"

#include <algorithm>

namespace vorn {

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

void WorkerPool::Drain(void* c, Fn f, int count) {
    // A helper that woke after its call ended holds count 0 and takes no index of the next one.
    if (count <= 0) return;
    for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        f(c, i);
        finished.fetch_add(1, std::memory_order_acq_rel);
    }
}

void WorkerPool::RunRaw(int count, void* c, Fn f) {
    {
        std::lock_guard lock(mutex);
        ctx = c;
        fn = f;
        total = count;
        next.store(0, std::memory_order_relaxed);
        finished.store(0, std::memory_order_relaxed);
        ++generation;
    }
    wake.notify_all();
    Drain(c, f, count);
    // Every index done, and no helper still reading this call's job before the next one starts.
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished.load(std::memory_order_acquire) == total && busy == 0; });
    fn = nullptr;
    ctx = nullptr;
    total = 0;
}

void WorkerPool::Loop() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping) return;
        seen = generation;
        void* c = ctx;
        Fn f = fn;
        const int count = total;
        ++busy;
        lock.unlock();
        Drain(c, f, count);
        lock.lock();
        if (--busy == 0) done.notify_all();
    }
}

}  // namespace vorn
