#include "cli_harness.h"

#include <cstdint>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cli_test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, the same as an empty file. Binary mode keeps
// the bytes exact for comparisons.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

// Names of regular files directly in the directory; subfolders are neither listed nor entered. The
// error code makes a missing directory give an empty list instead of an exception.
std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    // Iteration order is unspecified, so sorting is what lets callers compare two lists directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string SourcePath(const std::string& relative) { return std::string(QUORVEL_SOURCE_DIR) + "/" + relative; }

void CliTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "quorvel-cli-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void CliTest::TearDown() {
    std::error_code error;
    fs::remove_all(dir_, error);
}

void CliTest::Copy(const std::string& sourceRelative, const std::string& name) const {
    fs::copy_file(SourcePath(sourceRelative), Path(name), fs::copy_options::overwrite_existing);
}

namespace {

// Runs in the child: stdin, stdout and stderr from and to the given files
// (stdin from the descriptor `inFd` when it is not negative).
[[noreturn]] void Exec(const std::string& dir, const std::vector<std::string>& args, const std::string& in,
                       const std::string& out, const std::string& err, int inFd = -1) {
    // Comes before the opens, so relative paths would resolve in dir. Setup failures leave with
    // 126 and a failed execv with 127. _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int fdIn = inFd >= 0 ? inFd : open(in.c_str(), O_RDONLY);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    std::vector<char*> argv;
    std::string program = QUORVEL_CLI_PATH;
    argv.push_back(program.data());
    // execv wants mutable char pointers; the copies own that storage and must not change once argv
    // points into them.
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

std::string LargeCloud() {
    std::uint64_t state = 12345;
    std::string text;
    for (int i = 0; i < 700; ++i) {
        for (int c = 0; c < 3; ++c) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const long value = static_cast<long>((state >> 33) % 20001) - 10000;
            text += std::to_string(value / 1000.0).substr(0, 7) + (c < 2 ? " " : "\n");
        }
    }
    return text;
}

// Folds both ways of ending into one number: an exit code stays as it is, and death by signal 6
// becomes 128 + 6 = 134. A failed wait gives -1.
int CliTest::Wait(int pid) {
    int raw = 0;
    if (waitpid(pid, &raw, 0) != pid) return -1;
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// Returns without waiting, so the caller has to pass the pid to Wait. The two output files stay in
// dir_.
int CliTest::Start(const std::vector<std::string>& args) const {
    const pid_t pid = fork();
    if (pid == 0) Exec(dir_, args, "/dev/null", dir_ + "/.stdout", dir_ + "/.stderr");
    return pid;
}

Invocation CliTest::Run(const std::vector<std::string>& args, const std::string& input) const {
    const std::string in = dir_ + "/.stdin", out = dir_ + "/.stdout", err = dir_ + "/.stderr";
    WriteFile(in, input);
    Invocation result;
    const pid_t pid = fork();
    if (pid == 0) Exec(dir_, args, in, out, err);
    if (pid < 0) return result;
    result.status = Wait(pid);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    // Removing the capture files keeps them out of later FilesIn listings of this directory.
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

Invocation CliTest::RunWithPipedInput(const std::vector<std::string>& args, const std::string& input) const {
    const std::string out = dir_ + "/.stdout", err = dir_ + "/.stderr";
    Invocation result;
    int ends[2];
    if (pipe(ends) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        // While the child held its own copy of the write end, its standard input would never reach
        // end of file.
        close(ends[1]);
        Exec(dir_, args, "", out, err, ends[0]);
    }
    // With the parent's read end closed, a write fails once the child is gone instead of blocking
    // on a full pipe.
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return result;
    }
    // A program that stops reading early must not end this one.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    // Pipe writes may be partial, so the loop advances by what was accepted. Sending everything
    // before waiting cannot deadlock on the child's output, since that goes to files.
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t got = write(ends[1], input.data() + written, input.size() - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        written += static_cast<std::size_t>(got);
    }
    // Must precede Wait: a child reading to end of file would otherwise never finish.
    close(ends[1]);
    signal(SIGPIPE, previous);
    result.status = Wait(pid);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

::testing::AssertionResult SameFiles(const std::string& expected, const std::string& actual,
                                     const std::vector<std::string>& ignored) {
    auto listed = [&](const std::string& directory) {
        std::vector<std::string> names;
        for (const std::string& name : FilesIn(directory)) {
            if (std::find(ignored.begin(), ignored.end(), name) == ignored.end()) names.push_back(name);
        }
        return names;
    };
    const std::vector<std::string> want = listed(expected), got = listed(actual);
    // Two empty directories would compare equal, so an empty expected side counts as a failure.
    if (want.empty()) return ::testing::AssertionFailure() << expected << " holds no files";
    if (want != got) {
        auto join = [](const std::vector<std::string>& names) {
            std::string text;
            for (const auto& n : names) text += " " + n;
            return text;
        };
        return ::testing::AssertionFailure()
               << expected << " holds" << join(want) << " but " << actual << " holds" << join(got);
    }
    for (const std::string& name : want) {
        if (ReadFile(expected + "/" + name) != ReadFile(actual + "/" + name)) {
            return ::testing::AssertionFailure() << name << " differs between " << expected << " and " << actual;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace cli_test
