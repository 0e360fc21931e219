// The launcher's option set as a table, registered on a parser the way the launcher registers
// it, so that the parser targets can fuzz with the real option set and also look names up in
// the table on their own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/cmdline/CmdLineParser.h"

struct FuzzLauncherOption {
  std::u16string_view ShortName;
  std::u16string_view LongName;
  TClpValueRequirement ValueRequirement;
  std::u16string_view Placeholder;
  std::u16string_view Category;
  bool Hidden;
  std::u16string_view HelpText;
};

// In registration order; "dev-info" last, as the launcher adds it after the help is built.
inline constexpr std::array<FuzzLauncherOption, 14> kFuzzLauncherOptions = {{
    {u"o", u"operation", vrRequired, u"STR", u"main", false,
     u"Action to be performed. The default action is <color=cyan>open</color>. See description "
     u"below."},
    {u"p", u"params", vrRequired, u"STR", u"main", false,
     u"If <color=yellow>FILE</color> specifies an executable file, this parameter is a string that "
     u"specifies the parameters to be passed to the application."},
    {u"d", u"directory", vrRequired, u"DIR", u"main", false, u"Working directory for the action."},
    {u"s", u"show-cmd", vrRequired, u"STR", u"main", false,
     u"This parameter specifies how an application is to be displayed when it is opened. The "
     u"default show command is <color=darkyellow>SW_SHOWNORMAL</color>. See description below."},
    {u"w", u"wait", vrOptional, u"FOR", u"main", false,
     u"<color=lime>finish</color> OR <color=lime>idle</color>. Default: finish.        If you do "
     u"not specify a waiting time in the \"-t\" option, INFINITE will be used  (-t=infinite). See "
     u"description below."},
    {u"t", u"wait-time", vrRequired, u"TIME", u"main", false,
     u"Time-out interval (for the \"-w\" option). Available time units: ms (milliseconds), s "
     u"(seconds), m (minutes), h (hours), d (days). If no unit is specified, milliseconds will be "
     u"used. The value INFINITE means no time limit."},
    {u"hwnd", u"window-handle", vrRequired, u"INT", u"main", false,
     u"A handle to the parent window used for displaying an UI or error messages."},
    {u"h", u"help", vrNone, u"", u"info", false, u"Show this help."},
    {u"?", u"", vrNone, u"", u"", true, u""},
    {u"V", u"version", vrNone, u"", u"info", false, u"Show application version."},
    {u"", u"license", vrNone, u"", u"info", false, u"Display program license."},
    {u"", u"home", vrNone, u"", u"info", false, u"Opens program home page in the default browser."},
    {u"", u"source", vrNone, u"", u"info", false,
     u"Opens the program page on GitHub with the program's source files."},
    {u"", u"dev-info", vrNone, u"", u"", true, u""},
}};

// The launcher's parser settings and registrations.
inline void RegisterFuzzLauncherOptions(TRKCmdLineParser& parser) {
  parser.SetParsingMode(OwnSplitter);
  parser.SetUsageFormat(TwoColumns);
  parser.SetAllowUnknownParams(true);
  for (const FuzzLauncherOption& o : kFuzzLauncherOptions) {
    if (!o.ShortName.empty() && !o.LongName.empty()) {
      parser.AddOption(o.ShortName, o.LongName, o.ValueRequirement, 0, o.Hidden, o.HelpText,
                       o.Placeholder, o.Category);
    } else if (!o.ShortName.empty()) {
      parser.AddShortOption(o.ShortName, o.ValueRequirement, 0, o.Hidden, o.HelpText,
                            o.Placeholder, o.Category);
    } else {
      parser.AddLongOption(o.LongName, o.ValueRequirement, 0, o.Hidden, o.HelpText, o.Placeholder,
                           o.Category);
    }
  }
}

// Index in kFuzzLauncherOptions of the option with this short (or long) name, or -1. Names are
// case-sensitive, and an empty name is never found.
inline int FindFuzzLauncherOption(std::u16string_view name, bool longName) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kFuzzLauncherOptions.size(); ++i) {
    const FuzzLauncherOption& o = kFuzzLauncherOptions[i];
    if ((longName ? o.LongName : o.ShortName) == name) return static_cast<int>(i);
  }
  return -1;
}
