// greet: a small command-line tool built on RKL alone. It greets someone a number of times,
// after an optional pause, and shows what the library gives a tool: options registered once for
// the parser and the help, the coloured help, banner and usage of the console-application base
// class, and an error message and exit status for a bad value.
//
//   greet --name=Ada -n 3        greet -p 1.5s        greet --help        greet -n many
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/consoleapp/ConsoleApp.h>
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/platform/Platform.h>

namespace {

class TGreetApp : public rkl::TRKConsoleApp {
 public:
  TGreetApp() : rkl::TRKConsoleApp(u"greet") {
    AppVersion = {1, 0};
    Description = u"Greets someone, as often as asked.";
    Author = u"The RKL examples";
    HomePage = u"https://example.org/greet";
    SetAppFullNameFormat(u"%AppName% %MajorVersion%.%MinorVersion%");
    BannerFormat = u"%AppFullName%%ENDL%%Description%";
    UsageText = u"Usage: greet [-n <color=yellow>COUNT</color>] [--name=NAME] [-p TIME]";
    ExamplesText = u"Examples:\r\n  greet --name=Ada -n 3\r\n  greet -p 1.5s";
  }

  // Returns the exit status: 0, 1 for a bad value, 2 for a command-line error.
  int Run() {
    rkl::TRKCmdLineParser& clp = *CmdLineParser;
    clp.SetUsageFormat(rkl::TwoColumns);
    clp.AddOption(u"n", u"count", rkl::vrRequired, 0, false,
                  u"How many times to greet (default <color=cyan>1</color>).", u"COUNT");
    clp.AddLongOption(u"name", rkl::vrRequired, 0, false, u"Whom to greet (default: world).",
                      u"NAME");
    clp.AddOption(u"p", u"pause", rkl::vrRequired, 0, false,
                  u"Pause before the greeting: 250, 1.5s, 2m.", u"TIME");
    clp.AddOption(u"h", u"help", rkl::vrNone, 0, false, u"Show this help.");
    clp.AddOption(u"V", u"version", rkl::vrNone, 0, false, u"Show the version.");
    OptionsText = u"Options:\r\n" + clp.OptionsUsageStr(u"  ", u"", 80, u"  ", 20);
    clp.Parse();

    if (clp.ErrorCount() > 0) {
      DisplayError(clp.ErrorsStr());
      DisplayUsage();
      DisplayHintTryHelp();
      return 2;
    }
    if (clp.IsOptionExists(u"help")) {
      DisplaySections(true, true, true, false, true, false);
      return 0;
    }
    if (clp.IsOptionExists(u"version")) {
      DisplayBanner();
      return 0;
    }

    std::uint64_t count = 1;
    if (clp.IsOptionExists(u"count") &&
        (!rkl::TryStrToUInt64(clp.GetOptionValue(u"count", u""), count) || count == 0)) {
      DisplayError(u"Invalid count: \"" + clp.GetOptionValue(u"count", u"") + u"\"");
      DisplayHintTryHelp();
      return 1;
    }
    std::uint64_t pause = 0;
    if (clp.IsOptionExists(u"pause") &&
        !rkl::TryParseTimeInterval(clp.GetOptionValue(u"pause", u""), pause,
                                   rkl::tiuMilliseconds)) {
      DisplayError(u"Invalid pause: \"" + clp.GetOptionValue(u"pause", u"") + u"\"");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));

    const std::u16string name = clp.IsOptionExists(u"name") ? clp.GetOptionValue(u"name", u"")
                                                            : std::u16string(u"world");
    for (std::uint64_t i = 0; i < count; ++i) {
      rkl::WriteColoredTextLine(u"Hello, <color=lime>" + name + u"</color>!");
    }
    // No FlushOutput here: what was written reaches standard output when the program ends.
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  rkl::platform::Initialize(argc, argv);
  try {
    TGreetApp app;
    return app.Run();
  } catch (const rkl::ERKLError&) {
    const rkl::ErrorReport report = rkl::DescribeCurrentException();
    rkl::WriteText(report.KindName + u": " + report.Message + u"\r\n");
    return 1;
  }
}
