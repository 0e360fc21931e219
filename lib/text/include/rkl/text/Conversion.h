// Number <-> text conversions and the time-interval reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rkl {

// Decimal text, "-" before a negative value; no leading zeros, no grouping.
std::u16string Int32ToStr(std::int32_t value);
std::u16string Int64ToStr(std::int64_t value);
std::u16string UInt32ToStr(std::uint32_t value);
std::u16string UInt64ToStr(std::uint64_t value);

// Text to double with "," or "." as the decimal separator: optional blanks, sign, digits, one
// separator and digits, an exponent ("e"/"E", optional sign, at least one digit), optional blanks.
// Either run of digits may be empty, even both («.» is 0, «-.5» is -0.5), but the mantissa needs
// a digit or the separator («-» and «e5» fail). No thousands separator, no "nan"/"inf", only the
// digits 0-9. A magnitude above 1.7e308 is rejected; one below the smallest double reads as 0.
// False (value untouched) on failure. Independent of the C locale.
[[nodiscard]] bool TryStrToFloatAnySep(std::u16string_view text, double& value);

// Formats value with a numeric picture (the program uses "0.0"), then puts decimalSeparator in
// place of the locale's and inserts thousandsSeparator into the integer part.
// The picture knows "0" (a required digit), "#" (an optional decimal) and "."; the value is
// rounded to the picture's decimals from its exact binary value, an exact tie to the even digit.
// A leading minus sign is not grouped («-1,234.5»). NaN and infinities give "NAN", "INF", "-INF".
// Example: (1234567, "0.0", ".", ",") gives «1,234,567.0»; (35, "0.0", ".", "") «35.0».
std::u16string FormatFloatWithSeparators(double value, std::u16string_view picture,
                                         std::u16string_view decimalSeparator,
                                         std::u16string_view thousandsSeparator);

// Decimal, "$"/"0x" hexadecimal or "%" binary. Throws EConversionError.
std::uint64_t StrToUInt64(std::u16string_view text);
// Hexadecimal. Throws EConversionError.
std::uint64_t HexToUInt64(std::u16string_view text);
// Binary digits; never fails.
std::uint64_t BinToUInt64(std::u16string_view text);
[[nodiscard]] bool TryStrToUInt64(std::u16string_view text, std::uint64_t& value);
std::uint64_t IntPow(std::uint32_t base, std::int32_t exponent);

// Rounds to nearest, ties to even, as a signed 64-bit integer. Throws EInvalidFloatOperation
// when the rounded value lies outside the signed 64-bit range (NaN included).
std::int64_t RoundToInt64(double value);

enum TTimeIntervalUnit : std::uint8_t {
  tiuMilliseconds = 0,
  tiuSeconds = 1,
  tiuMinutes = 2,
  tiuHours = 3,
  tiuDays = 4,
};

// «1.5s», «250», «2m», «0x10», ... to milliseconds. The text is lower-cased and trimmed, loses
// one leading and one trailing double quote and every blank; a suffix "ms", "s", "m", "h" or "d"
// (tested in that order) gives the unit, else defaultUnit. "$"/"0x" hexadecimal and "%" binary
// numbers are whole; others may have a fraction and an exponent. The product is rounded half to
// even; a negative result is stored as its two's complement.
// False (output untouched) when the text is no interval. Throws EFloatOverflow when the product
// exceeds the largest double, EInvalidFloatOperation when the rounded value does not fit int64.
[[nodiscard]] bool TryParseTimeInterval(std::u16string_view text, std::uint64_t& milliseconds,
                                        TTimeIntervalUnit defaultUnit);

// Kept for the launcher's window-handle values; not part of the stable surface.
// Text to a signed 32-bit integer, with the hexadecimal marks of the unsigned readers above but
// blanks only in front and a sign of its own: leading blanks, an optional sign, then decimal digits
// (within the signed 32-bit range) or a hexadecimal mark ("$", "x", "X", "0x", "0X") with one to
// eight hexadecimal digits; nothing may follow, and there is no binary form. 80000000 to FFFFFFFF
// become the negative numbers with the same bits, and "-" negates the result. False (value
// untouched) when the text is no such number.
//
//   TryStrToInt32(u"-$10", v)       // true, v == -16
//   TryStrToInt32(u"$FFFFFFFF", v)  // true, v == -1
[[nodiscard]] bool TryStrToInt32(std::u16string_view text, std::int32_t& value);

}  // namespace rkl
