// The replay of an order log on several threads: the tree of orders is cut
// into subtrees as threads fall idle, each replayed depth first from a copy
// of the order its root's parent has.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include "engine/storage/joined_threads.h"
#include "engine/storage/order_log.h"

namespace {

// A subtree to replay: its root, and the order of the root's parent as
// settled (every position unset for a root of the tree).
struct Subtree {
    std::uint32_t root = 0;
    std::vector<int> base;
};

}  // namespace

bool OrderLog::ReplayOnThreads(int threadCount,
                               const std::function<bool(std::size_t, std::size_t, const std::vector<int>&)>& visit,
                               const std::function<bool()>& poll, const ThreadSettle& settle) const {
    const std::size_t count = Size();
    if (count == 0) return poll();
    const auto threads = static_cast<std::size_t>(std::max(threadCount, 1));
    std::vector<std::uint32_t> firstChild;
    std::vector<std::uint32_t> children;
    ChildrenOf(firstChild, children);
    // The size of every subtree.
    std::vector<std::uint32_t> sizes(count, 1);
    {
        const std::vector<std::uint32_t> down = ParentsFirst(firstChild, children);
        for (std::size_t k = down.size(); k-- > 0;) {
            const std::uint32_t i = down[k];
            if (parents[i] != kNoParent) sizes[parents[i]] += sizes[i];
        }
    }
    // A subtree of at least this many orders is handed to another thread
    // when the queue runs short; smaller ones stay with the thread that
    // reaches them.
    const std::size_t grain = std::max<std::size_t>(256, count / (threads * 64));

    std::mutex queueMutex;
    std::deque<Subtree> queue;
    std::atomic<std::size_t> queued{0};   // subtrees in the queue
    std::atomic<std::size_t> pending{0};  // subtrees queued or being replayed
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};  // by a visit or poll, not by the end
    std::mutex errorMutex;
    std::exception_ptr error;
    for (std::size_t root = 0; root < count; ++root) {
        if (parents[root] != kNoParent) continue;
        queue.push_back(Subtree{static_cast<std::uint32_t>(root), std::vector<int>(length, -1)});
    }
    queued = queue.size();
    pending = queue.size();

    struct Frame {
        std::uint32_t order;
        std::uint32_t nextChild;
        std::size_t undoStart;
    };
    const auto work = [&](std::size_t thread) {
        try {
            std::vector<int> working;
            std::vector<Change> undo;
            std::vector<Frame> path;
            std::size_t idle = 0;
            const auto enter = [&](std::uint32_t i) {
                const std::size_t from = i == 0 ? 0 : ends[i - 1];
                path.push_back(Frame{i, firstChild[i], undo.size()});
                ApplyChanges(from, ends[i], working, &undo);
                if (settle) settle(thread, i, working, undo);
                return visit(thread, i, working);
            };
            while (!stop.load(std::memory_order_relaxed)) {
                Subtree task;
                bool taken = false;
                {
                    std::lock_guard<std::mutex> lock(queueMutex);
                    if (!queue.empty()) {
                        task = std::move(queue.front());
                        queue.pop_front();
                        --queued;
                        taken = true;
                    }
                }
                if (!taken) {
                    if (pending.load() == 0) return;
                    if (++idle < 64) {
                        std::this_thread::yield();
                    } else {
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                    }
                    continue;
                }
                idle = 0;
                working = std::move(task.base);
                undo.clear();
                path.clear();
                bool goOn = enter(task.root);
                while (goOn && !path.empty() && !stop.load(std::memory_order_relaxed)) {
                    Frame& top = path.back();
                    if (top.nextChild < firstChild[top.order + 1]) {
                        const std::uint32_t child = children[top.nextChild++];
                        if (sizes[child] >= grain && queued.load() < threads) {
                            // Another thread takes this subtree from a copy of the order here.
                            ++pending;
                            std::lock_guard<std::mutex> lock(queueMutex);
                            queue.push_back(Subtree{child, working});
                            ++queued;
                            continue;
                        }
                        goOn = enter(child);
                        continue;
                    }
                    for (std::size_t k = undo.size(); k > top.undoStart; --k)
                        working[undo[k - 1].first] = undo[k - 1].second;
                    undo.resize(top.undoStart);
                    path.pop_back();
                }
                if (!goOn) {
                    stopped = true;
                    stop = true;
                }
                --pending;
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error) error = std::current_exception();
            stopped = true;
            stop = true;
        }
    };

    {
        // However the replay ends, its threads are stopped and joined.
        JoinedThreads joined([&stop] { stop = true; });
        for (std::size_t t = 0; t < threads; ++t) {
            if (!joined.Start([&work, t] { work(t); })) break;
        }
        if (joined.Count() == 0) {
            work(0);
        } else {
            while (!stop.load() && pending.load() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!poll()) {
                    stopped = true;
                    stop = true;
                }
            }
        }
        joined.Join();
    }
    if (error) std::rethrow_exception(error);
    if (stopped.load()) return false;
    return poll();
}
