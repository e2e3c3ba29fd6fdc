#include "quorvel/order_log.h"

namespace {

// Positions an order has not set yet.
constexpr int kUnset = -1;

// The number of positions where a and b differ, counted until it reaches
// `enough` (then some number at least `enough`).
std::size_t Differences(const std::vector<int>& a, const std::vector<int>& b, std::size_t enough) {
    constexpr std::size_t kChunk = 64;
    std::size_t count = 0;
    for (std::size_t j = 0; j < a.size() && count < enough; j += kChunk) {
        const std::size_t end = j + kChunk < a.size() ? j + kChunk : a.size();
        for (std::size_t k = j; k < end; ++k) count += a[k] != b[k] ? 1 : 0;
    }
    return count;
}

}  // namespace

void OrderLog::Clear() {
    length = 0;
    last.clear();
    // New containers free the blocks, which clear() may keep.
    trackOf = {};
    ends = {};
    changes = {};
}

void OrderLog::Append(const std::vector<int>& order) {
    if (ends.empty()) {
        length = order.size();
        last.assign(1, std::vector<int>(length, kUnset));
    }
    const bool narrow = Narrow();
    const std::size_t begin = changes.size();
    auto record = [&](const std::vector<int>& base) {
        changes.resize(begin);
        const auto add = [&](std::size_t j) {
            if (order[j] == base[j]) return;
            if (narrow) {
                changes.push_back(static_cast<std::uint32_t>(j) << 16 | static_cast<std::uint32_t>(order[j]));
            } else {
                changes.push_back(static_cast<std::uint32_t>(j));
                changes.push_back(static_cast<std::uint32_t>(order[j]));
            }
        };
        // Neighbouring orders agree almost everywhere: blocks of positions
        // that agree are passed over with one test.
        constexpr std::size_t kBlock = 8;
        std::size_t j = 0;
        for (; j + kBlock <= length; j += kBlock) {
            unsigned differ = 0;
            for (std::size_t k = 0; k < kBlock; ++k) differ |= static_cast<unsigned>(order[j + k] ^ base[j + k]);
            if (differ == 0) continue;
            for (std::size_t k = 0; k < kBlock; ++k) add(j + k);
        }
        for (; j < length; ++j) add(j);
        return (changes.size() - begin) / (narrow ? 1 : 2);
    };
    // The closest track: the one the last order took when it is close
    // enough, else the closest of all. The first order also starts every
    // other track.
    constexpr std::size_t kCloseEnough = 16;
    std::size_t track = trackOf.empty() ? 0 : trackOf.back();
    std::size_t fewest = record(last[track]);
    if (fewest > kCloseEnough) {
        std::size_t closest = track;
        for (std::size_t t = 0; t < last.size(); ++t) {
            if (t == track) continue;
            const std::size_t count = Differences(order, last[t], fewest);
            if (count < fewest) {
                fewest = count;
                closest = t;
            }
        }
        if (closest != track) {
            track = closest;
            record(last[track]);
        }
    }
    ApplyChanges(begin, changes.size(), last[track]);
    trackOf.push_back(static_cast<std::uint8_t>(track));
    ends.push_back(changes.size());
    if (ends.size() == 1) {
        const std::vector<int> first = last[0];
        last.resize(kTracks, first);
    }
}

void OrderLog::ApplyChanges(std::size_t from, std::size_t to, std::vector<int>& order) const {
    if (Narrow()) {
        for (std::size_t k = from; k < to; ++k) order[changes[k] >> 16] = static_cast<int>(changes[k] & 0xFFFFu);
    } else {
        for (std::size_t k = from; k + 1 < to; k += 2) order[changes[k]] = static_cast<int>(changes[k + 1]);
    }
}

bool OrderLog::Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) const {
    std::vector<std::vector<int>> tracks(1, std::vector<int>(length, kUnset));
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        ApplyChanges(begin, ends[i], tracks[trackOf[i]]);
        begin = ends[i];
        if (i == 0) {
            const std::vector<int> first = tracks[0];
            tracks.resize(kTracks, first);
        }
        if (!visit(i, tracks[trackOf[i]])) return false;
    }
    return true;
}

bool OrderLog::Consume(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) {
    std::vector<std::vector<int>> tracks(1, std::vector<int>(length, kUnset));
    bool complete = true;
    std::size_t consumed = 0;  // words freed so far
    for (std::size_t i = 0; !ends.empty(); ++i) {
        // The changes left start at the front: those of earlier orders are gone.
        const std::size_t count = ends.front() - consumed;
        const std::size_t track = trackOf.front();
        ApplyChanges(0, count, tracks[track]);
        changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(count));
        consumed = ends.front();
        ends.pop_front();
        trackOf.pop_front();
        if (i == 0) {
            const std::vector<int> first = tracks[0];
            tracks.resize(kTracks, first);
        }
        if (!visit(i, tracks[track])) {
            complete = false;
            break;
        }
    }
    Clear();
    return complete;
}
