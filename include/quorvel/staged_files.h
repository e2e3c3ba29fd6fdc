#pragma once
#include <sys/types.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "quorvel/text_file.h"
#include "quorvel/export.h"

namespace quorvel::detail {

// The files of one run, written under temporary names beside their final
// ones and moved to the final names together, so that a run leaves all of
// its files or none of them; the files may lie in several directories.
//
// Each temporary is the final name (shortened where the whole would pass a
// file name's length) followed by ".~", the process id, "-" and eight random
// hex digits. It is created with O_CREAT|O_EXCL|O_NOFOLLOW, so it is never a
// link planted in its place nor another run's file, and written only through
// the descriptor made then.
//
// Commit locks every directory of the set (flock on the directory itself,
// so two commits into one directory follow each other), flushes every file
// to the disk, records the moves in a journal (".quorvel-commit" in the
// first directory staged), makes them, and removes the journal. A run killed
// before the journal is complete leaves the earlier files and temporaries;
// one killed after it leaves the journal, and the next commit into that
// directory makes the recorded moves first. Every commit also removes the
// temporaries of processes that no longer run.
class QUORVEL_API StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Once `stop` answers true (it is asked at every flush of a file and
    // before the moves), writes fail and Commit refuses.
    void SetStop(std::function<bool()> stop) { stop_ = std::move(stop); }

    // The directory that holds the journal (and is locked with the others);
    // by default that of the first file staged.
    void SetJournalDirectory(std::string directory) { journalDirectory_ = std::move(directory); }

    // Creates the temporary for `finalPath` and returns a stream that writes
    // to it; when it cannot be created, a failed stream, and Commit refuses.
    std::unique_ptr<OutputFile> Stage(const std::string& finalPath);

    // Moves every staged file to its final name, replacing earlier files.
    // When one of the moves fails, those already made are undone (the
    // earlier files restored), every temporary is removed and false is
    // returned. Without a file staged there is nothing to move.
    bool Commit();

    // Removes every temporary that has not been committed.
    void Discard();

    // Called with k before the k-th move of a commit (fault tests end the
    // process there).
    void SetBeforeMove(std::function<void(std::size_t)> hook) { beforeMove_ = std::move(hook); }

    // Why the last Stage or Commit failed ("TRegion.dat: No space left on device").
    const std::string& Failure() const { return failure_; }
    // Whether the stop request answered true.
    bool Stopped() const;

private:
    struct Entry {
        std::string finalPath;
        std::string temporary;
        std::string backup;  // the earlier final file's second name while committing
        bool backupIsLink = false;
        int fd = -1;       // for the flush to the disk
        dev_t device = 0;  // the file written, which its name must still hold when moved
        ino_t inode = 0;
    };

    void Fail(const std::string& path, int error);
    bool MoveAll(std::vector<std::size_t>& moved);
    void Undo(const std::vector<std::size_t>& moved);

    std::vector<Entry> entries_;
    std::function<bool()> stop_;
    std::function<void(std::size_t)> beforeMove_;
    std::string journalDirectory_;
    std::string failure_;
    bool stagingFailed_ = false;
};

}  // namespace quorvel::detail
