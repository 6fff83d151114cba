#pragma once
// Independent pieces of one load (the devices of a configuration file, the settings files of a
// station) worked on by a few threads at once.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace parallel {

// Threads for n pieces: one per piece, at most the processors and at most `cap`.
inline size_t threadsFor(size_t n, size_t cap = 8) {
    return std::max<size_t>(1, std::min<size_t>({n, std::max(1u, std::thread::hardware_concurrency()), cap}));
}

// Runs f(i) for every i below n on up to `threads` threads (the calling one among them) and
// returns when all are done. f must not throw.
template <class F> void forEachIndex(size_t n, size_t threads, F &&f) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < n;)
            f(i);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(threads, n); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
}

} // namespace parallel
