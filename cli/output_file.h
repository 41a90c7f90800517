#pragma once

#include <array>
#include <ostream>
#include <streambuf>

// Standard output for kestrine-cli: a buffered descriptor that remembers why a write failed,
// so that the failure can be reported with its reason however late it is noticed.
namespace kestrine::cli {

class OutputFile : public std::streambuf {
  public:
    explicit OutputFile(int fd);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The errno of the first failed write, 0 while every write has succeeded.
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    int fd_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_;
};

// The reason the stream's output failed, when it goes to an OutputFile; 0 otherwise.
int OutputErrorReason(const std::ostream& out);

}  // namespace kestrine::cli
