#include "geometry/pulling_triangulation.h"

#include <algorithm>

namespace quorvel::detail {

PullingTriangulation::PullingTriangulation(const CornerIncidence& incidence)
    : incidence_(incidence), seen_(incidence.FacetCount(), 0) {}

bool PullingTriangulation::Triangulate(std::size_t f, int dimension,
                                       const std::function<void(const std::size_t*)>& simplex) {
    if (dimension < 1 || f >= incidence_.FacetCount()) return false;
    const auto levels = static_cast<std::size_t>(dimension) + 1;
    if (face_.size() < levels) {
        face_.resize(levels);
        faces_.resize(levels);
        kept_.resize(levels);
    }
    chain_.assign(levels, 0);
    simplex_ = &simplex;
    facet_ = f;
    face_[0].assign(incidence_.CornersBegin(f), incidence_.CornersEnd(f));
    return Pull(0, dimension);
}

// face_[depth] is a k-face; chain_[0, depth) the corners pulled above it.
bool PullingTriangulation::Pull(std::size_t depth, int k) {
    const std::vector<std::size_t>& face = face_[depth];
    const auto corners = static_cast<std::size_t>(k) + 1;
    if (face.size() == corners) {
        std::copy(face.begin(), face.end(), chain_.begin() + static_cast<std::ptrdiff_t>(depth));
        (*simplex_)(chain_.data());
        return true;
    }
    if (face.size() < corners || k <= 1) return false;
    FacesOf(depth, k);
    if (kept_[depth] < corners) return false;
    const std::size_t apex = face.front();
    chain_[depth] = apex;
    for (std::size_t i = 0; i < kept_[depth]; ++i) {
        const std::vector<std::size_t>& sub = faces_[depth][i];
        if (std::binary_search(sub.begin(), sub.end(), apex)) continue;  // a cone of height 0
        face_[depth + 1] = sub;
        if (!Pull(depth + 1, k - 1)) return false;
    }
    return true;
}

// The (k-1)-faces of the k-face face_[depth] into faces_[depth][0, kept_[depth]).
void PullingTriangulation::FacesOf(std::size_t depth, int k) {
    const std::vector<std::size_t>& face = face_[depth];
    std::vector<std::vector<std::size_t>>& found = faces_[depth];
    std::size_t count = 0;
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    seen_[facet_] = stamp_;
    const auto least = static_cast<std::size_t>(k);  // a (k-1)-face has k corners or more
    for (const std::size_t corner : face) {
        for (const std::size_t* h = incidence_.FacetsBegin(corner); h != incidence_.FacetsEnd(corner); ++h) {
            if (seen_[*h] == stamp_) continue;
            seen_[*h] = stamp_;
            if (count == found.size()) found.emplace_back();
            std::vector<std::size_t>& shared = found[count];
            shared.clear();
            std::set_intersection(face.begin(), face.end(), incidence_.CornersBegin(*h), incidence_.CornersEnd(*h),
                                  std::back_inserter(shared));
            if (shared.size() >= least && shared.size() < face.size()) ++count;
        }
    }
    // Keep the largest sets, each once: larger first, then those that lie
    // in none kept before.
    std::sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count),
              [](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
                  return a.size() > b.size() || (a.size() == b.size() && a < b);
              });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < kept && !inside; ++j) {
            inside = std::includes(found[j].begin(), found[j].end(), found[i].begin(), found[i].end());
        }
        if (!inside) {
            if (kept != i) std::swap(found[kept], found[i]);
            ++kept;
        }
    }
    kept_[depth] = kept;
}

}  // namespace quorvel::detail
