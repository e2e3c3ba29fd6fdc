#pragma once
#include <string>
#include "quorvel/vector.h"

namespace quorvel_output {

// The path of a result file: the directory string followed directly by the
// file name (the directory string carries its own trailing separator, or is
// empty for the current directory). A null directory counts as empty.
std::string JoinPath(const char* dirPath, const char* fileName);

// Whether a facet goes into the bound files: for flag 1 when none of its first
// three normal coordinates is negative, for flag -1 when none is positive, for
// any other flag never. A normal with fewer than three coordinates is judged
// by those it has; a NaN coordinate never rejects.
bool SelectedForBounds(const Vector& normal, int flag);

// Whether a facet is drawn in the scene's triangle file: the same rule for
// flags 1 and -1, but any other flag admits every facet.
bool AdmittedToScene(const Vector& normal, int flag);

}  // namespace quorvel_output
