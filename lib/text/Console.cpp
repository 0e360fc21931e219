// Coloured console output over the platform's standard output.
#include "lib/text/Console.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "lib/text/ColorMarkup.h"
#include "lib/text/Conversion.h"
#include "lib/text/Errors.h"
#include "lib/text/Strings.h"
#include "platform/Platform.h"

namespace {

// Standard output through the platform layer. Texts are collected (by the platform layer, in the
// form they are written in) and handed over in one piece before every attribute change, when the
// buffer is full, and by FlushOutput - which the program calls before it starts another process
// and before it ends, so that a failed write still reaches its error report. A help screen thus
// costs one write instead of one per line.
class StdoutDevice final : public ConsoleDevice {
 public:
  ~StdoutDevice() override {
    try {
      Flush();
    } catch (...) {  // nobody is left to report it to
    }
  }

  void Write(std::u16string_view text) override {
    platform::BufferStdout(text);
    // Whole pieces only, so that a surrogate pair is never split between two writes.
    if (platform::BufferedStdoutSize() >= kFlushThreshold) Flush();
  }

  void Flush() override {
    // What could not be written is dropped, not offered again.
    if (!platform::FlushStdout()) {
      const std::uint32_t code = platform::LastErrorCode();
      std::u16string message = u"Cannot write to standard output";
      const std::u16string reason = platform::SystemErrorText(code);
      message += reason.empty() ? u" (error " + UInt32ToStr(code) + u")" : u": " + reason;
      throw EInputOutputError(std::move(message));
    }
  }

  void SetAttributes(std::uint16_t attributes, std::uint16_t defaults) override {
    platform::SetConsoleAttributes(attributes, defaults);
  }

  std::uint32_t GetOutputCodePage() override { return platform::GetOutputCodePage(); }
  bool SetOutputCodePage(std::uint32_t codePage) override { return platform::SetOutputCodePage(codePage); }

 private:
  static constexpr std::size_t kFlushThreshold = 64 * 1024;
};

StdoutDevice& RealDevice() {
  static StdoutDevice device;
  return device;
}

ConsoleState ReadStartState() {
  ConsoleState state;
  state.Device = &RealDevice();
  const platform::ConsoleInfo info = platform::QueryConsole();
  state.Present = info.Present;
  if (info.Present) {
    state.DefaultAttributes = info.Attributes;
    state.CurrentAttributes = info.Attributes;
  }
  state.SavedOutputCodePage = state.Device->GetOutputCodePage();
  return state;
}

void ApplyAttributes(ConsoleState& state, std::uint16_t attributes) {
  // Text written so far must reach the output in the colours it was written in.
  state.Device->Flush();
  state.Device->SetAttributes(attributes, state.DefaultAttributes);
}

// Writes what the markup reader reports: plain text as it is, each body in its colours followed
// by a reset.
class ConsoleMarkupWriter final : public ColorMarkupSink {
 public:
  void Text(std::u16string_view text) override { Console().Device->Write(text); }
  void Colored(TConsoleColor fg, TConsoleColor bg, std::u16string_view body) override {
    if (fg != NoColor) SetTextColor(fg);
    if (bg != NoColor) SetBackgroundColor(bg);
    if (!body.empty()) Console().Device->Write(body);
    ResetColors();
  }
};

void WriteMarkup(std::u16string_view text) {
  const bool markup = ContainsColorMarkup(text);
  ConsoleMarkupWriter writer;
  ReadColorMarkup(text, writer);
  if (markup) ResetColors();
}

struct ColorName {
  std::u16string_view Name;
  TConsoleColor Value;
};

constexpr std::array<ColorName, 31> kColorNames = {{
    {u"BLACK", 0},        {u"DARKBLACK", 0},   {u"DARKBLUE", 1},     {u"DARKGREEN", 2},
    {u"DARKCYAN", 3},     {u"DARKRED", 4},     {u"DARKMAGENTA", 5},  {u"PURPLE", 5},
    {u"DARKYELLOW", 6},   {u"GRAY", 7},        {u"LIGHTGRAY", 7},    {u"DARKWHITE", 7},
    {u"DARKGRAY", 8},     {u"LIGHTBLACK", 8},  {u"BLUE", 9},         {u"LIGHTBLUE", 9},
    {u"GREEN", 10},       {u"LIGHTGREEN", 10}, {u"LIME", 10},        {u"CYAN", 11},
    {u"LIGHTCYAN", 11},   {u"AQUA", 11},       {u"RED", 12},         {u"LIGHTRED", 12},
    {u"MAGENTA", 13},     {u"LIGHTMAGENTA", 13}, {u"FUCHSIA", 13},   {u"YELLOW", 14},
    {u"LIGHTYELLOW", 14}, {u"WHITE", 15},      {u"LIGHTWHITE", 15},
}};

// Removes every occurrence of `what` from the n units at buf, left to right and without overlap,
// in place; returns the new length. Reading stays ahead of writing, so a match is always tested
// on the original units.
std::size_t RemoveInPlace(char16_t* buf, std::size_t n, std::u16string_view what) {
  std::size_t w = 0;
  std::size_t r = 0;
  while (r < n) {
    if (buf[r] == what[0] && n - r >= what.size() &&
        std::u16string_view(buf + r, what.size()) == what) {
      r += what.size();
    } else {
      buf[w++] = buf[r++];
    }
  }
  return w;
}

// The order matters: " BG" and " FG" are removed case-sensitively before the upper-casing, so
// a lower-case " bg" stays and spoils the name; and " FG" is removed from what is left once
// " BG" is gone (" F BGG" loses both).
TConsoleColor ColorFromName(std::u16string_view part) {
  // The usual part is a bare name: nothing to remove or trim, so it is compared as it stands.
  const bool bare = !part.empty() && std::all_of(part.begin(), part.end(), [](char16_t c) {
    return c > 32 && c != u'_' && c != u'-';
  });
  if (bare) {
    for (const ColorName& entry : kColorNames) {
      if (entry.Name.size() != part.size()) continue;
      std::size_t k = 0;
      while (k < part.size() && AsciiUpper(part[k]) == entry.Name[k]) ++k;
      if (k == part.size()) return entry.Value;
    }
    return NoColor;
  }

  // Names are short; a longer part is worked on in a copy on the heap.
  char16_t local[64];
  std::u16string heap;
  char16_t* buf = local;
  if (part.size() <= std::size(local)) {
    std::copy(part.begin(), part.end(), local);
  } else {
    heap.assign(part);
    buf = heap.data();
  }
  std::size_t n = part.size();
  // Both marks begin with a blank: a part without one has none to remove.
  if (part.find(u' ') != std::u16string_view::npos) {
    n = RemoveInPlace(buf, n, u" BG");
    n = RemoveInPlace(buf, n, u" FG");
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = buf[i];
    if (c == u'_' || c == u' ' || c == u'-') continue;
    buf[kept++] = AsciiUpper(c);
  }
  const std::u16string_view name = TrimView(std::u16string_view(buf, kept));
  if (name.empty()) return NoColor;
  for (const ColorName& entry : kColorNames) {
    if (entry.Name == name) return entry.Value;
  }
  return NoColor;
}

}  // namespace

ConsoleState& Console() {
  static ConsoleState state = ReadStartState();
  return state;
}

namespace {

// Reads the console state while the process starts. Read on first use instead, a launch that
// writes nothing would save the output code page only when the application restores it at the
// end, after a program it waited for may have changed it, and the change would stay.
[[maybe_unused]] const bool kConsoleReadAtStartup = (Console(), true);

}  // namespace

ConsoleState InstallConsoleDevice(ConsoleDevice* device, bool present, std::uint16_t defaultAttributes) {
  ConsoleState& state = Console();
  const ConsoleState previous = state;
  state.Device->Flush();
  state.Device = device;
  state.Present = present;
  state.DefaultAttributes = defaultAttributes;
  state.CurrentAttributes = defaultAttributes;
  state.SavedOutputCodePage = device->GetOutputCodePage();
  return previous;
}

void RestoreConsoleState(const ConsoleState& state) {
  ConsoleState& current = Console();
  current.Device->Flush();
  current = state;
}

// The setters keep bits 0-7 only: bits 8-15 of the start attributes come back with ResetColors.
void SetTextColor(TConsoleColor color) {
  ConsoleState& state = Console();
  if (!state.Present) return;
  state.CurrentAttributes = static_cast<std::uint16_t>((state.CurrentAttributes & 0x00F0) | (color & 0x0F));
  ApplyAttributes(state, state.CurrentAttributes);
}

void SetBackgroundColor(TConsoleColor color) {
  ConsoleState& state = Console();
  if (!state.Present) return;
  state.CurrentAttributes =
      static_cast<std::uint16_t>((state.CurrentAttributes & 0x000F) | ((color << 4) & 0xF0));
  ApplyAttributes(state, state.CurrentAttributes);
}

void ResetColors() {
  ConsoleState& state = Console();
  if (!state.Present) return;
  SetTextAttributes(state.DefaultAttributes);
  state.CurrentAttributes = state.DefaultAttributes;
}

void SetTextAttributes(std::uint16_t attributes) {
  ConsoleState& state = Console();
  if (!state.Present) return;
  ApplyAttributes(state, attributes);
}

void ParseColorSpec(std::u16string_view colorNames, TConsoleColor& fg, TConsoleColor& bg) {
  const std::size_t comma = colorNames.find(u',');
  const std::u16string_view fgPart = colorNames.substr(0, comma);
  const std::u16string_view bgPart =
      comma == std::u16string_view::npos ? std::u16string_view() : colorNames.substr(comma + 1);
  fg = ColorFromName(fgPart);
  bg = ColorFromName(bgPart);
}

void WriteText(std::u16string_view text) { Console().Device->Write(text); }

void WriteColoredText(std::u16string_view text) { WriteMarkup(text); }

void WriteColoredTextLine(std::u16string_view text) {
  WriteMarkup(text);
  Console().Device->Write(kLineBreak);
}

void FlushOutput() { Console().Device->Flush(); }

bool RestoreOutputCodePage() {
  ConsoleState& state = Console();
  if (state.Device->GetOutputCodePage() == state.SavedOutputCodePage) return true;
  if (!state.Device->SetOutputCodePage(state.SavedOutputCodePage)) return false;
  return state.Device->GetOutputCodePage() == state.SavedOutputCodePage;
}
