#pragma once
// Runs the built `quorvel` binary in a scratch directory of its own and
// collects its exit status and output.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace cli_test {

struct Invocation {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// The text of a file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// The names of the regular files directly in a directory, sorted.
std::vector<std::string> FilesIn(const std::string& directory);

// The path of a file of the source tree ("examples/zonoid_2d.dat").
std::string SourcePath(const std::string& relative);

// 700 points in three dimensions: their zonoid region at alpha 0.3 has
// hundreds of thousands of facets, a walk of seconds in an optimised build.
std::string LargeCloud();

// A test with a fresh scratch directory, removed afterwards.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // `quorvel args...` run in the scratch directory, with `input` on stdin.
    Invocation Run(const std::vector<std::string>& args, const std::string& input = "") const;

    // The same with `input` written into a pipe that is the program's stdin.
    Invocation RunWithPipedInput(const std::vector<std::string>& args, const std::string& input) const;

    // Starts `quorvel args...` in the scratch directory; its pid.
    int Start(const std::vector<std::string>& args) const;
    // Waits for a started process; its exit status as Run gives it.
    static int Wait(int pid);

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { WriteFile(Path(name), text); }
    std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
    // Copies a file of the source tree into the scratch directory (as `name`).
    void Copy(const std::string& sourceRelative, const std::string& name) const;

    std::string dir_;
};

// The two directories hold the same files with the same bytes, apart from
// the names in `ignored`.
::testing::AssertionResult SameFiles(const std::string& expected, const std::string& actual,
                                     const std::vector<std::string>& ignored = {});

}  // namespace cli_test
