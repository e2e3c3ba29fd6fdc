#include "quorvel/depth.h"

#include <cxxabi.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include "depth/certificate_checks.h"
#include "depth/exact_inside.h"
#include "depth/glpk_problem.h"
#include "depth/query_worker.h"
#include "quorvel/memory_budget.h"
#include "engine/setup/weights.h"
#include "quorvel/quorvel.h"

namespace quorvel {

namespace {

constexpr int kMaxThreads = 256;

DepthResult Refused(int outcome, const std::string& detail) {
    DepthResult result;
    result.outcome = outcome;
    result.message = std::string(QuorvelOutcomeMessage(outcome)) + " " + detail;
    return result;
}

// The first row with a coordinate that is not finite, or -1.
int FirstNonFiniteRow(const float* rows, int count, int dimension) {
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < dimension; ++j) {
            if (!std::isfinite(rows[static_cast<std::size_t>(i) * dimension + j])) return i;
        }
    }
    return -1;
}

std::string AlphaText(float alpha) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(alpha));
    return text;
}

// The refusal of the arguments, or an outcome of QUORVEL_OK.
DepthResult CheckArguments(const float* points, int pointCount, const float* data, int dataCount, int dimension,
                           const std::string& notion, const DepthOptions& options) {
    if (pointCount < 1 || dataCount < 1 || dimension < 1) {
        return Refused(QUORVEL_BAD_SIZE, "Given " + std::to_string(pointCount) + " query points and " +
                                             std::to_string(dataCount) + " data points in " +
                                             std::to_string(dimension) + " dimensions.");
    }
    if (points == nullptr) return Refused(QUORVEL_INVALID_ARGUMENT, "The query points pointer is null.");
    if (data == nullptr) return Refused(QUORVEL_INVALID_ARGUMENT, "The data pointer is null.");
    depth::Notion kind;
    if (!depth::NotionOf(notion, kind)) return Refused(QUORVEL_UNKNOWN_NOTION, "Given \"" + notion + "\".");
    const bool general = kind == depth::Notion::kGeneral;
    if (options.membership && !general) {
        if (!std::isfinite(options.alpha)) {
            return Refused(QUORVEL_INVALID_ARGUMENT, "alpha is " + AlphaText(options.alpha) + ".");
        }
        if (!AlphaInRange(notion, options.alpha)) {
            return Refused(QUORVEL_ALPHA_OUT_OF_RANGE,
                           "Given alpha " + AlphaText(options.alpha) + " for " + notion + ".");
        }
    }
    if (general) {
        if (options.weights.size() != static_cast<std::size_t>(dataCount)) {
            return Refused(QUORVEL_WEIGHT_COUNT, std::to_string(options.weights.size()) + " weights were given for " +
                                                     std::to_string(dataCount) + " data points.");
        }
        if (WeightsRefusal(options.weights.data(), options.weights.size()) != QUORVEL_OK) {
            return Refused(QUORVEL_BAD_WEIGHTS, "The weights must be finite, at least 0, and not all 0.");
        }
    }
    const int badData = FirstNonFiniteRow(data, dataCount, dimension);
    if (badData >= 0) {
        return Refused(QUORVEL_INVALID_ARGUMENT,
                       "Data row " + std::to_string(badData + 1) + " has a coordinate that is not finite.");
    }
    const int badPoint = FirstNonFiniteRow(points, pointCount, dimension);
    if (badPoint >= 0) {
        return Refused(QUORVEL_INVALID_ARGUMENT,
                       "Query point " + std::to_string(badPoint + 1) + " has a coordinate that is not finite.");
    }
    DepthResult fine;
    fine.outcome = QUORVEL_OK;
    return fine;
}

// The points handed out to the threads one at a time, and what the calling
// thread needs to report their progress and to stop them.
struct SharedWork {
    std::atomic<int> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfMemory{false};
    std::atomic<bool> internalError{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};

void Work(const depth::DepthTask& task, int pointCount, SharedWork& work, std::vector<depth::PointAnswer>& answers) {
    try {
        depth::QueryWorker worker(task);
        while (!work.stop.load(std::memory_order_relaxed)) {
            const int point = work.next.fetch_add(1);
            if (point >= pointCount) break;
            answers[static_cast<std::size_t>(point)] = worker.Answer(point);
            work.done.fetch_add(1);
        }
    } catch (const std::bad_alloc&) {
        work.outOfMemory = true;
        work.stop = true;
    } catch (...) {
        // Nothing else is thrown on purpose: a fault, which must not end
        // the host on a thread of its own.
        work.internalError = true;
        work.stop = true;
    }
    depth::ReleaseSolverThread();
    const std::lock_guard<std::mutex> lock(work.mutex);
    --work.running;
    work.finished.notify_all();
}

void Fill(DepthResult& result, std::vector<depth::PointAnswer>& answers, bool membership, bool keep) {
    const std::size_t count = answers.size();
    result.values.assign(count, std::numeric_limits<double>::quiet_NaN());
    result.status.assign(count, QUORVEL_UNCERTIFIED);
    if (!membership) result.upper.assign(count, std::numeric_limits<double>::quiet_NaN());
    if (keep) result.certificates.resize(count);
    std::size_t uncertified = 0;
    for (std::size_t i = 0; i < count; ++i) {
        depth::PointAnswer& a = answers[i];
        if (!a.certified) {
            ++uncertified;
            continue;
        }
        result.values[i] = a.value;
        result.status[i] = QUORVEL_OK;
        if (!membership) result.upper[i] = a.upper;
        if (keep) {
            DepthCertificate& c = result.certificates[i];
            c.lowerAlpha = a.lowerAlpha;
            c.lambda = std::move(a.lambda);
            c.residual = a.residual;
            c.upperAlpha = a.upperAlpha;
            c.direction = std::move(a.direction);
        }
    }
    result.outcome = uncertified == 0 ? QUORVEL_OK : QUORVEL_UNCERTIFIED;
    const std::string what = membership ? "memberships" : "depths";
    if (uncertified == 0) {
        result.message = "The " + what + " of all " + std::to_string(count) + " points were computed and certified.";
    } else {
        result.message = std::string(QuorvelOutcomeMessage(result.outcome)) + " " + std::to_string(uncertified) +
                         " of " + std::to_string(count) + " points have no value.";
    }
}

}  // namespace

DepthResult Depth(const float* points, int pointCount, const float* data, int dataCount, int dimension,
                  const std::string& notion, const DepthOptions& options) {
    DepthResult check = CheckArguments(points, pointCount, data, dataCount, dimension, notion, options);
    if (check.outcome != QUORVEL_OK) return check;
    try {
        depth::DepthTask task;
        task.points = points;
        task.data = data;
        task.dataCount = dataCount;
        task.dimension = dimension;
        depth::NotionOf(notion, task.notion);
        task.membership = options.membership || task.notion == depth::Notion::kGeneral;
        if (task.membership) {
            task.region = depth::RegionWeights(notion, options.alpha, dataCount, options.weights);
            task.regionIntegers = depth::IntegersOf(task.region.exact);
        }
        task.scale = depth::SpreadScale(data, dataCount, dimension);

        std::vector<depth::PointAnswer> answers(static_cast<std::size_t>(pointCount));
        detail::MemoryBudget budget(options.memoryLimit);
        SharedWork work;
        const int threads = std::clamp(options.threads, 1, std::min(kMaxThreads, pointCount));
        std::vector<std::thread> pool;
        work.running = threads;
        // Every worker is a thread of its own, so that the solver's
        // per-thread environment can be freed as it ends, whatever the
        // calling thread does with the solver itself.
        for (int t = 0; t < threads; ++t) {
            try {
                pool.emplace_back(Work, std::cref(task), pointCount, std::ref(work), std::ref(answers));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(work.mutex);
                work.running -= threads - t;
                break;
            }
        }
        if (pool.empty()) throw std::bad_alloc();
        bool cancelled = false;
        std::exception_ptr thrown;
        {
            std::unique_lock<std::mutex> lock(work.mutex);
            while (work.running > 0) {
                work.finished.wait_for(lock, std::chrono::milliseconds(100));
                if (budget.Exceeded()) {
                    work.outOfMemory = true;
                    work.stop = true;
                }
                const std::size_t done = work.done.load();
                if (options.progress && !cancelled && !thrown && work.running > 0) {
                    lock.unlock();
                    try {
                        if (options.progress(done) != 0) cancelled = true;
                    } catch (abi::__forced_unwind&) {
                        // The calling thread is being cancelled: the workers
                        // stop and are joined before its unwinding passes.
                        work.stop = true;
                        for (std::thread& t : pool) t.join();
                        throw;
                    } catch (...) {
                        thrown = std::current_exception();
                    }
                    lock.lock();
                    if (cancelled || thrown) work.stop = true;
                }
            }
        }
        for (std::thread& t : pool) t.join();
        if (thrown) std::rethrow_exception(thrown);
        if (work.outOfMemory) {
            DepthResult result = Refused(QUORVEL_OUT_OF_MEMORY, "");
            if (budget.WasExceeded()) result.message = budget.Describe(0);
            return result;
        }
        if (work.internalError) return Refused(QUORVEL_INTERNAL_ERROR, "");
        if (cancelled || work.done.load() < static_cast<std::size_t>(pointCount)) {
            return Refused(QUORVEL_CANCELLED, "");
        }
        // Every value is there: a cancellation at the end changes nothing.
        if (options.progress) static_cast<void>(options.progress(static_cast<std::size_t>(pointCount)));
        DepthResult result;
        Fill(result, answers, task.membership, options.keepCertificates);
        return result;
    } catch (const std::bad_alloc&) {
        return Refused(QUORVEL_OUT_OF_MEMORY, "");
    }
}

namespace {

depth::CentredCloud CentredFor(const float* data, int dataCount, int dimension, const float* x, double& scale) {
    scale = depth::SpreadScale(data, dataCount, dimension);
    depth::CentredCloud cloud;
    depth::CentreOn(data, dataCount, dimension, x, scale, cloud);
    return cloud;
}

std::vector<double> Ascending(std::vector<double> weights) {
    std::sort(weights.begin(), weights.end());
    return weights;
}

}  // namespace

bool CheckInsideCertificate(const float* data, int dataCount, int dimension, const float* x,
                            const std::vector<double>& weights, const std::vector<double>& lambda, double tolerance) {
    if (data == nullptr || x == nullptr || dataCount < 1 || dimension < 1) return false;
    double scale = 1.0;
    const depth::CentredCloud cloud = CentredFor(data, dataCount, dimension, x, scale);
    return depth::InsideHolds(cloud, weights, lambda, tolerance);
}

bool CheckOutsideCertificate(const float* data, int dataCount, int dimension, const float* x,
                             const std::vector<double>& weights, const std::vector<double>& direction) {
    if (data == nullptr || x == nullptr || dataCount < 1 || dimension < 1) return false;
    double scale = 1.0;
    const depth::CentredCloud cloud = CentredFor(data, dataCount, dimension, x, scale);
    return depth::OutsideHolds(cloud, Ascending(weights), direction);
}

}  // namespace quorvel
