// Coloured console output over the platform's standard output.
#include <rkl/text/Console.h>

#include <cstdlib>
#include <new>

#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>
#include <rkl/platform/Platform.h>

namespace rkl {

namespace {

// Standard output through the platform layer. Texts are collected (by the platform layer, in the
// form they are written in) and handed over in one piece before every attribute change, when the
// buffer is full, and by FlushOutput - which the program calls before it starts another process
// and before it ends, so that a failed write still reaches its error report. A help screen thus
// costs one write instead of one per line.
//
// What a program leaves in the buffer when it ends normally is written by an exit handler; from
// then on every text goes out at once, so that output from a destructor that runs later still
// arrives. The device itself is never destroyed: a write from any exit-time destructor finds it.
class StdoutDevice final : public ConsoleDevice {
 public:
  void Write(std::u16string_view text) override {
    platform::BufferStdout(text);
    // Whole pieces only, so that a surrogate pair is never split between two writes.
    if (Exiting_) {
      (void)platform::FlushStdout();  // nobody is left to report a failure to
    } else if (platform::BufferedStdoutSize() >= kFlushThreshold) {
      Flush();
    }
  }

  void Flush() override {
    // What could not be written is dropped, not offered again.
    if (!platform::FlushStdout() && !Exiting_) {
      const std::uint32_t code = platform::LastErrorCode();
      std::u16string message = u"Cannot write to standard output";
      const std::u16string reason = platform::SystemErrorText(code);
      message += reason.empty() ? u" (error " + UInt32ToStr(code) + u")" : u": " + reason;
      throw EInputOutputError(std::move(message));
    }
  }

  void SetAttributes(std::uint16_t attributes, std::uint8_t ownPlanes) override {
    platform::SetConsoleAttributes(attributes, ownPlanes);
  }

  std::uint32_t GetOutputCodePage() override { return platform::GetOutputCodePage(); }
  bool SetOutputCodePage(std::uint32_t codePage) override {
    return platform::SetOutputCodePage(codePage);
  }

  // The exit handler: writes what is held and lets every later text through at once.
  void FinishAtExit() {
    Exiting_ = true;
    (void)platform::FlushStdout();
  }

 private:
  static constexpr std::size_t kFlushThreshold = 64 * 1024;
  bool Exiting_ = false;
};

StdoutDevice& RealDevice() {
  // Made in storage of its own and never destroyed. The exit handler is registered with it,
  // while the process starts (Console() is read then), so it runs after the destructors of
  // everything made later - main's objects and the function-local statics among them.
  alignas(StdoutDevice) static unsigned char storage[sizeof(StdoutDevice)];
  static StdoutDevice* const device = [] {
    StdoutDevice* made = new (storage) StdoutDevice();
    std::atexit([] { RealDevice().FinishAtExit(); });
    return made;
  }();
  return *device;
}

ConsoleState ReadStartState() {
  ConsoleState state;
  state.Device = &RealDevice();
  const platform::ConsoleInfo info = platform::QueryConsole();
  state.ColorsAllowed = info.IsConsole && !info.ColorsOff;
  if (info.IsConsole) {
    state.DefaultAttributes = info.Attributes;
    state.CurrentAttributes = info.Attributes;
    state.AppliedAttributes = info.Attributes;
  }
  state.ResetBeforeLineBreak = info.ResetBeforeLineBreak;
  state.SavedOutputCodePage = state.Device->GetOutputCodePage();
  return state;
}

void ApplyAttributes(ConsoleState& state, std::uint16_t attributes, std::uint8_t ownPlanes) {
  // Text written so far must reach the output in the colours it was written in.
  state.Device->Flush();
  state.Device->SetAttributes(attributes, ownPlanes);
  state.AppliedAttributes = attributes;
  state.AppliedOwnPlanes = ownPlanes;
  state.SuspendedForLineBreak = false;
}

// The planes of a word that differ from the start attributes.
std::uint8_t PlanesApartFromDefaults(const ConsoleState& state, std::uint16_t attributes) {
  const unsigned apart = static_cast<unsigned>(attributes ^ state.DefaultAttributes);
  return static_cast<std::uint8_t>(((apart & 0x0Fu) != 0 ? platform::kOwnForeground : 0) |
                                   ((apart & 0xF0u) != 0 ? platform::kOwnBackground : 0));
}

bool IsLineBreakChar(char16_t c) { return c == u'\n' || c == u'\v' || c == u'\f'; }

// Hands text to the device. Where line breaks must not carry colours, a run of line breaks in
// coloured text is written in the start attributes, and the colours come back only when more
// text follows, so that a body ending in a line break costs no extra change.
void WriteOut(ConsoleState& state, std::u16string_view text) {
  if (text.empty()) return;
  if (state.SuspendedForLineBreak)
    ApplyAttributes(state, state.AppliedAttributes, state.AppliedOwnPlanes);
  if (!state.ResetBeforeLineBreak || !state.ColorsAllowed || state.AppliedOwnPlanes == 0) {
    state.Device->Write(text);
    return;
  }
  while (!text.empty()) {
    std::size_t start = 0;
    while (start < text.size() && !IsLineBreakChar(text[start])) ++start;
    if (start == text.size()) {
      state.Device->Write(text);
      return;
    }
    if (start > 0 && text[start] == u'\n' && text[start - 1] == u'\r') --start;  // "\r\n" as one
    std::size_t end = start;
    while (end < text.size() &&
           (IsLineBreakChar(text[end]) ||
            (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n'))) {
      ++end;
    }
    if (start > 0) state.Device->Write(text.substr(0, start));
    const std::uint16_t attributes = state.AppliedAttributes;
    const std::uint8_t ownPlanes = state.AppliedOwnPlanes;
    ApplyAttributes(state, state.DefaultAttributes, 0);
    state.Device->Write(text.substr(start, end - start));
    // The colours wait for the next text.
    state.AppliedAttributes = attributes;
    state.AppliedOwnPlanes = ownPlanes;
    state.SuspendedForLineBreak = true;
    text.remove_prefix(end);
    if (!text.empty()) ApplyAttributes(state, attributes, ownPlanes);
  }
}

// Writes what the markup reader reports: plain text as it is, each body in its colours followed
// by a reset.
class ConsoleMarkupWriter final : public ColorMarkupSink {
 public:
  void Text(std::u16string_view text) override { WriteOut(Console(), text); }
  void Colored(TConsoleColor fg, TConsoleColor bg, std::u16string_view body) override {
    if (fg != NoColor) SetTextColor(fg);
    if (bg != NoColor) SetBackgroundColor(bg);
    WriteOut(Console(), body);
    ResetColors();
  }
};

void WriteMarkup(std::u16string_view text) {
  ConsoleMarkupWriter writer;
  if (ReadColorMarkup(text, writer)) ResetColors();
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

ConsoleState InstallConsoleDevice(ConsoleDevice* device, bool colorsAllowed,
                                  std::uint16_t defaultAttributes, bool resetBeforeLineBreak) {
  ConsoleState& state = Console();
  const ConsoleState previous = state;
  state.Device->Flush();
  state = ConsoleState{};
  state.Device = device;
  state.ColorsAllowed = colorsAllowed;
  state.DefaultAttributes = defaultAttributes;
  state.CurrentAttributes = defaultAttributes;
  state.AppliedAttributes = defaultAttributes;
  state.ResetBeforeLineBreak = resetBeforeLineBreak;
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
  if (!state.ColorsAllowed) return;
  state.CurrentAttributes = static_cast<std::uint16_t>((state.CurrentAttributes & 0x00F0) |
                                                       (color & 0x0F));
  state.CurrentOwnPlanes |= platform::kOwnForeground;
  ApplyAttributes(state, state.CurrentAttributes, state.CurrentOwnPlanes);
}

void SetBackgroundColor(TConsoleColor color) {
  ConsoleState& state = Console();
  if (!state.ColorsAllowed) return;
  state.CurrentAttributes = static_cast<std::uint16_t>((state.CurrentAttributes & 0x000F) |
                                                       ((color << 4) & 0xF0));
  state.CurrentOwnPlanes |= platform::kOwnBackground;
  ApplyAttributes(state, state.CurrentAttributes, state.CurrentOwnPlanes);
}

void ResetColors() {
  ConsoleState& state = Console();
  if (!state.ColorsAllowed) return;
  SetTextAttributes(state.DefaultAttributes);
  state.CurrentAttributes = state.DefaultAttributes;
  state.CurrentOwnPlanes = 0;
}

void SetTextAttributes(std::uint16_t attributes) {
  ConsoleState& state = Console();
  if (!state.ColorsAllowed) return;
  ApplyAttributes(state, attributes, PlanesApartFromDefaults(state, attributes));
}

void WriteText(std::u16string_view text) { WriteOut(Console(), text); }

void WriteColoredText(std::u16string_view text) { WriteMarkup(text); }

void WriteColoredTextLine(std::u16string_view text) {
  WriteMarkup(text);
  WriteOut(Console(), kLineBreak);
}

void FlushOutput() { Console().Device->Flush(); }

bool RestoreOutputCodePage() {
  ConsoleState& state = Console();
  if (state.Device->GetOutputCodePage() == state.SavedOutputCodePage) return true;
  if (!state.Device->SetOutputCodePage(state.SavedOutputCodePage)) return false;
  return state.Device->GetOutputCodePage() == state.SavedOutputCodePage;
}

}  // namespace rkl
