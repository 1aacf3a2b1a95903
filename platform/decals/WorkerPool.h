#pragma once
// A few threads kept for splitting one big stroke or bake across cores. Run hands out indices
// 0..count-1 to the workers and to the calling thread and returns when every index is done;
// nothing is allocated per call. One Run at a time per pool (the painter is single-threaded).
// A stroke makes its calls back to back, so helpers and the caller spin for a moment before
// they sleep: waking a sleeping thread costs more than most jobs.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace vorn {

class WorkerPool {
public:
    // threads: helpers beside the caller; 0 runs everything on the caller.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Helpers for this machine: one less than its cores, at most `cap`.
    static int DefaultThreads(int cap = 7);
    static constexpr int SPIN_MICROSECONDS = 200;

    int threads() const { return int(workers.size()); }

    // Wakes sleeping helpers without work, so they are up and spinning when the calls of a
    // stroke come a moment later; costs nothing when they are awake already.
    void Prewake();
    // No helper is asleep: a call now starts at once on all of them.
    bool Awake() const { return sleeping.load(std::memory_order_relaxed) == 0; }

    template <typename F>
    void Run(int count, F&& job) {
        if (count <= 0) return;
        if (workers.empty() || count == 1) {
            for (int i = 0; i < count; ++i) job(i);
            return;
        }
        RunRaw(count, &job,
               [](void* ctx, int i) { (*static_cast<std::remove_reference_t<F>*>(ctx))(i); });
    }

private:
    using Fn = void (*)(void*, int);
    void RunRaw(int count, void* ctx, Fn fn);
    void Loop();
    void Drain(void* c, Fn f, int count, uint32_t call);

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake, done;
    uint64_t generation = 0;
    bool stopping = false;
    void* ctx = nullptr;
    Fn fn = nullptr;
    int total = 0;
    std::atomic<uint64_t> published{0};  // generation, for helpers that spin before sleeping
    std::atomic<uint64_t> claim{0};      // the call (high half) and its next index (low half)
    std::atomic<int> finished{0};
    std::atomic<int> sleeping{0};  // helpers waiting on `wake`
};

}  // namespace vorn
