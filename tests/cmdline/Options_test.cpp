// Tests of the declarative option layer (TRKOptions) and of the parser's POSIX short-option
// conventions it can switch on.
#include <rkl/cmdline/Options.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Utf.h"
#include "support/ConsoleRecorder.h"
#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

namespace {

// Expectations are compared as narrow UTF-8 strings, so a failed check prints readable text. S
// brings the library's UTF-16 results into that form, and U turns narrow test arguments into what
// the parser takes.
std::string S(std::u16string_view text) { return platform::ToUtf8(text); }
std::u16string U(std::string_view text) { return platform::FromUtf8(text); }

// A parser over an argument list, as the POSIX system hands it over, on every system.
TRKCmdLineParser ArgvParser(std::initializer_list<const char*> args) {
  // The program name takes index 0, so the first argument of a row is the one error texts call
  // "Position: 1".
  TArgv argv{u"tool"};
  // The raw text is joined with blanks and without quoting, so it does not keep "--name=A B"
  // together. Rows with such an argument depend on SystemArgs making the parser read argv.
  std::u16string raw = u"tool";
  for (const char* a : args) {
    argv.push_back(U(a));
    raw += u" " + U(a);
  }
  return TRKCmdLineParser(raw, argv, kPosixShortOptionPrefixes, SystemArgs);
}

std::string Join(const TStringArray& items) {
  std::string out;
  // A comma goes in once something has been written, so an empty item in the middle shows as
  // "c,,d", while an empty first item leaves no trace.
  for (const std::u16string& item : items) out += (out.empty() ? "" : ",") + S(item);
  return out;
}

// The small log tool of the examples: a file, a level, tags, an interval, a count, a flag.
struct LogTool {
  std::u16string File;
  // Differs from the declared default, so "level=info" in a summary proves that parsing wrote the
  // default and did not just leave the field alone.
  std::u16string Level = u"unset";
  TStringArray Tags;
  std::uint64_t Since = 0;
  // No default is declared for this one: "count=10" in a summary shows that an option not given
  // leaves its variable as it was.
  std::uint64_t Count = 10;
  std::int64_t Offset = 0;
  bool Verbose = false;
  std::u16string Name;

  // The options are bound to the fields, and Parse fills them in, so this object has to live until
  // parsing is over. The order of the calls is also the order of the lines in the usage text that
  // UsageThroughTheParser expects.
  void Describe(TRKOptions& o) {
    o.Positional(u"FILE", File);
    o.Choice(u"l,level", Level, {u"debug", u"info", u"warn"}).Default(u"info");
    o.List(u"t,tags", Tags);
    // A bare number counts as seconds while the result is in milliseconds: "1.5" is stored as
    // 1500.
    o.Interval(u"since", Since, tiuSeconds).NoNegative();
    o.UInt(u"n,count", Count);
    o.Int(u"offset", Offset);
    o.Flag(u"v,verbose", Verbose);
    o.Text(u"name", Name);
    o.HelpFlag();
  }
  std::string Summary() const {
    return "file=" + S(File) + " level=" + S(Level) + " tags=" + Join(Tags) +
           " since=" + std::to_string(Since) + " count=" + std::to_string(Count) +
           " offset=" + std::to_string(Offset) + " verbose=" + (Verbose ? "1" : "0") +
           " name=" + S(Name);
  }
};

TEST(OptionsTest, ValuesAndErrorsOfEachKind) {
  const std::string defaults =
      "file=a.log level=info tags= since=0 count=10 offset=0 verbose=0 name=";
  // The argument lists stay valid because the rows are brace-initialised in place, which extends
  // the life of their backing arrays to that of the table. An initializer_list copied out to
  // something longer-lived would dangle.
  struct Case {
    std::initializer_list<const char*> args;
    std::string summary;  // empty: not compared
    // The exact text, with several messages joined by CR LF. Empty also means that Parse has to
    // return true.
    std::string errors;
  };
  // In the second row both spellings of the tags option add to one list and the empty item of
  // "c,,d" is dropped, giving a,b,c,d. A refused value is reported under the long name even when
  // "-n" was typed, but a missing value under the spelling used. 9223372036854775808 is 2^63, one
  // more than a signed 64-bit integer holds. "inf" is one letter short of "info" and earns a
  // suggestion, which "loud" does not.
  const Case cases[] = {
      {{"a.log"}, defaults, ""},
      {{"-l", "warn", "--tags=a,b", "-t", "c,,d", "a.log", "--since=1.5", "-n", "3", "-v",
        "--offset=-7", "--name=A B"},
       "file=a.log level=warn tags=a,b,c,d since=1500 count=3 offset=-7 verbose=1 name=A B",
       ""},
      {{"--since=2m", "a.log"}, "", ""},
      // Values that the kind refuses, each with what a user needs to put it right.
      {{"--since=-5s", "a.log"}, "", "Invalid value \"-5s\" for --since: negative"},
      {{"--since=soon", "a.log"},
       "",
       "Invalid value \"soon\" for --since: not a time interval (such as 250, 1.5s, 2m, 1h)"},
      {{"--since=1e300d", "a.log"}, "", "Invalid value \"1e300d\" for --since: too long"},
      {{"a.log", "--level=loud"},
       "",
       "Invalid value \"loud\" for --level: not one of debug, info, warn"},
      {{"a.log", "--level=inf"},
       "",
       "Invalid value \"inf\" for --level: not one of debug, info, warn; did you mean info?"},
      {{"a.log", "-n", "many"},
       "",
       "Invalid value \"many\" for --count: not a whole number of 0 or more"},
      {{"a.log", "-n=-1"}, "", "Invalid value \"-1\" for --count: not a whole number of 0 or more"},
      {{"a.log", "--offset=9223372036854775808"},
       "",
       "Invalid value \"9223372036854775808\" for --offset: not a whole number"},
      {{"a.log", "--offset=--1"}, "", "Invalid value \"--1\" for --offset: not a whole number"},
      // The parser's errors, told in the user's terms, with a suggestion for a mistyped name.
      {{"a.log", "--levl=warn"}, "", "Unknown option \"--levl\"; did you mean --level?"},
      {{"a.log", "--verbsoe"}, "", "Unknown option \"--verbsoe\"; did you mean --verbose?"},
      {{"a.log", "--zzz"}, "", "Unknown option \"--zzz\""},
      {{"a.log", "-x"}, "", "Unknown option \"-x\""},
      {{"a.log", "-n"}, "", "Option \"-n\" needs a value"},
      {{"a.log", "--verbose=yes"}, "", "Option \"--verbose\" takes no value"},
      // Free arguments.
      {{}, "", "Missing argument FILE"},
      {{"a.log", "b.log"}, "", "Unexpected argument \"b.log\""},
      {{"--", "-x.log"},
       "file=-x.log level=info tags= since=0 count=10 offset=0 verbose=0 name=",
       ""},
      {{"-"}, "file=- level=info tags= since=0 count=10 offset=0 verbose=0 name=", ""},
      // The user's text is shown, never sent to the terminal as control characters.
      {{"a.log", "--level=\x1b[2J"},
       "",
       "Invalid value \"\\x1b[2J\" for --level: not one of debug, info, warn"},
      // Every problem is told, in the parser's order, then the layer's.
      {{"-x", "--level=loud"},
       "",
       "Unknown option \"-x\"\r\nInvalid value \"loud\" for --level: not one of debug, info, "
       "warn\r\nMissing argument FILE"},
      // Help wins: nothing is required then.
      {{"--help", "-x"}, "", ""},
  };
  for (const Case& c : cases) {
    // Parser, options and target are built anew for every row, since lists grow and fields keep
    // earlier values.
    TRKCmdLineParser parser = ArgvParser(c.args);
    TRKOptions options(parser);
    LogTool tool;
    tool.Describe(options);
    const bool parsed = options.Parse();
    std::string trace;
    for (const char* a : c.args) trace += std::string(" ") + a;
    SCOPED_TRACE(trace);
    EXPECT_EQ(S(options.ErrorsStr()), c.errors);
    // The return value and the error text must agree. With "--help -x" that means true and no
    // text, although -x is unknown.
    EXPECT_EQ(parsed, c.errors.empty());
    if (!c.summary.empty()) {
      EXPECT_EQ(tool.Summary(), c.summary);
    }
  }
}

TEST(OptionsTest, HelpAndVersionAreReportedAndRequireNothing) {
  // The version request lifts the requirement on --file. The second half parses an empty command
  // line with the same required option and without the request, and there the missing option is an
  // error.
  TRKCmdLineParser parser = ArgvParser({"-V"});
  TRKOptions options(parser);
  std::u16string file;
  options.Text(u"f,file", file).Required();
  options.HelpFlag();
  options.VersionFlag();
  EXPECT_TRUE(options.Parse());
  EXPECT_TRUE(options.VersionRequested());
  EXPECT_FALSE(options.HelpRequested());

  TRKCmdLineParser parser2 = ArgvParser({});
  TRKOptions options2(parser2);
  options2.Text(u"f,file", file).Required();
  EXPECT_FALSE(options2.Parse());
  EXPECT_EQ(S(options2.ErrorsStr()), "Option --file is required");
}

TEST(OptionsTest, ADefaultIsUsedAndCheckedLikeAGivenValue) {
  TRKCmdLineParser parser = ArgvParser({});
  TRKOptions options(parser);
  std::uint64_t wait = 0;
  std::u16string mode;
  // Starts filled to show that a default replaces the old content: the expected result is a,b and
  // not old,a,b.
  TStringArray tags{u"old"};
  options.Interval(u"wait", wait).Default(u"1.5s");
  // The separator applies to the default text too, so "a;b" becomes two items.
  options.List(u"tags", tags).Separator(u";").Default(u"a;b");
  // The default is deliberately not among the choices. Parse fails because of it, yet the other
  // two variables still receive their values, and the message says that the default is at fault.
  options.Choice(u"mode", mode, {u"fast", u"slow"}).Default(u"medium");
  EXPECT_FALSE(options.Parse());
  EXPECT_EQ(wait, 1500u);
  EXPECT_EQ(Join(tags), "a,b");
  EXPECT_EQ(S(options.ErrorsStr()),
            "Invalid value \"medium\" for --mode (its default): not one of fast, slow");
}

TEST(OptionsTest, PositionalRunsTakeWhatTheOthersLeave) {
  struct Case {
    std::initializer_list<const char*> args;
    std::string inputs, output, errors;
  };
  // The run leaves one argument for OUTPUT: of a, b, c it takes two. Its own minimum comes first,
  // though, so a single argument goes to INPUT and OUTPUT is the one reported missing.
  const Case cases[] = {
      {{"a", "b", "c"}, "a,b", "c", ""},
      {{"a", "b"}, "a", "b", ""},
      {{"a"}, "a", "", "Missing argument OUTPUT"},
      {{}, "", "", "Missing argument INPUT (at least 1)\r\nMissing argument OUTPUT"},
  };
  for (const Case& c : cases) {
    TRKCmdLineParser parser = ArgvParser(c.args);
    TRKOptions options(parser);
    TStringArray inputs;
    std::u16string output;
    options.Positionals(u"INPUT", inputs, 1);
    options.Positional(u"OUTPUT", output);
    // The result is ignored because the last two rows fail by design, and what was assigned before
    // the failure is compared as well.
    options.Parse();
    EXPECT_EQ(Join(inputs) + " " + S(output), c.inputs + " " + c.output);
    EXPECT_EQ(S(options.ErrorsStr()), c.errors);
  }
}

TEST(OptionsTest, TheOwnSplittersQuotesAreTakenOff) {
  // The argument vector holds just the program name, so both values can come from the raw text
  // alone, split by the library. The quotes sit inside an option in one case and around a whole
  // argument in the other.
  TRKCmdLineParser parser(u"tool.exe --name=\"A B\" \"my file.txt\"", {u"tool.exe"},
                          kWindowsShortOptionPrefixes, OwnSplitter);
  TRKOptions options(parser);
  std::u16string name, file;
  options.Text(u"name", name);
  options.Positional(u"FILE", file);
  EXPECT_TRUE(options.Parse());
  EXPECT_EQ(S(name), "A B");
  EXPECT_EQ(S(file), "my file.txt");
}

TEST(OptionsTest, UsageThroughTheParser) {
  TRKCmdLineParser parser = ArgvParser({});
  parser.SetUsageFormat(TwoColumns);
  TRKOptions options(parser);
  LogTool tool;
  tool.Describe(options);
  std::u16string secret;
  // Declared to show that a hidden option appears neither in the usage line nor in the table.
  options.Text(u"secret", secret).Hidden();
  EXPECT_EQ(S(options.UsageLineStr(u"logtool")), "logtool [options] FILE");
  // The description column starts two blanks after the longest entry, "--tags=TAGS,...", and rows
  // without a description are padded up to it, so the trailing blanks are part of the expected
  // text. Options without a short name are indented to line up with the long names of the others.
  EXPECT_EQ(S(options.UsageStr(u"  ", u"", 100)),
            "  -l, --level=LEVEL    (one of: debug, info, warn; default: info)\r\n"
            "  -t, --tags=TAGS,...  \r\n"
            "      --since=SINCE    \r\n"
            "  -n, --count=COUNT    \r\n"
            "      --offset=OFFSET  \r\n"
            "  -v, --verbose        \r\n"
            "      --name=NAME      \r\n"
            "  -h, --help           Show this help.");
}

// A missing letter, a replaced letter and a swap of two neighbours cost 1 each. From kitten to
// sitting it takes two replacements and one added letter, hence 3.
TEST(OptionsTest, NameDistanceAndSuggestions) {
  EXPECT_EQ(NameDistance(u"level", u"level"), 0u);
  EXPECT_EQ(NameDistance(u"levl", u"level"), 1u);
  EXPECT_EQ(NameDistance(u"lveel", u"level"), 1u);  // neighbours swapped
  EXPECT_EQ(NameDistance(u"", u"abc"), 3u);
  EXPECT_EQ(NameDistance(u"kitten", u"sitting"), 3u);

  TRKCmdLineParser parser = ArgvParser({});
  TRKOptions options(parser);
  // One variable can serve three options here because nothing is parsed; the names alone matter.
  bool flag = false;
  options.Flag(u"v,verbose", flag);
  options.Flag(u"hwnd", flag);
  options.Flag(u"quiet", flag).Hidden();
  // The second argument tells whether the name was typed with two dashes. With one dash even an
  // exact long name is worth suggesting, as the dashes are the mistake. "quite" is a single swap
  // away from "quiet", so being hidden is what keeps that one back.
  EXPECT_EQ(S(options.SuggestionFor(u"verbos", true)), "--verbose");
  EXPECT_EQ(S(options.SuggestionFor(u"verbose", false)), "--verbose");  // -verbose
  EXPECT_EQ(S(options.SuggestionFor(u"hwdn", false)), "--hwnd");
  EXPECT_EQ(S(options.SuggestionFor(u"quite", true)), "");  // hidden options are not offered
  EXPECT_EQ(S(options.SuggestionFor(u"x", false)), "");
}

TEST(OptionsTest, ParseOrAnswerGivesTheUsualAnswers) {
  ConsoleRecorder console;
  // Console output goes to the recorder while this object lives. The recorder is declared first
  // and therefore destroyed after it.
  ScopedConsoleDevice swap(console, false, 0x07);
  struct Case {
    std::initializer_list<const char*> args;
    // No value means that the program should carry on. 0 means that help or version was printed,
    // and 2 that the command line was wrong.
    std::optional<int> result;
    std::u16string output;  // standard output; errors go to standard error
  };
  const Case cases[] = {
      {{"a.log"}, std::nullopt, u""},
      {{"-V"}, 0, u"tool 1.0\r\n"},
      {{"--help"},
       0,
       u"tool 1.0\r\nDoes it.\r\nUsage: tool [options] FILE\r\nOptions:\r\n"
       u"  -h, --help     Show this help.\r\n  -V, --version  Show the version.\r\n"},
      {{"--hlep"}, 2, u""},
  };
  for (const Case& c : cases) {
    platform::SetStartupDataOverride(u"tool", {u"tool"}, u"/opt/tool");
    TRKCmdLineParser parser = ArgvParser(c.args);
    TRKOptions options(parser);
    std::u16string file;
    options.Positional(u"FILE", file);
    options.HelpFlag();
    options.VersionFlag();
    // The recorder is shared by the rows, so it is emptied to keep the output of one row out of
    // the next.
    console.Events.clear();
    // The colour tags in the description must not show up in the recorded text, which reads "Does
    // it.".
    EXPECT_EQ(options.ParseOrAnswer(u"tool 1.0\r\n<color=red>Does</color> it.", u"tool 1.0"),
              c.result);
    // Flush before reading the recorder, so that buffered output is counted for this row.
    FlushOutput();
    EXPECT_EQ(console.Text(), c.output);
    // The override is global state and has to be undone. The checks above use EXPECT and not
    // ASSERT, so a failed row still gets here.
    platform::ClearStartupDataOverride();
  }
}

// --- The parser's POSIX conventions ------------------------------------------------------------

TEST(PosixShortOptionsTest, BundledFlagsAndAttachedValues) {
  struct Case {
    std::initializer_list<const char*> args;
    bool posix;
    // Listed in the order of registration, not of the command line: "-vqn2" gives "n=2 v q".
    std::string given;   // the options that occurred, "name=value" for those with a value
    std::string errors;  // ErrorsStr
  };
  // A bundle is read letter by letter until one needs a value. In "-vqn2", v and q are flags and n
  // takes the remaining "2"; in "-vn 5" nothing remains, so n takes the next argument. An unknown
  // letter after a good one is reported by itself and v still counts, but in "-xv" the first
  // letter is unknown, so the whole word is refused and v is not set.
  const Case cases[] = {
      {{"-n2"}, true, "n=2", ""},
      {{"-vqn2"}, true, "n=2 v q", ""},
      {{"-vn", "5"}, true, "n=5 v", ""},
      {{"-vn=3"}, true, "n=3 v", ""},
      {{"-vn"}, true, "n v", "n - Option requires value  (Position: 1)"},
      {{"-vx"}, true, "v", "x - Unregistered option  (Position: 1)"},
      {{"-qv=1"}, true, "v q", "v - Option does not accept value  (Position: 1)"},
      // A registered name wins over the bundle, and the normal forms stay as they are.
      {{"-hwnd", "7"}, true, "hwnd=7", ""},
      {{"-v=1"}, true, "v", "v - Option does not accept value  (Position: 1)"},
      {{"-n", "4"}, true, "n=4", ""},
      {{"-xv"}, true, "", "xv - Unregistered option  (Position: 1)"},
      // Off (the default): the specified reading.
      {{"-n2"}, false, "", "n2 - Unregistered option  (Position: 1)"},
      {{"-vq"}, false, "", "vq - Unregistered option  (Position: 1)"},
  };
  for (const Case& c : cases) {
    TRKCmdLineParser parser = ArgvParser(c.args);
    // Checked on a fresh parser, before the switch is touched, to pin down that the conventions
    // are off by default.
    EXPECT_FALSE(parser.PosixShortOptions());
    parser.SetPosixShortOptions(c.posix);
    parser.AddOption(u"n", u"count", vrRequired);
    parser.AddOption(u"v", u"", vrNone);
    parser.AddOption(u"q", u"", vrNone);
    parser.AddOption(u"hwnd", u"", vrRequired);
    parser.Parse();
    std::string given;
    for (std::int32_t i = 0; i < parser.OptionCount(); ++i) {
      const TClpOption o = parser.GetOption(i);
      // Registered options are listed whether or not they occurred, so the absent ones are
      // skipped. One that occurred with an error, such as v in "-v=1", is still present.
      if (!o.Exists) continue;
      given += (given.empty() ? "" : " ") + S(o.ShortName) +
               (o.Value.empty() ? "" : "=" + S(o.Value));
    }
    std::string trace;
    for (const char* a : c.args) trace += std::string(" ") + a;
    SCOPED_TRACE(trace + (c.posix ? " (POSIX conventions)" : ""));
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(S(parser.ErrorsStr()), c.errors);
  }
}

TEST(PosixShortOptionsTest, TheOptionLayerReadsBundlesToo) {
  TRKCmdLineParser parser = ArgvParser({"-vn2", "a.log"});
  // The switch belongs to the parser and is set before parsing. The layer needs no setting of its
  // own: "-vn2" sets the flag and replaces the initial count of 10 with 2.
  parser.SetPosixShortOptions(true);
  TRKOptions options(parser);
  LogTool tool;
  tool.Describe(options);
  EXPECT_TRUE(options.Parse()) << S(options.ErrorsStr());
  EXPECT_EQ(tool.Summary(), "file=a.log level=info tags= since=0 count=2 offset=0 verbose=1 name=");
}

}  // namespace
