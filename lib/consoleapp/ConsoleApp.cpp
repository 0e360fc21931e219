#include <rkl/consoleapp/ConsoleApp.h>

#include <string>
#include <utility>

#include <rkl/cmdline/Options.h>
#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Strings.h>

namespace rkl {

namespace {

// Appends the decimal text of value, left-padded with '0' to at least `width` characters as a
// whole (so "-5" stays "-5" for a width of 2).
void AppendDecimal(std::u16string& out, std::int64_t value, std::int32_t width) {
  out += PadLeft(Int64ToStr(value), width, u'0');
}

// Calls `line(text, hasMarkup)` for each "\r\n"-separated line of text, as SplitStrToArray cuts
// it: empty lines between line breaks count, the empty piece after a final line break does not.
// hasMarkup tells whether the line holds colour markup.
template <typename LineFn>
void ForEachLine(std::u16string_view text, LineFn line) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(kLineBreak, start);
    const std::u16string_view piece = text.substr(
        start, end == std::u16string_view::npos ? end : end - start);
    line(piece, ContainsColorMarkup(piece));
    if (end == std::u16string_view::npos) return;
    start = end + kLineBreak.size();
  }
}

bool IsArgumentSeparator(char16_t c) { return c >= 1 && c <= 32; }

// Reads the argument that starts at or after `pos` and leaves `pos` behind it. Returns the
// number of characters the argument holds (quotes excluded); 0 means the line is used up.
std::size_t SkipArgument(std::u16string_view line, std::size_t& pos) {
  const std::size_t n = line.size();
  for (;;) {
    while (pos < n && IsArgumentSeparator(line[pos])) ++pos;
    // An empty pair of quotes where an argument would start counts as a blank.
    if (pos + 1 < n && line[pos] == u'"' && line[pos + 1] == u'"') {
      pos += 2;
    } else {
      break;
    }
  }
  std::size_t length = 0;
  while (pos < n && !IsArgumentSeparator(line[pos])) {
    if (line[pos] == u'"') {
      ++pos;
      while (pos < n && line[pos] != u'"') {
        ++length;
        ++pos;
      }
      if (pos < n) ++pos;  // the closing quote
    } else {
      ++length;
      ++pos;
    }
  }
  return length;
}

}  // namespace

TRKConsoleApp::TRKConsoleApp(std::u16string className)
    : CmdLineParser(std::make_unique<TRKCmdLineParser>()),
      AppName(std::move(className)),
      Logger(std::make_unique<TRKSimpleLogger>()) {
  HintText = u"Try \"" + ExeShortName() + u" --help\" for more information.";
}

TRKConsoleApp::~TRKConsoleApp() {
  if (RestoreCodePageOnExit) {
    // Nothing can be reported from here, and the outcome changes nothing for the caller.
    try {
      (void)RestoreOutputCodePage();
    } catch (...) {
    }
  }
  Logger.reset();
  CmdLineParser.reset();
}

void TRKConsoleApp::Terminate() {
  Terminated_ = true;
  if (OnTerminate != nullptr) OnTerminate();
}

void TRKConsoleApp::SetTrimExtFromExeName(bool value) {
  if (value != TrimExtFromExeName_) TrimExtFromExeName_ = value;
}

std::u16string TRKConsoleApp::ExeShortName() const {
  std::u16string name = platform::ExecutablePath();
  const char16_t separator = platform::PathSeparator();
  // A Windows path may also name a drive without a folder: "C:app.exe".
  const std::size_t cut = separator == u'\\' ? name.find_last_of(u"\\:") : name.rfind(separator);
  if (cut != std::u16string::npos) name.erase(0, cut + 1);
  if (TrimExtFromExeName_) {
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
  }
  return name;
}

std::int32_t CountCommandLineArguments(std::u16string_view commandLine) {
  // The system's command line ends at its first NUL.
  const std::u16string_view line = commandLine.substr(0, commandLine.find(u'\0'));
  std::size_t pos = 0;
  SkipArgument(line, pos);  // the program name
  std::int32_t count = 0;
  while (SkipArgument(line, pos) > 0) ++count;
  return count;
}

std::int32_t TRKConsoleApp::ParamCount() const {
#ifdef _WIN32
  return CountCommandLineArguments(platform::RawCommandLine());
#else
  // argv is the command line itself: nothing to re-read, and every element counts. A parser in
  // the system's mode holds argv already.
  if (CmdLineParser && CmdLineParser->ParsingMode() == SystemArgs) {
    return CmdLineParser->RunTimeParamCount();
  }
  const std::size_t entries = platform::ArgumentList().size();
  return entries > 1 ? static_cast<std::int32_t>(entries - 1) : 0;
#endif
}

namespace {

constexpr std::u16string_view kAppFullName = u"%AppFullName%";

// The placeholders of ExpandTemplate, in the order in which they are replaced, each with what
// replaces it.
struct TPlaceholder {
  std::u16string_view Name;
  std::u16string (*Value)(const TRKConsoleApp& app);
};
constexpr TPlaceholder kPlaceholders[] = {
    {u"%AppName%", [](const TRKConsoleApp& app) { return app.AppName; }},
    {u"%MajorVersion%", [](const TRKConsoleApp& app) { return Int64ToStr(app.AppVersion.Major); }},
    {u"%MinorVersion%", [](const TRKConsoleApp& app) { return Int64ToStr(app.AppVersion.Minor); }},
    {u"%OSShort%", [](const TRKConsoleApp&) { return std::u16string(platform::OSShortName()); }},
    {u"%OS%", [](const TRKConsoleApp&) { return std::u16string(platform::OSName()); }},
    {u"%Bits%", [](const TRKConsoleApp& app) { return Int64ToStr(app.Bits); }},
    {u"%AppDate%", [](const TRKConsoleApp& app) { return app.AppDateStr(); }},
    {u"%ENDL%", [](const TRKConsoleApp&) { return std::u16string(kLineBreak); }},
    {u"%Description%", [](const TRKConsoleApp& app) { return app.Description; }},
    {u"%Author%", [](const TRKConsoleApp& app) { return app.Author; }},
    {u"%HomePage%", [](const TRKConsoleApp& app) { return app.HomePage; }},
    {u"%HelpPage%", [](const TRKConsoleApp& app) { return app.HelpPage; }},
};

}  // namespace

std::u16string TRKConsoleApp::ExpandTemplate(std::u16string_view text) const {
  std::u16string result(text);
  // The order matters: each step also searches what the steps before it inserted. A value is
  // made only when its placeholder occurs.
  for (const TPlaceholder& placeholder : kPlaceholders) {
    if (FindIgnoringAsciiCase(result, placeholder.Name) == std::u16string::npos) continue;
    result = ReplaceAllIgnoringAsciiCase(result, placeholder.Name, placeholder.Value(*this));
  }
  return result;
}

std::u16string TRKConsoleApp::AppDateStr() const {
  std::u16string result;
  result.reserve(10);
  const platform::LocalDateTime& date = AppDate.Value();
  AppendDecimal(result, date.Year, 2);
  result += u'.';
  AppendDecimal(result, date.Month, 2);
  result += u'.';
  AppendDecimal(result, date.Day, 2);
  return result;
}

std::u16string TRKConsoleApp::AppFullNameStr() {
  // The full name cannot contain itself; the field keeps the cleaned template.
  if (FindIgnoringAsciiCase(AppFullNameFormat_, kAppFullName) != std::u16string::npos) {
    AppFullNameFormat_ = ReplaceAllIgnoringAsciiCase(AppFullNameFormat_, kAppFullName, u"");
  }
  return ExpandTemplate(AppFullNameFormat_);
}

std::u16string TRKConsoleApp::BannerStr() {
  std::u16string banner = ExpandTemplate(BannerFormat);
  const std::u16string fullName = AppFullNameStr();
  if (FindIgnoringAsciiCase(banner, kAppFullName) == std::u16string::npos) return banner;
  return ReplaceAllIgnoringAsciiCase(banner, kAppFullName, fullName);
}

void TRKConsoleApp::SetAppFullNameFormat(std::u16string value) {
  if (value != AppFullNameFormat_) AppFullNameFormat_ = std::move(value);
}

void TRKConsoleApp::DisplayText(std::u16string_view text) const {
  if (IsTrimmedEmpty(text)) return;
  if (!UseColors) {
    WriteText(RemoveColorTags(text));
    return;
  }
  ForEachLine(text, [](std::u16string_view line, bool hasMarkup) {
    if (hasMarkup) {
      WriteColoredTextLine(line);
    } else {
      WriteText(line);
      WriteText(kLineBreak);
    }
  });
}

void TRKConsoleApp::DisplaySections(bool banner, bool usage, bool options, bool extraInfo,
                                    bool examples, bool hint) {
  if (banner) DisplayText(BannerStr());
  if (usage) DisplayText(UsageText);
  if (options) DisplayText(OptionsText);
  if (extraInfo) DisplayText(ExtraInfoText);
  if (examples) DisplayText(ExamplesText);
  if (hint) DisplayText(HintText);
}

void TRKConsoleApp::DisplayBanner() { DisplaySections(true, false, false, false, false, false); }
void TRKConsoleApp::DisplayUsage() const { DisplayText(UsageText); }
void TRKConsoleApp::DisplayOptions() const { DisplayText(OptionsText); }
void TRKConsoleApp::DisplayExtraInfo() const { DisplayText(ExtraInfoText); }
void TRKConsoleApp::DisplayExamples() const { DisplayText(ExamplesText); }
void TRKConsoleApp::DisplayHintTryHelp() const {
  if (ErrorsToStdErr) {
    if (!IsTrimmedEmpty(HintText)) WriteToStdErr(HintText, true);
    return;
  }
  DisplayText(HintText);
}
void TRKConsoleApp::DisplayLicense() const { DisplayText(LicenseText); }

void TRKConsoleApp::DisplayColoredText(std::u16string_view message, TConsoleColors colors) const {
  if (!UseColors) {
    WriteText(message);
    WriteText(kLineBreak);
    return;
  }
  ForEachLine(message, [colors](std::u16string_view line, bool) {
    if (colors.Fg != NoColor) SetTextColor(colors.Fg);
    if (colors.Bg != NoColor) SetBackgroundColor(colors.Bg);
    WriteText(line);
    // Reset before the line break, or the background colour would fill the rest of the line.
    ResetColors();
    WriteText(kLineBreak);
  });
}

void TRKConsoleApp::DisplayError(std::u16string_view message) const {
  if (ErrorsToStdErr) return WriteToStdErr(message, false);
  DisplayColoredText(message, ErrorColors);
}

void TRKConsoleApp::DisplayWarning(std::u16string_view message) const {
  if (ErrorsToStdErr) return WriteToStdErr(message, false);
  DisplayColoredText(message, WarningColors);
}

void TRKConsoleApp::WriteToStdErr(std::u16string_view text, bool markup) const {
  std::u16string plain = markup ? RemoveColorTags(text) : std::u16string(text);
  if (plain.size() < kLineBreak.size() ||
      plain.compare(plain.size() - kLineBreak.size(), kLineBreak.size(), kLineBreak) != 0) {
    plain.append(kLineBreak);
  }
  FlushOutput();
  (void)platform::WriteStderr(plain);
}

std::optional<int> TRKConsoleApp::ParseOptions(TRKOptions& options) {
  if (UsageText.empty()) UsageText = u"Usage: " + options.UsageLineStr(ExeShortName());
  if (OptionsText.empty()) OptionsText = u"Options:\r\n" + options.UsageStr();
  const bool parsed = options.Parse();
  if (options.HelpRequested()) {
    DisplaySections(true, true, true, true, true, false);
    return 0;
  }
  if (options.VersionRequested()) {
    DisplayBanner();
    return 0;
  }
  if (!parsed) {
    DisplayError(options.ErrorsStr());
    DisplayHintTryHelp();
    return 2;
  }
  return std::nullopt;
}

std::intptr_t TRKConsoleApp::ShellOpen(std::u16string_view address) const {
  return Shell->Open(address);
}

std::intptr_t TRKConsoleApp::GoToHomePage() const { return ShellOpen(HomePage); }
std::intptr_t TRKConsoleApp::GoToSourcePage() const { return ShellOpen(SourcePage); }

}  // namespace rkl
