// Progress and interruption of a computation that takes a few seconds: the
// progress line appears on a terminal and nowhere else, and Ctrl-C stops
// the computation with its own status.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fcntl.h>
#include <thread>
#include "cli_harness.h"

namespace cli_test {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kLongRun{"region", "cloud.txt", "--notion", "zonoid", "--alpha", "0.3", "--out", "o"};

// The output directory appears once the command has read its input and
// handles Ctrl-C; the interrupt sent then stops the walk at its next progress
// call, however slowly a busy machine runs the command.
TEST_F(CliTest, InterruptStopsTheComputationAndShowsNoProgressOffTerminal) {
    Write("cloud.txt", LargeCloud());
    const int pid = Start(kLongRun);
    ASSERT_GT(pid, 0);
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::is_directory(Path("o")) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::is_directory(Path("o"))) << "the computation did not begin";
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 20);
    const std::string err = Read(".stderr");
    EXPECT_NE(err.find("interrupted; nothing was written, earlier files stay as they were"), std::string::npos)
        << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    EXPECT_EQ(err.find("facets,"), std::string::npos) << err;
    EXPECT_EQ(Read(".stdout"), "");
    EXPECT_TRUE(FilesIn(Path("o")).empty());
}

TEST_F(CliTest, ProgressLineOnATerminalIsClearedAtTheEnd) {
    Write("cloud.txt", LargeCloud());
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // stderr stays on the terminal; stdout goes to a file.
        if (chdir(dir_.c_str()) != 0) _exit(126);
        const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        std::vector<std::string> args(kLongRun);
        std::string program = QUORVEL_CLI_PATH;
        std::vector<char*> argv{program.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string screen;
    // Reads what the terminal shows until `until`, or until `stop` is seen;
    // false when the terminal closed, that is when the program ended.
    auto drain = [&](Clock::time_point until, const std::string& stop) {
        char buffer[4096];
        while (Clock::now() < until) {
            if (!stop.empty() && screen.find(stop) != std::string::npos) return true;
            pollfd fd{master, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) return false;
            screen.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    };
    // Nothing within the first second; then the line is drawn.
    drain(Clock::now() + std::chrono::milliseconds(700), "");
    EXPECT_EQ(screen.find("facets"), std::string::npos) << screen;
    // Interrupted in the walk: a line of the writing phase comes too late.
    const bool running = drain(Clock::now() + std::chrono::seconds(10), ": walk, ");
    ASSERT_TRUE(running) << "the computation ended before its progress could be seen";
    kill(pid, SIGINT);
    drain(Clock::now() + std::chrono::seconds(20), "");
    int raw = 0;
    waitpid(pid, &raw, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 20) << raw;
    EXPECT_NE(screen.find("\rquorvel: zonoid, alpha 0.3: "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" facets, "), std::string::npos) << screen;
    // Cleared (back to the line's start, erase) before the error is shown.
    const auto cleared = screen.find("\r\033[K");
    const auto error = screen.find("error:");
    ASSERT_NE(cleared, std::string::npos) << screen;
    EXPECT_LT(cleared, error) << screen;
}

}  // namespace
}  // namespace cli_test
