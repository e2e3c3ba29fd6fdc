#include "quorvel/order_log.h"

namespace {

// An order is compared with one of another length as with one of that
// length whose every position differs.
constexpr int kUnset = -1;

}  // namespace

void OrderLog::Clear() {
    last.clear();
    ends.clear();
    changes.clear();
}

void OrderLog::Append(const std::vector<int>& order) {
    if (last.size() != order.size()) last.assign(order.size(), kUnset);
    const bool narrow = Narrow();
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (order[j] == last[j]) continue;
        if (narrow) {
            changes.push_back(static_cast<std::uint32_t>(j) << 16 | static_cast<std::uint32_t>(order[j]));
        } else {
            changes.push_back(static_cast<std::uint32_t>(j));
            changes.push_back(static_cast<std::uint32_t>(order[j]));
        }
        last[j] = order[j];
    }
    ends.push_back(changes.size());
}

bool OrderLog::Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) const {
    const bool narrow = Narrow();
    std::vector<int> order(last.size(), kUnset);
    std::size_t k = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        while (k < ends[i]) {
            if (narrow) {
                order[changes[k] >> 16] = static_cast<int>(changes[k] & 0xFFFFu);
                k += 1;
            } else {
                order[changes[k]] = static_cast<int>(changes[k + 1]);
                k += 2;
            }
        }
        if (!visit(i, order)) return false;
    }
    return true;
}
