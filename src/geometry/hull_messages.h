#pragma once
#include <cstdio>

// The file that the hull computations of FacetCorners write their messages
// to, opened at the first that needs it and shared by those that follow
// (a file per facet costs more than its hull).
class HullMessages {
public:
    HullMessages() = default;
    ~HullMessages() {
        if (file_ != nullptr) std::fclose(file_);
    }
    HullMessages(const HullMessages&) = delete;
    HullMessages& operator=(const HullMessages&) = delete;
    std::FILE* File() {
        if (file_ == nullptr) file_ = std::tmpfile();
        return file_;
    }

private:
    std::FILE* file_ = nullptr;
};
