// The launch request, the shell's own error codes and the show-command table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <rkl/shell/Shell.h>

// Whether and how the launcher waits for the process the shell started.
enum TWaitFor : std::uint8_t {
  wfNone = 0,    // no wait
  wfFinish = 1,  // until the process ends
  wfIdle = 2,    // until the process waits for user input with no input pending
};

// Everything the launcher hands to the shell. InitAppParams gives the defaults noted here.
struct TAppParams {
  std::intptr_t WindowHandle = 0;      // parent of any dialog the shell shows (-hwnd)
  std::u16string Operation = u"open";  // the shell verb, handed on unchanged (-o)
  std::u16string FileName;             // FILE as written on the command line, quotes included
  std::u16string Parameters;           // for a started program (-p)
  std::u16string Directory;            // working directory (-d)
  std::int32_t ShowCmd = 1;   // SW_SHOWNORMAL; one of the values of the show-command table (-s)
  TWaitFor WaitFor = wfNone;  // (-w)
  // Time-out of the wait in milliseconds (-t). The default is the system's "no limit"; so is
  // any value of 2^32 or more (rkl::platform::WaitMilliseconds).
  std::uint64_t WaitTime = rkl::platform::kInfinite;
};

// Sets every field to its default: texts emptied, Operation "open", ShowCmd 1, no wait, no limit.
void InitAppParams(TAppParams& params);

// The text of one of the shell's own error codes (2, 3, 5, 8, 26 to 32); empty for any other.
std::u16string ShellErrorStr(std::int32_t code);
// True for exactly the codes ShellErrorStr has a text for.
bool IsShellError(std::int32_t code);

// One row of the show-command table: the number handed to the shell, every name the row is
// accepted under (the number in decimal first), and the text shown in the help.
struct TShowCmd {
  std::int32_t Value = 0;
  std::vector<std::u16string> Names;
  std::u16string Description;
};

// The number of show commands: the rows are the values 0 to kShowCmdCount - 1.
inline constexpr std::int32_t kShowCmdCount = 12;

// Sets showCmd.Value to `value`; for 0 to 11 also replaces Names and Description with the row's.
// For any other number Names and Description stay as they were.
void GetShowCmd(TShowCmd& showCmd, std::int32_t value);

// The names (the number first) and the help text of row `value`, straight from the table; empty
// for a number outside 0 to kShowCmdCount - 1.
std::span<const std::u16string_view> ShowCmdNames(std::int32_t value);
std::u16string_view ShowCmdDescription(std::int32_t value);

// Finds the first row (0 to 11) with a name equal to `name` and copies it into showCmd. With
// ignoreCase only a-z and A-Z are folded. There is no trimming and no number reading: "3" is a
// name of row 3, " 3", "03" and "+3" match nothing. Returns false and leaves showCmd unchanged
// when no row matches.
//
//   TShowCmd sc;
//   TryGetShowCmd(u"minnoactive", true, sc);  // true, sc.Value == 7
[[nodiscard]] bool TryGetShowCmd(std::u16string_view name, bool ignoreCase, TShowCmd& showCmd);
