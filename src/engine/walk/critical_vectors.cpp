#include "engine/setup/process_ag.h"
#include "engine/walk/face_ops.h"

std::vector<DataVector> ProcessAg::GetCriticalVectors(const Facet& f) const {
    std::vector<DataVector> out;
    std::vector<Block> blocks;
    std::vector<float> buffer;
    ForEachCriticalPair<float>(*this, f.groupStarts, f.groupSizes, f.order, blocks, buffer,
                               [&](int x, int y, bool lowerInGroup, bool upperInGroup, const float* c) {
                                   DataVector v;
                                   v.dimension = dimension;
                                   v.coordinates.assign(c, c + dimension);
                                   v.lowerPosition = x;
                                   v.upperPosition = y;
                                   v.lowerInGroup = lowerInGroup;
                                   v.upperInGroup = upperInGroup;
                                   out.push_back(std::move(v));
                               });
    return out;
}
