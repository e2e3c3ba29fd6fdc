#pragma once
#include <vector>
#include "quorvel/process_ag.h"
#include "engine/precise_face.h"

// A unit direction orthogonal to every row, found by orthonormalising the
// rows in double precision and taking the unit vector with the largest part
// outside their span; empty when the rows span the whole space.
std::vector<double> DirectionOutside(const std::vector<std::vector<double>>& rows, int dimension);

// The differences of consecutive tied points of a face, in double precision.
std::vector<std::vector<double>> PreciseTieRows(const ProcessAg& engine, const PreciseFace& f);
