#pragma once
#include <string>
#include <vector>

namespace quorvel_output {

// The result files of one run, written under temporary names beside their
// final ones and moved to the final names together, so that a run leaves all
// of its files or none of them.
//
// Each temporary is the final path followed by ".~" and a suffix made of the
// process id and random digits; it is created exclusively, so two runs never
// share one, whether they write into the same directory or not. Whatever has
// not been committed when the object goes is removed.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Creates an empty temporary file for `finalPath` and returns its path,
    // which the writer then opens in place of the final one. When it cannot
    // be created, returns an empty path (which no writer can open) and
    // Commit will refuse.
    std::string Stage(const std::string& finalPath);

    // Moves every staged file to its final name. An earlier file of a final
    // name is replaced; when one of the moves fails, those already made are
    // undone (the earlier files restored), every temporary is removed and
    // false is returned. Without a file staged there is nothing to move.
    bool Commit();

    // Removes every temporary that has not been committed.
    void Discard();

private:
    struct Entry {
        std::string finalPath;
        std::string temporary;
        std::string backup;  // a hard link to the earlier final file, while committing
    };

    std::vector<Entry> entries_;
    bool stagingFailed_ = false;
};

}  // namespace quorvel_output
