#include "quorvel/data_vector.h"

DataVector::~DataVector() = default;
