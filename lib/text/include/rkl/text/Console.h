// Coloured console output: the process-wide console state, the colour setters, and the writer
// of the colour markup "<color=FG,BG>text</color>".
//
// The state talks to a ConsoleDevice. The real device is the platform's standard output; tests
// install a recording device and see the exact sequence of texts and attribute changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <rkl/text/ColorMarkup.h>

namespace rkl {

// Where the console unit's text and attribute changes go.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Writes text. Throws EInputOutputError when the write fails.
  virtual void Write(std::u16string_view text) = 0;
  // Makes everything written so far reach the output (called before every attribute change).
  // Throws EInputOutputError when the write fails.
  virtual void Flush() = 0;
  // Sets the attribute word; `ownPlanes` (platform::kOwnForeground, kOwnBackground) tells which
  // of its planes a colour setter chose, the others stand for the start colours.
  virtual void SetAttributes(std::uint16_t attributes, std::uint8_t ownPlanes) = 0;
  virtual std::uint32_t GetOutputCodePage() = 0;
  virtual bool SetOutputCodePage(std::uint32_t codePage) = 0;
};

// The console state, one per process, read from the real console once at start-up, before main
// runs (and in any case before the first use), so that the saved output code page is the one the
// process started with even when nothing is written before a started program changes it.
//
// ColorsAllowed is true when colours can be set: standard output is a console and the
// environment did not turn colours off (NO_COLOR, or TERM=dumb on POSIX).
struct ConsoleState {
  ConsoleDevice* Device = nullptr;
  bool ColorsAllowed = false;
  std::uint16_t DefaultAttributes = 0x07;
  std::uint16_t CurrentAttributes = 0x07;
  std::uint8_t CurrentOwnPlanes = 0;  // the planes of CurrentAttributes a colour setter chose
  std::uint32_t SavedOutputCodePage = 0;
  // Line breaks are written in the start attributes (a terminal fills a new line with the
  // background in force); see platform::ConsoleInfo.
  bool ResetBeforeLineBreak = false;
  // What the device was last given, and whether a line break has put the start attributes in
  // its place until the next text.
  std::uint16_t AppliedAttributes = 0x07;
  std::uint8_t AppliedOwnPlanes = 0;
  bool SuspendedForLineBreak = false;
};
ConsoleState& Console();

// Puts another device in place of the real one (tests); returns the state that was in force.
// `colorsAllowed`, `defaultAttributes` and `resetBeforeLineBreak` take the place of what the real
// console would report.
ConsoleState InstallConsoleDevice(ConsoleDevice* device, bool colorsAllowed,
                                  std::uint16_t defaultAttributes,
                                  bool resetBeforeLineBreak = false);
void RestoreConsoleState(const ConsoleState& state);

// The colour setters do nothing without a console. SetTextColor and SetBackgroundColor change one
// half of the current attributes (and drop bits 8-15) and mark that plane as chosen; ResetColors
// goes back to the attributes found at start, with no plane chosen; SetTextAttributes sets a word
// without changing the current attributes, a plane that differs from the start attributes
// counting as chosen.
void SetTextColor(TConsoleColor color);
void SetBackgroundColor(TConsoleColor color);
void ResetColors();
void SetTextAttributes(std::uint16_t attributes);

// Plain text to standard output (no markup reading). Throws EInputOutputError on failure.
// Where line breaks are written in the start attributes, text in colours is written in pieces:
// up to a line break, the break in the start attributes, then the colours again for the rest.
void WriteText(std::u16string_view text);
// Writes text, turning each "<color=FG,BG>body</color>" into the body in those colours, followed
// by ResetColors; a text with any "<color=" ends with one more ResetColors. Unknown names leave a
// plane unchanged; unfinished tags are written as described in ColorMarkup.h. Without a console
// the tags are still removed. Every writer call hands its text to the output before it returns,
// so a failed write throws EInputOutputError from that call (the colours of the body being
// written are then not reset).
void WriteColoredText(std::u16string_view text);
// WriteColoredText, then "\r\n" after the colours were reset.
void WriteColoredTextLine(std::u16string_view text);
// Makes all output written so far reach standard output. Throws EInputOutputError on failure.
void FlushOutput();
bool RestoreOutputCodePage();

}  // namespace rkl
