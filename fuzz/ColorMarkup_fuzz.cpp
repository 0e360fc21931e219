// The colour markup writer against RemoveColorTags, through a recording console device.
//
// Input: a flag byte (bit 0: a console is present; bit 1: write a line instead of a text;
// bit 2: the default attributes carry a flag in bits 8-15), a byte of default attributes, then
// the text.
//
// Properties, for every text:
// - RemoveColorTags gives what a direct reading of the markup grammar gives;
// - the writer writes exactly the characters of RemoveColorTags (and the line break);
// - no attribute change overtakes text still waiting in the device's buffer, and nothing is
//   left waiting when the writer returns;
// - without a console, or without "<color=", no attribute is touched; with markup the last
//   change restores the default attributes, before the line break, and the colour setters never
//   keep bits 8-15.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "lib/cmdline/CmdLineParser.h"
#include "lib/text/Console.h"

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

class RecordingDevice final : public ConsoleDevice {
 public:
  void Write(std::u16string_view text) override { Pending += text; }
  void Flush() override {
    Written += Pending;
    SinceLastAttributes += Pending;
    Pending.clear();
  }
  void SetAttributes(std::uint16_t attributes, std::uint16_t /*defaults*/) override {
    if (!Pending.empty()) Overtaken = true;
    ++AttributeCalls;
    LastAttributes = attributes;
    if (attributes > 0xFF) HighBitsSet.push_back(attributes);
    SinceLastAttributes.clear();
  }
  std::uint32_t GetOutputCodePage() override { return 65001; }
  bool SetOutputCodePage(std::uint32_t) override { return true; }

  std::u16string Written;
  std::u16string Pending;
  std::u16string SinceLastAttributes;
  bool Overtaken = false;
  int AttributeCalls = 0;
  std::uint16_t LastAttributes = 0;
  std::vector<std::uint16_t> HighBitsSet;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.TakeByte();
  const std::uint8_t attributeByte = input.TakeByte();
  const std::u16string text = input.TakeRestAsText();
  const bool present = (flags & 1) != 0;
  const bool line = (flags & 2) != 0;
  const std::uint16_t defaults =
      static_cast<std::uint16_t>(attributeByte | ((flags & 4) != 0 ? 0x8000 : 0));

  const std::u16string stripped = RemoveColorTags(text);
  FUZZ_CHECK(stripped == ReferenceStrip(text),
             "RemoveColorTags of " + Show(text) + " gave " + Show(stripped) + ", expected " +
                 Show(ReferenceStrip(text)));

  RecordingDevice device;
  const ConsoleState saved = InstallConsoleDevice(&device, present, defaults);
  if (line) {
    WriteColoredTextLine(text);
  } else {
    WriteColoredText(text);
  }
  const std::uint16_t current = Console().CurrentAttributes;
  RestoreConsoleState(saved);

  const std::u16string expected = line ? stripped + u"\r\n" : stripped;
  FUZZ_CHECK(device.Written == expected,
             "writer wrote " + Show(device.Written) + " for " + Show(text) + ", expected " + Show(expected));
  FUZZ_CHECK(device.Pending.empty(), "text left in the buffer for " + Show(text));
  FUZZ_CHECK(!device.Overtaken, "a colour change overtook buffered text for " + Show(text));

  const bool markup = text.find(kOpen) != std::u16string::npos;
  if (!present || !markup) {
    FUZZ_CHECK(device.AttributeCalls == 0, std::to_string(device.AttributeCalls) +
                                               " attribute changes for " + Show(text));
  } else {
    FUZZ_CHECK(device.AttributeCalls > 0 && device.LastAttributes == defaults && current == defaults,
               "colours not restored after " + Show(text));
    // Everything after the final reset is the line break (or nothing): a coloured background
    // never runs on to the end of the line.
    FUZZ_CHECK(device.SinceLastAttributes == (line ? u"\r\n" : u""),
               "written after the final reset: " + Show(device.SinceLastAttributes));
    for (const std::uint16_t a : device.HighBitsSet) {
      FUZZ_CHECK(a == defaults, "a colour setter kept bits 8-15: " + std::to_string(a));
    }
  }
  return 0;
}
