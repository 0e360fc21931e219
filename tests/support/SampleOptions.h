// An option set for the parser's tests and fuzz targets, of the shape of a real program's: the
// launcher's names, value requirements, placeholders and categories (so that the tables of
// cases and the fuzz corpora read as command lines of a real tool), short-only, long-only and
// hidden options, help texts that wrap and carry colour markup. Its own data, not the
// launcher's table: the parser's tests build on the library alone, and a change of the
// launcher's options changes nothing here.
#pragma once

#include <array>
#include <string_view>

#include <rkl/cmdline/CmdLineParser.h>

struct TSampleOption {
  std::u16string_view ShortName;  // empty: the option has none
  std::u16string_view LongName;   // empty: the option has none
  rkl::TClpValueRequirement ValueRequirement;
  std::u16string_view Placeholder;
  std::u16string_view Category;
  bool Hidden;
  std::u16string_view HelpText;
};

// In registration order: "main" (seven options with values), "info" (five without), and two
// hidden ones, "?" (short name only) and "dev-info" (long name only).
inline constexpr std::array<TSampleOption, 14> kSampleOptions = {{
    {u"o", u"operation", rkl::vrRequired, u"STR", u"main", false,
     u"Action to be performed. The default action is <color=cyan>open</color>. See description "
     u"below."},
    {u"p", u"params", rkl::vrRequired, u"STR", u"main", false,
     u"If <color=yellow>FILE</color> specifies an executable file, this parameter is a string "
     u"that specifies the parameters to be passed to the application."},
    {u"d", u"directory", rkl::vrRequired, u"DIR", u"main", false,
     u"Working directory for the action."},
    {u"s", u"show-cmd", rkl::vrRequired, u"STR", u"main", false,
     u"This parameter specifies how an application is to be displayed when it is opened. The "
     u"default show command is <color=darkyellow>SW_SHOWNORMAL</color>. See description below."},
    // The runs of blanks are part of the text: the layout must keep them.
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
    {u"", u"dev-info", rkl::vrNone, u"", u"", true, u""},
}};

// The row of the sample option with that short (or long) name, or -1.
inline int FindSampleOptionRow(std::u16string_view name, bool isLong) {
  for (std::size_t i = 0; i < kSampleOptions.size(); ++i) {
    if ((isLong ? kSampleOptions[i].LongName : kSampleOptions[i].ShortName) == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Registers every row in its order, each through the call for the names it has; then the
// settings of a launcher-like tool: the given parsing mode, two columns, free arguments allowed,
// an empty argument after an option kept as its value, and a line whose quotes a calling program
// meant differently refused.
inline void SetUpSampleParser(rkl::TRKCmdLineParser& parser, rkl::TClpParsingMode mode) {
  parser.SetParsingMode(mode);
  parser.SetUsageFormat(rkl::TwoColumns);
  parser.SetAllowUnknownParams(true);
  parser.SetKeepEmptyValues(true);
  parser.SetRefuseAmbiguousQuotes(true);
  for (const TSampleOption& o : kSampleOptions) {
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
