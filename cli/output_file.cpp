/*
 * Collects stream output in a fixed buffer and passes it to a descriptor when the buffer fills or
 * the stream is flushed. Both paths share one drain step, which keeps the errno of the first
 * failure and refuses all later output. Destruction does not drain, so the owner must flush last,
 * as main does.
 */
#include "cli/output_file.h"

#include <unistd.h>

#include <cerrno>

namespace kestrine::cli {

OutputFile::OutputFile(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputFile::int_type OutputFile::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputFile::sync() {
    return Drain() ? 0 : -1;
}

// After the first failure nothing more is written: the output is already incomplete.
bool OutputFile::Drain() {
    if (error_ != 0) return false;
    for (const char* p = pbase(); p < pptr();) {
        const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
        if (n < 0) {
            // Interrupted before any byte was taken: p has not moved, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        p += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

int OutputErrorReason(const std::ostream& out) {
    const auto* file = dynamic_cast<const OutputFile*>(out.rdbuf());
    return file ? file->Error() : 0;
}

}  // namespace kestrine::cli
