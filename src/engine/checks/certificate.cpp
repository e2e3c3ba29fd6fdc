#include "engine/checks/certificate.h"

#include "quorvel/region.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "engine/checks/exact_affine_dimension.h"
#include "geometry/distinct_vertices.h"
#include "geometry/key_table.h"
#include "engine/storage/ranges_on_threads.h"
#include "engine/numerics/exact_arithmetic.h"
#include "engine/numerics/splits.h"

namespace {

// The spread of the points about their mean, and their largest magnitude.
struct DataSize {
    double spread = 0.0;
    double magnitude = 0.0;
};

DataSize SizeOf(const ProcessAg& e) {
    const int d = e.dimension;
    std::vector<double> mean(static_cast<std::size_t>(d), 0.0);
    for (const Point& p : e.points) {
        for (int k = 0; k < d; ++k) mean[k] += p.coordinates[k];
    }
    for (double& m : mean) m /= static_cast<double>(e.points.size());
    DataSize size;
    for (const Point& p : e.points) {
        for (int k = 0; k < d; ++k) {
            size.spread = std::max(size.spread, std::fabs(p.coordinates[k] - mean[k]));
            size.magnitude = std::max(size.magnitude, std::fabs(static_cast<double>(p.coordinates[k])));
        }
    }
    return size;
}

// The normal and constant of finished facet i.
struct Hyperplane {
    const float* normal;
    float constant;
};

Hyperplane HyperplaneOf(const ProcessAg& e, std::size_t i) {
    if (e.compactFacets) {
        const FacetStore& s = e.finishedFacets;
        return {s.normals.data() + i * static_cast<std::size_t>(e.dimension), s.constants[i]};
    }
    const Facet& f = e.facets[i];
    return {f.normal.coordinates.data(), f.absoluteMember};
}

// How far from 1 a stored normal's squared length may lie: the
// single-precision walk turns its normals with rounding that accumulates a
// little along the walk.
constexpr double kUnitSlack = 1e-3;

bool UnitNormal(const float* normal, int d) {
    double square = 0.0;
    for (int k = 0; k < d; ++k) {
        if (!std::isfinite(normal[k])) return false;
        square += static_cast<double>(normal[k]) * normal[k];
    }
    return std::fabs(square - 1.0) <= kUnitSlack;
}

// Checks one facet with its order against the data; the projections' room
// is reused from facet to facet.
class FacetCheck {
public:
    FacetCheck(const ProcessAg& e, double tolerance) : e(e), tolerance(tolerance) {
        const auto n = static_cast<std::size_t>(e.pointCount);
        const auto d = static_cast<std::size_t>(e.dimension);
        coordinates.resize(n * d);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < d; ++k) coordinates[i * d + k] = e.points[i].coordinates[k];
        ofPoint.resize(n);
        projection.resize(n);
        const std::vector<float>& w = e.weights;
        segmentStarts.push_back(0);
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && w[i] > w[i - 1]) segmentStarts.push_back(static_cast<int>(i));
            if (w[i] != 0.0f) weighted.push_back(static_cast<int>(i));
            weightSum += w[i];
        }
        segmentStarts.push_back(static_cast<int>(n));
        segmentLeast.resize(segmentStarts.size() - 1);
        segmentLargest.resize(segmentStarts.size() - 1);
        lowest.resize(segmentStarts.size() - 1);
    }

    const char* Failure(const Facet& f) {
        const int d = e.dimension;
        const int n = e.pointCount;
        if (f.order.size() < static_cast<std::size_t>(n) || f.normal.coordinates.size() < static_cast<std::size_t>(d)) {
            return "a facet without a full order";
        }
        const float* u = f.normal.coordinates.data();
        if (!UnitNormal(u, d)) return "a normal that is not finite or not of unit length";
        if (!std::isfinite(f.absoluteMember)) return "a constant that is not finite";
        // The points are projected in their own order, which reads memory
        // in sequence, and then taken in the facet's.
        ProjectAll(u);
        // Across every increase of the weights, no point of the lower
        // positions may project above one of the upper positions: the order
        // then gives the largest weighted sum along the normal. The least
        // projection from each position on, from the top down.
        // The positions between two increases form a segment: its least and
        // largest projection in one pass, then the largest below each
        // increase against the least above it.
        const std::size_t segments = segmentStarts.size() - 1;
        for (std::size_t k = 0; k < segments; ++k) {
            double least = INFINITY;
            double largest = -INFINITY;
            for (int i = segmentStarts[k]; i < segmentStarts[k + 1]; ++i) {
                const int point = f.order[i];
                if (point < 0 || point >= n) return "an order that is not a permutation of the points";
                const double p = ofPoint[static_cast<std::size_t>(point)];
                projection[i] = p;
                least = std::min(least, p);
                largest = std::max(largest, p);
            }
            segmentLeast[k] = least;
            segmentLargest[k] = largest;
        }
        double least = INFINITY;
        for (std::size_t k = segments; k-- > 0;) {
            least = std::min(least, segmentLeast[k]);
            lowest[k] = least;
        }
        double highest = -INFINITY;
        for (std::size_t k = 0; k < segments; ++k) {
            if (k > 0 && highest > lowest[k] + tolerance)
                return "an order that does not sort the points along the normal";
            highest = std::max(highest, segmentLargest[k]);
        }
        double support = 0.0;
        for (int i : weighted) support += static_cast<double>(e.weights[i]) * projection[i];
        // The region's weights sum to 1; single-precision weights miss that
        // by some ulps each, which must not move a region at an offset.
        if (weightSum > 0.0) support /= weightSum;
        for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
            const int start = f.groupStarts[g];
            const int size = f.groupSizes[g];
            if (start < 0 || size < 1 || start + size > n) return "a tie group outside the order";
            const auto [low, high] = std::minmax_element(projection.begin() + start, projection.begin() + start + size);
            if (*high - *low > tolerance) return "a tie group whose points are not level on the facet";
        }
        if (std::fabs(support + static_cast<double>(f.absoluteMember)) > tolerance) {
            return "a constant that is not the support function at the normal";
        }
        // A facet of the walks has d - 1 ties that move its vertices, and
        // its vertices are the rearrangements of its groups. More (a group
        // of four coplanar points in space, or groups that exactly parallel
        // differences put at one normal) make rearrangements that are no
        // corners, and in space corners that the routine of one group of
        // three or two of two misses; the tied method finds the corners.
        if (e.method != ProcessAg::WalkMethod::Tied) {
            int ties = 0;
            for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
                const int start = f.groupStarts[g];
                const int size = f.groupSizes[g];
                if (e.weights[start + size - 1] > e.weights[start]) ties += size - 1;
            }
            if (ties > d - 1) return "a facet with more ties than its dimension";
        }
        return nullptr;
    }

private:
    // Every point's projection on u into ofPoint, with the loop unrolled for
    // the usual dimensions.
    void ProjectAll(const float* u) {
        const int d = e.dimension;
        const int n = e.pointCount;
        const double* x = coordinates.data();
        auto project = [&](auto fixed) {
            constexpr int D = decltype(fixed)::value;
            double normal[D];
            for (int k = 0; k < D; ++k) normal[k] = u[k];
            for (int i = 0; i < n; ++i, x += D) {
                double sum = 0.0;
                for (int k = 0; k < D; ++k) sum += normal[k] * x[k];
                ofPoint[i] = sum;
            }
        };
        switch (d) {
            case 2: project(std::integral_constant<int, 2>()); return;
            case 3: project(std::integral_constant<int, 3>()); return;
            case 4: project(std::integral_constant<int, 4>()); return;
            case 5: project(std::integral_constant<int, 5>()); return;
            default: break;
        }
        for (int i = 0; i < n; ++i, x += d) {
            double sum = 0.0;
            for (int k = 0; k < d; ++k) sum += static_cast<double>(u[k]) * x[k];
            ofPoint[i] = sum;
        }
    }

    const ProcessAg& e;
    double tolerance;
    // The first position of each run of positions between two increases
    // of the weights, and n.
    std::vector<int> segmentStarts;
    std::vector<double> segmentLeast;    // the least projection of each run
    std::vector<double> segmentLargest;  // and its largest
    std::vector<int> weighted;           // the positions of non-zero weight
    double weightSum = 0.0;
    std::vector<double> coordinates;  // the points in double, row after row
    std::vector<double> ofPoint;      // projection of each point
    std::vector<double> projection;   // of the point at each position
    std::vector<double> lowest;       // the least from each run on
};

// The XOR of the identities of the ridges of the facets added.
struct RidgeTally {
    explicit RidgeTally(ProcessAg& e) : e(e) {}

    // False when a tie group of f is too large to be split.
    bool Add(const Facet& f) {
        e.hashTable.SetFacet(f.order, f.groupStarts, f.groupSizes);
        const SplitsVisited visited = ForEachAcceptedSplit(
            e.weights, f.groupStarts, f.groupSizes, split, [&](std::size_t g, const auto& bits, int s, int, int) {
                parity ^= e.hashTable.SplitKey(f.order, f.groupStarts, f.groupSizes, g, bits, s).identity;
                return true;
            });
        return visited == SplitsVisited::All;
    }

    ProcessAg& e;
    FaceIdentity parity{};
    boost::dynamic_bitset<> split;
};

// Pairs of facets whose hyperplanes agree within the tolerances: the same
// facet listed twice, pieces of one facet, or two facets that meet at a very
// small angle; their tied points tell them apart.
std::vector<std::pair<std::size_t, std::size_t>> CloseHyperplanes(const ProcessAg& e, double tolerance) {
    const std::size_t count = e.FacetCount();
    const int d = e.dimension;
    // The facets by the first coordinate of their normals (then by index,
    // for one order), and the pairs found from each range of them on the
    // threads of the walk when it had several, joined in that order.
    // (Indices in 32 bits, as the place of a facet in a region, so that the
    // array takes what the indices alone took.)
    if (count > UINT32_MAX) throw std::length_error("too many facets for one region");
    std::vector<std::pair<float, std::uint32_t>> byFirst(count);
    for (std::size_t i = 0; i < count; ++i) byFirst[i] = {HyperplaneOf(e, i).normal[0], static_cast<std::uint32_t>(i)};
    const int threads = std::max(e.ReplayThreads(), 1);
    SortOnThreads(byFirst, threads, [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
    constexpr double kNormalTolerance = 1e-5;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> found(static_cast<std::size_t>(threads));
    RangesOnThreads(count, found.size(), [&](std::size_t begin, std::size_t end, std::size_t part) {
        for (std::size_t i = begin; i < end; ++i) {
            const Hyperplane a = HyperplaneOf(e, byFirst[i].second);
            for (std::size_t j = i + 1; j < count; ++j) {
                if (static_cast<double>(byFirst[j].first) - byFirst[i].first > kNormalTolerance) break;
                const Hyperplane b = HyperplaneOf(e, byFirst[j].second);
                bool same = std::fabs(static_cast<double>(a.constant) - b.constant) <= tolerance;
                for (int k = 1; same && k < d; ++k)
                    same = std::fabs(static_cast<double>(a.normal[k]) - b.normal[k]) <= kNormalTolerance;
                if (same) found[part].emplace_back(byFirst[i].second, byFirst[j].second);
            }
        }
        return true;
    });
    std::vector<std::pair<std::size_t, std::size_t>> close;
    for (const auto& pairs : found) close.insert(close.end(), pairs.begin(), pairs.end());
    return close;
}

// A difference whose residual is at most this fraction of its length may
// depend on the ones before (which is then decided exactly); above it, it
// does not, far beyond the rounding of double precision.
constexpr double kIndependent = 1e-10;

// Whether the differences within the groups of points (each a facet's tie
// group, as point indices; `x` the points' coordinates row after row) span
// the whole space beyond doubt: in double precision, with a tolerance
// relative to each difference far below any that single-precision data
// usually hold. False leaves it to exact arithmetic.
bool SpanWholeSpace(const std::vector<double>& x, int d, const std::vector<std::vector<int>>& groups) {
    const auto du = static_cast<std::size_t>(d);
    std::vector<std::vector<double>> basis;
    for (const std::vector<int>& group : groups) {
        for (std::size_t i = 1; i < group.size() && static_cast<int>(basis.size()) < d; ++i) {
            const double* origin = x.data() + static_cast<std::size_t>(group[0]) * du;
            const double* p = x.data() + static_cast<std::size_t>(group[i]) * du;
            std::vector<double> v(du);
            double length = 0.0;
            for (std::size_t k = 0; k < du; ++k) {
                v[k] = p[k] - origin[k];
                length = std::max(length, std::fabs(v[k]));
            }
            if (length == 0.0) continue;
            // Two passes of Gram-Schmidt keep the residual accurate.
            for (int pass = 0; pass < 2; ++pass) {
                for (const std::vector<double>& b : basis) {
                    double dot = 0.0;
                    for (std::size_t k = 0; k < du; ++k) dot += v[k] * b[k];
                    for (std::size_t k = 0; k < du; ++k) v[k] -= dot * b[k];
                }
            }
            double norm = 0.0;
            for (double c : v) norm += c * c;
            norm = std::sqrt(norm);
            if (norm <= kIndependent * length) continue;
            for (double& c : v) c /= norm;
            basis.push_back(std::move(v));
        }
    }
    return static_cast<int>(basis.size()) >= d;
}

// Whether two facets at one normal (within the tolerances) lie in one
// hyperplane: whether the differences within their tie groups span d - 1
// dimensions only, at whatever levels the groups sit. Decided in the data
// as floats and as their decimals (the data as recorded, which the tied
// method computes with): a difference exactly parallel in one of them and
// not in the other is rounding's doing, and the walk that saw pieces or
// facets at an angle below it cannot tell which the data mean.
class OneHyperplane {
public:
    explicit OneHyperplane(const ProcessAg& e) : e(e) {
        const auto d = static_cast<std::size_t>(e.dimension);
        floats.resize(e.points.size() * d);
        for (std::size_t i = 0; i < e.points.size(); ++i)
            for (std::size_t k = 0; k < d; ++k) floats[i * d + k] = e.points[i].coordinates[k];
    }

    bool operator()(const std::vector<std::vector<int>>& groups) {
        const int d = e.dimension;
        // Among thousands of points one lies within 1e-10 of the plane of
        // three others now and then, and the facets of a large region find
        // such neighbours: exactly, then.
        if (!SpanWholeSpace(floats, d, groups)) {
            std::vector<std::vector<const float*>> rows;
            for (const std::vector<int>& group : groups) {
                rows.emplace_back();
                for (int i : group) rows.back().push_back(e.points[static_cast<std::size_t>(i)].coordinates.data());
            }
            if (ExactGroupsDimension(rows, d) < d) return true;
        }
        if (decimals.empty()) decimals = exact::DecimalCoordinates(e.points, e.dimension);
        if (SpanWholeSpace(decimals, d, groups)) return false;
        if (integers.empty()) integers = exact::IntegerPoints(e.points, e.dimension);
        std::vector<exact::Row> differences;
        for (const std::vector<int>& group : groups) {
            for (std::size_t i = 1; i < group.size(); ++i) {
                const exact::Row& a = integers[static_cast<std::size_t>(group[0])];
                const exact::Row& b = integers[static_cast<std::size_t>(group[i])];
                exact::Row difference(static_cast<std::size_t>(d));
                for (int k = 0; k < d; ++k) difference[k] = b[k] - a[k];
                differences.push_back(std::move(difference));
            }
        }
        return exact::Eliminate(differences, d) < d;
    }

private:
    const ProcessAg& e;
    std::vector<double> floats;        // row after row
    std::vector<double> decimals;      // the shortest decimals, when needed
    std::vector<exact::Row> integers;  // the decimals as integers, when needed
};

// The tolerance's fractions of the data's spread and of its largest
// magnitude, for the careful walks and for the single-precision ones.
constexpr double kCarefulSpread = 1e-6;
constexpr double kCarefulMagnitude = 4e-7;
constexpr double kSingleSpread = 1e-4;
constexpr double kSingleMagnitude = 1e-6;

}  // namespace

double CertificateTolerance(const ProcessAg& engine) {
    const DataSize size = SizeOf(engine);
    // The single-precision walks sum in single precision along the walk;
    // the careful walks compute in double and only round their results to
    // single precision, which a few units in the last place of the
    // coordinates cover. Their tighter tolerance also tells a facet from a
    // chord that cuts off nearly collinear corners of rounded data.
    const bool careful =
        engine.method == ProcessAg::WalkMethod::Precise || engine.method == ProcessAg::WalkMethod::Tied;
    return careful ? kCarefulSpread * size.spread + kCarefulMagnitude * size.magnitude
                   : kSingleSpread * size.spread + kSingleMagnitude * size.magnitude;
}

namespace {

// The rounding of a single-precision result is at most half of this below
// the smallest normal float, where floats are evenly spaced by 2^-149: a
// tolerance below it cannot be met by any float answer.
constexpr double kSubnormalRoom = 8.0 * 0x1p-149;

}  // namespace

bool BeyondSubnormalPrecision(const ProcessAg& engine) {
    const DataSize size = SizeOf(engine);
    return kCarefulSpread * size.spread + kCarefulMagnitude * size.magnitude < kSubnormalRoom;
}

std::string SubnormalDataMessage(const ProcessAg& engine) {
    const DataSize size = SizeOf(engine);
    char text[480];
    std::snprintf(text, sizeof text,
                  "The points spread only %.3g about their mean (largest coordinate %.3g): single precision holds "
                  "numbers below about 1.2e-38 only as subnormals, in steps of 1.4e-45, too coarse for the region's "
                  "facets and vertices to meet their tolerance of a millionth of the spread, so no result was "
                  "written rather than one that may be wrong. Multiply the data by a power of ten (1e30, say) and "
                  "divide the region's constants and vertices by it.",
                  size.spread, size.magnitude);
    return text;
}

bool CertifyFacets(ProcessAg& engine, std::string& why) {
    const ProcessAg::PollScope checks(engine, static_cast<int>(quorvel::RegionPhase::kChecks));
    if (engine.cancelled) {
        why = "cancelled";
        return false;
    }
    if (engine.FacetCount() == 0) {
        why = "no facet";
        return false;
    }
    // The ridges of the facets listed pair up. The tied method's facets
    // have tie groups of any size, whose splits are not all ridges: it
    // checks that its facets close up itself, by their volumes.
    const bool tallied = engine.method != ProcessAg::WalkMethod::Tied;
    if (tallied && (engine.ridgeParityCount != engine.FacetCount() || !engine.ridgeParity.Zero())) {
        why = "a ridge that is not shared by two facets";
        return false;
    }
    const double tolerance = CertificateTolerance(engine);
    // The tied method's facets are told apart exactly, by their exact
    // normals (CertifyTiedFacetsExactly); two of them can be closer than the
    // tolerance with tied points that the tolerance cannot tell from
    // coplanar. Its
    // facets of rounded data also share normals' coordinates by the
    // thousand, which would make the search for close pairs quadratic.
    const std::vector<std::pair<std::size_t, std::size_t>> close =
        tallied ? CloseHyperplanes(engine, tolerance) : std::vector<std::pair<std::size_t, std::size_t>>{};
    // The tied points of the facets of close pairs, gathered on the way.
    std::vector<std::size_t> closeFacets;
    for (const auto& [a, b] : close) {
        closeFacets.push_back(a);
        closeFacets.push_back(b);
    }
    std::sort(closeFacets.begin(), closeFacets.end());
    closeFacets.erase(std::unique(closeFacets.begin(), closeFacets.end()), closeFacets.end());
    // Their tie groups, as point indices.
    std::vector<std::vector<std::vector<int>>> tied(closeFacets.size());

    const char* failure = nullptr;
    const auto gatherTied = [&](std::size_t i, const Facet& f) {
        const auto at = std::lower_bound(closeFacets.begin(), closeFacets.end(), i);
        if (at != closeFacets.end() && *at == i) {
            std::vector<std::vector<int>>& groups = tied[static_cast<std::size_t>(at - closeFacets.begin())];
            for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
                const auto first = f.order.begin() + f.groupStarts[g];
                groups.emplace_back(first, first + f.groupSizes[g]);
            }
        }
    };
    if (const int threads = engine.ReplayThreads(); threads > 1) {
        // The facets are checked on the threads, each with its own check;
        // the first failure any of them sees stops them all.
        std::vector<FacetCheck> checks(static_cast<std::size_t>(threads), FacetCheck(engine, tolerance));
        std::atomic<const char*> found{nullptr};
        engine.ForEachFacetOnThreads(
            threads,
            [&](std::size_t thread, std::size_t i, Facet& f) {
                const char* why = checks[thread].Failure(f);
                gatherTied(i, f);
                if (why == nullptr) return true;
                const char* none = nullptr;
                found.compare_exchange_strong(none, why);
                return false;
            },
            [] { return true; });
        failure = found.load();
    } else {
        FacetCheck check(engine, tolerance);
        engine.ForEachFacetWithOrder([&](std::size_t i, Facet& f) {
            failure = check.Failure(f);
            gatherTied(i, f);
            return failure == nullptr;
        });
    }
    if (engine.cancelled) {
        why = "cancelled";
        return false;
    }
    if (failure != nullptr) {
        why = failure;
        return false;
    }
    OneHyperplane oneHyperplane(engine);
    for (const auto& [a, b] : close) {
        const auto index = [&](std::size_t i) {
            return static_cast<std::size_t>(std::lower_bound(closeFacets.begin(), closeFacets.end(), i) -
                                            closeFacets.begin());
        };
        // Both support the region at one normal within the tolerances:
        // their groups' differences span one hyperplane when they are the
        // same facet, or pieces of it (tie groups at different levels under
        // one normal, which parallel differences give), and the whole space
        // when they are two facets at a very small angle. Pieces go on to
        // the next walk, and in the end to the tied method, which merges them.
        std::vector<std::vector<int>> both = tied[index(a)];
        both.insert(both.end(), tied[index(b)].begin(), tied[index(b)].end());
        if (oneHyperplane(both)) {
            why = "a hyperplane listed twice";
            return false;
        }
    }
    return true;
}

namespace {

// Facet i's vertices: their number, and vertex v's coordinates.
std::size_t VertexCountOf(const ProcessAg& e, std::size_t i) {
    return e.compactFacets ? e.finishedFacets.VertexCount(i) : e.facets[i].vertices.size();
}

const float* VertexOf(const ProcessAg& e, std::size_t i, std::size_t v) {
    if (!e.compactFacets) return e.facets[i].vertices[v].coordinates.data();
    const FacetStore& s = e.finishedFacets;
    return s.vertices.data() + (s.VertexStart(i) + v) * static_cast<std::size_t>(e.dimension);
}

// Whether the facets of a region in space close up at their corners: each
// facet's corners are in cyclic order, and every edge between two of them is
// an edge of other facets run the other way, with the same float ends. The
// tied method rounds each exact corner once, so every copy of a corner is
// the same float point and no tolerance is needed: a corner moved by a unit
// in the last place, or a facet missing, leaves edges without their other
// side. The corners of an edge shorter than their float spacing round to one
// point and show as a corner listed twice in a row: such collapsed edges
// also come in pairs, so every point ends an even number of them. A facet
// narrower than its corners' float spacing (a sliver of data at an offset,
// where floats are 0.008 apart near 1e5) can have two corners that are not
// neighbours round to one point: rounding maps every exact edge and its
// reverse to one float edge and its reverse, so the count holds there too,
// and such a point is accepted. Where every corner has a key (`keys`, one
// per entry: its exact identity), corners are compared by their keys as
// well, and no rounding hides an edge: then no corner may repeat.
// `range(i)` is facet i's first corner in `corners` and its number of
// corners; `entries` their total.
template <typename Index, typename Range>
bool SpaceEdgesMeetIn(const float* corners, const std::uint64_t* keys, std::size_t facetCount, std::size_t entries,
                      const Range& range, std::string& why) {
    // An edge by the places of its two ends in `corners`, three floats each:
    // 12 bytes an edge for a region of fewer than 2^32 corner entries.
    struct Edge {
        Index low;  // the end that comes first by coordinates
        Index high;
        std::int32_t way;  // +1 run from low to high, -1 the other way
    };
    const auto at = [&](Index v) { return corners + static_cast<std::size_t>(v) * 3; };
    const auto before = [](const float* a, const float* b) {
        return a[0] < b[0] || (a[0] == b[0] && (a[1] < b[1] || (a[1] == b[1] && a[2] < b[2])));
    };
    const auto sameFloats = [](const float* a, const float* b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    };
    // Corners are told apart by their keys (their exact identities), when
    // they have them, and by their floats.
    const auto beforeAt = [&](Index a, Index b) {
        if (keys != nullptr && keys[a] != keys[b]) return keys[a] < keys[b];
        return before(at(a), at(b));
    };
    const auto sameAt = [&](Index a, Index b) {
        return (keys == nullptr || keys[a] == keys[b]) && sameFloats(at(a), at(b));
    };
    std::vector<Edge> edges;
    edges.reserve(entries);
    std::vector<Index> collapsed;  // the point of each collapsed edge
    std::vector<Index> runs;       // of one facet
    for (std::size_t i = 0; i < facetCount; ++i) {
        const auto [start, count] = range(i);
        if (count < 3) {
            why = "a facet with fewer than three corners";
            return false;
        }
        const auto vertex = [&, start = start](std::size_t v) { return static_cast<Index>(start + v); };
        // The runs of equal corners, from a corner that starts one (any,
        // when all are equal).
        std::size_t first = 0;
        while (first < count && sameAt(vertex(first), vertex((first + count - 1) % count))) ++first;
        if (first == count) first = 0;
        runs.clear();
        for (std::size_t v = 0; v < count; ++v) {
            const Index x = vertex((first + v) % count);
            if (!runs.empty() && sameAt(runs.back(), x)) {
                collapsed.push_back(x);
            } else {
                runs.push_back(x);
            }
        }
        // A facet whose corners are all one point closes on itself.
        if (runs.size() == 1) collapsed.push_back(runs[0]);
        for (std::size_t r = 0; r < runs.size() && runs.size() > 1; ++r) {
            const Index a = runs[r];
            const Index b = runs[(r + 1) % runs.size()];
            edges.push_back(beforeAt(a, b) ? Edge{a, b, 1} : Edge{b, a, -1});
        }
        // Exact corners are distinct: one listed twice is refused.
        if (keys != nullptr) {
            std::sort(runs.begin(), runs.end(), beforeAt);
            if (std::adjacent_find(runs.begin(), runs.end(), sameAt) != runs.end()) {
                why = "a facet whose corners repeat a point";
                return false;
            }
        }
    }
    std::sort(edges.begin(), edges.end(), [&](const Edge& x, const Edge& y) {
        return beforeAt(x.low, y.low) || (sameAt(x.low, y.low) && beforeAt(x.high, y.high));
    });
    for (std::size_t a = 0; a < edges.size();) {
        std::size_t b = a;
        int balance = 0;
        for (;
             b < edges.size() && sameAt(edges[b].low, edges[a].low) && sameAt(edges[b].high, edges[a].high);
             ++b) {
            balance += edges[b].way;
        }
        if (balance != 0) {
            why = "an edge of a facet that is not an edge of another facet run the other way";
            return false;
        }
        a = b;
    }
    std::sort(collapsed.begin(), collapsed.end(), [&](Index a, Index b) { return beforeAt(a, b); });
    for (std::size_t a = 0; a < collapsed.size();) {
        std::size_t b = a;
        while (b < collapsed.size() && sameAt(collapsed[b], collapsed[a])) ++b;
        if ((b - a) % 2 != 0) {
            why = "an edge shorter than its corners' float spacing that only one facet has";
            return false;
        }
        a = b;
    }
    return true;
}

bool SpaceEdgesMeet(const ProcessAg& e, std::string& why) {
    const std::size_t facetCount = e.FacetCount();
    std::size_t entries = 0;
    for (std::size_t i = 0; i < facetCount; ++i) entries += VertexCountOf(e, i);
    // The corners' keys, where every one has a key (their exact identities).
    std::vector<std::uint64_t> copiedKeys;
    const std::uint64_t* keys = nullptr;
    const auto run = [&](const float* corners, const auto& range) {
        return entries < std::numeric_limits<std::uint32_t>::max()
                   ? SpaceEdgesMeetIn<std::uint32_t>(corners, keys, facetCount, entries, range, why)
                   : SpaceEdgesMeetIn<std::size_t>(corners, keys, facetCount, entries, range, why);
    };
    if (e.compactFacets) {
        // The store's vertices, each facet's where they lie.
        const FacetStore& s = e.finishedFacets;
        if (s.vertexKeys.size() == entries &&
            std::find(s.vertexKeys.begin(), s.vertexKeys.end(), 0) == s.vertexKeys.end())
            keys = s.vertexKeys.data();
        return run(s.vertices.data(), [&](std::size_t i) {
            return std::pair<std::size_t, std::size_t>(s.VertexStart(i), s.VertexCount(i));
        });
    }
    // A region held as facets (a small one): their corners copied into one
    // array, facet after facet.
    std::vector<float> copied;
    std::vector<std::size_t> starts(facetCount + 1, 0);
    for (std::size_t i = 0; i < facetCount; ++i) {
        const std::size_t count = VertexCountOf(e, i);
        starts[i + 1] = starts[i] + count;
        for (std::size_t v = 0; v < count; ++v) {
            const float* x = VertexOf(e, i, v);
            copied.insert(copied.end(), x, x + 3);
            copiedKeys.push_back(e.facets[i].vertices[v].key);
        }
    }
    if (std::find(copiedKeys.begin(), copiedKeys.end(), 0) == copiedKeys.end()) keys = copiedKeys.data();
    return run(copied.data(), [&](std::size_t i) {
        return std::pair<std::size_t, std::size_t>(starts[i], starts[i + 1] - starts[i]);
    });
}

// In the plane: the edges, taken by the angle of their normals, meet one
// after the other: the end of each (its corner farthest counter-clockwise)
// agrees with the start of the next within `tolerance[k]` in coordinate k.
// That no edge is missing is the exact check's concern; this one checks that
// every corner is where both its edges put it, and holds for edges shorter
// than the tolerance, which a clustering of all corners would merge.
bool PlaneEdgesMeet(const ProcessAg& e, const std::vector<double>& tolerance, std::string& why) {
    struct Edge {
        double angle;
        const float* start;
        const float* end;
    };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < e.FacetCount(); ++i) {
        if (VertexCountOf(e, i) != 2) {
            why = "an edge of a plane region with other than two ends";
            return false;
        }
        const Hyperplane h = HyperplaneOf(e, i);
        const double ux = h.normal[0];
        const double uy = h.normal[1];
        const float* a = VertexOf(e, i, 0);
        const float* b = VertexOf(e, i, 1);
        // Counter-clockwise along an edge with outward normal u is (-u_y, u_x).
        const double along = -uy * (static_cast<double>(b[0]) - a[0]) + ux * (static_cast<double>(b[1]) - a[1]);
        edges.push_back({std::atan2(uy, ux), along >= 0.0 ? a : b, along >= 0.0 ? b : a});
    }
    // Edges whose normals differ below single precision (exactly distinct
    // facets, which the exact check tells apart) have one angle: they
    // follow each other counter-clockwise along their common direction.
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        if (x.angle != y.angle) return x.angle < y.angle;
        const double ux = std::cos(x.angle);
        const double uy = std::sin(x.angle);
        return -uy * x.start[0] + ux * x.start[1] < -uy * y.start[0] + ux * y.start[1];
    });
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& x = edges[i];
        const Edge& y = edges[(i + 1) % edges.size()];
        // (An edge shorter than its corners' float spacing may be one
        // point; two distinct such edges can then look alike.)
        const auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1]; };
        if (edges.size() > 1 && x.angle == y.angle && same(x.start, y.start) && same(x.end, y.end) &&
            !same(x.start, x.end)) {
            why = "two edges of a plane region with one normal";
            return false;
        }
        for (int k = 0; k < 2; ++k) {
            if (!(std::fabs(static_cast<double>(x.end[k]) - y.start[k]) <= tolerance[k])) {
                why = "two edges of a plane region that follow each other but do not meet";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

namespace {

// The entry that gives each corner its coordinates in the distinct-vertex
// table of a region whose entries all have arrangement keys (fewer than
// 2^32): of the entries of one key, the one of least first coordinate (the
// lowest of equals), as DistinctVertices takes it.
class KeyLeads {
public:
    KeyLeads(const std::uint64_t* keys, const float* vertices, std::size_t entries, std::size_t d)
        : keys_(keys), leads_(entries / (d + 1) + 1) {
        for (std::size_t e = 0; e < entries; ++e) {
            std::uint32_t& lead = leads_.At(keys[e]);
            if (lead == quorvel::detail::KeyTable::kNone || vertices[e * d] < vertices[lead * d])
                lead = static_cast<std::uint32_t>(e);
        }
    }
    // The leading entry of entry e's corner.
    std::size_t LeadOf(std::size_t e) const { return leads_.Find(keys_[e]); }

private:
    const std::uint64_t* keys_;
    quorvel::detail::KeyTable leads_;
};

// Whether each corner of the distinct-vertex table (DistinctVertices, which
// the front ends hand out) lies on every facet that lists it: a corner takes
// the coordinates of one of its entries, which another facet computed. In
// three dimensions the tied method rounds every corner once from its exact
// value, so its copies are the same floats, which the edges' check compares
// bit for bit, and its keys are those of the exact values.
template <typename OnFacet>
bool DistinctVerticesOnFacets(const ProcessAg& e, const OnFacet& onFacet) {
    if (!e.compactFacets) return true;
    const FacetStore& s = e.finishedFacets;
    const auto d = static_cast<std::size_t>(e.dimension);
    const std::size_t entries = d > 0 ? s.vertices.size() / d : 0;
    if (entries == 0 || s.vertexStarts.size() != s.Size() + 1) return true;
    const bool keyed = s.vertexKeys.size() == entries && entries < UINT32_MAX &&
                       std::find(s.vertexKeys.begin(), s.vertexKeys.end(), 0) == s.vertexKeys.end();
    if (!keyed && d <= 3) return true;
    std::optional<KeyLeads> leads;
    quorvel::detail::EntryCorners merged;
    if (keyed) {
        leads.emplace(s.vertexKeys.data(), s.vertices.data(), entries, d);
    } else {
        merged = quorvel::detail::MergeEntries(s.vertices.data(), entries, d, s.vertexStarts, nullptr);
    }
    const auto leadOf = [&](std::size_t entry) {
        return leads ? leads->LeadOf(entry) : static_cast<std::size_t>(merged.lead[merged.corner[entry]]);
    };
    return RangesOnThreads(s.Size(), static_cast<std::size_t>(std::max(e.ReplayThreads(), 1)),
                           [&](std::size_t begin, std::size_t end, std::size_t) {
                               for (std::size_t i = begin; i < end; ++i) {
                                   const Hyperplane h = HyperplaneOf(e, i);
                                   for (std::size_t v = 0; v < s.VertexCount(i); ++v) {
                                       if (!onFacet(h, s.vertices.data() + leadOf(s.VertexStart(i) + v) * d))
                                           return false;
                                   }
                               }
                               return true;
                           });
}

}  // namespace

bool CertifyVertices(const ProcessAg& engine, std::string& why) {
    const double tolerance = CertificateTolerance(engine);
    const int d = engine.dimension;
    const auto onFacet = [&](const Hyperplane& h, const float* v) {
        double sum = h.constant;
        for (int k = 0; k < d; ++k) {
            if (!std::isfinite(v[k])) return false;
            sum += static_cast<double>(h.normal[k]) * v[k];
        }
        return std::fabs(sum) <= tolerance;
    };
    // The facets in ranges, on the threads of the walk when it had several.
    const bool allOnFacets =
        RangesOnThreads(engine.FacetCount(), static_cast<std::size_t>(std::max(engine.ReplayThreads(), 1)),
                        [&](std::size_t begin, std::size_t end, std::size_t) {
                            for (std::size_t i = begin; i < end; ++i) {
                                const Hyperplane h = HyperplaneOf(engine, i);
                                for (std::size_t v = 0; v < VertexCountOf(engine, i); ++v) {
                                    if (!onFacet(h, VertexOf(engine, i, v))) return false;
                                }
                            }
                            return true;
                        });
    if (!allOnFacets) {
        why = "a vertex that is not finite or does not lie on its facet";
        return false;
    }
    if (!DistinctVerticesOnFacets(engine, onFacet)) {
        why = "a distinct vertex that does not lie on every facet that lists it";
        return false;
    }
    // The tied method's facets have no ridge identities to pair up: their
    // corners show that they close up (in the plane, edges that follow each
    // other by angle meet; in space, every edge has its other facet; in
    // more, its own check of the facets' volumes holds).
    // In the plane, copies of one corner in two facets come from
    // double-precision sums that agree far below single precision, so they
    // round to one float or to two neighbouring ones: the tolerance of each
    // coordinate is two units in the last place of its largest value among
    // the corners, and no coarser (coordinates may differ in scale by far).
    // In space each corner is rounded once from its exact value.
    if (engine.method == ProcessAg::WalkMethod::Tied && engine.dimension == 3) return SpaceEdgesMeet(engine, why);
    if (engine.method == ProcessAg::WalkMethod::Tied && engine.dimension == 2) {
        std::vector<double> largest(static_cast<std::size_t>(d), 0.0);
        for (std::size_t i = 0; i < engine.FacetCount(); ++i)
            for (std::size_t v = 0; v < VertexCountOf(engine, i); ++v)
                for (int k = 0; k < d; ++k)
                    largest[k] = std::max(largest[k], std::fabs(static_cast<double>(VertexOf(engine, i, v)[k])));
        for (double& x : largest) x = std::ldexp(x, -22);
        return PlaneEdgesMeet(engine, largest, why);
    }
    return true;
}

FaceIdentity RidgeParity(ProcessAg& engine) {
    RidgeTally ridges(engine);
    const bool complete = engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) { return ridges.Add(f); });
    if (!complete) ridges.parity.low ^= 1;
    return ridges.parity;
}

double FacetBound(const ProcessAg& engine) {
    const double n = engine.pointCount;
    const double pairs = n * (n - 1.0) / 2.0;
    // 2 * C(pairs, d - 1), in logarithms so that it cannot overflow.
    const int k = engine.dimension - 1;
    if (pairs < k) return 2.0;
    double logChoose = 0.0;
    for (int i = 0; i < k; ++i) logChoose += std::log((pairs - i) / (i + 1.0));
    return logChoose > 690.0 ? INFINITY : 2.0 * std::exp(logChoose) + 2.0;
}
