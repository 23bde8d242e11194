// Work over an index range on the workers a caller was given: each of
// `workers` threads takes every workers-th index, so the split needs no
// locking and the same worker number always means the same scratch state.
// With fewer than two workers everything runs on the calling thread. While
// threads run, the calling thread calls `tick` every 20 milliseconds
// (and a serial run every few hundred items), for progress shown to people,
// and returns as soon as they are done, so that short runs cost no wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace krovane::support {

template <typename Work, typename Tick>
void inParallel(std::size_t count, unsigned workers, const Work& work, const Tick& tick) {
    if (workers <= 1 || count < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            work(0u, i);
            if (i % 256 == 255) tick();
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = workers;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (std::size_t i = w; i < count; i += workers) work(w, i);
            const std::lock_guard<std::mutex> lock(mutex);
            if (--running == 0) finished.notify_one();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(20),
                                  [&running] { return running == 0; })) {
            lock.unlock();
            tick();
            lock.lock();
        }
    }
    for (std::thread& thread : threads) thread.join();
}

template <typename Work>
void inParallel(std::size_t count, unsigned workers, const Work& work) {
    inParallel(count, workers, work, [] {});
}

}  // namespace krovane::support
