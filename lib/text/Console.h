// Coloured console output: the process-wide console state, the colour setters, and the writer
// of the colour markup "<color=FG,BG>text</color>".
//
// The state talks to a ConsoleDevice. The real device is the platform's standard output; tests
// install a recording device and see the exact sequence of texts and attribute changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TConsoleColor = std::uint8_t;
inline constexpr TConsoleColor NoColor = 200;  // the plane stays unchanged

struct TConsoleColors {
  TConsoleColor Fg = NoColor;
  TConsoleColor Bg = NoColor;
};

// Where the console unit's text and attribute changes go.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Writes text. Throws EInputOutputError when the write fails.
  virtual void Write(std::u16string_view text) = 0;
  // Makes everything written so far reach the output (called before every attribute change).
  // Throws EInputOutputError when the write fails.
  virtual void Flush() = 0;
  virtual void SetAttributes(std::uint16_t attributes, std::uint16_t defaults) = 0;
  virtual std::uint32_t GetOutputCodePage() = 0;
  virtual bool SetOutputCodePage(std::uint32_t codePage) = 0;
};

// The console state, one per process, read from the real console once at start-up, before main
// runs (and in any case before the first use), so that the saved output code page is the one the
// process started with even when nothing is written before a started program changes it.
struct ConsoleState {
  ConsoleDevice* Device = nullptr;
  bool Present = false;
  std::uint16_t DefaultAttributes = 0x07;
  std::uint16_t CurrentAttributes = 0x07;
  std::uint32_t SavedOutputCodePage = 0;
};
ConsoleState& Console();

// Puts another device in place of the real one (tests); returns the state that was in force.
// `present` and `defaultAttributes` take the place of what the real console would report.
ConsoleState InstallConsoleDevice(ConsoleDevice* device, bool present, std::uint16_t defaultAttributes);
void RestoreConsoleState(const ConsoleState& state);

// The colour setters do nothing without a console. SetTextColor and SetBackgroundColor change one
// half of the current attributes (and drop bits 8-15); ResetColors goes back to the attributes
// found at start; SetTextAttributes sets a word without changing the current attributes.
void SetTextColor(TConsoleColor color);
void SetBackgroundColor(TConsoleColor color);
void ResetColors();
void SetTextAttributes(std::uint16_t attributes);
// Reads "FG" or "FG,BG" (split at the first comma). Each half loses every " BG" and " FG"
// (case-sensitive), "_", " " and "-", is upper-cased (ASCII) and trimmed, and is looked up among
// the 31 colour names; an empty or unknown half gives NoColor.
void ParseColorSpec(std::u16string_view colorNames, TConsoleColor& fg, TConsoleColor& bg);

// Plain text to standard output (no markup reading). Throws EInputOutputError on failure.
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
