#include "engine/tied/tied_merge.h"

#include <algorithm>
#include <new>

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

std::size_t HashOfSmall(const long long* x, std::size_t d) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t k = 0; k < d; ++k) h = Mix(h, static_cast<std::uint64_t>(x[k]));
    return static_cast<std::size_t>(h ^ (h >> 31));
}

std::size_t HashOfWide(const exact::Row& normal) {
    std::uint64_t h = 0x6A09E667F3BCC909ull;
    for (const exact::Integer& x : normal) {
        // The lowest limb and the sign.
        std::uint64_t v = static_cast<std::uint64_t>(x.backend().limbs()[0]);
        if (x.sign() < 0) v = ~v;
        h = Mix(h, v);
    }
    return static_cast<std::size_t>(h ^ (h >> 31));
}

}  // namespace

Hyperplanes::Hyperplanes(int dimension)
    : d_(static_cast<std::size_t>(dimension)), stride_(std::max<std::size_t>(d_, 2)) {}

bool Hyperplanes::Small(const exact::Row& normal, std::vector<long long>& small) const {
    static const exact::Integer kLargest = 0x7FFFFFFFFFFFFFFFLL;
    small.clear();
    for (const exact::Integer& x : normal) {
        if (x > kLargest || x < -kLargest) return false;
        small.push_back(x.convert_to<long long>());
    }
    return true;
}

std::size_t Hyperplanes::HashAt(std::size_t h) const {
    const long long* x = flat_.data() + h * stride_;
    return x[0] == kWide ? HashOfWide(wide_[static_cast<std::size_t>(x[1])]) : HashOfSmall(x, d_);
}

bool Hyperplanes::SameAt(std::size_t h, const exact::Row& normal, bool small) const {
    const long long* x = flat_.data() + h * stride_;
    if (x[0] == kWide) return !small && wide_[static_cast<std::size_t>(x[1])] == normal;
    return small && std::equal(query_.begin(), query_.end(), x);
}

void Hyperplanes::Grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : 2 * slots_.size(), kEmpty);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t h = 0; h < count_; ++h) {
        std::size_t at = HashAt(h) & mask;
        while (slots[at] != kEmpty) at = (at + 1) & mask;
        slots[at] = static_cast<std::uint32_t>(h);
    }
    slots_ = std::move(slots);
}

std::uint32_t Hyperplanes::IndexOf(const exact::Row& normal) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const bool small = Small(normal, query_);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = (small ? HashOfSmall(query_.data(), d_) : HashOfWide(normal)) & mask;
    while (slots_[at] != kEmpty) {
        if (SameAt(slots_[at], normal, small)) return slots_[at];
        at = (at + 1) & mask;
    }
    if (count_ >= kEmpty) throw std::bad_alloc();  // numbers of 32 bits run out long after memory
    slots_[at] = static_cast<std::uint32_t>(count_);
    if (small) {
        flat_.insert(flat_.end(), query_.begin(), query_.end());
        flat_.resize(flat_.size() + stride_ - d_, 0);
    } else {
        flat_.push_back(kWide);
        flat_.push_back(static_cast<long long>(wide_.size()));
        flat_.resize(flat_.size() + stride_ - 2, 0);
        wide_.push_back(normal);
    }
    return static_cast<std::uint32_t>(count_++);
}

exact::Row Hyperplanes::Normal(std::size_t h) const {
    const long long* x = flat_.data() + h * stride_;
    if (x[0] == kWide) return wide_[static_cast<std::size_t>(x[1])];
    exact::Row normal;
    normal.reserve(d_);
    for (std::size_t k = 0; k < d_; ++k) normal.emplace_back(x[k]);
    return normal;
}
