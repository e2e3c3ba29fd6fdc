#pragma once
// Threads that are joined when their holder goes, however the work that
// started them ends (a return, an exception): the holder first tells their
// work to stop, so that waiting for them does not wait for the whole work.
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class JoinedThreads {
public:
    // `stop`, when given, is called before threads still running are joined
    // on leaving.
    explicit JoinedThreads(std::function<void()> stop = nullptr) : stop_(std::move(stop)) {}
    JoinedThreads(const JoinedThreads&) = delete;
    JoinedThreads& operator=(const JoinedThreads&) = delete;
    ~JoinedThreads();

    // Runs work on a thread of its own; false when no more threads can be
    // had (those started, and the caller, then share the work).
    bool Start(std::function<void()> work);
    // Waits for every thread started.
    void Join();
    // The threads started.
    std::size_t Count() const { return threads_.size(); }

private:
    std::function<void()> stop_;
    std::vector<std::thread> threads_;
};
