// The program's family of errors that may escape to the top-level report. Each carries the
// name of its kind (printed before the message) and a message; what() gives the message as
// UTF-8 for tools that expect std::exception.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace rkl {

class ERKLError : public std::exception {
 public:
  ERKLError(std::u16string_view kindName, std::u16string message);
  const std::u16string& KindName() const noexcept { return KindName_; }
  const std::u16string& Message() const noexcept { return Message_; }
  const char* what() const noexcept override { return What_.c_str(); }

 private:
  std::u16string KindName_;
  std::u16string Message_;
  std::string What_;
};

// A text could not be converted to a number (StrToUInt64, HexToUInt64).
class EConversionError : public ERKLError {
 public:
  explicit EConversionError(std::u16string message)
      : ERKLError(u"EConversionError", std::move(message)) {}
};

// Floating-point invalid operation, e.g. a double rounded to an integer outside its range.
class EInvalidFloatOperation : public ERKLError {
 public:
  EInvalidFloatOperation()
      : ERKLError(u"EInvalidFloatOperation", u"Invalid floating point operation") {}
};

// Floating-point overflow: a result beyond the largest double.
class EFloatOverflow : public ERKLError {
 public:
  EFloatOverflow() : ERKLError(u"EFloatOverflow", u"Floating point overflow") {}
};

// A write to standard output failed (closed pipe, full disk, closed handle).
class EInputOutputError : public ERKLError {
 public:
  explicit EInputOutputError(std::u16string message)
      : ERKLError(u"EInputOutputError", std::move(message)) {}
};

// Names the kind and message of anything caught at the top level: an ERKLError as itself,
// std::bad_alloc as "EOutOfMemory: Out of memory", any other std::exception as
// "EUnexpectedError" with its what() text.
struct ErrorReport {
  std::u16string KindName;
  std::u16string Message;
};
ErrorReport DescribeCurrentException();

}  // namespace rkl
