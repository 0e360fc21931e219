// Number <-> text conversions and the time-interval reader.
//
// Nothing here goes through the C library's locale: numbers are read by our own scanner and
// turned into doubles with std::from_chars, and formatted with std::to_chars. The user's
// decimal separator (GetDecimalSeparator) is applied by hand where the rules ask for it, so a
// process whose C locale writes "1,5" reads and writes the same values as any other.
#include <rkl/text/Conversion.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>

namespace rkl {

namespace {

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

template <typename T>
std::u16string ToDecimal(T value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return AsciiToU16(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// The unsigned integer reading shared by StrToUInt64 and HexToUInt64: leading blanks, an optional
// "+" (or "-" followed by zero digits only), "$", "x", "X", "0x" or "0X" for hexadecimal, then at
// least one digit up to the very end of the text, and a value that fits in 64 bits.
bool ReadUnsigned(std::u16string_view text, std::uint64_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return false;

  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t result = 0;
  for (; i < text.size(); ++i) {
    if (hex) {
      const int d = HexDigitValue(text[i]);
      if (d < 0) return false;
      if (result > (kMax >> 4)) return false;  // a 17th significant digit
      result = (result << 4) | static_cast<std::uint64_t>(d);
    } else {
      if (!IsDecimalDigit(text[i])) return false;
      const auto d = static_cast<std::uint64_t>(text[i] - u'0');
      if (result > (kMax - d) / 10) return false;
      result = result * 10 + d;
    }
  }
  if (negative && result != 0) return false;
  value = result;
  return true;
}

std::u16string CannotConvert(std::u16string_view function, std::u16string_view text) {
  std::u16string message(function);
  message += u": Cannot convert \"";
  message += text;
  message += u"\" to UInt64";
  return message;
}

// Reads [blanks][sign][digits][sep digits][(e|E)[sign]digits][blanks], where sep is any of the
// characters in `separators`. The mantissa needs a digit or the separator; the exponent needs a
// digit. On success `value` is the correctly rounded double (infinite when beyond the range):
// the number is handed to std::from_chars in the form it reads, which rounds correctly whatever
// the number of digits.
bool ScanFloat(std::u16string_view text, std::u16string_view separators, double& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }

  std::string number = "0";  // a leading zero, so that «.5» reads as «0.5»
  // The power of ten of the first significant digit, plus one: tells a value too large for a
  // double from one too small when from_chars gives neither.
  std::int64_t scale = 0;
  bool significant = false;
  bool sawMantissa = false;
  while (i < n && IsDecimalDigit(text[i])) {
    sawMantissa = true;
    significant = significant || text[i] != u'0';
    if (significant) ++scale;
    number += static_cast<char>(text[i++]);
  }
  if (i < n && separators.find(text[i]) != std::u16string_view::npos) {
    sawMantissa = true;
    number += '.';
    ++i;
    while (i < n && IsDecimalDigit(text[i])) {
      if (!significant && text[i] == u'0') --scale;
      significant = significant || text[i] != u'0';
      number += static_cast<char>(text[i++]);
    }
  }
  if (!sawMantissa) return false;

  std::int64_t exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      negativeExponent = text[i] == u'-';
      ++i;
    }
    if (i >= n || !IsDecimalDigit(text[i])) return false;
    // Saturates far beyond any exponent that can matter, so a 400-digit exponent cannot overflow.
    constexpr std::int64_t kExponentCap = 1'000'000'000;
    while (i < n && IsDecimalDigit(text[i])) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - u'0');
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  while (i < n && text[i] == u' ') ++i;
  if (i != n) return false;

  double magnitude = 0.0;
  if (!significant || scale + exponent < -400) {
    magnitude = 0.0;
  } else if (scale + exponent > 400) {
    magnitude = std::numeric_limits<double>::infinity();
  } else {
    number += 'e';
    number += std::to_string(exponent);
    const auto res = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    if (res.ec == std::errc::result_out_of_range) {
      magnitude = scale + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
      return false;
    }
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// Formats with a numeric picture made of "0" (a required digit), "#" (an optional digit) and one
// "." (the decimal separator); other characters of the picture are ignored. The value is rounded
// to the picture's decimals from its exact binary value (an exact tie goes to the even digit).
std::u16string FormatPicture(double value, std::u16string_view picture, char16_t decimalSeparator) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";

  int minIntDigits = 0;
  int fixedDecimals = 0;
  int optionalDecimals = 0;
  bool afterPoint = false;
  for (const char16_t c : picture) {
    if (c == u'.') {
      afterPoint = true;
    } else if (c == u'0') {
      (afterPoint ? fixedDecimals : minIntDigits) += 1;
    } else if (c == u'#' && afterPoint) {
      ++optionalDecimals;
    }
  }
  const int decimals = fixedDecimals + optionalDecimals;
  if (minIntDigits == 0 && decimals == 0 && picture.find(u'#') == std::u16string_view::npos) {
    minIntDigits = 1;  // a picture without digit placeholders still shows the number
  }

  // 309 integer digits at most, plus sign, point and decimals.
  std::string text(400 + static_cast<std::size_t>(decimals), '\0');
  const auto res = std::to_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::fixed, decimals);
  text.resize(static_cast<std::size_t>(res.ptr - text.data()));

  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  std::string intPart = text.substr(0, text.find('.'));
  std::string fracPart = text.find('.') == std::string::npos ? std::string()
                                                             : text.substr(text.find('.') + 1);
  while (static_cast<int>(fracPart.size()) > fixedDecimals && !fracPart.empty() &&
         fracPart.back() == '0') {
    fracPart.pop_back();
  }
  if (intPart == "0" && minIntDigits == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < minIntDigits) intPart.insert(0, 1, '0');
  if (intPart.find_first_not_of('0') == std::string::npos &&
      fracPart.find_first_not_of('0') == std::string::npos) {
    negative = false;  // no "-0.0"
  }

  std::u16string out;
  if (negative) out += u'-';
  out += AsciiToU16(intPart);
  if (!fracPart.empty()) {
    out += decimalSeparator;
    out += AsciiToU16(fracPart);
  }
  return out;
}

double TimeUnitFactor(int unit) {
  switch (unit) {
    case tiuSeconds: return 1000.0;
    case tiuMinutes: return 60000.0;
    case tiuHours: return 3600000.0;
    case tiuDays: return 86400000.0;
    default: return 1.0;
  }
}

}  // namespace

std::u16string Int32ToStr(std::int32_t value) { return ToDecimal(value); }
std::u16string Int64ToStr(std::int64_t value) { return ToDecimal(value); }
std::u16string UInt32ToStr(std::uint32_t value) { return ToDecimal(value); }
std::u16string UInt64ToStr(std::uint64_t value) { return ToDecimal(value); }

bool TryStrToFloatAnySep(std::u16string_view text, double& value) {
  // Both "," and "." stand for the user's decimal separator, so all three are read as one.
  const char16_t localSeparator = GetDecimalSeparator();
  const char16_t separators[] = {u',', u'.', localSeparator};
  double result = 0.0;
  if (!ScanFloat(text, std::u16string_view(separators, 3), result)) return false;
  if (std::fabs(result) > 1.7e308) return false;
  value = result;
  return true;
}

std::u16string FormatFloatWithSeparators(double value, std::u16string_view picture,
                                         std::u16string_view decimalSeparator,
                                         std::u16string_view thousandsSeparator) {
  const char16_t localSeparator = GetDecimalSeparator();
  std::u16string text = FormatPicture(value, picture, localSeparator);

  const std::size_t localPos = text.find(localSeparator);
  if (localPos != std::u16string::npos) text.replace(localPos, 1, decimalSeparator);

  if (!thousandsSeparator.empty()) {
    // Only the digits are grouped: a leading minus sign is not counted as one of them.
    const std::size_t start = (!text.empty() && text[0] == u'-') ? 1 : 0;
    // Searched after the sign, so that a separator text such as "-" cannot end the integer part
    // before it starts.
    const std::size_t decimalPos = decimalSeparator.empty() ? std::u16string::npos
                                                            : text.find(decimalSeparator, start);
    const std::size_t intEnd = decimalPos == std::u16string::npos ? text.size() : decimalPos;
    const std::size_t n = intEnd - start;
    for (std::size_t i = 1; i <= n / 3; ++i) text.insert(start + n - 3 * i, thousandsSeparator);
    if (text.compare(start, thousandsSeparator.size(), thousandsSeparator) == 0) {
      text.erase(start, thousandsSeparator.size());
    }
  }
  return text;
}

std::uint64_t StrToUInt64(std::u16string_view text) {
  const std::u16string compact = RemoveSpaces(text);
  if (compact.starts_with(u'$')) return HexToUInt64(compact);
  if (compact.starts_with(u'%')) return BinToUInt64(compact);
  if (EqualIgnoringAsciiCase(std::u16string_view(compact).substr(0, 2), u"0x"))
    return HexToUInt64(compact);
  std::uint64_t value = 0;
  if (!ReadUnsigned(compact, value)) throw EConversionError(CannotConvert(u"StrToUInt64", text));
  return value;
}

std::uint64_t HexToUInt64(std::u16string_view text) {
  std::u16string hex(text);
  const std::size_t pos = FindIgnoringAsciiCase(hex, u"0x");
  if (pos != std::u16string::npos) hex.replace(pos, 2, u"$");
  if (!hex.starts_with(u'$')) hex.insert(0, 1, u'$');
  std::uint64_t value = 0;
  if (!ReadUnsigned(hex, value)) throw EConversionError(CannotConvert(u"HexToUInt64", hex));
  return value;
}

std::uint64_t BinToUInt64(std::u16string_view text) {
  // Each "1" is worth 2^k, k being the number of characters after it; the sum wraps modulo 2^64,
  // so only the last 64 characters can contribute.
  std::uint64_t value = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = n - 1 - i;
    if (text[i] == u'1' && k < 64) value += std::uint64_t{1} << k;
  }
  return value;
}

bool TryStrToUInt64(std::u16string_view text, std::uint64_t& value) {
  try {
    value = StrToUInt64(text);
    return true;
  } catch (const ERKLError&) {
    return false;
  }
}

std::uint64_t IntPow(std::uint32_t base, std::int32_t exponent) {
  if (exponent == 0) return 1;
  if (exponent < 0) return base;
  // Square and multiply: the same product modulo 2^64 as exponent - 1 multiplications.
  std::uint64_t result = 1;
  std::uint64_t factor = base;
  auto e = static_cast<std::uint32_t>(exponent);
  while (e != 0) {
    if (e & 1u) result *= factor;
    factor *= factor;
    e >>= 1;
  }
  return result;
}

std::int64_t RoundToInt64(double value) {
  if (std::isnan(value)) throw EInvalidFloatOperation();
  double rounded = std::floor(value);
  const double fraction = value - rounded;  // exact for every finite double
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  // 2^63 is exactly representable; the range check keeps the cast below defined.
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (!(rounded >= -kTwoPow63 && rounded < kTwoPow63)) throw EInvalidFloatOperation();
  return static_cast<std::int64_t>(rounded);
}

bool TryParseTimeInterval(std::u16string_view text, std::uint64_t& milliseconds,
                          TTimeIntervalUnit defaultUnit) {
  std::u16string s = TrimLower(text);
  s = RemovePrefixAndSuffix(s, u"\"", u"\"");
  s = RemoveSpaces(s);

  struct Suffix {
    std::u16string_view Text;
    TTimeIntervalUnit Unit;
  };
  static constexpr Suffix kSuffixes[] = {{u"ms", tiuMilliseconds},
                                         {u"s", tiuSeconds},
                                         {u"m", tiuMinutes},
                                         {u"h", tiuHours},
                                         {u"d", tiuDays}};
  int unit = defaultUnit;
  for (const Suffix& suffix : kSuffixes) {
    if (EndsWith(suffix.Text, s)) {
      s = RemoveSuffix(s, suffix.Text);
      unit = suffix.Unit;
      break;
    }
  }

  double value = 0.0;
  if (StartsWithHexPrefix(s) || s.starts_with(u'%')) {
    std::uint64_t whole = 0;
    if (!TryStrToUInt64(s, whole)) return false;
    value = static_cast<double>(whole);
  } else if (!TryStrToFloatAnySep(s, value)) {
    return false;
  }

  const double factor = TimeUnitFactor(unit);
  if (factor != 1.0) {
    value *= factor;
    if (std::isinf(value)) throw EFloatOverflow();
  }
  milliseconds = static_cast<std::uint64_t>(RoundToInt64(value));
  return true;
}

bool TryStrToInt32(std::u16string_view text, std::int32_t& value) {
  // The blanks and the sign are read here, as a "-" may stand before any magnitude; the mark, the
  // digits and the 64-bit range are ReadUnsigned's.
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (negative || text[i] == u'+')) ++i;
  const std::u16string_view number = text.substr(i);
  // ReadUnsigned would take blanks and a sign of its own here.
  if (number.empty() || number[0] == u' ' || number[0] == u'+' || number[0] == u'-') return false;
  std::uint64_t magnitude = 0;
  if (!ReadUnsigned(number, magnitude)) return false;

  // What ReadUnsigned accepted holds no other letter than its hexadecimal mark.
  const std::size_t mark = number.find_first_of(u"$xX");
  std::uint32_t bits = 0;
  if (mark != std::u16string_view::npos) {
    if (number.size() - (mark + 1) > 8) return false;
    bits = static_cast<std::uint32_t>(magnitude);
  } else {
    // Magnitudes up to 2^31 fit when negative, up to 2^31 - 1 otherwise.
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
    bits = static_cast<std::uint32_t>(magnitude);
  }
  // The two's complement negation of the 32 bits; "-$80000000" stays the most negative value.
  if (negative) bits = ~bits + 1;
  value = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace rkl
