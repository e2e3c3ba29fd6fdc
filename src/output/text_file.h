#pragma once
#include <fstream>
#include <string>

namespace quorvel_output {

// Creates or truncates a text file for writing with the stream's default
// number format (six significant digits, general notation) and a decimal
// point whatever the process locale. A file that cannot be created gives a
// failed stream whose writes are skipped.
std::ofstream OpenTextFile(const std::string& path);

// Closes the file; true when it had been opened and every write and the
// close succeeded.
bool CloseCleanly(std::ofstream& file);

}  // namespace quorvel_output
