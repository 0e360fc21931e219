// What every fuzz target shares: reading the input bytes, failing a property check, and
// printing UTF-16 texts in failure messages.
//
// Each target defines LLVMFuzzerTestOneInput. It is linked either with libFuzzer and
// FuzzFail-libfuzzer.cpp (a failed check aborts, so libFuzzer saves the input), or with
// ReplayMain.cpp, which feeds every file of a corpus directory to it as an ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reports a broken property and does not return. libFuzzer builds print the message and abort;
// the replay build throws a FuzzCheckFailure that the replay main catches, so that one run can
// report every failing input.
[[noreturn]] void FuzzFail(const std::string& message);

// Thrown by the replay build's FuzzFail. Deliberately not a std::exception, so that no handler
// in the code under test or in a target can swallow it by accident.
struct FuzzCheckFailure {
  std::string Message;
};

// The message is built only when the check fails.
#define FUZZ_CHECK(condition, message)                                                     \
  do {                                                                                     \
    if (!(condition)) FuzzFail(std::string("check failed: " #condition "\n") + (message)); \
  } while (0)

// The input as a few leading parameter bytes followed by UTF-16 text: each pair of bytes is one
// code unit, low byte first, so unpaired surrogates and NULs occur like any other unit. An odd
// last byte is dropped. Bytes taken past the end read as 0.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : Data_(data), Size_(size) {}

  std::uint8_t TakeByte() { return Pos_ < Size_ ? Data_[Pos_++] : 0; }

  std::u16string TakeRestAsText() {
    std::u16string text;
    text.reserve((Size_ - Pos_) / 2);
    while (Pos_ + 1 < Size_) {
      text.push_back(static_cast<char16_t>(Data_[Pos_] | (Data_[Pos_ + 1] << 8)));
      Pos_ += 2;
    }
    Pos_ = Size_;
    return text;
  }

 private:
  const std::uint8_t* Data_;
  std::size_t Size_;
  std::size_t Pos_ = 0;
};

// A UTF-16 text for a failure message: printable ASCII as it is, everything else (and the
// backslash) as \uXXXX; long texts are cut in the middle.
inline std::string Show(std::u16string_view text) {
  constexpr std::size_t kMaxShown = 400;
  std::string out = "\"";
  auto put = [&out](char16_t c) {
    if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'"') {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  };
  if (text.size() <= kMaxShown) {
    for (char16_t c : text) put(c);
  } else {
    for (char16_t c : text.substr(0, kMaxShown / 2)) put(c);
    out += "\"...(" + std::to_string(text.size() - kMaxShown) + " units)...\"";
    for (char16_t c : text.substr(text.size() - kMaxShown / 2)) put(c);
  }
  return out + "\"";
}

// The text without the characters of code 0 to 32 (blanks, line breaks and other control
// characters: the set every trim of this program removes).
inline std::u16string WithoutTrimChars(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c > u' ') out.push_back(c);
  }
  return out;
}

// The text cut at every U+0000 into the pieces of an argument list (an empty text is one empty
// piece, and so is what stands between two NULs in a row).
inline std::vector<std::u16string> SplitAtNul(std::u16string_view text) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = text.find(u'\0', start);
    pieces.emplace_back(text.substr(start, nul == std::u16string_view::npos ? nul : nul - start));
    if (nul == std::u16string_view::npos) return pieces;
    start = nul + 1;
  }
}
