#include "lib/consoleapp/ConsoleApp.h"

#include <string>
#include <utility>

#include "lib/text/Strings.h"

namespace {

std::u16string Decimal(unsigned long long value) { return AsciiToU16(std::to_string(value)); }

std::u16string TwoDigits(int value) {
  return PadLeft(AsciiToU16(std::to_string(value)), 2, u'0');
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
      AppDate(platform::CurrentLocalDateTime()),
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
  const std::u16string path = platform::ExecutablePath();
  std::u16string cutAt(1, platform::PathSeparator());
  // A Windows path may also name a drive without a folder: "C:app.exe".
  if (cutAt[0] == u'\\') cutAt += u':';
  const std::size_t cut = path.find_last_of(cutAt);
  std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
  if (TrimExtFromExeName_) {
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
  }
  return name;
}

std::int32_t TRKConsoleApp::ParamCount() const {
  const std::u16string raw = platform::RawCommandLine();
  // The system's command line ends at its first NUL.
  const std::u16string_view line = std::u16string_view(raw).substr(0, raw.find(u'\0'));
  std::size_t pos = 0;
  SkipArgument(line, pos);  // the program name
  std::int32_t count = 0;
  while (SkipArgument(line, pos) > 0) ++count;
  return count;
}

std::u16string TRKConsoleApp::ExpandTemplate(std::u16string_view text) const {
  // The order matters: each step also searches what the steps before it inserted.
  const std::pair<std::u16string_view, std::u16string> steps[] = {
      {u"%AppName%", AppName},
      {u"%MajorVersion%", Decimal(AppVersion.Major)},
      {u"%MinorVersion%", Decimal(AppVersion.Minor)},
      {u"%OSShort%", std::u16string(platform::OSShortName())},
      {u"%OS%", std::u16string(platform::OSName())},
      {u"%Bits%", Decimal(Bits)},
      {u"%AppDate%", AppDateStr()},
      {u"%ENDL%", std::u16string(kLineBreak)},
      {u"%Description%", Description},
      {u"%Author%", Author},
      {u"%HomePage%", HomePage},
      {u"%HelpPage%", HelpPage},
  };
  std::u16string result(text);
  for (const auto& [placeholder, value] : steps) {
    result = ReplaceAllIgnoringAsciiCase(result, placeholder, value);
  }
  return result;
}

std::u16string TRKConsoleApp::AppDateStr() const {
  return TwoDigits(AppDate.Year) + u"." + TwoDigits(AppDate.Month) + u"." + TwoDigits(AppDate.Day);
}

std::u16string TRKConsoleApp::AppFullNameStr() {
  // The full name cannot contain itself; the field keeps the cleaned template.
  AppFullNameFormat_ = ReplaceAllIgnoringAsciiCase(AppFullNameFormat_, u"%AppFullName%", u"");
  return ExpandTemplate(AppFullNameFormat_);
}

std::u16string TRKConsoleApp::BannerStr() {
  const std::u16string banner = ExpandTemplate(BannerFormat);
  return ReplaceAllIgnoringAsciiCase(banner, u"%AppFullName%", AppFullNameStr());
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
  TStringArray lines;
  SplitStrToArray(text, lines, kLineBreak);
  for (const std::u16string& line : lines) {
    if (line.find(u"<color=") != std::u16string::npos) {
      WriteColoredTextLine(line);
    } else {
      WriteText(line);
      WriteText(kLineBreak);
    }
  }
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
void TRKConsoleApp::DisplayHintTryHelp() const { DisplayText(HintText); }
void TRKConsoleApp::DisplayLicense() const { DisplayText(LicenseText); }

void TRKConsoleApp::DisplayColoredText(std::u16string_view message, TConsoleColors colors) const {
  if (!UseColors) {
    WriteText(message);
    WriteText(kLineBreak);
    return;
  }
  TStringArray lines;
  SplitStrToArray(message, lines, kLineBreak);
  for (const std::u16string& line : lines) {
    if (colors.Fg != NoColor) SetTextColor(colors.Fg);
    if (colors.Bg != NoColor) SetBackgroundColor(colors.Bg);
    WriteText(line);
    // Reset before the line break, or the background colour would fill the rest of the line.
    ResetColors();
    WriteText(kLineBreak);
  }
}

void TRKConsoleApp::DisplayError(std::u16string_view message) const {
  DisplayColoredText(message, ErrorColors);
}

void TRKConsoleApp::DisplayWarning(std::u16string_view message) const {
  DisplayColoredText(message, WarningColors);
}

std::intptr_t TRKConsoleApp::ShellOpen(std::u16string_view address) const {
  return Shell->Open(address);
}

std::intptr_t TRKConsoleApp::GoToHomePage() const { return ShellOpen(HomePage); }
std::intptr_t TRKConsoleApp::GoToSourcePage() const { return ShellOpen(SourcePage); }
