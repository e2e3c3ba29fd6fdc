#pragma once
#include <string>

namespace qtest {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory with a trailing separator, ready to be a path prefix.
    const std::string& Prefix() const { return prefix_; }

private:
    std::string prefix_;
};

}  // namespace qtest
