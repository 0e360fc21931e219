// The parser's refusal of a command line whose quotes a calling program meant differently, and
// the property behind it: whatever value a program that starts the launcher from an argument
// list passes, it arrives as the own splitter documents it or the line is refused; it never adds
// an option. The callers' quoting rules are in tests/support/CallerQuoting.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "LauncherOptions.h"
#include "Utf.h"
#include "support/CallerQuotingTrial.h"
#include <rkl/cmdline/CmdLineParser.h>

using namespace rkl;
using namespace caller_quoting;

namespace {

std::string S(std::u16string_view text) { return platform::ToUtf8(text); }

TRKCmdLineParser LauncherParserFor(std::u16string_view args, bool refuse = true) {
  TRKCmdLineParser p(u"C:\\t\\tolvane.exe " + std::u16string(args), {u"tolvane.exe"},
                     kWindowsShortOptionPrefixes, OwnSplitter);
  SetUpLauncherParser(p, OwnSplitter);
  p.SetRefuseAmbiguousQuotes(refuse);
  p.Parse();
  return p;
}

// The options given, as "name=value" (the value as GetOptionValue gives it), then the free
// arguments, all joined by " | ".
std::string Given(const TRKCmdLineParser& p) {
  std::string out;
  for (std::int32_t i = 0; i < p.OptionCount(); ++i) {
    const TClpOption o = p.GetOption(i);
    if (!o.Exists) continue;
    const std::u16string name = o.ShortName.empty() ? o.LongName : o.ShortName;
    out += S(name) + "=" + S(p.GetOptionValue(name, u"")) + " | ";
  }
  for (std::int32_t i = 0; i < p.UnknownParamCount(); ++i) {
    out += S(p.GetUnknownParam(i).Param) + " | ";
  }
  return out;
}

}  // namespace

TEST(AmbiguousQuotesTest, RefusedLinesAreNotReadAtAll) {
  struct Case {
    std::u16string_view args;
    std::u16string_view param;  // the error's argument: up to the ambiguous quote
    std::int32_t position;      // 0-based, as the error records it
  };
  const Case cases[] = {
      // Python's subprocess for the value «x" -o=runas -d=C:\ -p=y».
      {uR"(C:\t\probe.exe -p "x\" -o=runas -d=C:\ -p=y")", uR"("x\")", 2},
      // Three backslashes: a backslash and a quote, for the calling program.
      {uR"(-p "a\\\" -w" f)", uR"("a\\\")", 1},
      // A quote after "=" opens the section as well.
      {uR"(f -p="x\" -o=runas")", uR"(-p="x\")", 1},
      // The first such quote is the one reported; the line is refused after --dev-info too.
      {uR"(--dev-info -p "a\" b" -d "c\" d")", uR"("a\")", 2},
      // After the stop marker as well: nothing of the line is read.
      {uR"(f -- "a\" b")", uR"("a\")", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(S(c.args));
    const TRKCmdLineParser p = LauncherParserFor(c.args);
    ASSERT_EQ(p.ErrorCount(), 1);
    EXPECT_EQ(p.GetError(0).Param, c.param);
    EXPECT_EQ(p.GetError(0).Message, kClpAmbiguousQuotesMessage);
    EXPECT_EQ(p.GetError(0).Position, c.position);
    EXPECT_EQ(Given(p), "");
    EXPECT_EQ(p.ParsedParamCount(), 0);
    EXPECT_EQ(p.SkippedParamCount(), 0);
  }
}

TEST(AmbiguousQuotesTest, ErrorsStrShowsWhereAndEscapesTheArgument) {
  const TRKCmdLineParser p = LauncherParserFor(u"f -p \"\x1b]2;x\\\" -o=runas\"");
  EXPECT_EQ(p.ErrorsStr(), u"\"\\x1b]2;x\\\" - " + std::u16string(kClpAmbiguousQuotesMessage) +
                               u"  (Position: 3)");
}

TEST(AmbiguousQuotesTest, LinesThatKeepTheirMeaning) {
  struct Case {
    std::u16string_view args;
    const char* outcome;
  };
  const Case cases[] = {
      // An even run closes, as a calling program writes a trailing backslash.
      {uR"(-d "C:\My Dir\\" f)", R"(d=C:\My Dir\\ | f | )"},
      {uR"(-p "a\\\\" f -w)", R"(p=a\\\\ | w= | f | )"},
      // A quote at the very end closes nothing: the section runs to the end, as before.
      {uR"(f -d "C:\My Dir\")", R"(d=C:\My Dir\ | f | )"},
      // Quotes inside a value that are followed by letters or quotes close nothing.
      {uR"(-p "z "x y"" f)", R"(p=z "x y" | f | )"},
      {uR"(-p="a "b c"" f)", R"(p=a "b c" | f | )"},
      {uR"(-p "a\"b c" f)", R"(p=a\"b c | f | )"},
      // An odd run before a quote outside a quoted section: the quote is an ordinary character.
      {uR"(-p a\" f)", R"(p=a\" | f | )"},
      // The program path is read without escapes by everyone: not checked.
      {uR"(x)", "x | "},
  };
  for (const Case& c : cases) {
    const TRKCmdLineParser p = LauncherParserFor(c.args);
    EXPECT_EQ(p.ErrorsStr(), u"") << S(c.args);
    EXPECT_EQ(Given(p), c.outcome) << S(c.args);
  }
  TRKCmdLineParser path(uR"("C:\odd\" -p y f)", {u"tolvane.exe"}, kWindowsShortOptionPrefixes,
                        OwnSplitter);
  SetUpLauncherParser(path, OwnSplitter);
  path.Parse();
  EXPECT_EQ(Given(path), "p=y | f | ");
}

TEST(AmbiguousQuotesTest, OffByDefaultAndWithoutEffectOnTheSystemsArguments) {
  // Off: the line reads as the splitter has it, with the options it then holds.
  const TRKCmdLineParser off = LauncherParserFor(uR"(f -p "x\" -o=runas)", false);
  EXPECT_EQ(Given(off), R"(o=runas | p=x\ | f | )");
  EXPECT_FALSE(TRKCmdLineParser(u"p", {u"p"}).RefuseAmbiguousQuotes());
  // The split itself does not change with the setting.
  EXPECT_EQ(SplitCommandLine(uR"(-p "x\" -o)"), (TArgv{u"-p", uR"("x\")", u"-o"}));

  // The system's own argument list has no quotes left to read: the same text is one value.
  TRKCmdLineParser system(uR"(tolvane "x\" -o=runas" f)",
                          {u"tolvane", u"-p", uR"(x\" -o=runas)", u"f"}, kPosixShortOptionPrefixes,
                          SystemArgs);
  SetUpLauncherParser(system, SystemArgs);
  system.Parse();
  EXPECT_EQ(Given(system), R"(p=x\" -o=runas | f | )");
}

TEST(CallerQuotingTest, RulesWriteTheDocumentedLines) {
  struct Case {
    Rule rule;
    std::u16string_view arg;
    std::u16string_view written;
  };
  const Case cases[] = {
      // Python's rows are what subprocess.list2cmdline itself returned for these values.
      {Rule::Python, uR"(x" -o=runas -d=C:\ -p=y)", uR"("x\" -o=runas -d=C:\ -p=y")"},
      {Rule::Python, uR"(C:\My Dir\)", uR"("C:\My Dir\\")"},
      {Rule::Python, uR"(a"b)", uR"(a\"b)"},
      {Rule::Python, u"", uR"("")"},
      {Rule::Python, uR"(a\"b c)", uR"("a\\\"b c")"},
      {Rule::Python, uR"(x\\)", uR"(x\\)"},
      {Rule::DotNet, uR"(a"b)", uR"("a\"b")"},
      {Rule::DotNet, uR"(C:\My Dir\)", uR"("C:\My Dir\\")"},
      {Rule::DotNet, uR"(a\b)", uR"(a\b)"},
      {Rule::PowerShell, u"a\nb", u"\"a\nb\""},
      {Rule::Node, u"a b", uR"("a b")"},
      {Rule::Node, uR"(a\ b)", uR"("a\ b")"},
      {Rule::Node, uR"(a"b)", uR"("a\"b")"},
      {Rule::Node, uR"(a\b)", uR"(a\b)"},
      {Rule::Rust, uR"(a"b)", uR"(a\"b)"},
      {Rule::Rust, uR"(a\ b\)", uR"("a\ b\\")"},
      {Rule::Go, u"a b", uR"("a b")"},
      {Rule::Go, uR"(a\"b)", uR"(a\\\"b)"},
      {Rule::Go, uR"(a\ "b\)", uR"("a\ \"b\\")"},
      {Rule::Go, u"", uR"("")"},
      {Rule::Msvc, uR"(a"b)", uR"("a\"b")"},
      {Rule::Msvc, u"a\vb", u"\"a\vb\""},
      {Rule::Msvc, uR"(a\)", uR"(a\)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(QuoteArgument(c.rule, c.arg)), S(c.written))
        << RuleName(c.rule) << ": " << S(c.arg);
  }
}

// 20,000 random values per rule, each once in the middle of the line and once as its last
// argument. The figures go to the test's output (and docs/TESTING.md). Under AddressSanitizer a
// parse costs about twenty times as much, and what it looks for (a bad read or write) shows in
// far fewer runs: there the test takes 4,000 values per rule.
#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_CALLER_VALUES 4000
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_CALLER_VALUES 4000
#endif
#endif
#ifndef TOLVANE_CALLER_VALUES
#define TOLVANE_CALLER_VALUES 20000
#endif
TEST(CallerQuotingTest, NoValueAddsAnOption) {
  constexpr int kValues = TOLVANE_CALLER_VALUES;
  std::mt19937 random(20261226);
  const auto next = [&random] { return static_cast<std::size_t>(random()); };
  for (const Rule rule : kRules) {
    Tally tally;
    std::string firstFault;
    for (int i = 0; i < kValues; ++i) {
      const std::u16string value = RandomValue(next, 24);
      // In the middle of the line, followed by another option and FILE; and as its last
      // argument, where a quote at the very end closes nothing.
      const std::vector<std::u16string> shapes[] = {{value, u"C:\\Work"}, {value}};
      for (const bool last : {false, true}) {
        const Verdict v = Count(tally, rule, shapes[last ? 1 : 0], last);
        if (v.What == caller_quoting::Outcome::Broke && firstFault.empty()) firstFault = v.Why;
      }
    }
    std::cout << RuleName(rule) << ": values " << kValues << ", lines " << tally.Tried
              << ", arrived as split " << tally.Arrived << " (unchanged " << tally.ArrivedUnchanged
              << "), refused " << tally.Refused << ", options added " << tally.OptionsAdded
              << ", other faults " << tally.OtherFaults << "\n";
    EXPECT_EQ(tally.OptionsAdded, 0) << RuleName(rule) << ": " << firstFault;
    EXPECT_EQ(tally.OtherFaults, 0) << RuleName(rule) << ": " << firstFault;
    EXPECT_EQ(tally.Arrived + tally.Refused, tally.Tried);
    // The random values do reach both outcomes.
    EXPECT_GT(tally.Refused, 0);
    EXPECT_GT(tally.ArrivedUnchanged, 0);
  }
}

// The examples the caller's guide (README, manual page) gives for each rule, as -p's value
// followed by FILE: what arrives, or "refused".
TEST(CallerQuotingTest, ExamplesOfTheCallersGuide) {
  struct Case {
    Rule rule;
    std::u16string_view value;
    std::u16string_view arrives;
  };
  const Case cases[] = {
      {Rule::Python, u"two words", u"two words"},
      {Rule::Python, uR"(C:\My Dir\)", uR"(C:\My Dir\\)"},
      {Rule::Python, uR"(say "hi" now)", u"refused"},
      {Rule::DotNet, uR"(a"b)", uR"(a\"b)"},
      {Rule::PowerShell, uR"(-l C:\My Dir)", uR"(-l C:\My Dir)"},
      {Rule::Node, uR"(say "hi")", uR"(say \"hi\")"},
      {Rule::Rust, uR"(C:\a\b c)", uR"(C:\a\b c)"},
      {Rule::Go, uR"(x" -o=runas)", u"refused"},
      {Rule::Msvc, uR"(x "y" z)", u"refused"},
  };
  for (const Case& c : cases) {
    const Verdict v = Try(c.rule, {std::u16string(c.value)}, false);
    const std::u16string line = CommandLineFor(c.rule,
                                               {u"t", u"-p", std::u16string(c.value), u"f"});
    std::u16string got = v.What == caller_quoting::Outcome::Refused ? u"refused" : u"?";
    if (v.What == caller_quoting::Outcome::Arrived) {
      TRKCmdLineParser p(line, {u"t"}, kWindowsShortOptionPrefixes, OwnSplitter);
      SetUpLauncherParser(p, OwnSplitter);
      p.Parse();
      got = p.GetOptionValue(u"p", u"");
    }
    EXPECT_EQ(S(got), S(c.arrives)) << RuleName(c.rule) << ": " << S(line);
  }
}
