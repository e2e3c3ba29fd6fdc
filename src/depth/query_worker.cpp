#include "depth/query_worker.h"

#include "depth/depth_search.h"

namespace quorvel::depth {

PointAnswer QueryWorker::Answer(int point) {
    const DepthTask& t = task_;
    const float* x = t.points + static_cast<std::size_t>(point) * t.dimension;
    CentreOn(t.data, t.dataCount, t.dimension, x, t.scale, cloud_);
    if (t.membership) return MembershipOf(cloud_, t.region, t.regionIntegers);
    if (t.notion != Notion::kZonoid) return SearchDepth(t.notion, cloud_);
    if (!zonoid_) zonoid_ = std::make_unique<ZonoidProgram>(t.data, t.dataCount, t.dimension, t.scale);
    ZonoidAnswer z = zonoid_->DepthOf(x, cloud_);
    PointAnswer a;
    if (!z.certified) return a;
    a.certified = true;
    a.value = z.depth;
    a.upper = z.upper;
    a.lowerAlpha = z.depth;
    a.lambda = std::move(z.lambda);
    a.residual = z.residual;
    a.upperAlpha = z.upper;
    a.direction = std::move(z.direction);
    return a;
}

}  // namespace quorvel::depth
