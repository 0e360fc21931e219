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

#include "Colors.h"
#include "FixedText.h"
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

// What the run does with an option that was given. The handling itself is TApp::HandleOption
// of the row's id (App.cpp): a row without it does not build.
enum TOptionUse : std::uint8_t {
  ouLaunch,       // its value goes into the launch request (ProcessOptions, in table order)
  ouInformation,  // it is answered instead of a launch (ProcessOptions, in AnswerOrder)
};

// What an option's value is: how the usage line names it and what the shells' completions offer.
enum TValueKind : std::uint8_t {
  vkNone,       // the option takes no value
  vkText,       // free text: nothing to offer
  vkVerb,       // a shell verb: the help's operations are offered, any text is taken
  vkShowCmd,    // a name or number of the show-command table
  vkDirectory,  // a folder
  vkChoice,     // one of Values, in any letter case, and nothing else
  vkTime,       // a time interval, or one of Values
};

// A value an option takes by name. Code is what the program makes of it (for -w a TWaitFor).
struct TOptionValue {
  std::u16string_view Name = {};
  std::u16string_view Description = {};  // the help's text of the value (empty: not listed there)
  std::uint8_t Code = 0;
};

// One option. An empty name is one the option does not have. The help text carries its colour
// markup as the help shows it.
struct TLauncherOption {
  std::u16string_view ShortName = {};
  std::u16string_view LongName = {};
  rkl::TClpValueRequirement ValueRequirement = rkl::vrNone;
  std::u16string_view Placeholder = {};
  std::u16string_view Category = {};
  bool Hidden = false;
  TLauncherOptionId Id = loOperation;
  TOptionUse Use = ouLaunch;
  // An information option's place in the order in which ProcessOptions answers them: 1 first
  // (the build information, which answers even a command line the parser rejected), then the
  // others after the parse errors. 0 for a launch option.
  std::uint8_t AnswerOrder = 0;
  TValueKind ValueKind = vkNone;
  // The values the option takes by name (vkChoice: all it takes; vkTime: besides intervals).
  std::span<const TOptionValue> Values = {};
  // What the usage line calls the value (empty: the option takes none); a vkChoice option shows
  // its Values there instead, separated by "|". An optional value stands in brackets.
  std::u16string_view UsageValue = {};
  // The colour of the option's values in the help, where it has one (empty: none): the usage
  // line shows each alternative in it.
  std::u16string_view Color = {};
  std::u16string_view HelpText = {};
  // Outside the program (tools/tablegen writes them into the completers, the manual page and the
  // README): the value's name in the manual page and the completions, one line that says what
  // the option is, its entry in the manual page (roff, below the names), and its README line.
  std::u16string_view ValueName = {};
  std::u16string_view Summary = {};
  std::u16string_view Manual = {};
  // A launch option's line in the README's table (Markdown); "{verbs}" stands for the verbs.
  std::u16string_view Readme = {};
};

namespace launcher_options {

// The wait modes of -w, in the order the help lists them; Code is the TWaitFor.
inline constexpr TOptionValue kWaitModes[] = {
    {u"finish",
     u"Wait until the running program (specified in the FILE parameter) finishes its operation, "
     u"or until the time-out interval (-t option) has elapsed.",
     1},
    {u"idle",
     u"Waits until the specified program has finished processing its initial input and is "
     u"waiting for user input with no input pending, or until the time-out interval (-t "
     u"option) has elapsed.",
     2},
};
// The named time-out of -t besides the intervals: no limit.
inline constexpr TOptionValue kWaitTimeWords[] = {{u"infinite", u""}};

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
  out.AppendColored(kWaitModes[0].Name, kWaitForColor);
  out.Append(u" OR ");
  out.AppendColored(kWaitModes[1].Name, kWaitForColor);
  out.Append(
      u". Default: finish.        If you do not specify a waiting time in the \"-t\" "
      u"option, INFINITE will be used  (-t=infinite). See description below.");
});

}  // namespace launcher_options

// In registration order; the row of an id is kLauncherOptions[id].
inline constexpr auto kLauncherOptions = [] {
  using namespace rkl;
  using namespace launcher_options;
  return std::to_array<TLauncherOption>({
      {.ShortName = u"o",
       .LongName = u"operation",
       .ValueRequirement = vrRequired,
       .Placeholder = u"STR",
       .Category = u"main",
       .Id = loOperation,
       .ValueKind = vkVerb,
       .UsageValue = u"Operation",
       .Color = kOperationColor,
       .HelpText = kOperationHelp.View(),
       .ValueName = u"verb",
       .Summary = u"Operation (shell verb)",
       .Manual = uR"(The operation (see
.BR VERBS );
the default is
.BR open .
Any text is accepted and handed on unchanged.)",
       .Readme =
           u"the verb, `open` by default: {verbs}, or any other verb the Windows shell knows"},
      {.ShortName = u"p",
       .LongName = u"params",
       .ValueRequirement = vrRequired,
       .Placeholder = u"STR",
       .Category = u"main",
       .Id = loParams,
       .ValueKind = vkText,
       .UsageValue = u"Parameters",
       .HelpText = kParamsHelp.View(),
       .ValueName = u"parameters",
       .Summary = u"Parameters for the program",
       .Manual = uR"(If
.I FILE
is a program, the parameters passed to it, as one text.)",
       .Readme = u"the parameters of a program that is started, as one text"},
      {.ShortName = u"d",
       .LongName = u"directory",
       .ValueRequirement = vrRequired,
       .Placeholder = u"DIR",
       .Category = u"main",
       .Id = loDirectory,
       .ValueKind = vkDirectory,
       .UsageValue = u"Directory",
       .HelpText = u"Working directory for the action.",
       .ValueName = u"directory",
       .Summary = u"Working directory",
       .Manual = u"The working directory of the operation.",
       .Readme = u"the working directory"},
      {.ShortName = u"s",
       .LongName = u"show-cmd",
       .ValueRequirement = vrRequired,
       .Placeholder = u"STR",
       .Category = u"main",
       .Id = loShowCmd,
       .ValueKind = vkShowCmd,
       .UsageValue = u"ShowCommand",
       .Color = kShowCmdColor,
       .HelpText = kShowCmdHelp.View(),
       .ValueName = u"show-command",
       .Summary = u"Show command",
       .Manual = uR"(How the started program's window is shown: a number from 0 to 11 or one of its
names, in any case (see
.BR "SHOW COMMANDS" ).
The default is
.B SW_SHOWNORMAL
(1).)",
       .Readme = u"how the program's window is shown: a number 0 to 11 or a name such as "
                 u"`SW_SHOWMAXIMIZED`, `Maximized`, `hide`, `minnoactive` (any case)"},
      {.ShortName = u"w",
       .LongName = u"wait",
       .ValueRequirement = vrOptional,
       .Placeholder = u"FOR",
       .Category = u"main",
       .Id = loWait,
       .ValueKind = vkChoice,
       .Values = kWaitModes,
       .Color = kWaitForColor,
       .HelpText = kWaitHelp.View(),
       .ValueName = u"mode",
       .Summary = u"Wait for the program",
       .Manual = uR"(Wait for the started program:
.B finish
(the default) until it ends,
.B idle
until it waits for user input with no input pending.
The value is optional; a free argument right after a bare
.B \-w
is taken as its value, so write
.B \-w
last, before another option, or as
.BR \-w=finish .)",
       .Readme =
           u"wait until the program ends (`finish`, the default) or waits for input (`idle`)"},
      {.ShortName = u"t",
       .LongName = u"wait-time",
       .ValueRequirement = vrRequired,
       .Placeholder = u"TIME",
       .Category = u"main",
       .Id = loWaitTime,
       .ValueKind = vkTime,
       .Values = kWaitTimeWords,
       .UsageValue = u"TIME",
       .HelpText =
           u"Time-out interval (for the \"-w\" option). Available time units: ms (milliseconds), "
           u"s (seconds), m (minutes), h (hours), d (days). If no unit is specified, "
           u"milliseconds will be used. The value INFINITE means no time limit.",
       .ValueName = u"time",
       .Summary = u"Time-out (250, 1.5s, 2m, 1h, 1d, infinite)",
       .Manual = uR"(The time-out of the wait, given with
.BR \-w :
a number of milliseconds, or a number with a unit
.RB ( ms ,
.BR s ,
.BR m ,
.BR h ,
.BR d ),
such as
.BR 250 ,
.BR 1.5s ,
.BR 2m ;
or
.B infinite
(the default), which means no limit.
A time-out of 2^32 ms or more also waits without limit.
Without
.B \-w
the value is ignored, with a warning.
A wait that ends by its time-out is a success.)",
       .Readme = u"the wait's time-out: milliseconds, or with a unit: `250`, `1.5s`, `2m`, `1h`, "
                 u"`1d`, `infinite` (the default)"},
      {.ShortName = u"hwnd",
       .LongName = u"window-handle",
       .ValueRequirement = vrRequired,
       .Placeholder = u"INT",
       .Category = u"main",
       .Id = loWindowHandle,
       .ValueKind = vkText,
       .UsageValue = u"WindowHandle",
       .HelpText = u"A handle to the parent window used for displaying an UI or error messages.",
       .ValueName = u"handle",
       .Summary = u"Parent window handle",
       .Manual = uR"(A parent window for the shell's dialogs and error messages, a signed 32-bit
integer in decimal or in hexadecimal after
.B 0x
or
.BR $ .)",
       .Readme = u"a parent window for the shell's dialogs (decimal, or hexadecimal with `0x` or "
                 u"`$`)"},
      {.ShortName = u"h",
       .LongName = u"help",
       .Category = u"info",
       .Id = loHelp,
       .Use = ouInformation,
       .AnswerOrder = 2,
       .HelpText = u"Show this help.",
       .Summary = u"Show the help",
       .Manual = uR"(Show the full help and exit;
.B \-?\&
does the same.)"},
      {.ShortName = u"?",
       .Hidden = true,
       .Id = loQuestionMark,
       .Use = ouInformation,
       .AnswerOrder = 3},
      {.ShortName = u"V",
       .LongName = u"version",
       .Category = u"info",
       .Id = loVersion,
       .Use = ouInformation,
       .AnswerOrder = 6,
       .HelpText = u"Show application version.",
       .Summary = u"Show the version",
       .Manual = u"Show the program's name, version and description and exit."},
      {.LongName = u"license",
       .Category = u"info",
       .Id = loLicense,
       .Use = ouInformation,
       .AnswerOrder = 7,
       .HelpText = u"Display program license.",
       .Summary = u"Show the licence",
       .Manual = u"Show the licence and exit."},
      {.LongName = u"home",
       .Category = u"info",
       .Id = loHome,
       .Use = ouInformation,
       .AnswerOrder = 4,
       .HelpText = u"Opens program home page in the default browser.",
       .Summary = u"Open the home page",
       .Manual = u"Open the program's home page in the default browser and exit."},
      {.LongName = u"source",
       .Category = u"info",
       .Id = loSource,
       .Use = ouInformation,
       .AnswerOrder = 5,
       .HelpText = u"Opens the program page on GitHub with the program's source files.",
       .Summary = u"Open the source page",
       .Manual = u"Open the program's source page in the default browser and exit."},
      // Registered once the help sections are built: never part of the help.
      {.LongName = u"dev-info",
       .Hidden = true,
       .Id = loDevInfo,
       .Use = ouInformation,
       .AnswerOrder = 1},
  });
}();

// The rows registered before the help sections are built; the rest come after them.
inline constexpr std::size_t kLauncherHelpOptionCount = kLauncherOptions.size() - 1;

constexpr const TLauncherOption& LauncherOption(TLauncherOptionId id) {
  return kLauncherOptions[static_cast<std::size_t>(id)];
}

// The information options in the order ProcessOptions answers them (their AnswerOrder): the
// first one given is the run's answer. The first of them comes before the parse errors are
// looked at, the others after them.
inline constexpr auto kInformationOrder = [] {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const TLauncherOption& o : kLauncherOptions) n += o.Use == ouInformation ? 1 : 0;
    return n;
  }();
  std::array<TLauncherOptionId, count> order{};
  for (const TLauncherOption& o : kLauncherOptions) {
    if (o.Use == ouInformation && o.AnswerOrder >= 1 && o.AnswerOrder <= count) {
      order[o.AnswerOrder - 1] = o.Id;
    }
  }
  return order;
}();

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

// Every information option has a place of its own in the answering order; a launch option has
// none and is asked for its value by its short name.
consteval bool EveryOptionIsUsedOnce() {
  for (const TLauncherOption& o : kLauncherOptions) {
    if (o.Use == ouLaunch && (o.AnswerOrder != 0 || o.ShortName.empty())) return false;
    if (o.Use == ouInformation) {
      std::size_t places = 0;
      for (const TLauncherOptionId id : kInformationOrder) places += id == o.Id ? 1 : 0;
      if (o.AnswerOrder == 0 || places != 1) return false;
    }
  }
  return true;
}

// A value's kind and its requirement agree; a choice names its values, a shown option that
// takes a value names it in the usage line, and one that takes none names nothing.
consteval bool EveryValueIsNamed() {
  for (const TLauncherOption& o : kLauncherOptions) {
    const bool takesValue = o.ValueRequirement != rkl::vrNone;
    if (takesValue != (o.ValueKind != vkNone)) return false;
    if (o.ValueKind == vkChoice && (o.Values.empty() || !o.UsageValue.empty())) return false;
    if (o.Hidden || o.ValueKind == vkChoice) continue;
    if (takesValue == o.UsageValue.empty()) return false;
  }
  return true;
}

// What the manual page and the completions are written from: every shown option says what it
// is, and every one that takes a value names it.
consteval bool EveryShownOptionIsDescribed() {
  for (const TLauncherOption& o : kLauncherOptions) {
    if (o.Hidden) continue;
    if (o.Summary.empty() || o.Manual.empty()) return false;
    if (o.Use == ouLaunch && o.Readme.empty()) return false;
    if ((o.ValueKind != vkNone) == o.ValueName.empty()) return false;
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
              "an information option has no AnswerOrder of its own, or a launch option has one "
              "or has no short name");
static_assert(EveryValueIsNamed(), "an option's value kind, values or usage name do not agree");
static_assert(EveryShownOptionIsDescribed(),
              "a shown option lacks its Summary, its Manual text, its ValueName or (a launch "
              "option) its Readme line");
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
  // A value that a calling program quoted by the common argument rules never becomes options.
  parser.SetRefuseAmbiguousQuotes(true);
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
