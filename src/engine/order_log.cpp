#include "quorvel/order_log.h"

namespace {

// An order is compared with one of another length as with one of that
// length whose every position differs.
constexpr int kUnset = -1;

}  // namespace

void OrderLog::Clear() {
    last.clear();
    ends.clear();
    positions.clear();
    values.clear();
}

void OrderLog::Append(const std::vector<int>& order) {
    if (last.size() != order.size()) last.assign(order.size(), kUnset);
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (order[j] != last[j]) {
            positions.push_back(static_cast<std::int32_t>(j));
            values.push_back(order[j]);
            last[j] = order[j];
        }
    }
    ends.push_back(positions.size());
}

bool OrderLog::Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) const {
    std::vector<int> order;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (order.size() != last.size()) order.assign(last.size(), kUnset);
        for (std::size_t k = begin; k < ends[i]; ++k) order[static_cast<std::size_t>(positions[k])] = values[k];
        begin = ends[i];
        if (!visit(i, order)) return false;
    }
    return true;
}
