#include "quorvel/text_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <locale>

namespace quorvel::detail {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd, std::function<bool()> stop, FailureReport report)
    : fd_(fd),
      stop_(std::move(stop)),
      report_(std::move(report)),
      buffer_(fd >= 0 ? kBufferBytes : 1),
      failed_(fd < 0) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void DescriptorBuffer::Failed(int error) {
    if (!failed_ && report_) report_(error);
    failed_ = true;
}

DescriptorBuffer::~DescriptorBuffer() {
    if (fd_ >= 0) close(fd_);
}

bool DescriptorBuffer::WriteAll(const char* data, std::size_t size) {
    if (failed_) return false;
    if (stop_ && stop_()) {
        Failed(ECANCELED);
        return false;
    }
    while (size > 0) {
        const ssize_t done = write(fd_, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            Failed(done < 0 ? errno : ENOSPC);
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool DescriptorBuffer::Flush() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return pending == 0 ? !failed_ : WriteAll(buffer_.data(), pending);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Flush()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    const auto n = static_cast<std::size_t>(size);
    const auto room = static_cast<std::size_t>(epptr() - pptr());
    if (n <= room) {
        std::memcpy(pptr(), data, n);
        pbump(static_cast<int>(n));
        return size;
    }
    // Large text goes straight to the file, after what is buffered.
    if (!Flush() || !WriteAll(data, n)) return 0;
    return size;
}

int DescriptorBuffer::sync() { return Flush() ? 0 : -1; }

bool DescriptorBuffer::Close() {
    if (fd_ < 0) return false;
    const bool flushed = Flush();
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) Failed(errno);
    return flushed && !failed_;
}

OutputFile::OutputFile(int fd, std::function<bool()> stop, FailureReport report)
    : std::ostream(nullptr), buffer_(fd, std::move(stop), std::move(report)) {
    rdbuf(&buffer_);
    imbue(std::locale::classic());
    if (fd < 0) setstate(std::ios::badbit);
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    return std::make_unique<OutputFile>(fd);
}

bool OutputFile::Close() {
    if (closed_) return false;
    closed_ = true;
    const bool streamOk = !fail();
    return buffer_.Close() && streamOk;
}

}  // namespace quorvel::detail
