#include "output/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace quorvel_output {

namespace {

// Attempts at a fresh name before giving up; each collides only with a name
// another run happened to draw at the same moment.
constexpr int kNameAttempts = 64;

// ".~<process id>-<8 random hex digits>".
std::string UniqueSuffix() {
    std::uint32_t bits = 0;
    try {
        std::random_device device;
        bits = device();
    } catch (...) {
        // Without a random device the clock still varies between attempts.
        bits = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".~%ld-%08x", static_cast<long>(getpid()), static_cast<unsigned>(bits));
    return suffix;
}

// Creates `path + suffix` exclusively, as an empty file with the permissions
// a newly created result file gets; the path, or empty on failure.
std::string CreateUnique(const std::string& path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = path + UniqueSuffix();
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return candidate;
        }
        if (errno != EEXIST) break;
    }
    return std::string();
}

// A second name for the file at `path`, a hard link; empty when the file
// system cannot make one.
std::string LinkUnique(const std::string& path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = path + UniqueSuffix();
        if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), 0) == 0) return candidate;
        if (errno != EEXIST) break;
    }
    return std::string();
}

void RemoveIfNamed(std::string& path) {
    if (path.empty()) return;
    unlink(path.c_str());
    path.clear();
}

}  // namespace

StagedFiles::~StagedFiles() { Discard(); }

std::string StagedFiles::Stage(const std::string& finalPath) {
    entries_.push_back(Entry{finalPath, std::string(), std::string()});
    std::string temporary = CreateUnique(finalPath);
    if (temporary.empty()) {
        entries_.pop_back();
        stagingFailed_ = true;
        return std::string();
    }
    entries_.back().temporary = temporary;
    return temporary;
}

bool StagedFiles::Commit() {
    if (stagingFailed_) {
        Discard();
        return false;
    }
    // Keep a second name for every earlier file, so that a move that fails
    // half-way can put the earlier files back.
    std::vector<bool> existed(entries_.size(), false);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        struct stat status {};
        if (lstat(entries_[i].finalPath.c_str(), &status) != 0) continue;
        // A directory of that name gets no second name; the move onto it fails.
        existed[i] = true;
        entries_[i].backup = LinkUnique(entries_[i].finalPath);
    }

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (std::rename(entries_[i].temporary.c_str(), entries_[i].finalPath.c_str()) == 0) {
            entries_[i].temporary.clear();
            continue;
        }
        // Undo the moves made: restore each earlier file, or remove the new
        // file where there was none. An earlier file without a second name
        // (a file system without hard links) cannot be brought back and
        // keeps the new content.
        for (std::size_t j = 0; j < i; ++j) {
            Entry& done = entries_[j];
            if (!done.backup.empty()) {
                // Should the restore itself fail, the earlier file stays under its second name.
                std::rename(done.backup.c_str(), done.finalPath.c_str());
                done.backup.clear();
            } else if (!existed[j]) {
                unlink(done.finalPath.c_str());
            }
        }
        Discard();
        return false;
    }
    Discard();  // only the second names of the replaced files are left
    return true;
}

void StagedFiles::Discard() {
    for (Entry& entry : entries_) {
        RemoveIfNamed(entry.temporary);
        RemoveIfNamed(entry.backup);
    }
    entries_.clear();
    stagingFailed_ = false;
}

}  // namespace quorvel_output
