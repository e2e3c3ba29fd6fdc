#include "engine/plane/kinetic_extreme.h"

#include "engine/plane/sweep_angles.h"

namespace plane {

KineticExtreme::KineticExtreme(const double* xy, const std::vector<int>& members, bool highest, int tree)
    : xy_(xy), highest_(highest), tree_(tree) {
    while (leaves_ < members.size()) leaves_ *= 2;
    winner_.assign(2 * leaves_, -1);
    version_.assign(2 * leaves_, 0);
    for (std::size_t i = 0; i < members.size(); ++i) winner_[leaves_ + i] = members[i];
}

bool KineticExtreme::Build(double t, std::vector<Certificate>& out) {
    for (std::size_t v = leaves_; v-- > 1;) {
        if (!Settle(v, t, out)) return false;
    }
    return true;
}

bool KineticExtreme::Settle(std::size_t v, double t, std::vector<Certificate>& out) {
    ++version_[v];
    const int a = winner_[2 * v];
    const int b = winner_[2 * v + 1];
    if (a < 0 || b < 0) {
        winner_[v] = a < 0 ? b : a;
        return true;
    }
    const double* pa = xy_ + 2 * static_cast<std::size_t>(a);
    const double* pb = xy_ + 2 * static_cast<std::size_t>(b);
    const PairState s = StateAt(pa[0] - pb[0], pa[1] - pb[1], t);
    if (!s.decided) return false;
    winner_[v] = s.firstAbove == highest_ ? a : b;
    out.push_back(Certificate{t + s.untilCrossing, tree_, static_cast<std::int32_t>(v), version_[v]});
    return true;
}

bool KineticExtreme::SettleUp(std::size_t v, double t, std::vector<Certificate>& out) {
    for (v /= 2; v >= 1; v /= 2) {
        const int before = winner_[v];
        if (!Settle(v, t, out)) return false;
        if (winner_[v] == before) break;
    }
    return true;
}

bool KineticExtreme::Flip(const Certificate& c, std::vector<Certificate>& out) {
    const auto v = static_cast<std::size_t>(c.node);
    ++version_[v];
    const int a = winner_[2 * v];
    const int b = winner_[2 * v + 1];
    winner_[v] = winner_[v] == a ? b : a;
    // The two cross again half a turn later.
    out.push_back(Certificate{c.angle + kPi, tree_, c.node, version_[v]});
    return SettleUp(v, c.angle, out);
}

bool KineticExtreme::Replace(int slot, int point, double t, std::vector<Certificate>& out) {
    const std::size_t leaf = leaves_ + static_cast<std::size_t>(slot);
    winner_[leaf] = point;
    for (std::size_t v = leaf / 2; v >= 1; v /= 2) {
        if (!Settle(v, t, out)) return false;
    }
    return true;
}

}  // namespace plane
