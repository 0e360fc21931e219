// The launcher's own messages, each written once: the run shows them through TApp::ShowMessage,
// and the tests and the fuzz target read the same rows to know every message the launcher can
// write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Colors.h"
#include "FixedText.h"
#include "LauncherOptions.h"

// One id per row of kLauncherMessages and in its order.
enum TLauncherMessageId : std::uint8_t {
  lmInvalidShowCmd,
  lmInvalidWait,
  lmInvalidWaitTime,
  lmInvalidWindowHandle,
  lmNoFile,
  lmTooManyFiles,
  lmWaitTimeIgnored,
  lmShellError,
  lmSystemError,
};

// How a part of a message is written.
enum TMessageStyle : std::uint8_t {
  msError,    // DisplayError: each line in the error colours
  msWarning,  // DisplayWarning: each line in the warning colours
  msMarkup,   // one line in its own colour markup (WriteColoredTextLine)
  msPlain,    // one line as it stands, without colours
};

// When the launcher writes a message, and what the run does then.
enum TMessageWhen : std::uint8_t {
  mwInvalidValue,  // before the launch; the run ends with exit status 1
  mwWarning,       // before the launch; the run goes on
  mwLaunchFailed,  // after the shell's call; the exit status is the code the message names
};

struct TMessagePart {
  TMessageStyle Style = msPlain;
  // "{}" stands for a value, filled in in order across the parts; an empty text: no part.
  std::u16string_view Text = {};
};

struct TLauncherMessage {
  TLauncherMessageId Id = lmInvalidShowCmd;
  TMessageWhen When = mwInvalidValue;
  std::array<TMessagePart, 2> Parts = {};
};

namespace launcher_messages {

// The -w error's second line: the wait modes in their colour.
inline constexpr auto kExpectedWaitModes = FixedText([](auto& out) {
  const auto& modes = launcher_options::kWaitModes;
  out.Append(u"Expected: ");
  out.AppendColored(modes[0].Name, kWaitForColor);
  out.Append(u" OR ");
  out.AppendColored(modes[1].Name, kWaitForColor);
});

}  // namespace launcher_messages

inline constexpr auto kLauncherMessages = std::to_array<TLauncherMessage>({
    {lmInvalidShowCmd, mwInvalidValue, {{{msError, u"Invalid value for the -s option!"}}}},
    {lmInvalidWait,
     mwInvalidValue,
     {{{msError, u"Invalid value for the -w option: {}"},
       {msMarkup, launcher_messages::kExpectedWaitModes.View()}}}},
    {lmInvalidWaitTime,
     mwInvalidValue,
     {{{msError, u"Invalid value for the -t option: {}"},
       {msPlain, u"Cannot convert specified value to time."}}}},
    {lmInvalidWindowHandle,
     mwInvalidValue,
     {{{msError, u"Invalid value for the -hwnd option!\r\n\"{}\" is not a valid integer value!"}}}},
    {lmNoFile, mwInvalidValue, {{{msError, u"File name/URL not specified!"}}}},
    {lmTooManyFiles, mwInvalidValue, {{{msError, u"Only one file name/URL was expected!"}}}},
    {lmWaitTimeIgnored,
     mwWarning,
     {{{msWarning,
        u"The value given in the \"-t\" option will be ignored. Reason: \"-w\" option not "
        u"specified."}}}},
    {lmShellError, mwLaunchFailed, {{{msError, u"ShellExecute error no. {}: {}"}}}},
    {lmSystemError, mwLaunchFailed, {{{msError, u"OS Error No. {}: {}"}}}},
});

constexpr const TLauncherMessage& LauncherMessage(TLauncherMessageId id) {
  return kLauncherMessages[static_cast<std::size_t>(id)];
}

// The number of "{}" in the message's parts: how many values it takes.
constexpr std::size_t MessageValueCount(const TLauncherMessage& message) {
  std::size_t count = 0;
  for (const TMessagePart& part : message.Parts) {
    for (std::size_t at = part.Text.find(u"{}"); at != std::u16string_view::npos;
         at = part.Text.find(u"{}", at + 2)) {
      ++count;
    }
  }
  return count;
}

namespace launcher_messages {

consteval bool EveryRowAtItsIdWithAText() {
  for (std::size_t i = 0; i < kLauncherMessages.size(); ++i) {
    const TLauncherMessage& m = kLauncherMessages[i];
    if (static_cast<std::size_t>(m.Id) != i || m.Parts[0].Text.empty()) return false;
  }
  return true;
}

static_assert(EveryRowAtItsIdWithAText(), "a message is not at its id, or has no text");

}  // namespace launcher_messages

// The text of part `part` of the message with `values` in place of its "{}" (the values before
// this part's filled in the parts before it); `next` counts the values used so far.
inline std::u16string MessagePartStr(const TMessagePart& part, const std::u16string_view* values,
                                     std::size_t valueCount, std::size_t& next) {
  std::u16string out;
  std::u16string_view rest = part.Text;
  for (std::size_t at = rest.find(u"{}"); at != std::u16string_view::npos; at = rest.find(u"{}")) {
    out.append(rest.substr(0, at));
    if (next < valueCount) out.append(values[next]);
    ++next;
    rest.remove_prefix(at + 2);
  }
  out.append(rest);
  return out;
}
