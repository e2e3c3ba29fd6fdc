#include "engine/storage/joined_threads.h"

#include <system_error>
#include <utility>

JoinedThreads::~JoinedThreads() {
    bool running = false;
    for (const std::thread& t : threads_) running = running || t.joinable();
    if (running && stop_) stop_();
    Join();
}

bool JoinedThreads::Start(std::function<void()> work) {
    try {
        threads_.emplace_back(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void JoinedThreads::Join() {
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}
