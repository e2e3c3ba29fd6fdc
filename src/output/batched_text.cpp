#include "output/batched_text.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include "engine/storage/joined_threads.h"

namespace quorvel_output {

namespace {

// Items of one batch: enough that a batch's threads are worth their start.
constexpr std::size_t kBatchItems = 4096;

}  // namespace

void WriteInBatches(std::size_t count, std::size_t outputs, int threads,
                    const std::function<void(std::size_t, std::size_t, std::vector<std::string>&)>& format,
                    const std::function<void(std::size_t, const std::string&)>& write) {
    // On one thread, a batch at a time: the text held stays small.
    const auto workers = static_cast<std::size_t>(count < 2 * kBatchItems ? 1 : std::max(threads, 1));
    // Each round formats a few batches per thread while the calling thread
    // writes the round before (then helps to format); two sets of texts
    // take turns.
    const std::size_t perRound = workers == 1 ? 1 : 4 * workers;
    std::vector<std::vector<std::string>> texts[2];
    for (auto& set : texts) set.assign(perRound, std::vector<std::string>(outputs));
    std::size_t written = 0;  // batches of the round before, still to be written
    const std::size_t roundItems = perRound * kBatchItems;
    for (std::size_t first = 0, round = 0; first < count; first += roundItems, ++round) {
        std::vector<std::vector<std::string>>& formatted = texts[round % 2];
        const std::size_t batches = std::min(perRound, (count - first + kBatchItems - 1) / kBatchItems);
        std::atomic<std::size_t> next{0};
        std::mutex errorMutex;
        std::exception_ptr error;
        const auto work = [&] {
            try {
                for (std::size_t b = next++; b < batches; b = next++) {
                    const std::size_t begin = first + b * kBatchItems;
                    for (std::string& t : formatted[b]) t.clear();
                    format(begin, std::min(count, begin + kBatchItems), formatted[b]);
                }
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) error = std::current_exception();
                next = batches;
            }
        };
        {
            // A failed write stops the formatting and joins its threads.
            JoinedThreads started([&next, batches] { next = batches; });
            for (std::size_t t = 1; t < std::min(workers, batches); ++t) {
                if (!started.Start(work)) break;  // those started, and this thread, share the batches
            }
            const std::vector<std::vector<std::string>>& before = texts[(round + 1) % 2];
            for (std::size_t b = 0; b < written; ++b) {
                for (std::size_t k = 0; k < outputs; ++k) write(k, before[b][k]);
            }
            work();
            started.Join();
        }
        if (error) std::rethrow_exception(error);
        written = batches;
    }
    // The last round's.
    const std::size_t rounds = (count + roundItems - 1) / roundItems;
    const std::vector<std::vector<std::string>>& last = texts[(rounds + 1) % 2];
    for (std::size_t b = 0; b < written; ++b) {
        for (std::size_t k = 0; k < outputs; ++k) write(k, last[b][k]);
    }
}

}  // namespace quorvel_output
