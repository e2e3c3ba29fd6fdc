#pragma once
// The point of a changing set that projects highest (or lowest) on a
// direction turning counter-clockwise: a kinetic tournament. Each inner node
// holds the winner of its two children and a certificate, the angle at which
// the two children's winners next cross; the sweep (PlaneSweep) takes the
// certificates in angular order from its queue and lets the winner change
// there. A point leaves and another takes its slot when the sweep moves
// points between weight groups.
#include <cstdint>
#include <vector>

namespace plane {

// A certificate as the sweep's queue holds it: the angle, the tree and node
// it belongs to, and the node's version when it was made (a later change of
// the node makes it stale).
struct Certificate {
    double angle;
    std::int32_t tree;
    std::int32_t node;
    std::uint32_t version;
    bool operator>(const Certificate& other) const { return angle > other.angle; }
};

class KineticExtreme {
public:
    // The points `members` (indices into xy, row after row of two
    // coordinates), highest when `highest`, else lowest; `tree` names it in
    // its certificates.
    KineticExtreme(const double* xy, const std::vector<int>& members, bool highest, int tree);

    // Builds the winners at angle t; false when a comparison is too close
    // to call. New certificates go to `out`.
    bool Build(double t, std::vector<Certificate>& out);
    // The winner now; -1 for an empty set.
    int Winner() const { return winner_.empty() ? -1 : winner_[1]; }
    // Whether a certificate is still the node's current one.
    bool Current(const Certificate& c) const { return version_[static_cast<std::size_t>(c.node)] == c.version; }
    // The certificate of node c.node falls at its angle: the other child's
    // winner takes over there. False when a comparison above it is too close.
    bool Flip(const Certificate& c, std::vector<Certificate>& out);
    // Whether `node` lies on the path from the leaf of `slot` to the root,
    // where the slot's point takes part in the comparisons.
    bool OnPath(int node, int slot) const {
        std::size_t v = leaves_ + static_cast<std::size_t>(slot);
        while (v > static_cast<std::size_t>(node)) v /= 2;
        return v == static_cast<std::size_t>(node);
    }
    // The point in `slot` replaced by `point` at angle t.
    bool Replace(int slot, int point, double t, std::vector<Certificate>& out);

private:
    // Node v's winner from its children at angle t, with its certificate;
    // false when too close to call.
    bool Settle(std::size_t v, double t, std::vector<Certificate>& out);
    // Settles the ancestors of leaf node v at angle t while their winners change.
    bool SettleUp(std::size_t v, double t, std::vector<Certificate>& out);

    const double* xy_;
    bool highest_;
    int tree_;
    std::size_t leaves_ = 1;
    std::vector<int> winner_;  // heap layout: node 1 the root, leaves from leaves_
    std::vector<std::uint32_t> version_;
};

}  // namespace plane
