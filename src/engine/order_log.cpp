#include "quorvel/order_log.h"

namespace {

// Positions an order has not set yet.
constexpr int kUnset = -1;

std::size_t Differences(const std::vector<int>& a, const std::vector<int>& b) {
    std::size_t count = 0;
    for (std::size_t j = 0; j < a.size(); ++j) count += a[j] != b[j] ? 1 : 0;
    return count;
}

}  // namespace

void OrderLog::Clear() {
    length = 0;
    last.clear();
    trackOf.clear();
    ends.clear();
    changes.clear();
}

void OrderLog::Append(const std::vector<int>& order) {
    if (ends.empty()) {
        length = order.size();
        last.assign(1, std::vector<int>(length, kUnset));
    }
    // The closest track; the first order also starts every other track.
    std::size_t track = 0;
    std::size_t fewest = Differences(order, last[0]);
    for (std::size_t t = 1; t < last.size() && fewest > 0; ++t) {
        const std::size_t count = Differences(order, last[t]);
        if (count < fewest) {
            fewest = count;
            track = t;
        }
    }
    std::vector<int>& base = last[track];
    const bool narrow = Narrow();
    for (std::size_t j = 0; j < length; ++j) {
        if (order[j] == base[j]) continue;
        if (narrow) {
            changes.push_back(static_cast<std::uint32_t>(j) << 16 | static_cast<std::uint32_t>(order[j]));
        } else {
            changes.push_back(static_cast<std::uint32_t>(j));
            changes.push_back(static_cast<std::uint32_t>(order[j]));
        }
        base[j] = order[j];
    }
    trackOf.push_back(static_cast<std::uint8_t>(track));
    ends.push_back(changes.size());
    if (ends.size() == 1) {
        const std::vector<int> first = last[0];
        last.resize(kTracks, first);
    }
}

bool OrderLog::Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) const {
    const bool narrow = Narrow();
    std::vector<std::vector<int>> tracks(1, std::vector<int>(length, kUnset));
    std::size_t k = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        std::vector<int>& order = tracks[trackOf[i]];
        while (k < ends[i]) {
            if (narrow) {
                order[changes[k] >> 16] = static_cast<int>(changes[k] & 0xFFFFu);
                k += 1;
            } else {
                order[changes[k]] = static_cast<int>(changes[k + 1]);
                k += 2;
            }
        }
        if (i == 0) {
            const std::vector<int> first = tracks[0];
            tracks.resize(kTracks, first);
        }
        if (!visit(i, tracks[trackOf[i]])) return false;
    }
    return true;
}
