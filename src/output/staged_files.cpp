#include "quorvel/staged_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace quorvel::detail {

namespace {

// Attempts at a fresh name before giving up; each collides only with a name
// another run happened to draw at the same moment.
constexpr int kNameAttempts = 64;
// The longest name of one directory entry.
constexpr std::size_t kNameMax = 255;
// The journal of a commit in progress, in the first directory of its set.
constexpr const char* kJournal = ".quorvel-commit";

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

// The process id in a name that ends as a temporary's does; 0 for other names.
long OwnerOfTemporary(const char* name) {
    const char* const marker = std::strrchr(name, '~');
    if (marker == nullptr || marker == name || marker[-1] != '.') return 0;
    const char* p = marker + 1;
    long pid = 0;
    for (; *p >= '0' && *p <= '9' && pid < 1L << 40; ++p) pid = pid * 10 + (*p - '0');
    if (pid == 0 || *p != '-') return 0;
    ++p;
    for (int k = 0; k < 8; ++k, ++p) {
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return 0;
    }
    return *p == '\0' ? pid : 0;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` + `suffix`, the name shortened so that the whole stays a legal name.
std::string WithSuffix(const std::string& path, const std::string& suffix) {
    const auto slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t nameLength = path.size() - nameStart;
    const std::size_t room = kNameMax - suffix.size();
    return (nameLength <= room ? path : path.substr(0, nameStart + room)) + suffix;
}

// Creates a temporary for `path` exclusively, never through a link; its
// name and descriptor, or an empty name with errno set.
std::pair<std::string, int> CreateUnique(const std::string& path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = WithSuffix(path, UniqueSuffix());
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return {candidate, fd};
        if (errno != EEXIST) break;
    }
    return {std::string(), -1};
}

// A second name for the file at `path`: a hard link, or, where the file
// system has none, a fresh name the file is moved to just before the new
// file takes its place. Empty when neither can be had.
std::string SecondName(const std::string& path, bool& isLink) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = WithSuffix(path, UniqueSuffix());
        if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), 0) == 0) {
            isLink = true;
            return candidate;
        }
        if (errno == EEXIST) continue;
        struct stat status {};
        if (lstat(candidate.c_str(), &status) == 0) continue;
        isLink = false;
        return candidate;
    }
    return std::string();
}

void SyncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

std::string Absolute(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(DirectoryOf(path).c_str(), resolved) == nullptr) return path;
    return std::string(resolved) + "/" + NameOf(path);
}

// An exclusive lock on a directory, held while it lives.
class DirectoryLock {
public:
    DirectoryLock(const std::string& directory, const std::function<bool()>& stop)
        : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        // Tried every few milliseconds rather than waited for, so that a stop
        // request ends the wait whenever it comes.
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || (stop && stop())) {
                close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0) close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// Under the directory's lock: completes the moves of a commit that was
// killed after its journal was written, then removes the temporaries of
// processes that no longer run.
void Recover(const std::string& directory) {
    const std::string journal = directory + "/" + kJournal;
    std::ifstream in(journal, std::ios::binary);
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> fields;
        for (std::size_t from = 0, to; (to = text.find('\0', from)) != std::string::npos; from = to + 1) {
            fields.push_back(text.substr(from, to - from));
        }
        // Pairs of final name and temporary; a journal cut short was never complete.
        if (!fields.empty() && fields.back() == "end") {
            for (std::size_t k = 0; k + 1 < fields.size(); k += 2) {
                struct stat status {};
                if (lstat(fields[k + 1].c_str(), &status) == 0) std::rename(fields[k + 1].c_str(), fields[k].c_str());
            }
        }
        in.close();
        unlink(journal.c_str());
    }
    DIR* const entries = opendir(directory.c_str());
    if (entries == nullptr) return;
    while (const dirent* entry = readdir(entries)) {
        const long owner = OwnerOfTemporary(entry->d_name);
        if (owner == 0 || owner == static_cast<long>(getpid())) continue;
        if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

}  // namespace

StagedFiles::~StagedFiles() { Discard(); }

bool StagedFiles::Stopped() const { return stop_ && stop_(); }

void StagedFiles::Fail(const std::string& path, int error) {
    stagingFailed_ = true;
    if (failure_.empty()) failure_ = path + ": " + std::strerror(error);
}

std::unique_ptr<OutputFile> StagedFiles::Stage(const std::string& finalPath) {
    auto [temporary, fd] = CreateUnique(finalPath);
    if (fd < 0) {
        Fail(finalPath, errno);
        return std::make_unique<OutputFile>(-1);
    }
    const int writer = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    entries_.push_back(Entry{finalPath, temporary, std::string(), false, fd, 0, 0});
    if (writer < 0) Fail(finalPath, errno);
    return std::make_unique<OutputFile>(writer, stop_, [this, finalPath](int error) { Fail(finalPath, error); });
}

bool StagedFiles::MoveAll(std::vector<std::size_t>& moved) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (beforeMove_) beforeMove_(i);
        if (!e.backup.empty() && !e.backupIsLink && std::rename(e.finalPath.c_str(), e.backup.c_str()) != 0) {
            e.backup.clear();
            Fail(e.finalPath, errno);
            return false;
        }
        if (std::rename(e.temporary.c_str(), e.finalPath.c_str()) != 0) {
            Fail(e.finalPath, errno);
            if (!e.backup.empty() && !e.backupIsLink) std::rename(e.backup.c_str(), e.finalPath.c_str());
            e.backup.clear();
            return false;
        }
        e.temporary.clear();
        moved.push_back(i);
    }
    return true;
}

void StagedFiles::Undo(const std::vector<std::size_t>& moved) {
    // Restore each earlier file, or remove the new file where there was none.
    for (const std::size_t i : moved) {
        Entry& done = entries_[i];
        if (!done.backup.empty()) {
            // Should the restore itself fail, the earlier file stays under its second name.
            if (std::rename(done.backup.c_str(), done.finalPath.c_str()) == 0) done.backup.clear();
        } else {
            unlink(done.finalPath.c_str());
        }
    }
}

bool StagedFiles::Commit() {
    if (!stagingFailed_ && Stopped()) failure_ = "stopped before the files were complete";
    if (stagingFailed_ || Stopped()) {
        Discard();
        return false;
    }
    if (entries_.empty()) return true;
    // Every file complete on the disk before any takes its final name.
    for (Entry& e : entries_) {
        struct stat status {};
        if (fstat(e.fd, &status) == 0) {
            e.device = status.st_dev;
            e.inode = status.st_ino;
        }
        const bool synced = fsync(e.fd) == 0;
        const int error = errno;
        const bool closed = close(e.fd) == 0;
        e.fd = -1;
        if (!synced || !closed) Fail(e.finalPath, synced ? errno : error);
    }
    if (stagingFailed_) {
        Discard();
        return false;
    }

    std::vector<std::string> directories;
    for (const Entry& e : entries_) directories.push_back(DirectoryOf(e.finalPath));
    if (!journalDirectory_.empty()) directories.push_back(journalDirectory_);
    const std::string primary = journalDirectory_.empty() ? directories.front() : journalDirectory_;
    // Each directory once, however it is spelt, and in one order for every
    // process (that of its device and inode), so that two runs never wait
    // for each other's locks.
    std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> identified;
    for (const std::string& directory : directories) {
        struct stat status {};
        if (stat(directory.c_str(), &status) != 0) {
            Fail(directory + "/", errno);
            Discard();
            return false;
        }
        identified.push_back({{status.st_dev, status.st_ino}, directory});
    }
    std::sort(identified.begin(), identified.end());
    directories.clear();
    for (std::size_t k = 0; k < identified.size(); ++k) {
        if (k == 0 || identified[k].first != identified[k - 1].first) directories.push_back(identified[k].second);
    }
    std::vector<std::unique_ptr<DirectoryLock>> locks;
    for (const std::string& directory : directories) {
        locks.push_back(std::make_unique<DirectoryLock>(directory, stop_));
        if (!locks.back()->Held()) {
            Fail(directory + "/", errno);
            Discard();
            return false;
        }
        Recover(directory);
    }
    if (Stopped()) {
        failure_ = "stopped before the files were moved";
        Discard();
        return false;
    }
    // A temporary's name that no longer holds the file written (another
    // process put something in its place) is not moved into the set.
    for (Entry& e : entries_) {
        struct stat status {};
        if (lstat(e.temporary.c_str(), &status) != 0 || status.st_dev != e.device || status.st_ino != e.inode) {
            failure_ = e.temporary + ": replaced by another file while it was written";
            e.temporary.clear();  // not ours to remove
            Discard();
            return false;
        }
    }

    // A second name for every earlier file, so that a move that fails
    // half-way can put the earlier files back. A directory of that name
    // gets none; the move onto it fails.
    for (Entry& e : entries_) {
        struct stat status {};
        if (lstat(e.finalPath.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
        e.backup = SecondName(e.finalPath, e.backupIsLink);
    }

    // The journal: from here on the new set is the one that stays, even
    // when the process is killed before the moves are made.
    std::string text;
    for (const Entry& e : entries_) {
        text += Absolute(e.finalPath) + '\0' + Absolute(e.temporary) + '\0';
    }
    text += std::string("end") + '\0';
    const std::string journal = primary + "/" + kJournal;
    {
        auto [staging, fd] = CreateUnique(journal);
        bool written = fd >= 0;
        if (written) {
            OutputFile file(fd);
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
            written = file.Close();
            written = written && std::rename(staging.c_str(), journal.c_str()) == 0;
            if (!written) unlink(staging.c_str());
        }
        if (!written) {
            Fail(journal, errno);
            Discard();
            return false;
        }
        SyncDirectory(primary);
    }

    std::vector<std::size_t> moved;
    const bool allMoved = MoveAll(moved);
    if (!allMoved) Undo(moved);
    for (const std::string& directory : directories) SyncDirectory(directory);
    unlink(journal.c_str());
    SyncDirectory(primary);
    Discard();  // the temporaries left on failure, and the second names of replaced files
    return allMoved;
}

void StagedFiles::Discard() {
    for (Entry& entry : entries_) {
        if (entry.fd >= 0) close(entry.fd);
        if (!entry.temporary.empty()) unlink(entry.temporary.c_str());
        if (!entry.backup.empty()) unlink(entry.backup.c_str());
    }
    entries_.clear();
    stagingFailed_ = false;
}

}  // namespace quorvel::detail
