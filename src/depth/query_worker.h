#pragma once
// The answers for a range of query points on one thread: the data are
// centred on each point in turn, and the zonoid program, built once for the
// thread, starts each point from the basis of the one before.
#include <memory>
#include <string>
#include <vector>
#include "depth/exact_inside.h"
#include "depth/level_weights.h"
#include "depth/point_answer.h"
#include "depth/zonoid_program.h"

namespace quorvel::depth {

struct DepthTask {
    const float* points = nullptr;
    const float* data = nullptr;
    int dataCount = 0;
    int dimension = 0;
    Notion notion = Notion::kZonoid;
    bool membership = false;
    RegionLevel region;             // membership: ascending
    IntegerWeights regionIntegers;  // membership: region.exact as integers
    double scale = 1.0;
};

class QueryWorker {
public:
    explicit QueryWorker(const DepthTask& task) : task_(task) {}
    PointAnswer Answer(int point);

private:
    const DepthTask& task_;
    CentredCloud cloud_;
    std::unique_ptr<ZonoidProgram> zonoid_;
};

}  // namespace quorvel::depth
