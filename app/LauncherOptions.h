// The launcher's options as data: the one table that the program registers, and that the
// parser's tests and the fuzz targets read to work with the real option set.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include <rkl/cmdline/CmdLineParser.h>

// One option: an empty name is one the option does not have. The help text carries its colour
// markup as the help shows it.
struct TLauncherOption {
  std::u16string_view ShortName;
  std::u16string_view LongName;
  rkl::TClpValueRequirement ValueRequirement;
  std::u16string_view Placeholder;
  std::u16string_view Category;
  bool Hidden;
  std::u16string_view HelpText;
};

// In registration order. The words in colour are in the help colours of TApp: "open" in its
// OperationColor, "SW_SHOWNORMAL" in its ShowCmdColor, "finish" and "idle" in its WaitForColor.
inline constexpr std::array<TLauncherOption, 14> kLauncherOptions = {{
    {u"o", u"operation", rkl::vrRequired, u"STR", u"main", false,
     u"Action to be performed. The default action is <color=cyan>open</color>. See description "
     u"below."},
    {u"p", u"params", rkl::vrRequired, u"STR", u"main", false,
     u"If <color=yellow>FILE</color> specifies an executable file, this parameter is a string that "
     u"specifies the parameters to be passed to the application."},
    {u"d", u"directory", rkl::vrRequired, u"DIR", u"main", false,
     u"Working directory for the action."},
    {u"s", u"show-cmd", rkl::vrRequired, u"STR", u"main", false,
     u"This parameter specifies how an application is to be displayed when it is opened. The "
     u"default show command is <color=darkyellow>SW_SHOWNORMAL</color>. See description below."},
    {u"w", u"wait", rkl::vrOptional, u"FOR", u"main", false,
     u"<color=lime>finish</color> OR <color=lime>idle</color>. Default: finish.        If you do "
     u"not specify a waiting time in the \"-t\" option, INFINITE will be used  (-t=infinite). See "
     u"description below."},
    {u"t", u"wait-time", rkl::vrRequired, u"TIME", u"main", false,
     u"Time-out interval (for the \"-w\" option). Available time units: ms (milliseconds), s "
     u"(seconds), m (minutes), h (hours), d (days). If no unit is specified, milliseconds will be "
     u"used. The value INFINITE means no time limit."},
    {u"hwnd", u"window-handle", rkl::vrRequired, u"INT", u"main", false,
     u"A handle to the parent window used for displaying an UI or error messages."},
    {u"h", u"help", rkl::vrNone, u"", u"info", false, u"Show this help."},
    {u"?", u"", rkl::vrNone, u"", u"", true, u""},
    {u"V", u"version", rkl::vrNone, u"", u"info", false, u"Show application version."},
    {u"", u"license", rkl::vrNone, u"", u"info", false, u"Display program license."},
    {u"", u"home", rkl::vrNone, u"", u"info", false,
     u"Opens program home page in the default browser."},
    {u"", u"source", rkl::vrNone, u"", u"info", false,
     u"Opens the program page on GitHub with the program's source files."},
    // Registered once the help sections are built: never part of the help.
    {u"", u"dev-info", rkl::vrNone, u"", u"", true, u""},
}};

// The rows registered before the help sections are built; the rest come after them.
inline constexpr std::size_t kLauncherHelpOptionCount = kLauncherOptions.size() - 1;

// Adds the rows to the parser in their order: an option with both names through AddOption, one
// with a single name through AddShortOption or AddLongOption. The parser's settings are the
// caller's.
inline void AddLauncherOptions(rkl::TRKCmdLineParser& parser,
                               std::span<const TLauncherOption> rows = kLauncherOptions) {
  for (const TLauncherOption& o : rows) {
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
