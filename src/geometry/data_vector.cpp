/*
 * Holds the single out-of-line definition of DataVector's destructor.
 */
#include "geometry/data_vector.h"

// Declaring it suppresses the implicit moves, so moving a DataVector copies its coordinates.
DataVector::~DataVector() = default;
