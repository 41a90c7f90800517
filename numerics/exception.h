#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrine {

// Root of every error the program raises; the message is shown to the user as it stands.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

  private:
    std::string message_;
};

// A floating-point fault: division by zero, an invalid operation or an overflow.
// Faults are errors here; no infinity or NaN is ever handed on.
class EMathError : public Exception {
  public:
    using Exception::Exception;
};

// Text that is not a number, a format that cannot take its value.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace kestrine
