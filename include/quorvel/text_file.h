#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>
#include "quorvel/export.h"

namespace quorvel::detail {

// What a file reports when it fails: the error number (ECANCELED when a stop
// request ended it).
using FailureReport = std::function<void(int error)>;

// A buffer that writes to a file descriptor it owns. Once a write fails, or
// the stop request (when given) answers true at a flush, it writes nothing
// more, and reports the failure once.
class QUORVEL_API DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer(int fd, std::function<bool()> stop, FailureReport report);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // Writes what is buffered and closes the descriptor; true when it was
    // open and every write and the close succeeded.
    bool Close();
    bool Failed() const { return failed_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool Flush();
    bool WriteAll(const char* data, std::size_t size);
    void Failed(int error);

    int fd_;
    std::function<bool()> stop_;
    FailureReport report_;
    std::vector<char> buffer_;
    bool failed_;
};

// A text file written through a descriptor, with the stream's default number
// format (six significant digits, general notation) and a decimal point
// whatever the process locale. A file that could not be created gives a
// failed stream whose writes are skipped.
class QUORVEL_API OutputFile : public std::ostream {
public:
    // Writes to `fd` (owned; -1: a failed stream).
    explicit OutputFile(int fd, std::function<bool()> stop = {}, FailureReport report = {});
    // Creates or truncates `path`, never through a symbolic link at its end.
    static std::unique_ptr<OutputFile> Create(const std::string& path);

    // Closes the file; true when it had been opened and every write and the
    // close succeeded.
    bool Close();

private:
    DescriptorBuffer buffer_;
    bool closed_ = false;
};

}  // namespace quorvel::detail
