// Number <-> text conversions and the time-interval reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::u16string Int32ToStr(std::int32_t value);
std::u16string UInt32ToStr(std::uint32_t value);
std::u16string UInt64ToStr(std::uint64_t value);

// Text to double with "," or "." as the decimal separator. False (value untouched) on failure.
[[nodiscard]] bool TryStrToFloatAnySep(std::u16string_view text, double& value);

// Formats value with a numeric picture (the program uses "0.0"), then puts decimalSeparator in
// place of the locale's and inserts thousandsSeparator into the integer part.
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

// «1.5s», «250», «2m», «0x10», ... to milliseconds. False (output untouched) when the text is
// no interval; throws EFloatOverflow / EInvalidFloatOperation when the value is too large.
[[nodiscard]] bool TryParseTimeInterval(std::u16string_view text, std::uint64_t& milliseconds,
                                        TTimeIntervalUnit defaultUnit);
