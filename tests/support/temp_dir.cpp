/*
 * Ties a uniquely named directory to an object's lifetime.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace qtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with a terminating
    // zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    prefix_ = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(prefix_, ignored);
}

}  // namespace qtest
