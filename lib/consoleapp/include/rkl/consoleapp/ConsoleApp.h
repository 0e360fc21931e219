// The base class of a console application: its identity and help texts, the colour settings of
// its messages, the state of the run, and the parser and logger it owns. The derived application
// fills the public fields, drives the parser and calls Terminate when its run is over; the base
// class runs nothing by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/cmdline/Options.h>
#include <rkl/consoleapp/SimpleLogger.h>
#include <rkl/text/Console.h>
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

namespace rkl {

// Called by Terminate. It receives nothing: a handler finds the application through the
// program's own reference to it.
using TOnTerminate = void (*)();

// Major and Minor fill "%MajorVersion%" and "%MinorVersion%"; nothing here reads the other two.
struct TRKAppVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The application's date: the local date and time of the moment the application object was
// made, until the program sets a date of its own. Only the moment is taken at creation; it is
// turned into the local calendar when the date is first read, since that needs the time-zone
// rules (a file read on POSIX) and most runs set their own date or never read it.
class TRKAppDate {
 public:
  TRKAppDate() : Moment_(platform::CurrentClockTime()) {}
  TRKAppDate& operator=(const platform::LocalDateTime& value) {
    Value_ = value;
    Known_ = true;
    return *this;
  }
  const platform::LocalDateTime& Value() const {
    if (!Known_) {
      Value_ = platform::LocalDateTimeOf(Moment_);
      Known_ = true;
    }
    return Value_;
  }
  operator const platform::LocalDateTime&() const { return Value(); }

 private:
  platform::ClockTime Moment_;
  mutable platform::LocalDateTime Value_;
  mutable bool Known_ = false;
};

// Kept for ParamCount on Windows; not part of the stable surface.
// The number of arguments after the program name on a raw command line, by the rule a Windows
// program's command line is counted with: characters 1 to 32 separate arguments; a double quote
// starts a run up to the next one (or the end) in which they do not, and the quotes are dropped;
// a pair of quotes where an argument would start is skipped like a blank. The line ends at its
// first NUL. So `app ""` gives 0.
std::int32_t CountCommandLineArguments(std::u16string_view commandLine);

class TRKConsoleApp {
 public:
  // `className` becomes AppName until the application sets its own name; a derived class
  // passes the name of its own class (the launcher: u"TApp").
  explicit TRKConsoleApp(std::u16string className = u"TRKConsoleApp");
  // Puts the console output code page back when RestoreCodePageOnExit is true (silently, whatever
  // the outcome), then releases Logger and CmdLineParser.
  virtual ~TRKConsoleApp();

  TRKConsoleApp(const TRKConsoleApp&) = delete;
  TRKConsoleApp& operator=(const TRKConsoleApp&) = delete;

  // --- Identity, help texts, settings. All empty unless a default is noted. ---
  std::u16string Author;  // "%Author%"
  std::u16string BannerFormat = u"%AppFullName%%ENDL%%Description%%ENDL%%Author%, %HomePage%";
  std::unique_ptr<TRKCmdLineParser> CmdLineParser;  // created with its defaults
  std::u16string Description;                       // "%Description%"
  std::u16string ExamplesText;                      // DisplayExamples
  std::u16string SourcePage;                        // GoToSourcePage; no placeholder
  TOnTerminate OnTerminate = nullptr;
  std::u16string ExtraInfoText;  // DisplayExtraInfo
  std::u16string HelpPage;       // "%HelpPage%"
  std::u16string HomePage;       // "%HomePage%", GoToHomePage
  std::u16string LicenseText;    // DisplayLicense
  std::u16string LicenseName;    // printed by no operation of this class
  std::u16string AppName;        // "%AppName%"; the class name given at creation
  std::u16string UsageText;      // DisplayUsage
  // "Try \"<ExeShortName> --help\" for more information." - made at creation, while
  // TrimExtFromExeName is still false, so the name keeps its extension.
  std::u16string HintText;
  std::u16string OptionsText;  // DisplayOptions
  TRKAppVersion AppVersion;
  std::uint8_t Bits = 64;               // "%Bits%"
  TRKAppDate AppDate;                   // the local date and time at creation; "%AppDate%"
  TConsoleColors ErrorColors{15, 4};    // white on dark red
  TConsoleColors WarningColors{15, 5};  // white on dark magenta
  bool RestoreCodePageOnExit = true;
  // When false the displays strip the colour markup and messages print without colours.
  bool UseColors = true;
  std::unique_ptr<TRKSimpleLogger> Logger;  // created empty; nothing in the program writes to it

  // The shell that ShellOpen asks. Tests put a fake here.
  platform::Shell* Shell = &platform::SystemShell();

  // Where DisplayError, DisplayWarning and DisplayHintTryHelp write: standard output (false, the
  // default) or standard error (true), as a tool whose output is piped on wants. On standard
  // error the texts are written without colours (markup removed), each ending with one line
  // break, after everything written to standard output so far has been flushed; a failed write
  // there is not reported.
  bool ErrorsToStdErr = false;

  // --- Run state ---
  // True once Terminate has been called.
  bool Terminated() const { return Terminated_; }
  // Ends the run: sets Terminated, then calls OnTerminate once when one is set. Callers return
  // at once afterwards; the object stays valid until they have.
  void Terminate();

  // --- The program's own command line ---
  bool TrimExtFromExeName() const { return TrimExtFromExeName_; }
  void SetTrimExtFromExeName(bool value);
  // The file name of the running program without its folder (cut at the last path separator;
  // on Windows at the last backslash or colon). With TrimExtFromExeName the last extension goes
  // too: a.b.exe gives a.b; a name without a dot stays whole.
  std::u16string ExeShortName() const;
  // The number of arguments the program was given after its name. Windows: the arguments of
  // the raw command line as CountCommandLineArguments reads it, so `app ""` gives 0. POSIX: the
  // entries of argv after the program path, exactly as the system handed them over - an empty
  // one, a lone tab or a lone quote is an argument the program got, so `app ""` gives 1.
  std::int32_t ParamCount() const;

  // --- Templates ---
  // Replaces, in this order, "%AppName%", "%MajorVersion%", "%MinorVersion%", "%OSShort%",
  // "%OS%", "%Bits%", "%AppDate%", "%ENDL%" (a line break), "%Description%", "%Author%",
  // "%HomePage%" and "%HelpPage%", each found in any letter case (the names are ASCII, so
  // ASCII letters are compared case-blind and no system case mapping is needed).
  // A replacement does not search the text it has just inserted, but every later one does: a
  // Description holding "%Author%" shows the author, one holding "%ENDL%" keeps those letters.
  // Any other word between percent signs stays as written.
  std::u16string ExpandTemplate(std::u16string_view text) const;
  // The calendar date of AppDate as year.month.day, each at least two digits: 2022.08.06, 05.01.02.
  std::u16string AppDateStr() const;
  // Removes "%AppFullName%" (any case) from AppFullNameFormat for good - the field keeps the
  // shortened text - and returns the expansion of what is left.
  std::u16string AppFullNameStr();
  // The expansion of BannerFormat with "%AppFullName%" (any case) then replaced by
  // AppFullNameStr(); the full name is not searched for placeholders again.
  std::u16string BannerStr();
  const std::u16string& AppFullNameFormat() const { return AppFullNameFormat_; }
  void SetAppFullNameFormat(std::u16string value);

  // --- Displays. All write to standard output; a failed write throws EInputOutputError. ---
  // A text that is empty after trimming characters 0 to 32 prints nothing. With UseColors each
  // line ("\r\n"-separated; a final line break adds no empty line) is written with its colour
  // markup interpreted and is followed by exactly one line break. Without UseColors the whole
  // text is written with the markup removed and no line break added.
  void DisplayText(std::u16string_view text) const;
  // The chosen sections, always in this order, each through DisplayText.
  void DisplaySections(bool banner, bool usage, bool options, bool extraInfo, bool examples,
                       bool hint);
  void DisplayBanner();  // BannerStr
  void DisplayUsage() const;
  void DisplayOptions() const;
  void DisplayExtraInfo() const;
  void DisplayExamples() const;
  void DisplayHintTryHelp() const;
  void DisplayLicense() const;
  // With UseColors: each line of the message in the pair's colours (a NoColor plane stays as
  // it is), the colours reset, then the line break, so the coloured band ends with the text.
  // Markup in the message is not interpreted; an empty message prints nothing. Without
  // UseColors: the message as it is and one line break.
  void DisplayColoredText(std::u16string_view message, TConsoleColors colors) const;
  void DisplayError(std::u16string_view message) const;    // in ErrorColors
  void DisplayWarning(std::u16string_view message) const;  // in WarningColors

  // --- Options described with TRKOptions ---
  // Parses the command line with `options` (which describes options for CmdLineParser) and
  // answers what a tool answers the same way every time. Fills UsageText ("Usage: " and
  // options.UsageLineStr with ExeShortName) and OptionsText ("Options:" and options.UsageStr)
  // when they are empty. Then: help asked for (options.HelpFlag) - the banner, usage, options,
  // extra information and examples, result 0; the version (options.VersionFlag) - the banner,
  // result 0; errors - each through DisplayError, then DisplayHintTryHelp, result 2. Otherwise
  // no result: the run goes on with the options' variables filled.
  //
  //   if (std::optional<int> done = ParseOptions(opts)) return *done;
  std::optional<int> ParseOptions(TRKOptions& options);

  // --- Web pages ---
  // Asks the shell to open the address with the verb "open" (no owner window, SW_SHOW) and
  // returns the shell's result, > 32 on success, unchecked. An empty address fails there.
  std::intptr_t ShellOpen(std::u16string_view address) const;
  std::intptr_t GoToHomePage() const;
  std::intptr_t GoToSourcePage() const;

 private:
  // Writes text to standard error as ErrorsToStdErr describes (`markup`: remove colour tags).
  void WriteToStdErr(std::u16string_view text, bool markup) const;

  bool Terminated_ = false;
  bool TrimExtFromExeName_ = false;
  std::u16string AppFullNameFormat_ =
      u"%AppName% %MajorVersion%.%MinorVersion% [%OSShort% %Bits%-bit] (%AppDate%)";
};

}  // namespace rkl
