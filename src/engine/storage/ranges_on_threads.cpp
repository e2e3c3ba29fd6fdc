#include "engine/storage/ranges_on_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include "engine/storage/joined_threads.h"

bool RangesOnThreads(std::size_t count, std::size_t parts,
                     const std::function<bool(std::size_t, std::size_t, std::size_t)>& work) {
    parts = std::max<std::size_t>(parts, 1);
    std::atomic<bool> allTrue{true};
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto run = [&](std::size_t part) {
        try {
            if (!work(count * part / parts, count * (part + 1) / parts, part)) allTrue = false;
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error) error = std::current_exception();
        }
    };
    std::size_t part = 1;
    {
        // The calling thread takes the first range and those no thread
        // could be started for; the others are joined however it ends.
        JoinedThreads started;
        for (; part < parts; ++part) {
            if (!started.Start([&run, part] { run(part); })) break;
        }
        run(0);
        for (std::size_t rest = part; rest < parts; ++rest) run(rest);
    }
    if (error) std::rethrow_exception(error);
    return allTrue.load();
}
