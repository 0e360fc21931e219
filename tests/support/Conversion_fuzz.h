// The properties of the conversion fuzz target, shared with the unit tests.
//
// Properties:
// - StrToUInt64 and HexToUInt64 return or raise EConversionError with their message, nothing
//   else; TryStrToUInt64 agrees with StrToUInt64 and leaves its output alone on failure; a text
//   of decimal digits reads as its value; decimal, hexadecimal and binary texts of the value
//   read back as the value;
// - TryStrToFloatAnySep never raises, leaves its output alone on failure, and on a text in the
//   number syntax agrees with a correctly rounded reading of it;
// - TryParseTimeInterval returns, or raises only EInvalidFloatOperation or EFloatOverflow, and
//   leaves its output alone on failure; whole numbers of milliseconds and seconds read exactly;
// - FormatFloatWithSeparators never raises; "0.0" gives one decimal within half a tenth of the
//   value; the decimal separator is replaced and the thousands separator only inserted between
//   groups of three digits.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>

namespace conversion_fuzz {

inline constexpr std::uint64_t kSentinel = 0xA5A5A5A5A5A5A5A5u;
inline constexpr double kSentinelDouble = -12345.678;

inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

[[noreturn]] inline void UndocumentedError(const char* function, std::u16string_view text) {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const rkl::ERKLError& e) {
    what = Narrow(e.KindName()) + ": " + Narrow(e.Message());
  } catch (const std::exception& e) {
    what = std::string("std::exception: ") + e.what();
  } catch (...) {
  }
  FuzzFail(std::string(function) + " raised an undocumented error (" + what + ") for " +
           Show(text));
}

inline std::u16string Hex(std::uint64_t v) {
  std::u16string out;
  for (int shift = 60; shift >= 0; shift -= 4) out += u"0123456789abcdef"[(v >> shift) & 0xF];
  return out;
}

inline std::u16string Binary(std::uint64_t v) {
  std::u16string out;
  for (int bit = 63; bit >= 0; --bit) out += ((v >> bit) & 1) != 0 ? u'1' : u'0';
  return out;
}

inline bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads a text of the number syntax ([blanks][sign]digits[sep digits][e[sign]digits][blanks],
// sep "," or ".") with std::from_chars. Returns false when the text is not of that syntax or has
// no mantissa digit (a lone separator reads as 0, which from_chars does not share).
// `outOfRange` is set when the value is beyond what a double holds (or below its smallest).
inline bool ReferenceFloat(std::u16string_view text, double& value, bool& outOfRange) {
  std::string s;
  for (char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-' || c == u'.' ||
          c == u',' || c == u'e' || c == u'E')) {
      return false;
    }
    s += c == u',' ? '.' : static_cast<char>(c);
  }
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  if (s[0] == '+') {
    s.erase(0, 1);
    if (s.empty() || s[0] == '-') return false;
  }
  const std::size_t mantissaEnd = s.find_first_of("eE");
  if (s.substr(0, mantissaEnd).find_first_of("0123456789") == std::string::npos) return false;
  value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value,
                                   std::chars_format::general);
  if (res.ptr != s.data() + s.size()) return false;
  outOfRange = res.ec == std::errc::result_out_of_range;
  return res.ec == std::errc() || outOfRange;
}

inline void CheckUnsigned(std::u16string_view text) {
  std::uint64_t value = 0;
  bool ok = false;
  try {
    value = rkl::StrToUInt64(text);
    ok = true;
  } catch (const rkl::EConversionError& e) {
    const bool own = e.Message() ==
                     u"StrToUInt64: Cannot convert \"" + std::u16string(text) + u"\" to UInt64";
    const bool hex = e.Message().rfind(u"HexToUInt64: Cannot convert \"", 0) == 0;
    FUZZ_CHECK(own || hex, "StrToUInt64 message " + Show(e.Message()));
  } catch (...) {
    UndocumentedError("StrToUInt64", text);
  }
  std::uint64_t tried = kSentinel;
  FUZZ_CHECK(rkl::TryStrToUInt64(text, tried) == ok && tried == (ok ? value : kSentinel),
             "TryStrToUInt64 disagrees with StrToUInt64 for " + Show(text));

  // Decimal digits (blanks anywhere) read as their value, or fail beyond 2^64 - 1.
  const std::u16string compact = rkl::RemoveSpaces(text);
  if (!compact.empty() && compact.size() <= 40 &&
      compact.find_first_not_of(u"0123456789") == std::u16string::npos) {
    std::uint64_t expected = 0;
    bool fits = true;
    for (char16_t c : compact) {
      const std::uint64_t d = static_cast<std::uint64_t>(c - u'0');
      if (expected > (UINT64_MAX - d) / 10) fits = false;
      expected = expected * 10 + d;
    }
    FUZZ_CHECK(ok == fits && (!fits || value == expected), "decimal text " + Show(text));
  }

  try {
    (void)rkl::HexToUInt64(text);
  } catch (const rkl::EConversionError& e) {
    FUZZ_CHECK(e.Message().rfind(u"HexToUInt64: Cannot convert \"", 0) == 0,
               "HexToUInt64 message " + Show(e.Message()));
  } catch (...) {
    UndocumentedError("HexToUInt64", text);
  }
  (void)rkl::BinToUInt64(text);
}

inline void CheckRoundTrips(std::uint64_t v) {
  try {
    FUZZ_CHECK(rkl::StrToUInt64(rkl::UInt64ToStr(v)) == v,
               "decimal round trip of " + std::to_string(v));
    FUZZ_CHECK(rkl::StrToUInt64(u"0x" + Hex(v)) == v && rkl::StrToUInt64(u"$" + Hex(v)) == v &&
                   rkl::HexToUInt64(Hex(v)) == v,
               "hexadecimal round trip of " + std::to_string(v));
    FUZZ_CHECK(rkl::StrToUInt64(u"%" + Binary(v)) == v && rkl::BinToUInt64(Binary(v)) == v,
               "binary round trip of " + std::to_string(v));
  } catch (const rkl::EConversionError& e) {
    FuzzFail("round trip of " + std::to_string(v) + " raised " + Narrow(e.Message()));
  }
  const auto low32 = static_cast<std::uint32_t>(v);
  FUZZ_CHECK(rkl::UInt32ToStr(low32) == rkl::AsciiToU16(std::to_string(low32)) &&
                 rkl::Int32ToStr(static_cast<std::int32_t>(low32)) ==
                     rkl::AsciiToU16(std::to_string(static_cast<std::int32_t>(low32))),
             "32-bit decimal text of " + std::to_string(low32));
}

inline void CheckFloat(std::u16string_view text) {
  double value = kSentinelDouble;
  bool ok = false;
  try {
    ok = rkl::TryStrToFloatAnySep(text, value);
  } catch (...) {
    UndocumentedError("TryStrToFloatAnySep", text);
  }
  if (!ok) {
    FUZZ_CHECK(SameDouble(value, kSentinelDouble), "failed TryStrToFloatAnySep wrote its output");
  } else {
    FUZZ_CHECK(std::isfinite(value) && std::fabs(value) <= 1.7e308,
               "TryStrToFloatAnySep accepted " + std::to_string(value) + " for " + Show(text));
  }
  double reference = 0;
  bool outOfRange = false;
  if (ReferenceFloat(text, reference, outOfRange)) {
    if (outOfRange) {
      FUZZ_CHECK(!ok || std::fabs(value) < 2.3e-308,
                 "out-of-range text read as " + std::to_string(value) + ": " + Show(text));
    } else if (std::fabs(reference) > 1.7e308) {
      FUZZ_CHECK(!ok, "text beyond 1.7e308 accepted: " + Show(text));
    } else {
      FUZZ_CHECK(ok && SameDouble(value, reference),
                 "TryStrToFloatAnySep " +
                     std::string(ok ? "read " + std::to_string(value) : "rejected") + " for " +
                     Show(text) + ", a correct reading is " + std::to_string(reference));
    }
  }
}

inline void CheckInterval(std::u16string_view text, rkl::TTimeIntervalUnit unit) {
  std::uint64_t ms = kSentinel;
  bool ok = false;
  try {
    ok = rkl::TryParseTimeInterval(text, ms, unit);
  } catch (const rkl::EInvalidFloatOperation&) {
    FUZZ_CHECK(ms == kSentinel, "raising TryParseTimeInterval wrote its output");
    return;
  } catch (const rkl::EFloatOverflow&) {
    FUZZ_CHECK(ms == kSentinel, "raising TryParseTimeInterval wrote its output");
    return;
  } catch (...) {
    UndocumentedError("TryParseTimeInterval", text);
  }
  if (!ok)
    FUZZ_CHECK(ms == kSentinel, "failed TryParseTimeInterval wrote its output for " + Show(text));
}

inline void CheckIntervalValues(std::uint64_t v) {
  const std::uint64_t whole = v % (std::uint64_t{1} << 53);
  std::uint64_t ms = 0;
  try {
    FUZZ_CHECK(
        rkl::TryParseTimeInterval(rkl::UInt64ToStr(whole), ms, rkl::tiuMilliseconds) && ms == whole,
        "interval " + std::to_string(whole) + " gave " + std::to_string(ms));
    const std::uint64_t seconds = whole / 1024;
    FUZZ_CHECK(
        rkl::TryParseTimeInterval(rkl::UInt64ToStr(seconds) + u"s", ms, rkl::tiuMilliseconds) &&
            ms == seconds * 1000,
        "interval " + std::to_string(seconds) + "s gave " + std::to_string(ms));
  } catch (const rkl::ERKLError& e) {
    FuzzFail("interval of " + std::to_string(whole) + " raised " + Narrow(e.Message()));
  }
}

inline void CheckFormat(double value, std::uint8_t selector) {
  static constexpr std::u16string_view kDecimal[] = {u".", u",", u"", u"::"};
  static constexpr std::u16string_view kThousands[] = {u",", u" ", u"'", u"ab", u"\u00A0", u"."};
  const std::u16string_view decimal = kDecimal[selector % 4];
  const std::u16string_view thousands = kThousands[(selector / 4) % 6];
  std::u16string plain;
  std::u16string withDecimal;
  std::u16string grouped;
  try {
    plain = rkl::FormatFloatWithSeparators(value, u"0.0", u".", u"");
    withDecimal = rkl::FormatFloatWithSeparators(value, u"0.0", decimal, u"");
    grouped = rkl::FormatFloatWithSeparators(value, u"0.0", u"/", thousands);
    (void)rkl::FormatFloatWithSeparators(value, u"#.##", decimal, thousands);
  } catch (...) {
    UndocumentedError("FormatFloatWithSeparators", u"");
  }
  if (!std::isfinite(value)) return;

  const std::string s = Narrow(plain);
  const std::size_t point = s.find('.');
  const std::size_t digitsFrom = (!s.empty() && s[0] == '-') ? 1 : 0;
  FUZZ_CHECK(point != std::string::npos && point > digitsFrom && point + 2 == s.size() &&
                 s.find_first_not_of("0123456789", digitsFrom) == point &&
                 s.find_first_not_of("0123456789", point + 1) == std::string::npos,
             "\"0.0\" formatted " + std::to_string(value) + " as " + Show(plain));
  double back = 0;
  (void)std::from_chars(s.data(), s.data() + s.size(), back);
  FUZZ_CHECK(std::fabs(back - value) <= 0.05 + std::fabs(value) * 1e-15,
             "\"0.0\" formatted " + std::to_string(value) + " as " + Show(plain));

  std::u16string expectedDecimal = plain;
  expectedDecimal.replace(point, 1, decimal);
  FUZZ_CHECK(withDecimal == expectedDecimal,
             "decimal separator " + Show(decimal) + ": " + Show(withDecimal));

  // Grouped with "/" as the decimal separator, so that no separator can be mistaken for another.
  std::u16string expectedGrouped = plain;
  expectedGrouped[point] = u'/';
  const std::u16string ungrouped = rkl::ReplaceAll(grouped, thousands, u"", false);
  std::size_t count = 0;
  for (std::size_t at = grouped.find(thousands); at != std::u16string::npos;
       at = grouped.find(thousands, at + thousands.size())) {
    ++count;
  }
  const std::size_t digits = point - digitsFrom;
  FUZZ_CHECK(
      ungrouped == expectedGrouped && count == (digits - 1) / 3,
      "thousands separator " + Show(thousands) + ": " + Show(grouped) + " for " + Show(plain));
}

}  // namespace conversion_fuzz
