#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>
#include "engine/setup/process_ag.h"

namespace {

// m over k by the multiplicative formula, exact as long as it fits in 64 bits;
// saturates at the largest 64-bit value beyond that. Each partial product
// C(m-k+i, i) is an integer, so the division is exact.
std::uint64_t BinomialCount(int m, int k) {
    if (k < 0 || k > m) return 0;
    if (k > m - k) k = m - k;
    unsigned __int128 c = 1;
    for (int i = 1; i <= k; ++i) {
        c = c * static_cast<unsigned>(m - k + i) / static_cast<unsigned>(i);
        if (c > std::numeric_limits<std::uint64_t>::max()) return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(c);
}

// Moves the index set to its lexicographic successor among the k-subsets of
// 0..m-1; false when it already is the last one.
bool NextIndexSet(std::vector<int>& selected, int m) {
    const int k = static_cast<int>(selected.size());
    for (int j = k - 1; j >= 0; --j) {
        if (selected[j] < j + m - k) {
            const int base = ++selected[j];
            for (int later = j + 1; later < k; ++later) selected[later] = base + (later - j);
            return true;
        }
    }
    return false;
}

}  // namespace

template <typename T>
std::vector<std::vector<std::vector<T>>> ProcessAg::SelectCombins(std::vector<T> v, int k) const {
    const int m = static_cast<int>(v.size());
    std::vector<std::vector<std::vector<T>>> result;
    const std::uint64_t count = BinomialCount(m, k);
    if (count == 0) return result;

    // Reserve only a modest amount up front: a huge count should fail when
    // the pairs are actually built, not in one oversized request.
    constexpr std::uint64_t kReserveLimit = 1u << 16;
    result.reserve(static_cast<std::size_t>(count < kReserveLimit ? count : kReserveLimit));

    std::vector<int> selected(static_cast<std::size_t>(k));
    for (int j = 0; j < k; ++j) selected[j] = j;
    std::vector<char> taken(static_cast<std::size_t>(m));

    auto emit = [&]() {
        std::vector<std::vector<T>> pair(2);
        pair[0].reserve(static_cast<std::size_t>(k));
        pair[1].reserve(static_cast<std::size_t>(m - k));
        std::fill(taken.begin(), taken.end(), 0);
        for (int index : selected) {
            pair[0].push_back(v[index]);
            taken[index] = 1;
        }
        for (int index = 0; index < m; ++index) {
            if (!taken[index]) pair[1].push_back(v[index]);
        }
        result.push_back(std::move(pair));
    };

    emit();
    for (std::uint64_t left = count - 1; left > 0; --left) {
        if (!NextIndexSet(selected, m)) break;
        emit();
    }
    return result;
}

template std::vector<std::vector<std::vector<int>>> ProcessAg::SelectCombins<int>(std::vector<int>, int) const;
