#pragma once
#include <vector>
#include "quorvel/data_vector.h"
#include "quorvel/process_ag.h"

// The critical vectors of a face given by its tie groups and order: every
// member of a block paired with every member of the next block.
void CollectCriticalVectors(const ProcessAg& engine, const std::vector<int>& groupStarts,
                            const std::vector<int>& groupSizes, const std::vector<int>& order,
                            std::vector<DataVector>& out);
