/*
 * Returns fixed weight vectors as literals; in each of them the entries sum to 1 and never
 * decrease from the first position to the last.
 */
#include "support/hand_weights.h"

namespace qtest {

std::vector<double> ZonoidTenQuarter() { return {0, 0, 0, 0, 0, 0, 0, 0.2, 0.4, 0.4}; }

std::vector<double> ZonoidFivePairMeans() { return {0, 0, 0, 0.5, 0.5}; }

std::vector<double> ZonoidFourHalves() { return {0, 0, 0.5, 0.5}; }

std::vector<double> EchFourHalf() { return {0.0, 1.0 / 6, 1.0 / 3, 0.5}; }

std::vector<double> EchStarThreeHalf() { return {1.0 / 9, 3.0 / 9, 5.0 / 9}; }

std::vector<double> GeometricalThreeHalf() { return {1.0 / 7, 2.0 / 7, 4.0 / 7}; }

}  // namespace qtest
