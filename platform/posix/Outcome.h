// The one result type of the POSIX shell: a value, or the Failure that stands in its place.
// Every step of a launch (the directory check, the item lookup, the command choice, the start)
// answers with one; only the shell's entry points turn a Failure into what the Windows call
// reports (the success flag, the code in InstApp, the last-error code).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace rkl::platform::posix {

// What a launch failed with: the shell's own code (SE_ERR_, or 0 for none) and the system's
// error number (0 for none).
struct Failure {
  std::intptr_t InstApp = 0;
  std::uint32_t Error = 0;

  friend bool operator==(const Failure&, const Failure&) = default;
};

// A value of T, or the Failure that took its place. Test it like a pointer before using it:
//
//   Outcome<Item> item = FindItem(...);
//   if (!item) return item.Error();
//   use(*item);
template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value)
      : Value_(std::move(value)) {}  // NOLINT: implicit, so that `return value;` reads plainly
  Outcome(Failure failure) : Failure_(failure) {}  // NOLINT

  explicit operator bool() const { return Value_.has_value(); }

  T& operator*() { return *Value_; }
  const T& operator*() const { return *Value_; }
  T* operator->() { return &*Value_; }
  const T* operator->() const { return &*Value_; }

  // The failure; meaningful only when there is no value.
  const Failure& Error() const { return Failure_; }

 private:
  std::optional<T> Value_;
  Failure Failure_;
};

// A step that yields nothing but may fail. Default-constructed, it succeeded.
template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Failure failure) : Failed_(true), Failure_(failure) {}  // NOLINT

  explicit operator bool() const { return !Failed_; }
  const Failure& Error() const { return Failure_; }

 private:
  bool Failed_ = false;
  Failure Failure_;
};

}  // namespace rkl::platform::posix
