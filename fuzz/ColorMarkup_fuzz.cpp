// The colour markup writer against RemoveColorTags, through the tests' console recorder.
//
// Input: a flag byte (bit 0: colours are allowed; bit 1: write a line instead of a text;
// bit 2: the default attributes carry a flag in bits 8-15; bit 3: line breaks are written in
// the start attributes), a byte of default attributes, then the text.
//
// Properties, for every text:
// - RemoveColorTags gives what a direct reading of the markup grammar gives;
// - the writer writes exactly the characters of RemoveColorTags (and the line break);
// - no attribute change overtakes text still waiting in the device's buffer, and nothing is
//   left waiting when the writer returns;
// - without a console, or without "<color=", no attribute is touched; with markup the last
//   change restores the default attributes, before the line break, and the colour setters never
//   keep bits 8-15; a change that chooses no plane sets the default attributes;
// - where line breaks are written in the start attributes, none is written in chosen colours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ConsoleRecorder.h"
#include "support/FuzzSupport.h"
#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/Console.h>

using namespace rkl;

namespace {

constexpr std::u16string_view kOpen = u"<color=";
constexpr std::u16string_view kClose = u"</color>";

// The stripping rule as the grammar states it: text before "<color=" stays; without a ">" after
// it the rest stays; the colour names and ">" go; up to the first "</color>" is the body, which
// stays while the closing tag goes; without a closing tag the text after ">" is read again.
std::u16string ReferenceStrip(std::u16string_view text) {
  if (text.find(kOpen) == std::u16string_view::npos) return std::u16string(text);
  std::u16string out;
  std::u16string_view rest = text;
  for (;;) {
    const std::size_t open = rest.find(kOpen);
    if (open == std::u16string_view::npos) {
      out += rest;
      return out;
    }
    out += rest.substr(0, open);
    rest.remove_prefix(open + kOpen.size());
    const std::size_t gt = rest.find(u'>');
    if (gt == std::u16string_view::npos) {
      out += rest;
      return out;
    }
    rest.remove_prefix(gt + 1);
    const std::size_t close = rest.find(kClose);
    if (close != std::u16string_view::npos) {
      out += rest.substr(0, close);
      rest.remove_prefix(close + kClose.size());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.TakeByte();
  const std::uint8_t attributeByte = input.TakeByte();
  const std::u16string text = input.TakeRestAsText();
  const bool colorsAllowed = (flags & 1) != 0;
  const bool line = (flags & 2) != 0;
  const bool resetBeforeLineBreak = (flags & 8) != 0;
  const std::uint16_t defaults = static_cast<std::uint16_t>(attributeByte |
                                                            ((flags & 4) != 0 ? 0x8000 : 0));

  const std::u16string stripped = RemoveColorTags(text);
  FUZZ_CHECK(stripped == ReferenceStrip(text), "RemoveColorTags of " + Show(text) + " gave " +
                                                   Show(stripped) + ", expected " +
                                                   Show(ReferenceStrip(text)));

  ConsoleRecorder device;
  const ConsoleState saved = InstallConsoleDevice(&device, colorsAllowed, defaults,
                                                  resetBeforeLineBreak);
  if (line) {
    WriteColoredTextLine(text);
  } else {
    WriteColoredText(text);
  }
  const std::uint16_t current = Console().CurrentAttributes;
  RestoreConsoleState(saved);

  const std::u16string expected = line ? stripped + u"\r\n" : stripped;
  FUZZ_CHECK(device.Text() == expected, "writer wrote " + Show(device.Text()) + " for " +
                                            Show(text) + ", expected " + Show(expected));
  FUZZ_CHECK(device.Pending.empty(), "text left in the buffer for " + Show(text));
  FUZZ_CHECK(!device.OvertakenText, "a colour change overtook buffered text for " + Show(text));

  const std::vector<ConsoleEvent> changes = device.AttributeChanges();
  const bool markup = text.find(kOpen) != std::u16string::npos;
  if (!colorsAllowed || !markup) {
    FUZZ_CHECK(changes.empty(),
               std::to_string(changes.size()) + " attribute changes for " + Show(text));
    return 0;
  }
  FUZZ_CHECK(!changes.empty() && changes.back().Attributes == defaults &&
                 changes.back().OwnPlanes == 0 && current == defaults,
             "colours not restored after " + Show(text));
  // Everything after the final reset is the line break (or nothing): a coloured background
  // never runs on to the end of the line.
  const std::u16string afterReset = device.Events.back().IsText ? device.Events.back().Text : u"";
  FUZZ_CHECK(afterReset == (line ? u"\r\n" : u""),
             "written after the final reset: " + Show(afterReset));
  for (const ConsoleEvent& change : changes) {
    FUZZ_CHECK(change.Attributes <= 0xFF || change.Attributes == defaults,
               "a colour setter kept bits 8-15: " + std::to_string(change.Attributes));
    FUZZ_CHECK(change.OwnPlanes != 0 || change.Attributes == defaults,
               "a change without a chosen plane set " + std::to_string(change.Attributes));
  }
  if (resetBeforeLineBreak) {
    for (const ColoredRun& run : device.Runs(defaults)) {
      if (run.OwnPlanes == 0) continue;
      FUZZ_CHECK(run.Text.find_first_of(u"\n\v\f") == std::u16string::npos,
                 "a line break written in chosen colours for " + Show(text));
    }
  }
  return 0;
}
