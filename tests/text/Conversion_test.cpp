#include <rkl/text/Conversion.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "Utf.h"
#include "support/Conversion_fuzz.h"
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>

using namespace rkl;

namespace {

using platform::ToUtf8;
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// The message of the conversion error raised by fn, or nullopt when it raised none.
template <typename Fn>
std::optional<std::string> ConversionMessage(Fn fn) {
  try {
    fn();
  } catch (const EConversionError& e) {
    return ToUtf8(e.Message());
  }
  return std::nullopt;
}

TEST(ConversionTest, IntegersToText) {
  EXPECT_EQ(ToUtf8(Int32ToStr(-42)), "-42");
  EXPECT_EQ(ToUtf8(Int32ToStr(0)), "0");
  EXPECT_EQ(ToUtf8(Int32ToStr(std::numeric_limits<std::int32_t>::min())), "-2147483648");
  EXPECT_EQ(ToUtf8(Int64ToStr(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(ToUtf8(Int64ToStr(std::int64_t{2147483647} + 1)), "2147483648");
  EXPECT_EQ(ToUtf8(UInt32ToStr(4294967295u)), "4294967295");
  EXPECT_EQ(ToUtf8(UInt64ToStr(kMaxU64)), "18446744073709551615");
}

TEST(ConversionTest, StrToUInt64) {
  struct Case {
    std::u16string Text;
    std::optional<std::uint64_t> Expected;  // nullopt: raises
  };
  const Case cases[] = {
      {u"123", 123},
      {u" 1 2 3 ", 123},  // blanks removed
      {u"$ff", 255},
      {u"0xFF", 255},
      {u"0Xff", 255},
      {u"x1F", 31},
      {u"+$ff", 255},
      {u"%1010", 10},
      {u"+7", 7},
      {u"-0", 0},
      {u"-0x00", 0},
      {u"$0000000000000000000000ff", 255},  // leading zeros are free
      {u"18446744073709551615", kMaxU64},
      {u"$FFFFFFFFFFFFFFFF", kMaxU64},
      // Failures.
      {u"-5", std::nullopt},
      {u"", std::nullopt},
      {u"+", std::nullopt},
      {u"12a", std::nullopt},
      {u"12\t", std::nullopt},
      {u"1.0", std::nullopt},
      {u"18446744073709551616", std::nullopt},
      {u"99999999999999999999999999999999999999999", std::nullopt},
      {u"0x10000000000000000", std::nullopt},
      {u"0x", std::nullopt},
      {u"\u0661\u0662", std::nullopt},  // Arabic-Indic digits are no digits
      {u"\uFF11", std::nullopt},        // nor are full-width ones
      {u"nan", std::nullopt},
  };
  for (const Case& c : cases) {
    std::uint64_t value = 0;
    const std::optional<std::string> error = ConversionMessage(
        [&] { value = StrToUInt64(c.Text); });
    if (c.Expected) {
      EXPECT_FALSE(error) << ToUtf8(c.Text) << ": " << *error;
      EXPECT_EQ(value, *c.Expected) << ToUtf8(c.Text);
    } else {
      EXPECT_TRUE(error) << ToUtf8(c.Text);
    }
  }

  // A decimal of 400 digits fails cleanly.
  EXPECT_TRUE(ConversionMessage([] { (void)StrToUInt64(std::u16string(400, u'9')); }));
}

TEST(ConversionTest, ConversionErrorMessages) {
  // StrToUInt64 quotes the text as it was passed in, blanks included; HexToUInt64 the text after
  // its "0x" became "$" and a missing "$" was put in front.
  EXPECT_EQ(ConversionMessage([] { (void)StrToUInt64(u"-5"); }),
            "StrToUInt64: Cannot convert \"-5\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)StrToUInt64(u" 1 x"); }),
            "StrToUInt64: Cannot convert \" 1 x\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)StrToUInt64(u"0xZZ"); }),
            "HexToUInt64: Cannot convert \"$ZZ\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)HexToUInt64(u"0xZZ"); }),
            "HexToUInt64: Cannot convert \"$ZZ\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)HexToUInt64(u"$"); }),
            "HexToUInt64: Cannot convert \"$\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)HexToUInt64(u""); }),
            "HexToUInt64: Cannot convert \"$\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)HexToUInt64(u"10X5"); }),
            "HexToUInt64: Cannot convert \"$1$5\" to UInt64");
  EXPECT_EQ(ConversionMessage([] { (void)HexToUInt64(u"$10000000000000000"); }),
            "HexToUInt64: Cannot convert \"$10000000000000000\" to UInt64");
}

TEST(ConversionTest, HexBinaryAndPower) {
  EXPECT_EQ(HexToUInt64(u"$FFFFFFFFFFFFFFFF"), kMaxU64);
  EXPECT_EQ(HexToUInt64(u"ab"), 171u);  // "$" put in front
  EXPECT_EQ(HexToUInt64(u"0XaB"), 171u);

  EXPECT_EQ(BinToUInt64(u"%101"), 5u);
  EXPECT_EQ(BinToUInt64(u"%"), 0u);
  EXPECT_EQ(BinToUInt64(u"1a1"), 5u);  // any other character is a 0 digit
  EXPECT_EQ(BinToUInt64(std::u16string(64, u'1')), kMaxU64);
  EXPECT_EQ(BinToUInt64(u"1" + std::u16string(64, u'0')), 0u);  // 2^64 wraps to nothing
  EXPECT_EQ(BinToUInt64(std::u16string(100000, u'1')), kMaxU64);

  EXPECT_EQ(IntPow(2, 0), 1u);
  EXPECT_EQ(IntPow(2, 1), 2u);
  EXPECT_EQ(IntPow(2, 10), 1024u);
  EXPECT_EQ(IntPow(2, 64), 0u);
  EXPECT_EQ(IntPow(3, -1), 3u);
  EXPECT_EQ(IntPow(3, 40), 12157665459056928801u);
  EXPECT_EQ(IntPow(3, 41), 18026252303461234787u);  // 3^41 modulo 2^64
  EXPECT_EQ(IntPow(1, std::numeric_limits<std::int32_t>::max()), 1u);

  std::uint64_t value = 77;
  EXPECT_FALSE(TryStrToUInt64(u"zz", value));
  EXPECT_EQ(value, 77u);
  EXPECT_TRUE(TryStrToUInt64(u"%11", value));
  EXPECT_EQ(value, 3u);
}

TEST(ConversionTest, TryStrToFloatAnySep) {
  struct Case {
    std::u16string Text;
    std::optional<double> Expected;  // nullopt: rejected
  };
  const std::u16string tieBreaker = u"9007199254740993." + std::u16string(800, u'0') + u"1";
  const Case cases[] = {
      {u"2,5", 2.5},
      {u"2.5", 2.5},
      {u" 3 ", 3.0},
      {u"1e3", 1000.0},
      {u"1E+3", 1000.0},
      {u"1.5e-3", 0.0015},
      {u"+4", 4.0},
      {u".", 0.0},
      {u"-.5", -0.5},
      {u"1.", 1.0},
      {u"1.7e308", 1.7e308},
      {u"1e-400", 0.0},  // below the smallest double: zero
      {u"1e-99999999999999999999999999", 0.0},
      {u"0e99999999999999999999999999", 0.0},
      // 2^53 + 1 is a tie that rounds to even; a non-zero digit 800 places later decides it up.
      {u"9007199254740993", 9007199254740992.0},
      {tieBreaker, 9007199254740994.0},
      {u"0." + std::u16string(399, u'0') + u"1", 0.0},
      // Rejected.
      {u"1,000.5", std::nullopt},
      {u"abc", std::nullopt},
      {u"", std::nullopt},
      {u" ", std::nullopt},
      {u"-", std::nullopt},
      {u"+ 1", std::nullopt},
      {u"e5", std::nullopt},
      {u"1e", std::nullopt},
      {u"1e+", std::nullopt},
      {u"1 000", std::nullopt},
      {u"\t1", std::nullopt},
      {u"2e308", std::nullopt},
      {u"-2e308", std::nullopt},
      {u"1.7000001e308", std::nullopt},
      {u"1.7976931348623157e308", std::nullopt},
      {u"1e99999999999999999999999999", std::nullopt},
      {u"1" + std::u16string(400, u'0'), std::nullopt},
      {u"nan", std::nullopt},
      {u"inf", std::nullopt},
      {u"-infinity", std::nullopt},
      {u"0x10", std::nullopt},
      {u"\u0661", std::nullopt},
      {u"\uFF11.5", std::nullopt},
  };
  for (const Case& c : cases) {
    double value = -123.0;
    const bool ok = TryStrToFloatAnySep(c.Text, value);
    const std::string input = ToUtf8(c.Text).substr(0, 40);
    if (c.Expected) {
      EXPECT_TRUE(ok) << input;
      EXPECT_EQ(value, *c.Expected) << input;
    } else {
      EXPECT_FALSE(ok) << input;
      EXPECT_EQ(value, -123.0) << input << " (output must stay untouched)";
    }
  }
  double negativeZero = 1.0;
  ASSERT_TRUE(TryStrToFloatAnySep(u"-0", negativeZero));
  EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(ConversionTest, FormatFloatWithSeparators) {
  struct Case {
    double Value;
    const char16_t* Picture;
    const char16_t* Decimal;
    const char16_t* Thousands;
    const char* Expected;
  };
  const Case cases[] = {
      {35, u"0.0", u".", u"", "35.0"},
      {0, u"0.0", u".", u"", "0.0"},
      {0.05, u"0.0", u".", u"", "0.1"},   // 0.05 is a little above 0.05 in binary
      {0.25, u"0.0", u".", u"", "0.2"},   // an exact tie goes to the even digit
      {-0.04, u"0.0", u".", u"", "0.0"},  // no "-0.0"
      {-2.5, u"0.0", u".", u"", "-2.5"},
      {1234567, u"0.0", u".", u",", "1,234,567.0"},
      {123456.5, u"0.0", u".", u",", "123,456.5"},
      {1234567, u"0", u".", u",", "1,234,567"},
      {1234.5, u"0.0", u",", u".", "1.234,5"},
      {-1234.5, u"0.0", u".", u",", "-1,234.5"},  // the sign is not grouped
      {12.345, u"0.00", u".", u"", "12.35"},      // 12.345 is a little above in binary
      {1.5, u"0.##", u".", u"", "1.5"},
      {1, u"0.##", u".", u"", "1"},
      {0, u"", u".", u"", "0"},
      {-1234.5, u"0.0", u"-", u",", "-1,234-5"},  // a separator that looks like the sign
      {std::nan(""), u"0.0", u".", u"", "NAN"},
      {-std::numeric_limits<double>::infinity(), u"0.0", u".", u"", "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(FormatFloatWithSeparators(c.Value, c.Picture, c.Decimal, c.Thousands)),
              c.Expected)
        << c.Value << " " << ToUtf8(c.Picture);
  }
  const std::u16string huge = FormatFloatWithSeparators(1e308, u"0.0", u".", u"");
  EXPECT_EQ(huge.size(), 311u);
  EXPECT_EQ(ToUtf8(huge.substr(0, 4)), "1000");
}

TEST(ConversionTest, RoundToInt64HalvesToEven) {
  EXPECT_EQ(RoundToInt64(2.5), 2);
  EXPECT_EQ(RoundToInt64(3.5), 4);
  EXPECT_EQ(RoundToInt64(-2.5), -2);
  EXPECT_EQ(RoundToInt64(-3.5), -4);
  EXPECT_EQ(RoundToInt64(0.49999999999999994), 0);
  EXPECT_EQ(RoundToInt64(4503599627370497.0), 4503599627370497);
  EXPECT_EQ(RoundToInt64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundToInt64(9223372036854774784.0), 9223372036854774784);  // largest double below 2^63
  EXPECT_THROW(RoundToInt64(9223372036854775808.0), EInvalidFloatOperation);
  EXPECT_THROW(RoundToInt64(-9223372036854777856.0), EInvalidFloatOperation);
  EXPECT_THROW(RoundToInt64(std::nan("")), EInvalidFloatOperation);
  EXPECT_THROW(RoundToInt64(std::numeric_limits<double>::infinity()), EInvalidFloatOperation);
}

// --- Time intervals ------------------------------------------------------------------------------

constexpr std::uint64_t kUntouched = 4242;

struct IntervalCase {
  std::u16string Text;
  TTimeIntervalUnit Unit;
  std::optional<std::uint64_t> Expected;  // nullopt: returns false
};

void CheckIntervals(const std::vector<IntervalCase>& cases) {
  for (const IntervalCase& c : cases) {
    std::uint64_t ms = kUntouched;
    const bool ok = TryParseTimeInterval(c.Text, ms, c.Unit);
    const std::string input = ToUtf8(c.Text).substr(0, 40);
    if (c.Expected) {
      EXPECT_TRUE(ok) << input;
      EXPECT_EQ(ms, *c.Expected) << input;
    } else {
      EXPECT_FALSE(ok) << input;
      EXPECT_EQ(ms, kUntouched) << input << " (output must stay untouched)";
    }
  }
}

TEST(TimeIntervalTest, Converts) {
  CheckIntervals({
      // Units: the default one and the suffixes, "ms" before "s" and "m".
      {u"250", tiuMilliseconds, 250},
      {u"250", tiuSeconds, 250000},
      {u"2", tiuMinutes, 120000},
      {u"2", tiuHours, 7200000},
      {u"2", tiuDays, 172800000},
      {u"250", static_cast<TTimeIntervalUnit>(9), 250},  // unknown code: milliseconds
      {u"1.5s", tiuMilliseconds, 1500},
      {u"1,5s", tiuMilliseconds, 1500},
      {u"2m", tiuSeconds, 120000},
      {u"1h", tiuMilliseconds, 3600000},
      {u"1d", tiuMilliseconds, 86400000},
      {u"5ms", tiuSeconds, 5},
      {u"5MS", tiuSeconds, 5},
      // Cleaning: trimmed, unquoted, blanks removed, lower-cased.
      {u" \"5 S\" ", tiuMilliseconds, 5000},
      {u"\t\"2\"\r\n", tiuSeconds, 2000},
      {u"\"7", tiuMilliseconds, 7},
      // Rounding halves to even; both separators are decimal separators.
      {u"2.5", tiuMilliseconds, 2},
      {u"3.5", tiuMilliseconds, 4},
      {u"0.0004s", tiuMilliseconds, 0},
      {u"1,000", tiuMilliseconds, 1},
      {u"1e3", tiuMilliseconds, 1000},
      {u"+5s", tiuMilliseconds, 5000},
      {u"-1s", tiuMilliseconds, static_cast<std::uint64_t>(-1000)},  // two's complement
      {u"-0", tiuMilliseconds, 0},
      // Hexadecimal and binary; the unit suffix is taken off first.
      {u"$10s", tiuMilliseconds, 16000},
      {u"0x10", tiuMilliseconds, 16},
      {u"0X10", tiuMilliseconds, 16},
      {u"%101", tiuMilliseconds, 5},
      {u"%", tiuMilliseconds, 0},
      {u"0x1d", tiuMilliseconds, 86400000},
      {u"$fd", tiuMilliseconds, 1296000000},
      // The largest values that still fit.
      {u"9223372036854774784", tiuMilliseconds, 9223372036854774784u},
      {u"0x7FFFFFFFFFFFFC00", tiuMilliseconds, 9223372036854774784u},
  });
}

TEST(TimeIntervalTest, Rejects) {
  CheckIntervals({
      {u"", tiuMilliseconds, std::nullopt},
      {u"   ", tiuMilliseconds, std::nullopt},
      {u"\"", tiuMilliseconds, std::nullopt},
      {u"\"\"", tiuMilliseconds, std::nullopt},
      {u"ms", tiuMilliseconds, std::nullopt},
      {u"5x", tiuMilliseconds, std::nullopt},
      {u"1.5.2", tiuMilliseconds, std::nullopt},
      {u"0x", tiuMilliseconds, std::nullopt},
      {u"0xd", tiuMilliseconds, std::nullopt},  // "d" is the unit, "0x" has no digits
      {u"5min", tiuMilliseconds, std::nullopt},
      {u"5\ts", tiuMilliseconds, std::nullopt},  // a tab is no blank
      {u"5 s s", tiuMilliseconds, std::nullopt},
      {u"infinite", tiuMilliseconds, std::nullopt},
      {u"nan", tiuMilliseconds, std::nullopt},
      {u"inf", tiuMilliseconds, std::nullopt},
      {u"\u0661\u0662s", tiuMilliseconds, std::nullopt},
      {u"1" + std::u16string(400, u'0'), tiuMilliseconds, std::nullopt},  // beyond 1.7e308
  });
}

TEST(TimeIntervalTest, RaisesWhenTooLarge) {
  // A rounded value outside the signed 64-bit range: invalid operation. A hexadecimal value just
  // below 2^63 becomes 2^63 as a double and takes the same path.
  for (const char16_t* text : {u"1e300d", u"-1e300d", u"9223372036854775807", u"0x7FFFFFFFFFFFFFFF",
                               u"0x8000000000000000", u"$FFFFFFFFFFFFFFFFs", u"1.7e308"}) {
    std::uint64_t ms = kUntouched;
    EXPECT_THROW((void)TryParseTimeInterval(text, ms, tiuMilliseconds), EInvalidFloatOperation)
        << ToUtf8(text);
    EXPECT_EQ(ms, kUntouched);
  }
  // A product beyond the largest double: overflow.
  for (const char16_t* text : {u"1e301d", u"1.7e308s", u"-1.7e308m"}) {
    std::uint64_t ms = kUntouched;
    EXPECT_THROW((void)TryParseTimeInterval(text, ms, tiuMilliseconds), EFloatOverflow)
        << ToUtf8(text);
    EXPECT_EQ(ms, kUntouched);
  }
  try {
    std::uint64_t ms = 0;
    (void)TryParseTimeInterval(u"1e301d", ms, tiuMilliseconds);
  } catch (const EFloatOverflow& e) {
    EXPECT_EQ(ToUtf8(e.KindName()), "EFloatOverflow");
    EXPECT_EQ(ToUtf8(e.Message()), "Floating point overflow");
  }
  try {
    std::uint64_t ms = 0;
    (void)TryParseTimeInterval(u"1e300d", ms, tiuMilliseconds);
  } catch (const EInvalidFloatOperation& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Invalid floating point operation");
  }
}

// Run a second time by ctest with LC_ALL set to a locale whose decimal separator is "," (see
// tests/text/CMakeLists.txt). The C library's own locale is switched too, so a conversion that
// leaned on it would show up here.
TEST(CommaLocaleTest, ResultsDoNotDependOnTheLocale) {
  const char* locale = std::setlocale(LC_ALL, "");
  const bool expectComma = std::getenv("TOLVANE_EXPECT_COMMA_LOCALE") != nullptr;
  if (locale == nullptr || GetDecimalSeparator() != u',') {
    std::setlocale(LC_ALL, "C");
    if (expectComma && locale != nullptr)
      FAIL() << "the locale " << locale << " gave no \",\" separator";
    GTEST_SKIP() << "the environment's locale has no \",\" decimal separator (or is not installed)";
  }
  std::uint64_t ms = 0;
  EXPECT_TRUE(TryParseTimeInterval(u"1.5s", ms, tiuMilliseconds));
  EXPECT_EQ(ms, 1500u);
  ms = 0;
  EXPECT_TRUE(TryParseTimeInterval(u"1,5s", ms, tiuMilliseconds));
  EXPECT_EQ(ms, 1500u);
  double value = 0;
  EXPECT_TRUE(TryStrToFloatAnySep(u"2.25e1", value));
  EXPECT_EQ(value, 22.5);
  EXPECT_FALSE(TryStrToFloatAnySep(u"1,000.5", value));
  EXPECT_EQ(ToUtf8(FormatFloatWithSeparators(35, u"0.0", u".", u"")), "35.0");
  EXPECT_EQ(ToUtf8(FormatFloatWithSeparators(1234.5, u"0.0", u".", u",")), "1,234.5");
  std::setlocale(LC_ALL, "C");
}

}  // namespace

namespace {

// Texts built from the characters the readers treat specially, fed to every reader: the
// conversion fuzz target's properties (none may crash, hang or reach undefined behaviour, which
// the sanitizer build checks; a reader that says no leaves its output alone; a number reads as
// its correctly rounded value).
TEST(ConversionTest, RandomInputHasTheFuzzProperties) {
  const std::u16string alphabet = u"0123456789abcdefxXeE+-.,$% \t\"msdh\u0661\uFF11\xD800";
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 5000; ++round) {
    std::u16string text;
    const std::uint32_t length = next() % 24;
    for (std::uint32_t i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    if (next() % 8 == 0) text += u"e" + std::u16string(next() % 400, u'9');
    conversion_fuzz::CheckUnsigned(text);
    conversion_fuzz::CheckFloat(text);
    conversion_fuzz::CheckInterval(text, static_cast<TTimeIntervalUnit>(next() % 6));
  }
}

}  // namespace
