#include <rkl/cmdline/CmdLineParser.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Utf.h"
#include "support/CmdLineParser_fuzz.h"
#include "support/ConsoleRecorder.h"
#include "support/OptionsUsage_fuzz.h"
#include "support/SampleOptions.h"
#include <rkl/text/Console.h>
#include <rkl/text/Strings.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

namespace {

std::u16string U(std::string_view utf8) { return platform::FromUtf8(utf8); }
std::string S(std::u16string_view text) { return platform::ToUtf8(text); }
std::string B(std::size_t blanks) { return std::string(blanks, ' '); }

std::string Join(const TArgv& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += S(items[i]);
  }
  return out;
}

// The sample option set (support/SampleOptions.h), with the own splitter.
void RegisterSampleOptions(TRKCmdLineParser& p) { SetUpSampleParser(p, OwnSplitter); }

// Both syntaxes, whatever system the tests run on: short options with "-" and "/", and with "-"
// alone.
constexpr std::u16string_view kBothSyntaxes[] = {kWindowsShortOptionPrefixes,
                                                 kPosixShortOptionPrefixes};

// A parser whose raw command line is the program path followed by `args`.
TRKCmdLineParser ParserFor(std::u16string_view args,
                           std::u16string_view prefixes = kShortOptionPrefixes) {
  return TRKCmdLineParser(u"tolvane.exe " + std::u16string(args), {u"tolvane.exe"}, prefixes,
                          OwnSplitter);
}

// The options that occurred, in registration order: name, and "=" with the value if it has one.
std::string GivenOptions(const TRKCmdLineParser& p) {
  TArgv given;
  for (std::int32_t i = 0; i < p.OptionCount(); ++i) {
    const TClpOption o = p.GetOption(i);
    if (!o.Exists) continue;
    std::u16string item = o.ShortName.empty() ? o.LongName : o.ShortName;
    if (!o.Value.empty()) item += u"=" + o.Value;
    given.push_back(item);
  }
  return Join(given, " ");
}

std::string UnknownParams(const TRKCmdLineParser& p) {
  TArgv items;
  for (std::int32_t i = 0; i < p.UnknownParamCount(); ++i) {
    const TClpUnknownParam u = p.GetUnknownParam(i);
    items.push_back(u.Param + u"@" + U(std::to_string(u.Position)));
  }
  return Join(items, " ");
}

std::string SkippedParams(const TRKCmdLineParser& p) {
  TArgv items;
  for (std::int32_t i = 0; i < p.SkippedParamCount(); ++i) items.push_back(p.GetSkippedParam(i));
  return Join(items, " ");
}

TArgv SplitLines(std::u16string_view text) {
  TArgv lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(u"\r\n", start);
    lines.emplace_back(text.substr(start, pos - start));
    if (pos == std::u16string_view::npos) break;
    start = pos + 2;
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The splitter

TEST(SplitCommandLineTest, Table) {
  struct Case {
    const char* input;
    std::vector<const char*> tokens;
  };
  const Case cases[] = {
      // Blanks separate; runs of blanks and blanks at the ends produce no empty tokens.
      {"", {}},
      {"   ", {}},
      {"  a   b  ", {"a", "b"}},
      // Only U+0020 separates: a tab is part of the token.
      {"a\tb c", {"a\tb", "c"}},
      // Quoted program path and quoted value keep their quotes.
      {"\"C:\\Program Files\\t.exe\" -p \"x y\" word",
       {"\"C:\\Program Files\\t.exe\"", "-p", "\"x y\"", "word"}},
      // A quote after "=" opens a section: the value with its blank stays in the option token.
      {"-p=\"a b\" c", {"-p=\"a b\"", "c"}},
      // A quote after a letter is ordinary.
      {"a\"b c\"d", {"a\"b", "c\"d"}},
      // A closing quote followed by a letter does not close the section.
      {"\"abc\"def ghi\"", {"\"abc\"def ghi\""}},
      // Lone and unterminated quotes.
      {"\"", {"\""}},
      {"a \"", {"a", "\""}},
      {"\"open section to the end", {"\"open section to the end"}},
      {"\"\"", {"\"\""}},
      {"\"\" x", {"\"\"", "x"}},
      {"\"a\" \"b\"", {"\"a\"", "\"b\""}},
      // A closing quote ends the token even before more blanks.
      {"\"a b\"   c", {"\"a b\"", "c"}},
      // The quote after "=" opens even in the middle of a word.
      {"x=\"1 2\"", {"x=\"1 2\""}},
  };
  for (const Case& c : cases) {
    TArgv expected;
    for (const char* t : c.tokens) expected.push_back(U(t));
    EXPECT_EQ(SplitCommandLine(U(c.input)), expected) << "input: " << c.input;
  }
}

TEST(SplitCommandLineTest, CarriesAnyCodeUnitThrough) {
  // Unpaired surrogates and control characters are ordinary characters of a token.
  const std::u16string input = {0xD800, u' ', u'a', 0xDC00, 0x0001, u' ', 0x0000, u'"', 0xDFFF};
  const TArgv expected = {std::u16string{0xD800}, std::u16string{u'a', 0xDC00, 0x0001},
                          std::u16string{0x0000, u'"', 0xDFFF}};
  EXPECT_EQ(SplitCommandLine(input), expected);
}

// ---------------------------------------------------------------------------------------------
// Classification

TEST(GetParamTypeTest, Table) {
  struct Case {
    const char* param;
    TClpParamType windows;  // with "-" and "/" as short-option prefixes
    TClpParamType posix;    // with "-" alone
  };
  const Case cases[] = {
      {"--", ptStopMarker, ptStopMarker},
      {"\"quoted\"", ptQuoted, ptQuoted},
      {"\"", ptQuoted, ptQuoted},
      {"\"-o\"", ptQuoted, ptQuoted},
      {"-", ptBarePrefix, ptBarePrefix},
      {"-=", ptBarePrefix, ptBarePrefix},
      {"--=", ptBarePrefix, ptBarePrefix},
      {"file.txt", ptPlain, ptPlain},
      {"a=b", ptPlain, ptPlain},
      {"-o", ptShortOption, ptShortOption},
      {"-hwnd", ptShortOption, ptShortOption},
      {"-5", ptShortOption, ptShortOption},
      {"-o=edit", ptShortOptionWithValue, ptShortOptionWithValue},
      {"-o=", ptShortOptionWithValue, ptShortOptionWithValue},
      {"-=x", ptShortOptionWithValue, ptShortOptionWithValue},
      {"--help", ptLongOption, ptLongOption},
      {"---x", ptLongOption, ptLongOption},
      {"--wait-time=5s", ptLongOptionWithValue, ptLongOptionWithValue},
      {"--=x", ptLongOptionWithValue, ptLongOptionWithValue},
      {"--a=b=c", ptLongOptionWithValue, ptLongOptionWithValue},
      // Where "/" begins paths, not options, it is plain.
      {"/", ptBarePrefix, ptPlain},
      {"/=", ptBarePrefix, ptPlain},
      {"/h", ptShortOption, ptPlain},
      {"/?", ptShortOption, ptPlain},
      {"/o=x", ptShortOptionWithValue, ptPlain},
      {"/home/me/a.pdf", ptShortOption, ptPlain},
      {"//", ptShortOption, ptPlain},
  };
  const TRKCmdLineParser windows(u"t", {u"t"}, kWindowsShortOptionPrefixes);
  const TRKCmdLineParser posix(u"t", {u"t"}, kPosixShortOptionPrefixes);
  for (const Case& c : cases) {
    EXPECT_EQ(windows.GetParamType(U(c.param)), c.windows) << "param: " << c.param;
    EXPECT_EQ(posix.GetParamType(U(c.param)), c.posix) << "param: " << c.param;
  }
}

TEST(GetParamTypeTest, AnotherStopMarkerMakesDoubleDashABarePrefix) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.SetStopMarker(u"++");
  EXPECT_EQ(p.GetParamType(u"++"), ptStopMarker);
  EXPECT_EQ(p.GetParamType(u"--"), ptBarePrefix);
}

// ---------------------------------------------------------------------------------------------
// Parse with the sample options

struct ParseCase {
  const char* args;
  const char* given;    // options with Exists, registration order, "name=Value"
  const char* unknown;  // "Param@Position"
  const char* errors;   // ErrorsStr exactly
  const char* skipped = "";
  bool allowUnknown = true;
};

// Runs the cases with the given short-option prefixes, or with both sets when none are given.
void RunParseCases(const std::vector<ParseCase>& cases, std::u16string_view prefixes = {}) {
  for (const std::u16string_view syntax : kBothSyntaxes) {
    if (!prefixes.empty() && syntax != prefixes) continue;
    for (const ParseCase& c : cases) {
      TRKCmdLineParser p = ParserFor(U(c.args), syntax);
      RegisterSampleOptions(p);
      p.SetAllowUnknownParams(c.allowUnknown);
      p.Parse();
      const std::string where = "args: " + std::string(c.args) + ", prefixes: " + S(syntax);
      EXPECT_EQ(GivenOptions(p), c.given) << where;
      EXPECT_EQ(UnknownParams(p), c.unknown) << where;
      EXPECT_EQ(S(p.ErrorsStr()), c.errors) << where;
      EXPECT_EQ(SkippedParams(p), c.skipped) << where;
    }
  }
}

TEST(CmdLineParserParseTest, Values) {
  RunParseCases({
      // Value from the next argument, FILE before or after.
      {"-o edit file.txt", "o=edit", "file.txt@2", ""},
      {"file.txt -o edit", "o=edit", "file.txt@0", ""},
      {"--operation edit", "o=edit", "", ""},
      // Inline values; only the first "=" separates.
      {"-o=edit", "o=edit", "", ""},
      {"--operation=a=b", "o=a=b", "", ""},
      {"-hwnd=5 --wait-time 5s", "t=5s hwnd=5", "", ""},
      // An empty inline value is a value: no error.
      {"-o=", "o", "", ""},
      // The last occurrence wins.
      {"-o a -o b", "o=b", "", ""},
      {"-o a --operation b", "o=b", "", ""},
      // An optional value is taken from a following plain argument as well.
      {"-w notepad.exe", "w=notepad.exe", "", ""},
      {"-w", "w", "", ""},
      {"-w -h", "w h", "", ""},
      {"-w finish -t 1.5s file", "w=finish t=1.5s", "file@4", ""},
      // Quoted arguments keep their quotes, as values and as unknown parameters.
      {"-p \"a b\" x.exe", "p=\"a b\"", "x.exe@2", ""},
      {"-p=\"a b\"", "p=\"a b\"", "", ""},
      {"\"C:\\My Files\\a.txt\"", "", "\"C:\\My Files\\a.txt\"@0", ""},
      {"-o \"\"", "o=\"\"", "", ""},
      // The information options, case-sensitive.
      {"-V", "V", "", ""},
      {"--version", "V", "", ""},
      {"-?", "?", "", ""},
      {"--dev-info --home", "home dev-info", "", ""},
  });
}

TEST(CmdLineParserParseTest, ErrorsAndPositions) {
  RunParseCases({
      {"-o", "o", "", "o - Option requires value  (Position: 1)"},
      {"--operation", "o", "", "operation - Option requires value  (Position: 1)"},
      // An option is no value: -h is processed on its own.
      {"-o -h", "o h", "", "o - Option requires value  (Position: 1)"},
      {"-o -- x", "o", "", "o - Option requires value  (Position: 1)", "x"},
      // A value for an option that takes none: the option exists all the same.
      {"--help=x", "h", "", "help - Option does not accept value  (Position: 1)"},
      {"-h=", "h", "", "h - Option does not accept value  (Position: 1)"},
      // Unregistered names, never unknown parameters.
      {"-x", "", "", "x - Unregistered option  (Position: 1)"},
      {"-v", "", "", "v - Unregistered option  (Position: 1)"},
      {"-5", "", "", "5 - Unregistered option  (Position: 1)"},
      {"-help", "", "", "help - Unregistered option  (Position: 1)"},
      {"--h", "", "", "h - Unregistered option  (Position: 1)"},
      {"---x", "", "", "-x - Unregistered option  (Position: 1)"},
      {"-=x", "", "", " - Unregistered option  (Position: 1)"},
      {"--x=1", "", "", "x - Unregistered option  (Position: 1)"},
      // Several errors, one line each, positions counted from 1, no break after the last.
      {"-x a -o", "o", "a@1",
       "x - Unregistered option  (Position: 1)\r\no - Option requires value  (Position: 3)"},
      // Bare prefixes are unknown parameters.
      {"- --=", "", "-@0 --=@1", ""},
  });
}

TEST(CmdLineParserParseTest, StopMarker) {
  RunParseCases({
      {"-- -h file.txt", "", "", "", "-h file.txt"},
      {"-o edit -- -o x --", "o=edit", "", "", "-o x --"},
      {"--", "", "", ""},
      {"a -- b", "", "a@0", "", "b"},
  });
}

TEST(CmdLineParserParseTest, UnknownParametersAreErrorsWhenNotAllowed) {
  RunParseCases({
      {"a b", "", "a@0 b@1",
       "a - Unknown parameter  (Position: 1)\r\nb - Unknown parameter  (Position: 2)", "", false},
      // "Unknown parameter" errors come after all others.
      {"a -x", "", "a@0",
       "x - Unregistered option  (Position: 2)\r\na - Unknown parameter  (Position: 1)", "", false},
      {"- --=", "", "-@0 --=@1",
       "- - Unknown parameter  (Position: 1)\r\n--= - Unknown parameter  (Position: 2)", "", false},
      {"-o edit", "o=edit", "", "", "", false},
  });
}

TEST(CmdLineParserParseTest, SlashPrefix) {
  RunParseCases(
      {
          {"/?", "?", "", ""},
          {"/h", "h", "", ""},
          {"/o edit", "o=edit", "", ""},
          {"/", "", "/@0", ""},
          {"C:\\a.txt /w", "w", "C:\\a.txt@0", ""},
          // A path is an unregistered option where "/" begins options.
          {"/tmp/x", "", "", "tmp/x - Unregistered option  (Position: 1)"},
      },
      kWindowsShortOptionPrefixes);
}

TEST(CmdLineParserParseTest, SlashBeginsAPathWhereOnlyDashBeginsOptions) {
  RunParseCases(
      {
          {"/home/me/a.pdf", "", "/home/me/a.pdf@0", ""},
          {"-o edit /tmp/x", "o=edit", "/tmp/x@2", ""},
          // A path is a plain argument, so an option takes it as its value.
          {"-d /tmp", "d=/tmp", "", ""},
          {"/?", "", "/?@0", ""},
      },
      kPosixShortOptionPrefixes);
}

TEST(CmdLineParserParseTest, ParsedParamRecords) {
  TRKCmdLineParser p = ParserFor(u"-o=edit -p \"x y\" file");
  RegisterSampleOptions(p);
  p.Parse();
  ASSERT_EQ(p.ParsedParamCount(), 4);
  const TClpParam first = p.GetParsedParam(0);
  EXPECT_EQ(first.Param, u"-o=edit");
  EXPECT_EQ(first.OptionName, u"o");
  EXPECT_EQ(first.OptionValue, u"edit");
  EXPECT_EQ(first.ParamType, ptShortOptionWithValue);
  EXPECT_TRUE(first.Parsed);
  EXPECT_EQ(p.GetParsedParam(1).OptionValue, u"\"x y\"");
  const TClpParam taken = p.GetParsedParam(2);
  EXPECT_EQ(taken.ParamType, ptQuoted);
  EXPECT_TRUE(taken.Parsed);
  EXPECT_EQ(taken.OptionName, u"");
  EXPECT_EQ(p.GetParsedParam(3).Position, 3);
  // An unregistered option still records its inline value.
  TRKCmdLineParser q = ParserFor(u"--nope=1");
  q.Parse();
  EXPECT_EQ(q.GetParsedParam(0).OptionName, u"nope");
  EXPECT_EQ(q.GetParsedParam(0).OptionValue, u"1");
}

// Empty arguments (only possible with the platform's argument list) are left out of ParsedParam.
// TClpParam.Position counts them; error and unknown-parameter positions do not.
TEST(CmdLineParserParseTest, EmptySystemArgumentsAndPositions) {
  TRKCmdLineParser p(u"t", {u"t", u"", u"-x", u"", u"a b"});
  RegisterSampleOptions(p);
  p.SetParsingMode(SystemArgs);
  p.SetAllowUnknownParams(false);
  p.Parse();
  ASSERT_EQ(p.ParsedParamCount(), 2);
  EXPECT_EQ(p.GetParsedParam(0).Position, 1);
  EXPECT_EQ(p.GetParsedParam(1).Position, 3);
  EXPECT_EQ(S(p.ErrorsStr()),
            "x - Unregistered option  (Position: 1)\r\na b - Unknown parameter  (Position: 2)");
  EXPECT_EQ(UnknownParams(p), "a b@1");
}

// With KeepEmptyValues (the launcher's setting), an empty argument right after an option that
// takes a value and has none after "=" is that value; every other empty argument is still left
// out. Without it, every one is left out.
TEST(CmdLineParserParseTest, EmptySystemArgumentsAsValues) {
  struct Case {
    TArgv Args;
    const char* Kept;     // options given (GivenOptions), free arguments, errors: kept
    const char* LeftOut;  // the same with KeepEmptyValues off
  };
  const Case cases[] = {
      {{u"-p", u"", u"/bin/echo"}, "p | /bin/echo@2 | ", "p=/bin/echo |  | "},
      {{u"/bin/echo", u"-p", u"", u"-w"},
       "p w | /bin/echo@0 | ",
       "p w | /bin/echo@0 | p - Option requires value  (Position: 2)"},
      {{u"--params", u"", u"f"}, "p | f@2 | ", "p=f |  | "},
      // An optional value is taken as well.
      {{u"-w", u"", u"f"}, "w | f@2 | ", "w=f |  | "},
      // Not a value: after a value written with "=", after an option without a value, after an
      // unregistered option, after another empty argument, and after the stop marker.
      {{u"-p=a", u"", u"f"}, "p=a | f@1 | ", "p=a | f@1 | "},
      {{u"-h", u"", u"f"}, "h | f@1 | ", "h | f@1 | "},
      {{u"-x", u"", u"f"},
       " | f@1 | x - Unregistered option  (Position: 1)",
       " | f@1 | x - Unregistered option  (Position: 1)"},
      {{u"-p", u"", u"", u"f"}, "p | f@2 | ", "p=f |  | "},
      {{u"--", u"-p", u"", u"f"}, " |  | ", " |  | "},
      {{u"", u"-p", u"f"}, "p=f |  | ", "p=f |  | "},
  };
  for (const Case& c : cases) {
    for (const bool keep : {true, false}) {
      TArgv list = {u"t"};
      list.insert(list.end(), c.Args.begin(), c.Args.end());
      TRKCmdLineParser p(u"t", list, kPosixShortOptionPrefixes, SystemArgs);
      RegisterSampleOptions(p);
      p.SetParsingMode(SystemArgs);
      p.SetKeepEmptyValues(keep);
      p.Parse();
      EXPECT_EQ(GivenOptions(p) + " | " + UnknownParams(p) + " | " + S(p.ErrorsStr()),
                keep ? c.Kept : c.LeftOut)
          << Join(c.Args, " ") << (keep ? " (kept)" : " (left out)");
    }
  }
}
TEST(CmdLineParserParseTest, SecondParseAppends) {
  TRKCmdLineParser p = ParserFor(u"-x f");
  RegisterSampleOptions(p);
  p.Parse();
  p.Parse();
  EXPECT_EQ(p.ParsedParamCount(), 2);
  EXPECT_EQ(p.ErrorCount(), 2);
  EXPECT_EQ(p.UnknownParamCount(), 2);
}

TEST(CmdLineParserParseTest, CommandsAndStickedParameters) {
  {
    TRKCmdLineParser p = ParserFor(u"build -h");
    p.AddOption(u"h", u"help");
    p.AddCommand({u"b", u"build", u"", 0});
    p.SetCommandPosition(1);
    p.Parse();
    EXPECT_EQ(p.ParsedCommand(), u"build");
    EXPECT_EQ(p.ErrorCount(), 0);
    EXPECT_TRUE(p.IsOptionExists(u"h"));
  }
  {
    // The argument at the command position is a command whatever its form.
    TRKCmdLineParser p = ParserFor(u"-h");
    p.AddOption(u"h", u"help");
    p.AddCommand({u"b", u"build", u"", 0});
    p.SetCommandPosition(1);
    p.Parse();
    EXPECT_EQ(p.ParsedCommand(), u"");
    EXPECT_EQ(S(p.ErrorsStr()), "-h - Unknown command  (Position: 1)");
    EXPECT_FALSE(p.IsOptionExists(u"h"));
  }
  {
    TRKCmdLineParser p = ParserFor(u"-h in.txt");
    p.AddOption(u"h", u"help");
    p.AddStickedParam({2, u"", u"input", u""});
    p.Parse();
    EXPECT_EQ(p.GetStickedParam(0).Value, u"in.txt");
    EXPECT_EQ(p.UnknownParamCount(), 0);
    EXPECT_EQ(p.ErrorCount(), 0);
  }
  {
    // An empty argument before a sticked parameter: the parameter is still found by its
    // position among all arguments instead of being reported as not registered.
    TRKCmdLineParser p(u"t", {u"t", u"", u"v"});
    p.SetParsingMode(SystemArgs);
    p.AddStickedParam({2, u"", u"value", u""});
    p.Parse();
    EXPECT_EQ(p.GetStickedParam(0).Value, u"v");
    EXPECT_EQ(p.ErrorCount(), 0) << S(p.ErrorsStr());
  }
}

// Inputs of the size and shape the system allows must parse without fault.
TEST(CmdLineParserParseTest, LargeAndHostileInput) {
  {
    // The Windows limit of 32,767 units, made of thousands of options with values.
    std::u16string args;
    while (12 + args.size() + 8 <= 32767) args += u"-o edit ";
    TRKCmdLineParser p = ParserFor(args);
    RegisterSampleOptions(p);
    p.Parse();
    EXPECT_EQ(p.ParsedParamCount(), p.RunTimeParamCount());
    EXPECT_GT(p.RunTimeParamCount(), 8000);
    EXPECT_EQ(p.ErrorCount(), 0);
    EXPECT_EQ(p.GetOptionValue(u"o", u""), u"edit");
  }
  {
    // 10,000 free arguments, not allowed: one error and one unknown parameter each, in order.
    TArgv list = {u"t"};
    for (int i = 0; i < 10000; ++i) {
      // Appended rather than written as u"f" + ..., which sets off a false -Wrestrict warning of
      // GCC 12 at -O2.
      std::u16string arg = u"f";
      arg += U(std::to_string(i));
      list.push_back(arg);
    }
    TRKCmdLineParser p(u"t", list);
    p.SetParsingMode(SystemArgs);
    p.Parse();
    ASSERT_EQ(p.ErrorCount(), 10000);
    ASSERT_EQ(p.UnknownParamCount(), 10000);
    EXPECT_EQ(p.GetError(9999).Param, u"f9999");
    EXPECT_EQ(p.GetUnknownParam(9999).Position, 9999);
    const std::u16string errors = p.ErrorsStr();
    const std::u16string last = u"\r\nf9999 - Unknown parameter  (Position: 10000)";
    ASSERT_GT(errors.size(), last.size());
    EXPECT_EQ(errors.substr(errors.size() - last.size()), last);
  }
}

// Random lines over prefixes, quotes, separators, surrogates and control characters, split by the
// own splitter and as an argument list, with either syntax: the parser fuzz target's property.
TEST(CmdLineParserParseTest, RandomInputHasTheFuzzProperty) {
  const char16_t alphabet[] = {u' ', u' ', u'"', u'"', u'=',  u'-',   u'-',   u'/',
                               u'o', u'h', u'x', u'a', u'\t', 0xD800, 0xDFFF, 0x0000};
  std::mt19937 rng(777);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int round = 0; round < 1500; ++round) {
    std::u16string text;
    const std::size_t n = length(rng);
    for (std::size_t i = 0; i < n; ++i) text.push_back(alphabet[pick(rng)]);
    for (const std::u16string_view prefixes : kBothSyntaxes) {
      for (const bool systemArgs : {false, true}) {
        for (const bool allowUnknown : {true, false}) {
          cmdline_fuzz::CheckParse(text, systemArgs, allowUnknown, prefixes);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST(CmdLineParserQueryTest, NoErrors) {
  TRKCmdLineParser p = ParserFor(u"-h");
  RegisterSampleOptions(p);
  p.Parse();
  EXPECT_EQ(p.ErrorCount(), 0);
  EXPECT_EQ(p.ErrorsStr(), u"");
}

// The position shown counts from 1, also for the largest position a record can hold.
TEST(CmdLineParserQueryTest, ErrorsStrPositionsAtTheEdges) {
  TRKCmdLineParser p = ParserFor(u"");
  p.AddError(u"a", u"m", 2147483647);
  p.AddError(u"b", u"m", -1);
  EXPECT_EQ(S(p.ErrorsStr()), "a - m  (Position: 2147483648)\r\nb - m  (Position: 0)");
}

TEST(CmdLineParserQueryTest, ExistsBelongsToTheOption) {
  TRKCmdLineParser p = ParserFor(u"-V --help");
  RegisterSampleOptions(p);
  p.Parse();
  EXPECT_TRUE(p.IsOptionExists(u"version"));
  EXPECT_TRUE(p.IsLongOptionExists(u"version"));
  EXPECT_TRUE(p.IsShortOptionExists(u"h"));
  EXPECT_TRUE(p.IsOptionExists(u"help"));
  EXPECT_FALSE(p.IsOptionExists(u"o"));
  EXPECT_FALSE(p.IsOptionExists(u"nope"));
  // A short name is not a long name.
  EXPECT_FALSE(p.IsLongOptionExists(u"V"));
  EXPECT_FALSE(p.IsShortOptionExists(u"version"));

  TRKCmdLineParser q = ParserFor(u"--version");
  RegisterSampleOptions(q);
  q.Parse();
  EXPECT_TRUE(q.IsOptionExists(u"V"));
}

TEST(CmdLineParserQueryTest, GetOptionValue) {
  // The own splitter delivers the quotes: a quoted path, two quotes, a lone quote at the end.
  TRKCmdLineParser p = ParserFor(u"-p \"C:\\a b\\x.txt\" -d \"\" -o \"");
  RegisterSampleOptions(p);
  p.Parse();
  ASSERT_EQ(p.ErrorCount(), 0) << S(p.ErrorsStr());
  EXPECT_EQ(p.GetOptionValue(u"p", u"dflt"), u"C:\\a b\\x.txt");
  EXPECT_EQ(p.GetOptionValue(u"params", u"dflt"), u"C:\\a b\\x.txt");
  EXPECT_EQ(p.GetOptionValue(u"d", u"dflt"), u"");    // two quotes: empty
  EXPECT_EQ(p.GetOptionValue(u"o", u"dflt"), u"\"");  // a single quote stays
  EXPECT_EQ(p.GetOptionValue(u"s", u"dflt"), u"");    // registered, not given
  EXPECT_EQ(p.GetOptionValue(u"nope", u"dflt"), u"dflt");

  TRKCmdLineParser q = ParserFor(u"-t \"5s");
  RegisterSampleOptions(q);
  q.Parse();
  EXPECT_EQ(q.GetOptionValue(u"wait-time", u""), u"\"5s");  // a leading quote alone stays
}

// The system's argument list arrives unquoted: what quotes a value still holds are its own.
TEST(CmdLineParserQueryTest, GetOptionValueKeepsQuotesOfTheSystemsArguments) {
  TRKCmdLineParser p(
      u"t", {u"t", u"-p", u"\"a b\" \"c d\"", u"-d=\"x\"", u"-o", u"\"\"", u"-s", u"\"one two\""},
      kPosixShortOptionPrefixes, SystemArgs);
  RegisterSampleOptions(p);
  p.SetParsingMode(SystemArgs);
  p.Parse();
  ASSERT_EQ(p.ErrorCount(), 0) << S(p.ErrorsStr());
  EXPECT_EQ(p.GetOptionValue(u"p", u""), u"\"a b\" \"c d\"");
  EXPECT_EQ(p.GetOptionValue(u"d", u""), u"\"x\"");
  EXPECT_EQ(p.GetOptionValue(u"o", u""), u"\"\"");
  EXPECT_EQ(p.GetOptionValue(u"s", u""), u"\"one two\"");
  // The same parser switched to its own splitter unquotes again.
  p.SetParsingMode(OwnSplitter);
  EXPECT_EQ(p.GetOptionValue(u"d", u""), u"x");
}

// An argument echoed in an error never reaches the terminal as a control character, and never
// breaks the list into more lines; the record itself keeps the argument as it was.
TEST(CmdLineParserQueryTest, ErrorsStrEscapesControlCharacters) {
  const std::u16string title = u"-\x1b]2;PWNED\x07\tx\r\ny\x7f\x9b";
  TRKCmdLineParser p(u"t", {u"t", title, u"-w", u"--\x1b[2J", u"f\ng"}, kPosixShortOptionPrefixes,
                     SystemArgs);
  RegisterSampleOptions(p);
  p.SetParsingMode(SystemArgs);
  p.SetAllowUnknownParams(false);
  p.Parse();
  EXPECT_EQ(S(p.ErrorsStr()),
            "\\x1b]2;PWNED\\x07\\x09x\\x0d\\x0ay\\x7f\\x9b - Unregistered option  (Position: 1)\r\n"
            "\\x1b[2J - Unregistered option  (Position: 3)\r\n"
            "f\\x0ag - Unknown parameter  (Position: 4)");
  EXPECT_EQ(p.GetError(0).Param, title.substr(1));
}

TEST(UnquoteStrTest, Table) {
  struct Case {
    const char* text;
    char16_t quote;
    const char* result;
  };
  const Case cases[] = {
      {"\"a b\"", u'"', "a b"},     {"\"\"", u'"', ""},   {"\"", u'"', "\""},
      {"\"a", u'"', "\"a"},         {"a\"", u'"', "a\""}, {"\"a\"b\"", u'"', "a\"b"},
      {"\"\"x\"\"", u'"', "\"x\""}, {"", u'"', ""},       {"'a'", u'\'', "a"},
      {"'a'", u'"', "'a'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(UnquoteStr(U(c.text), c.quote)), c.result) << "text: " << c.text;
  }
}

TEST(CmdLineParserQueryTest, UnknownQuotedFileName) {
  TRKCmdLineParser p = ParserFor(u"\"C:\\My Files\\a.txt\"");
  RegisterSampleOptions(p);
  p.Parse();
  ASSERT_EQ(p.UnknownParamCount(), 1);
  const TClpUnknownParam u = p.GetUnknownParam(0);
  EXPECT_EQ(u.Param, u"\"C:\\My Files\\a.txt\"");
  EXPECT_EQ(u.Position, 0);
  EXPECT_EQ(p.GetParsedParam(0).ParamType, ptQuoted);
}

TEST(CmdLineParserQueryTest, BadIndexNeverReadsOutOfBounds) {
  TRKCmdLineParser p = ParserFor(u"");
  p.AddOption(u"a", u"");
  TClpOption option;
  option.ShortName = u"unchanged";
  EXPECT_DEBUG_DEATH(option = p.GetOption(1), "index out of range");
#ifdef NDEBUG
  EXPECT_EQ(option.ShortName, u"");
  EXPECT_EQ(p.GetRunTimeParam(-1), u"");
  EXPECT_EQ(p.GetError(0).Message, u"");
  EXPECT_EQ(p.GetUnknownParam(3).Position, 0);
#endif
}

// ---------------------------------------------------------------------------------------------
// Argument acquisition

TEST(CmdLineParserAcquisitionTest, BothModesAndTheSwitchBetweenThem) {
  TRKCmdLineParser p(u"  \"C:\\t t\\t.exe\" -p \"a b\"  x",
                     {u"C:\\t t\\t.exe", u"-p", u"a b", u""});
  EXPECT_EQ(p.ParsingMode(), OwnSplitter);
  EXPECT_EQ(p.CommandLine(), u"\"C:\\t t\\t.exe\" -p \"a b\"  x");
  ASSERT_EQ(p.RunTimeParamCount(), 3);
  EXPECT_EQ(p.GetRunTimeParam(1), u"\"a b\"");

  // The command line is one text in either mode; only the arguments come from elsewhere.
  p.SetParsingMode(SystemArgs);
  EXPECT_EQ(p.CommandLine(), u"\"C:\\t t\\t.exe\" -p \"a b\"  x");
  ASSERT_EQ(p.RunTimeParamCount(), 3);
  EXPECT_EQ(p.GetRunTimeParam(1), u"a b");
  EXPECT_EQ(p.GetRunTimeParam(2), u"");

  p.SetParsingMode(OwnSplitter);
  EXPECT_EQ(p.RunTimeParamCount(), 3);
  EXPECT_EQ(p.GetRunTimeParam(2), u"x");
}

TEST(CmdLineParserAcquisitionTest, ProgramPathOnlyOrNothing) {
  for (const char16_t* raw : {u"", u"   ", u"tolvane.exe", u"\"C:\\a b\\tolvane.exe\""}) {
    TRKCmdLineParser p(raw, {});
    EXPECT_EQ(p.RunTimeParamCount(), 0) << S(raw);
    p.SetParsingMode(SystemArgs);
    EXPECT_EQ(p.RunTimeParamCount(), 0) << S(raw);
    EXPECT_EQ(p.CommandLine(), TrimLeft(raw));
  }
}

// Built once, in the mode asked for: the arguments are the list's entries as they stand, not
// the raw line split (which would turn "a b" into two and keep the quotes).
TEST(CmdLineParserAcquisitionTest, BuiltInTheModeGivenAtConstruction) {
  const TRKCmdLineParser p(u"t \"a b\" \"\"", {u"t", u"a b", u"", u"\""}, kPosixShortOptionPrefixes,
                           SystemArgs);
  EXPECT_EQ(p.ParsingMode(), SystemArgs);
  ASSERT_EQ(p.RunTimeParamCount(), 3);
  EXPECT_EQ(p.GetRunTimeParam(0), u"a b");
  EXPECT_EQ(p.GetRunTimeParam(1), u"");
  EXPECT_EQ(p.GetRunTimeParam(2), u"\"");
}

TEST(CmdLineParserAcquisitionTest, DefaultConstructorReadsThePlatformInItsOwnMode) {
  // The raw line and the list differ on purpose: the mode decides which one is read.
  platform::SetStartupDataOverride(u"prog -o \"a b\"", {u"prog", u"-o", u"\"a b\" c"}, u"prog");
  TRKCmdLineParser p;
  platform::ClearStartupDataOverride();
  EXPECT_EQ(p.ShortOptionPrefixes(), kShortOptionPrefixes);
  EXPECT_EQ(p.ParsingMode(), kPlatformParsingMode);
  EXPECT_EQ(p.CommandLine(), u"prog -o \"a b\"");
  ASSERT_EQ(p.RunTimeParamCount(), 2);
  EXPECT_EQ(p.GetRunTimeParam(0), u"-o");
  EXPECT_EQ(p.GetRunTimeParam(1), kPlatformParsingMode == SystemArgs ? u"\"a b\" c" : u"\"a b\"");
}

// ---------------------------------------------------------------------------------------------
// Registry

TEST(CmdLineParserRegistryTest, AddOptionTrimsAndUpdates) {
  TRKCmdLineParser p(u"t", {u"t"});
  // Names are trimmed of blanks and control characters; two empty names register nothing.
  p.AddOption(u" o\t", u"operation", vrRequired, 7, false, u"help", u"STR", u"main");
  p.AddOption(u"  ", u"\r\n");
  ASSERT_EQ(p.OptionCount(), 1);
  TClpOption o = p.GetOption(0);
  EXPECT_EQ(o.ShortName, u"o");
  EXPECT_EQ(o.NameKind, nkBoth);
  EXPECT_EQ(o.ExtraFlag, 7);
  EXPECT_EQ(o.ValuePlaceholder, u"STR");

  // Found by its short name: both names are replaced, the attributes too, Value is kept and
  // Exists / Parsed are cleared.
  TRKCmdLineParser q = ParserFor(u"-x 1");
  q.AddOption(u"x", u"xx", vrRequired);
  q.Parse();
  ASSERT_TRUE(q.IsOptionExists(u"x"));
  q.AddOption(u"x", u"", vrNone, 0, true, u"h2", u"", u"c2");
  ASSERT_EQ(q.OptionCount(), 1);
  o = q.GetOption(0);
  EXPECT_EQ(o.LongName, u"");
  EXPECT_EQ(o.NameKind, nkShort);
  EXPECT_EQ(o.Value, u"1");
  EXPECT_FALSE(o.Exists);
  EXPECT_FALSE(o.Parsed);
  EXPECT_TRUE(o.Hidden);
  EXPECT_EQ(o.ValuePlaceholder, u"");  // stored as given
  EXPECT_EQ(o.ValueRequirement, vrNone);

  // Found by its long name when the short name is new.
  q.AddOption(u"", u"long");
  q.AddOption(u"l", u"long");
  ASSERT_EQ(q.OptionCount(), 2);
  EXPECT_EQ(q.GetOption(1).NameKind, nkBoth);
  // A long name is not looked up among short names.
  q.AddOption(u"", u"x");
  EXPECT_EQ(q.OptionCount(), 3);
  EXPECT_EQ(q.GetOption(2).NameKind, nkLong);
}

TEST(CmdLineParserRegistryTest, ShortAndLongRegistrationNameKinds) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.AddOption(u"h", u"help");
  p.AddLongOption(u"help", vrNone, 0, false, u"again");
  ASSERT_EQ(p.OptionCount(), 1);
  EXPECT_EQ(p.GetOption(0).NameKind, nkBoth);
  EXPECT_EQ(p.GetOption(0).ShortName, u"h");
  EXPECT_EQ(p.GetOption(0).HelpText, u"again");

  // Found through its long name, the record gets the short name as well.
  p.AddLongOption(u"only");
  EXPECT_EQ(p.GetOption(1).NameKind, nkLong);
  p.AddShortOption(u"only");
  ASSERT_EQ(p.OptionCount(), 2);
  EXPECT_EQ(p.GetOption(1).ShortName, u"only");
  EXPECT_EQ(p.GetOption(1).LongName, u"only");
  EXPECT_EQ(p.GetOption(1).NameKind, nkBoth);

  // Short-only stays short-only; long-only found again stays long-only.
  p.AddShortOption(u"s");
  p.AddShortOption(u"s", vrRequired);
  p.AddLongOption(u"l");
  p.AddLongOption(u"l", vrOptional);
  ASSERT_EQ(p.OptionCount(), 4);
  EXPECT_EQ(p.GetOption(2).NameKind, nkShort);
  EXPECT_EQ(p.GetOption(2).ValueRequirement, vrRequired);
  EXPECT_EQ(p.GetOption(3).NameKind, nkLong);

  // A short option found through a short-only record given a long name becomes both.
  p.AddLongOption(u"s");
  EXPECT_EQ(p.OptionCount(), 4);
  EXPECT_EQ(p.GetOption(2).LongName, u"s");
  EXPECT_EQ(p.GetOption(2).NameKind, nkBoth);

  // An empty name is appended as given and never found.
  p.AddShortOption(u"");
  EXPECT_EQ(p.OptionCount(), 5);
  EXPECT_EQ(p.FindShortOption(u""), -1);
  EXPECT_EQ(p.FindOption(u""), -1);
}

TEST(CmdLineParserRegistryTest, DuplicatesWhenAllowed) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.AddShortOption(u"x", vrNone, 0, false, u"first");
  p.AddShortOption(u"x", vrNone, 0, false, u"second");
  ASSERT_EQ(p.OptionCount(), 1);
  EXPECT_EQ(p.GetOption(0).HelpText, u"second");

  p.SetAllowDuplicateOptions(true);
  p.AddShortOption(u"x", vrNone, 0, false, u"third");
  p.AddOption(u"x", u"xx");
  ASSERT_EQ(p.OptionCount(), 3);
  EXPECT_EQ(p.FindShortOption(u"x"), 0);
  EXPECT_EQ(p.FindLongOption(u"xx"), 2);
}

TEST(CmdLineParserRegistryTest, IgnoreCaseFoldsAsciiLettersOnly) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.AddOption(u"V", u"Wait-Ä");
  p.AddCommand({u"Run", u"", u"", 0});
  EXPECT_EQ(p.FindShortOption(u"v"), -1);
  EXPECT_EQ(p.FindCommand(u"run"), -1);
  p.SetIgnoreCase(true);
  EXPECT_EQ(p.FindShortOption(u"v"), 0);
  EXPECT_EQ(p.FindLongOption(u"wAIT-Ä"), 0);
  EXPECT_EQ(p.FindLongOption(u"wait-ä"), -1);
  EXPECT_TRUE(p.IsCommandRegistered(u"RUN"));
}

TEST(CmdLineParserRegistryTest, LookupsAndCounts) {
  TRKCmdLineParser p(u"t", {u"t"});
  RegisterSampleOptions(p);
  // Hidden options and every category count: "?" is short-only, "dev-info" long-only.
  std::int32_t shortNames = 0;
  std::int32_t longNames = 0;
  for (const TSampleOption& o : kSampleOptions) {
    shortNames += o.ShortName.empty() ? 0 : 1;
    longNames += o.LongName.empty() ? 0 : 1;
  }
  EXPECT_EQ(p.OptionCount(), static_cast<std::int32_t>(kSampleOptions.size()));
  EXPECT_EQ(p.ShortOptionCount(), shortNames);
  EXPECT_EQ(p.LongOptionCount(), longNames);
  EXPECT_LT(shortNames, p.OptionCount());
  EXPECT_LT(longNames, p.OptionCount());
  EXPECT_EQ(p.FindOption(u"hwnd"), 6);
  EXPECT_EQ(p.FindOption(u"window-handle"), 6);
  EXPECT_EQ(p.FindShortOption(u"window-handle"), -1);
  EXPECT_EQ(p.FindLongOption(u"?"), -1);
  EXPECT_EQ(p.FindStickedParam(1), -1);

  p.AddStickedParam({3, u"", u"", u""});
  EXPECT_TRUE(p.IsStickedParamPosition(3));
  EXPECT_FALSE(p.IsStickedParamPosition(1));

  // Extra-info names compare exactly, even with IgnoreCase.
  p.SetIgnoreCase(true);
  p.AddOptionExtraInfo({u"o", 4, u"line"});
  TClpOptionExtraInfo info;
  EXPECT_TRUE(p.GetOptionExtraInfo(u"o", info));
  EXPECT_EQ(info.Text, u"line");
  EXPECT_FALSE(p.GetOptionExtraInfo(u"O", info));
}

// ---------------------------------------------------------------------------------------------
// Usage text

TEST(CmdLineParserUsageTest, SampleInfoSection) {
  TRKCmdLineParser p(u"t", {u"t"});
  RegisterSampleOptions(p);
  // Help column 15: the help texts start after it and the gap.
  EXPECT_EQ(S(p.OptionsUsageStr(u"  ", u"info", 110, u"  ", 30)),
            "  -h, --help     Show this help.\r\n"
            "  -V, --version  Show application version.\r\n"
            "      --license  Display program license.\r\n"
            "      --home     Opens program home page in the default browser.\r\n"
            "      --source   Opens the program page on GitHub with the program's source files.");
}

TEST(CmdLineParserUsageTest, SampleMainSection) {
  TRKCmdLineParser p(u"t", {u"t"});
  RegisterSampleOptions(p);
  const std::u16string text = p.OptionsUsageStr(u"  ", u"main", 110, u"  ", 30);
  const TArgv lines = SplitLines(text);

  // The "main" rows in their order, each as "-o," and "--operation=STR" ("--wait=[FOR]").
  std::vector<std::pair<std::string, std::string>> names;
  for (const TSampleOption& o : kSampleOptions) {
    if (o.Category != u"main") continue;
    const std::string placeholder = S(o.Placeholder);
    names.emplace_back(
        "-" + S(o.ShortName) + ",",
        "--" + S(o.LongName) + "=" +
            (o.ValueRequirement == vrOptional ? "[" + placeholder + "]" : placeholder));
  }
  ASSERT_FALSE(names.empty());
  std::size_t entry = 0;
  std::size_t longColumn = 0;
  for (const std::u16string& line : lines) {
    ASSERT_LE(line.size(), 110u) << S(line);
    ASSERT_GT(line.size(), 30u) << S(line);
    if (line[0] == u' ' && line[2] == u' ') {
      // A continuation line: indented by exactly 30 blanks.
      EXPECT_EQ(line.find_first_not_of(u' '), 30u) << S(line);
      continue;
    }
    // A first line: the short name after the indent, the long names in one column of their
    // own, all padded to the help column 28, the gap, then the help text from column 31.
    ASSERT_LT(entry, names.size());
    const std::string head = S(line.substr(0, 28));
    const auto& [shortName, longName] = names[entry];
    EXPECT_EQ(head.substr(0, 2 + shortName.size()), "  " + shortName) << head;
    const std::size_t at = head.find("--");
    ASSERT_NE(at, std::string::npos) << head;
    if (entry == 0) longColumn = at;
    EXPECT_EQ(at, longColumn) << head;
    EXPECT_EQ(head.substr(at, longName.size()), longName) << head;
    EXPECT_EQ(head.find_first_not_of(' ', at + longName.size()), std::string::npos) << head;
    EXPECT_EQ(S(line.substr(28, 2)), "  ");
    EXPECT_NE(line[30], u' ') << S(line);
    ++entry;
  }
  EXPECT_EQ(entry, names.size());
  // The long help texts are wrapped, and no word of them is lost.
  EXPECT_GT(lines.size(), names.size());
  EXPECT_NE(text.find(u"(-t=infinite)"), std::u16string::npos);
  EXPECT_NE(text.find(u"<color=darkyellow>SW_SHOWNORMAL</color>"), std::u16string::npos);
  EXPECT_EQ(text.find(u"-?"), std::u16string::npos);
  EXPECT_EQ(text.find(u"dev-info"), std::u16string::npos);
}

TEST(CmdLineParserUsageTest, Formats) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.AddOption(u"a", u"alpha", vrRequired, 0, false, u"Alpha.", u"", u"c");
  p.AddShortOption(u"b", vrRequired, 0, false, u"Bravo.", u"NUM", u"c");
  p.AddLongOption(u"charlie", vrOptional, 0, false, u"Charlie.", u"X", u"c");
  p.AddShortOption(u"d", vrOptional, 0, false, u"Delta.", u"Y", u"c");
  p.AddOption(u"hidden", u"", vrNone, 0, true, u"Never.", u"", u"c");
  p.AddOption(u"o", u"other", vrNone, 0, false, u"Other category.", u"", u"C");

  p.SetUsageFormat(Plain);
  EXPECT_EQ(S(p.OptionsUsageStr(u" ", u"c", 80, u" | ", 30)),
            " -a, --alpha=ARG | Alpha.\r\n"
            " -b NUM | Bravo.\r\n"
            " --charlie=[X] | Charlie.\r\n"
            " -d [Y] | Delta.");

  // One column: help column = indent + widest combined text (1 + 15).
  p.SetUsageFormat(OneColumn);
  EXPECT_EQ(S(p.OptionsUsageStr(u" ", u"c", 80, u"  ", 30)),
            " -a, --alpha=ARG" + B(2) + "Alpha.\r\n" + " -b NUM" + B(11) + "Bravo.\r\n" +
                " --charlie=[X]" + B(4) + "Charlie.\r\n" + " -d [Y]" + B(11) + "Delta.");

  // Two columns: the short-only texts with their placeholder set the short column (6 wide), so
  // long names start at column 9 and help texts after column 22.
  p.SetUsageFormat(TwoColumns);
  EXPECT_EQ(S(p.OptionsUsageStr(u" ", u"c", 80, u"  ", 30)),
            " -a," + B(5) + "--alpha=ARG" + B(4) + "Alpha.\r\n" + " -b NUM" + B(17) + "Bravo.\r\n" +
                B(9) + "--charlie=[X]" + B(2) + "Charlie.\r\n" + " -d [Y]" + B(17) + "Delta.");

  // Empty category: every category that is not hidden.
  const std::u16string all = p.OptionsUsageStr(u" ", u"", 80, u"  ", 30);
  EXPECT_NE(all.find(u"--other"), std::u16string::npos);
  EXPECT_EQ(all.find(u"hidden"), std::u16string::npos);
}

TEST(CmdLineParserUsageTest, EmptyResults) {
  TRKCmdLineParser p(u"t", {u"t"});
  EXPECT_EQ(p.OptionsUsageStr(u"  ", u"", 110, u"  ", 30), u"");
  p.AddOption(u"h", u"help", vrNone, 0, true, u"Hidden.", u"", u"info");
  p.AddOption(u"v", u"version", vrNone, 0, false, u"Version.", u"", u"info");
  EXPECT_EQ(p.OptionsUsageStr(u"  ", u"Info", 110, u"  ", 30), u"");
  EXPECT_EQ(p.OptionsUsageStr(u"  ", u"none", 110, u"  ", 30), u"");
}

TEST(CmdLineParserUsageTest, NamesWidthCapAndTooWideNames) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.SetUsageFormat(TwoColumns);
  p.AddOption(u"a", u"a-very-long-option-name", vrRequired, 0, false, u"Text.", u"VALUE");
  p.AddOption(u"b", u"b", vrNone, 0, false, u"B.");
  // The help column is capped at 12; a wider name pushes its own help text right.
  EXPECT_EQ(S(p.OptionsUsageStr(u"", u"", 80, u" ", 12)),
            "-a, --a-very-long-option-name=VALUE Text.\r\n"
            "-b, --b" +
                B(6) + "B.");
}

TEST(CmdLineParserUsageTest, WidthEqualToLineLengthFallsBackTo90And30) {
  TRKCmdLineParser p(u"t", {u"t"});
  std::u16string help;
  for (int i = 0; i < 30; ++i) help += u"word ";
  p.AddOption(u"a", u"", vrNone, 0, false, help);
  const TArgv lines = SplitLines(p.OptionsUsageStr(u"  ", u"", 110, u"  ", 110));
  ASSERT_GE(lines.size(), 2u);
  // OneColumn: help column 4, so continuation lines are indented by 6 within 90.
  EXPECT_LE(lines[0].size(), 90u);
  EXPECT_GT(lines[0].size(), 80u);
  EXPECT_EQ(lines[1].find_first_not_of(u' '), 6u);
}

// Odd widths (zero, negative, narrower than the names) lay out without fault in every format:
// the options-usage fuzz target's property, with the sample options.
TEST(CmdLineParserUsageTest, OddWidths) {
  TRKCmdLineParser p(u"t", {u"t"});
  RegisterSampleOptions(p);
  for (std::int32_t lineLength : {-5, 0, 1, 5, 30, 110}) {
    for (std::int32_t namesWidth : {-5, 0, 1, 30}) {
      for (const char16_t* category : {u"", u"main", u"info"}) {
        CheckOptionsUsage(p, u"  ", category, lineLength, u"  ", namesWidth);
      }
    }
  }
  // Narrow lines break even inside the names; the names and the help text stay whole.
  p.SetUsageFormat(TwoColumns);
  const std::u16string narrow = p.OptionsUsageStr(u"  ", u"", 5, u"  ", 1);
  EXPECT_NE(WithoutTrimChars(narrow).find(u"-hwnd,--window-handle=INTAhandle"),
            std::u16string::npos);
}

TEST(CmdLineParserUsageTest, ExtraInfoLines) {
  TRKCmdLineParser p(u"t", {u"t"});
  p.SetUsageFormat(Plain);
  p.AddOption(u"a", u"alpha", vrNone, 0, false, u"A.");
  p.AddOption(u"", u"beta", vrNone, 0, false, u"B.");
  p.AddOptionExtraInfo({u"alpha", 99, u"never: the short name is found first"});
  p.AddOptionExtraInfo({u"a", 3, u"one\r\n\r\ntwo\r\n"});
  p.AddOptionExtraInfo({u"beta", -2, u"x"});
  // An extra-info record without a name belongs to no option.
  p.AddOptionExtraInfo({u"", 1, u"nobody"});
  EXPECT_EQ(S(p.OptionsUsageStr(u"", u"", 80, u" ", 30)),
            "-a, --alpha A.\r\n"
            "   one\r\n"
            "   \r\n"
            "   two\r\n"
            "--beta B.\r\n"
            "x");
}

// ---------------------------------------------------------------------------------------------
// RemoveColorTags: the characters the markup writer writes, and no others.

TEST(RemoveColorTagsTest, SameCharactersAsTheWriter) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"a<color=red>b</color>c", "abc"},
      {" <color=yellow>FILE</color> ", " FILE "},
      {"<color=white,black>text</color>", "text"},
      {"<color=>x</color>", "x"},
      {"<color=red>a<color=blue>b</color>c</color>", "a<color=blue>bc</color>"},
      {"<color=red>abc", "abc"},
      {"<color=red abc", "red abc"},
      {"</color>", "</color>"},
      {"<COLOR=red>x</COLOR>", "<COLOR=red>x</COLOR>"},
      {"", ""},
  };
  ConsoleRecorder device;
  ScopedConsoleDevice swap(device, true, 0x07);
  for (const Case& c : cases) {
    device.Clear();
    WriteColoredText(U(c.text));
    EXPECT_EQ(S(RemoveColorTags(U(c.text))), c.stripped) << "text: " << c.text;
    EXPECT_EQ(S(device.Text()), c.stripped) << "text: " << c.text;
  }
}

}  // namespace
