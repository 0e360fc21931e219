// The launcher's options as data: the one table that says, for each option, how it is registered
// and shown in the help, what the usage line calls its value, and what the run does with it.
// The program, the parser's tests and the fuzz targets all set their parser up from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/Colors.h"
#include <rkl/cmdline/CmdLineParser.h>

// The launcher's options, one id per row of kLauncherOptions and in its order.
enum TLauncherOptionId : std::uint8_t {
  loOperation,
  loParams,
  loDirectory,
  loShowCmd,
  loWait,
  loWaitTime,
  loWindowHandle,
  loHelp,
  loQuestionMark,
  loVersion,
  loLicense,
  loHome,
  loSource,
  loDevInfo,
};

// What the run does with an option that was given.
enum TOptionUse : std::uint8_t {
  ouLaunch,       // its value goes into the launch request (ProcessOptions, in table order)
  ouInformation,  // it is answered instead of a launch (ProcessOptions, in its fixed order)
};

// One option. An empty name is one the option does not have. The help text carries its colour
// markup as the help shows it.
struct TLauncherOption {
  std::u16string_view ShortName;
  std::u16string_view LongName;
  rkl::TClpValueRequirement ValueRequirement;
  std::u16string_view Placeholder;
  std::u16string_view Category;
  bool Hidden;
  TLauncherOptionId Id;
  TOptionUse Use;
  // What the usage line calls the value (empty: the option takes none); alternatives are
  // separated by "|". An optional value stands in brackets.
  std::u16string_view UsageValue;
  // The colour of the option's values in the help, where it has one (empty: none): the usage
  // line shows each alternative of UsageValue in it.
  std::u16string_view Color;
  std::u16string_view HelpText;
};

namespace launcher_options {

inline constexpr auto kParamsHelp = FixedText([](auto& out) {
  out.Append(u"If ");
  out.AppendColored(u"FILE", kFileColor);
  out.Append(
      u" specifies an executable file, this parameter is a string that specifies the "
      u"parameters to be passed to the application.");
});
inline constexpr auto kOperationHelp = FixedText([](auto& out) {
  out.Append(u"Action to be performed. The default action is ");
  out.AppendColored(u"open", kOperationColor);
  out.Append(u". See description below.");
});
inline constexpr auto kShowCmdHelp = FixedText([](auto& out) {
  out.Append(
      u"This parameter specifies how an application is to be displayed when it is opened. "
      u"The default show command is ");
  out.AppendColored(u"SW_SHOWNORMAL", kShowCmdColor);
  out.Append(u". See description below.");
});
// The eight blanks after "finish." and the two before "(-t=infinite)" are the help's own.
inline constexpr auto kWaitHelp = FixedText([](auto& out) {
  out.AppendColored(u"finish", kWaitForColor);
  out.Append(u" OR ");
  out.AppendColored(u"idle", kWaitForColor);
  out.Append(
      u". Default: finish.        If you do not specify a waiting time in the \"-t\" "
      u"option, INFINITE will be used  (-t=infinite). See description below.");
});

}  // namespace launcher_options

// In registration order; the row of an id is kLauncherOptions[id].
inline constexpr std::array<TLauncherOption, 14> kLauncherOptions = [] {
  using namespace rkl;
  using namespace launcher_options;
  return std::array<TLauncherOption, 14>{{
      {u"o", u"operation", vrRequired, u"STR", u"main", false, loOperation, ouLaunch, u"Operation",
       kOperationColor, kOperationHelp.View()},
      {u"p", u"params", vrRequired, u"STR", u"main", false, loParams, ouLaunch, u"Parameters", u"",
       kParamsHelp.View()},
      {u"d", u"directory", vrRequired, u"DIR", u"main", false, loDirectory, ouLaunch, u"Directory",
       u"", u"Working directory for the action."},
      {u"s", u"show-cmd", vrRequired, u"STR", u"main", false, loShowCmd, ouLaunch, u"ShowCommand",
       kShowCmdColor, kShowCmdHelp.View()},
      {u"w", u"wait", vrOptional, u"FOR", u"main", false, loWait, ouLaunch, u"finish|idle",
       kWaitForColor, kWaitHelp.View()},
      {u"t", u"wait-time", vrRequired, u"TIME", u"main", false, loWaitTime, ouLaunch, u"TIME", u"",
       u"Time-out interval (for the \"-w\" option). Available time units: ms (milliseconds), s "
       u"(seconds), m (minutes), h (hours), d (days). If no unit is specified, milliseconds will "
       u"be used. The value INFINITE means no time limit."},
      {u"hwnd", u"window-handle", vrRequired, u"INT", u"main", false, loWindowHandle, ouLaunch,
       u"WindowHandle", u"",
       u"A handle to the parent window used for displaying an UI or error messages."},
      {u"h", u"help", vrNone, u"", u"info", false, loHelp, ouInformation, u"", u"",
       u"Show this help."},
      {u"?", u"", vrNone, u"", u"", true, loQuestionMark, ouInformation, u"", u"", u""},
      {u"V", u"version", vrNone, u"", u"info", false, loVersion, ouInformation, u"", u"",
       u"Show application version."},
      {u"", u"license", vrNone, u"", u"info", false, loLicense, ouInformation, u"", u"",
       u"Display program license."},
      {u"", u"home", vrNone, u"", u"info", false, loHome, ouInformation, u"", u"",
       u"Opens program home page in the default browser."},
      {u"", u"source", vrNone, u"", u"info", false, loSource, ouInformation, u"", u"",
       u"Opens the program page on GitHub with the program's source files."},
      // Registered once the help sections are built: never part of the help.
      {u"", u"dev-info", vrNone, u"", u"", true, loDevInfo, ouInformation, u"", u"", u""},
  }};
}();

// The rows registered before the help sections are built; the rest come after them.
inline constexpr std::size_t kLauncherHelpOptionCount = kLauncherOptions.size() - 1;

constexpr const TLauncherOption& LauncherOption(TLauncherOptionId id) {
  return kLauncherOptions[static_cast<std::size_t>(id)];
}

// The information options in the order ProcessOptions answers them: the first one given is the
// run's answer. The build information comes before the parse errors are looked at, the others
// after them.
inline constexpr std::array<TLauncherOptionId, 7> kInformationOrder = {
    loDevInfo, loHelp, loQuestionMark, loHome, loSource, loVersion, loLicense};

// What the code that reads the table counts on; a row that breaks a rule stops the build.
namespace launcher_options {

consteval bool EveryRowAtItsIdWithAName() {
  for (std::size_t i = 0; i < kLauncherOptions.size(); ++i) {
    const TLauncherOption& o = kLauncherOptions[i];
    if (static_cast<std::size_t>(o.Id) != i || (o.ShortName.empty() && o.LongName.empty())) {
      return false;
    }
  }
  return true;
}

// So that a parser finds each row by any of its names, and all names of a row find that row.
consteval bool NoNameTwice() {
  const std::size_t names = 2 * kLauncherOptions.size();
  const auto name = [](std::size_t k) {
    const TLauncherOption& o = kLauncherOptions[k / 2];
    return k % 2 == 0 ? o.ShortName : o.LongName;
  };
  for (std::size_t k = 0; k < names; ++k) {
    for (std::size_t m = k + 1; m < names; ++m) {
      if (!name(k).empty() && name(k) == name(m)) return false;
    }
  }
  return true;
}

// Every information option has its place in kInformationOrder, once; a launch option has none
// and is asked for its value by its short name.
consteval bool EveryOptionIsUsedOnce() {
  for (const TLauncherOption& o : kLauncherOptions) {
    std::size_t places = 0;
    for (const TLauncherOptionId id : kInformationOrder) places += id == o.Id ? 1 : 0;
    if (places != (o.Use == ouInformation ? 1u : 0u)) return false;
    if (o.Use == ouLaunch && o.ShortName.empty()) return false;
  }
  return true;
}

// A shown option that takes a value names it in the usage line; one that takes none names
// nothing.
consteval bool UsageNamesEveryValue() {
  for (const TLauncherOption& o : kLauncherOptions) {
    if (!o.Hidden && (o.ValueRequirement == rkl::vrNone) != o.UsageValue.empty()) return false;
  }
  return true;
}

// The rows registered after the help sections are built would be missing from the help.
consteval bool RowsAfterTheHelpAreHidden() {
  for (std::size_t i = kLauncherHelpOptionCount; i < kLauncherOptions.size(); ++i) {
    if (!kLauncherOptions[i].Hidden) return false;
  }
  return true;
}

static_assert(EveryRowAtItsIdWithAName(), "a row is not at its id, or has no name");
static_assert(NoNameTwice(), "a name belongs to two options");
static_assert(EveryOptionIsUsedOnce(),
              "an information option is not in kInformationOrder once, or a launch option is "
              "there or has no short name");
static_assert(UsageNamesEveryValue(), "the usage line does not name an option's value");
static_assert(RowsAfterTheHelpAreHidden(), "an option registered after the help is built");

}  // namespace launcher_options

// Adds the rows to the parser in their order: an option with both names through AddOption, one
// with a single name through AddShortOption or AddLongOption.
inline void AddLauncherOptions(rkl::TRKCmdLineParser& parser,
                               std::span<const TLauncherOption> rows = kLauncherOptions) {
  for (const TLauncherOption& o : rows) {
    if (!o.ShortName.empty() && !o.LongName.empty()) {
      parser.AddOption(o.ShortName, o.LongName, o.ValueRequirement, 0, o.Hidden, o.HelpText,
                       o.Placeholder, o.Category);
    } else if (!o.ShortName.empty()) {
      parser.AddShortOption(o.ShortName, o.ValueRequirement, 0, o.Hidden, o.HelpText, o.Placeholder,
                            o.Category);
    } else {
      parser.AddLongOption(o.LongName, o.ValueRequirement, 0, o.Hidden, o.HelpText, o.Placeholder,
                           o.Category);
    }
  }
}

// Sets the parser up as the launcher runs it: `mode` as its parsing mode (the program runs in
// the system's own, rkl::kPlatformParsingMode), the two-column usage layout, free arguments
// (FILE) accepted; then every row of the table in its order. With `optionsText`, the options
// section of the help is built into it once the rows it lists are registered, before the rest.
inline void SetUpLauncherParser(rkl::TRKCmdLineParser& parser, rkl::TClpParsingMode mode,
                                std::u16string* optionsText = nullptr) {
  parser.SetParsingMode(mode);
  parser.SetUsageFormat(rkl::TwoColumns);
  parser.SetAllowUnknownParams(true);
  // `-p ""` is the empty value of -p on every system: the own splitter reads it as a quoted
  // empty value, and a system's argument list holds it as an empty argument.
  parser.SetKeepEmptyValues(true);

  const std::span<const TLauncherOption> rows = kLauncherOptions;
  AddLauncherOptions(parser, rows.first(kLauncherHelpOptionCount));
  if (optionsText != nullptr) {
    const std::u16string mainSection = parser.OptionsUsageStr(u"  ", u"main", 110, u"  ", 30);
    const std::u16string infoSection = parser.OptionsUsageStr(u"  ", u"info", 110, u"  ", 30);
    *optionsText = u"\r\nOptions:\r\n" + mainSection + u"\r\n\r\nInfo:\r\n" + infoSection;
  }
  AddLauncherOptions(parser, rows.subspan(kLauncherHelpOptionCount));
}

// Whether the option was given on the command line, under either of its names.
inline bool IsLauncherOptionGiven(const rkl::TRKCmdLineParser& parser, const TLauncherOption& o) {
  return o.ShortName.empty() ? parser.IsLongOptionExists(o.LongName)
                             : parser.IsOptionExists(o.ShortName);
}
