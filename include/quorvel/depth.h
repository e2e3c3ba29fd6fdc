#pragma once
// The depth of points in data, and their membership in one trimmed region,
// without listing the region's facets.
//
// The alpha-regions of "zonoid", "ECH", "ECH*" and "geometrical" shrink as
// alpha grows, from the convex hull of the data towards their mean; the
// depth of a point x is the largest alpha whose region holds x (0 outside
// the hull, 1 at the mean). For "ECH" the regions change only at alpha =
// 1/m, so its depths are 1/m. "general" weights define one region: they get
// membership only.
//
// Every answer is certified before it is given, independently of the linear
// programs that find it: a point inside a region by a vector lambda of
// weights on the data points that reproduces it and lies in the permutohedron
// of the region's weights (lambda majorised by them); a point outside by a
// direction u in which it lies beyond the region's support function. Outside
// certificates are checked in double precision with bounds on their rounding
// and on the notion's weights as defined; inside, membership at a given
// alpha, "ECH" depths and the lower bounds of "ECH*" and "geometrical" depths
// are decided in exact arithmetic on the data as given (zonoid depths are
// checked in double, within 1e-9 of the data's spread). A point whose
// certificate fails gets no value (NaN) and the status QUORVEL_UNCERTIFIED.
//
// A computation touches no process-wide state, so threads may compute depths
// at the same time.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>
#include "quorvel/export.h"
#include "quorvel/outcome.h"

namespace quorvel {

struct DepthOptions {
    // Membership instead of depth: whether each point lies in the region of
    // this alpha, with the weights exactly as ComputeRegion derives them. It
    // is always membership for "general".
    bool membership = false;
    float alpha = 0.0f;
    // "general": one weight per data point, used as ComputeRegion uses them.
    std::vector<float> weights;
    // Threads over the query points: 0 or 1 one thread, at most 256. The
    // results are the same for any number.
    int threads = 0;
    // Called on the calling thread with the number of points done, every
    // tenth of a second while the computation runs and once at its end. A
    // non-zero return stops the computation with QUORVEL_CANCELLED and no
    // values. An exception thrown by it passes out of Depth once the
    // workers have stopped.
    std::function<int(std::size_t pointsDone)> progress;
    // As for regions: the bytes the computation may add to the process's
    // resident memory (0: nine tenths of what is available; SIZE_MAX: none).
    std::size_t memoryLimit = 0;
    // Keep every point's certificate in DepthResult::certificates.
    bool keepCertificates = false;
};

// Why a point has its value, as checked: x lies in the region of
// `lowerAlpha` (within `residual` times the data's spread, by `lambda`:
// weights on the data points in their given order), and not in the region
// of any alpha above `upperAlpha`, by the direction `direction` (empty for a
// point at the mean, depth 1). For membership only one of the two is
// filled: lambda for a point inside, direction for one outside.
struct DepthCertificate {
    double lowerAlpha = 0.0;
    std::vector<double> lambda;
    double residual = 0.0;
    double upperAlpha = 0.0;
    std::vector<double> direction;
};

struct DepthResult {
    // QUORVEL_OK when every point has its value; QUORVEL_UNCERTIFIED when
    // some have none (their status says which); otherwise why nothing was
    // computed (an argument, QUORVEL_CANCELLED, QUORVEL_OUT_OF_MEMORY).
    int outcome = QUORVEL_INVALID_ARGUMENT;
    std::string message;
    // One per query point, in their order: the depth, or for membership 1
    // (inside) and 0 (outside); NaN where the status is not QUORVEL_OK.
    std::vector<double> values;
    // The certified bound above each depth: the true depth lies in
    // [values[i], upper[i]] (equal for ECH and for 0; within 1e-9 for the
    // others). Empty for membership.
    std::vector<double> upper;
    std::vector<int> status;
    std::vector<DepthCertificate> certificates;  // with keepCertificates

    bool Computed() const { return outcome == QUORVEL_OK || outcome == QUORVEL_UNCERTIFIED; }
};

// The depth (or membership) of pointCount query points in dataCount data
// points, both of `dimension` coordinates stored row after row. Arguments are
// checked first: QUORVEL_BAD_SIZE for a count or dimension below 1;
// QUORVEL_INVALID_ARGUMENT for null arrays and for a coordinate that is not
// finite (the message names the row); QUORVEL_UNKNOWN_NOTION;
// QUORVEL_ALPHA_OUT_OF_RANGE and QUORVEL_INVALID_ARGUMENT for membership at
// an alpha outside its notion's range or not finite; QUORVEL_WEIGHT_COUNT
// and QUORVEL_BAD_WEIGHTS for "general". Data in a lower-dimensional
// affine subspace are fine: depth within the subspace, 0 off it.
QUORVEL_API DepthResult Depth(const float* points, int pointCount, const float* data, int dataCount, int dimension,
                              const std::string& notion, const DepthOptions& options = {});

// The checks a certificate passes before its value is given, for data
// points `data` (dataCount rows) and the region of `weights` (one per data
// point, in any order, summing to 1). They do not trust the code that found
// the certificate.
// Inside: lambda is non-negative, sums to 1, is majorised by the weights,
// and sum lambda_i data_i lies within `tolerance` (times the data's spread)
// of x in every coordinate.
QUORVEL_API bool CheckInsideCertificate(const float* data, int dataCount, int dimension, const float* x,
                                        const std::vector<double>& weights, const std::vector<double>& lambda,
                                        double tolerance);
// Outside: <u, x> exceeds the support function h(u), the weighted sum of the
// data's sorted projections on u, by more than its rounding.
QUORVEL_API bool CheckOutsideCertificate(const float* data, int dataCount, int dimension, const float* x,
                                         const std::vector<double>& weights, const std::vector<double>& direction);

}  // namespace quorvel
