// logfilter: shows the lines of a log that matter. A line of the log reads
//   HH:MM:SS LEVEL TAG message
// and logfilter keeps those at or above a level, with one of the tags asked for, from some time
// after the first line on, up to a number of lines.
//
//   logfilter app.log -l warn      logfilter app.log -t db,net --since=5m -n 20      logfilter -h
//
// It shows what RKL gives a tool: options described once with TRKOptions (their kinds, a
// choice, a list, an interval that may not be negative, a required file), the help, version and
// errors answered by the console-application base class, errors on standard error, UTF-8 read
// from a file and shown with its own text never taken for colour markup.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <rkl/cmdline/Options.h>
#include <rkl/consoleapp/ConsoleApp.h>
#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>
#include <rkl/text/Utf8.h>
#include <rkl/platform/Platform.h>

namespace {

const rkl::TStringArray kLevels{u"debug", u"info", u"warn", u"error"};
const char16_t* const kLevelColors[] = {u"gray", u"white", u"yellow", u"red"};

// The level's rank in kLevels, or -1.
int LevelRank(std::u16string_view level) {
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    if (rkl::EqualIgnoringAsciiCase(kLevels[i], level)) return static_cast<int>(i);
  }
  return -1;
}

// Seconds of "HH:MM:SS", or -1.
std::int64_t SecondsOf(std::u16string_view time) {
  if (time.size() != 8 || time[2] != u':' || time[5] != u':') return -1;
  std::int64_t seconds = 0;
  for (std::size_t i : {0, 3, 6}) {
    if (time[i] < u'0' || time[i] > u'9' || time[i + 1] < u'0' || time[i + 1] > u'9') return -1;
    seconds = seconds * 60 + (time[i] - u'0') * 10 + (time[i + 1] - u'0');
  }
  return seconds;
}

class TLogFilterApp : public rkl::TRKConsoleApp {
 public:
  TLogFilterApp() : rkl::TRKConsoleApp(u"logfilter") {
    AppVersion = {1, 0};
    // The full name shows the release's date, not the day the tool runs, and the banner has no
    // author line, which would read ", " with no author and home page.
    AppDate = rkl::platform::LocalDateTime{2026, 12, 26};
    SetAppFullNameFormat(u"%AppName% %MajorVersion%.%MinorVersion% (%AppDate%)");
    BannerFormat = u"%AppFullName%%ENDL%%Description%";
    Description = u"Shows the lines of a log that matter.";
    SetTrimExtFromExeName(true);
    HintText = u"Try \"logfilter --help\" for more information.";
    ExamplesText =
        u"Examples:\r\n  logfilter app.log -l warn\r\n  logfilter app.log -t db,net "
        u"--since=5m -n 20";
    ErrorsToStdErr = true;
    CmdLineParser->SetUsageFormat(rkl::TwoColumns);
    CmdLineParser->SetPosixShortOptions(true);
  }

  int Run() {
    // --- Option handling.
    rkl::TRKOptions opts(*CmdLineParser);
    opts.Positional(u"FILE", File);
    opts.Choice(u"l,level", Level, kLevels).Default(u"info").Help(u"The lowest level shown.");
    opts.List(u"t,tags", Tags).Help(u"Only lines with one of these tags.").Placeholder(u"TAG,...");
    opts.Interval(u"s,since", Since, rkl::tiuSeconds)
        .NoNegative()
        .Placeholder(u"TIME")
        .Help(u"Only lines this long after the first (250ms, 30s, 5m, 1h).");
    opts.UInt(u"n,count", Count).Help(u"At most this many lines (0: all).").Placeholder(u"N");
    opts.Flag(u"v,verbose", Verbose).Help(u"Show the line numbers.");
    opts.HelpFlag();
    opts.VersionFlag();
    if (std::optional<int> done = ParseOptions(opts)) return *done;
    // --- End of option handling.

    std::ifstream in(std::filesystem::path(File), std::ios::binary);
    if (!in) {
      DisplayError(u"Cannot read \"" + rkl::EscapeControlChars(File) + u"\"");
      return 1;
    }
    const int lowest = LevelRank(Level);
    std::int64_t first = -1;
    std::uint64_t shown = 0, number = 0;
    for (std::string bytes; std::getline(in, bytes);) {
      ++number;
      if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
      const std::u16string line = rkl::Utf8ToStr(bytes);
      rkl::TStringArray fields;
      rkl::SplitStrToArray(line, fields, u" ");
      if (fields.size() < 3) continue;
      const std::int64_t seconds = SecondsOf(fields[0]);
      const int rank = LevelRank(fields[1]);
      if (seconds < 0 || rank < 0) continue;
      if (first < 0) first = seconds;
      if (rank < lowest || static_cast<std::uint64_t>(seconds - first) * 1000 < Since) continue;
      if (!Tags.empty() && !rkl::StrInArray(fields[2], Tags, false)) continue;
      const std::size_t text = fields[0].size() + fields[1].size() + 2;
      std::u16string out = Verbose ? rkl::UInt64ToStr(number) + u": " : std::u16string();
      out += rkl::ColorMarkupLiteral(fields[0] + u" ");
      out += rkl::ColorMarkupLiteral(fields[1], kLevelColors[rank]);
      out += rkl::ColorMarkupLiteral(line.substr(text - 1));
      rkl::WriteColoredTextLine(out);
      if (++shown == Count) break;
    }
    return 0;
  }

 private:
  std::u16string File;
  std::u16string Level;
  rkl::TStringArray Tags;
  std::uint64_t Since = 0;
  std::uint64_t Count = 0;
  bool Verbose = false;
};

}  // namespace

int main(int argc, char** argv) {
  rkl::platform::Initialize(argc, argv);
  TLogFilterApp app;
  try {
    const int status = app.Run();
    // Everything written reaches standard output now, so that a write that fails (a closed or
    // full output) is reported instead of being lost when the program ends.
    rkl::FlushOutput();
    return status;
  } catch (const rkl::ERKLError&) {
    const rkl::ErrorReport report = rkl::DescribeCurrentException();
    app.DisplayError(report.KindName + u": " + report.Message);  // on standard error
    return 1;
  }
}
