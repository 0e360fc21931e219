// The tests' console: a ConsoleDevice that records what reaches it as data - texts, and attribute
// changes with the planes the program chose - so that no text can be mistaken for a colour
// change. It buffers like the real device (text waits until a flush), notes an attribute change
// that would overtake buffered text, and can be told to fail.
//
// ScopedConsoleDevice puts it in place of the console for a scope and brings the state from
// before back at the scope's end:
//
//   ConsoleRecorder console;
//   ScopedConsoleDevice swap(console, true, 0x07);
//   WriteColoredText(u"a<color=red>b</color>");
//   FlushOutput();
//   console.Runs(0x07) == {{0x07, 0, u"a"}, {0x0C, platform::kOwnForeground, u"b"}}
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Utf.h"
#include <rkl/text/Console.h>
#include <rkl/text/Errors.h>
#include <rkl/platform/Platform.h>

// One thing that reached the console: a text, or an attribute change.
struct ConsoleEvent {
  bool IsText = true;
  std::u16string Text;           // when IsText
  std::uint16_t Attributes = 0;  // otherwise: the word set
  std::uint8_t OwnPlanes = 0;    // and the planes the program chose in it

  static ConsoleEvent OfText(std::u16string_view text) {
    return {true, std::u16string(text), 0, 0};
  }
  static ConsoleEvent OfAttributes(std::uint16_t attributes, std::uint8_t ownPlanes) {
    return {false, std::u16string(), attributes, ownPlanes};
  }
  bool operator==(const ConsoleEvent&) const = default;
};

// A piece of text and the attributes in force while it was written.
struct ColoredRun {
  std::uint16_t Attributes = 0;
  std::uint8_t OwnPlanes = 0;
  std::u16string Text;
  bool operator==(const ColoredRun&) const = default;
};

inline void PrintTo(const ConsoleEvent& event, std::ostream* os) {
  if (event.IsText) {
    *os << "text \"" << rkl::platform::ToUtf8(event.Text) << '"';
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "attributes %04X planes %u",
                  static_cast<unsigned>(event.Attributes), static_cast<unsigned>(event.OwnPlanes));
    *os << buf;
  }
}

inline void PrintTo(const ColoredRun& run, std::ostream* os) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04X/%u: \"", static_cast<unsigned>(run.Attributes),
                static_cast<unsigned>(run.OwnPlanes));
  *os << buf << rkl::platform::ToUtf8(run.Text) << '"';
}

class ConsoleRecorder final : public rkl::ConsoleDevice {
 public:
  // --- ConsoleDevice ---------------------------------------------------------------------------
  void Write(std::u16string_view text) override {
    if (FailWrites) throw rkl::EInputOutputError(std::u16string(FailureMessage));
    Pending += text;
  }
  void Flush() override {
    if (FailNextFlush || (FailFlushes && !Pending.empty())) {
      FailNextFlush = false;
      Pending.clear();  // what could not be written is dropped, as by the real device
      if (FailureCode != 0) rkl::platform::SetLastErrorCode(FailureCode);
      throw rkl::EInputOutputError(std::u16string(FailureMessage));
    }
    AddText(Pending);
    Pending.clear();
  }
  void SetAttributes(std::uint16_t attributes, std::uint8_t ownPlanes) override {
    if (!Pending.empty()) OvertakenText = true;
    Events.push_back(ConsoleEvent::OfAttributes(attributes, ownPlanes));
  }
  std::uint32_t GetOutputCodePage() override { return CodePage; }
  bool SetOutputCodePage(std::uint32_t codePage) override {
    CodePageSets.push_back(codePage);
    if (!AcceptCodePage) return false;
    if (!IgnoreCodePage) CodePage = codePage;
    return true;
  }

  // --- What happened ---------------------------------------------------------------------------
  // Flushed texts and attribute changes in order; consecutive texts are one event.
  std::vector<ConsoleEvent> Events;
  std::u16string Pending;      // written, not yet flushed
  bool OvertakenText = false;  // an attribute change came while text was still buffered
  std::vector<std::uint32_t> CodePageSets;

  // Every character written, flushed or still buffered, in order.
  std::u16string Text() const {
    std::u16string text;
    for (const ConsoleEvent& event : Events) text += event.Text;
    return text + Pending;
  }

  // The attribute changes alone, in order.
  std::vector<ConsoleEvent> AttributeChanges() const {
    std::vector<ConsoleEvent> changes;
    for (const ConsoleEvent& event : Events) {
      if (!event.IsText) changes.push_back(event);
    }
    return changes;
  }

  // The texts with the attributes in force when each was written, the console having started
  // with `startAttributes`; buffered text counts as written last. Consecutive texts in the same
  // attributes are one run, and a change that no text follows leaves no run.
  std::vector<ColoredRun> Runs(std::uint16_t startAttributes) const {
    std::vector<ColoredRun> runs;
    ColoredRun current{startAttributes, 0, {}};
    const auto add = [&](std::u16string_view text) {
      if (text.empty()) return;
      if (!runs.empty() && runs.back().Attributes == current.Attributes &&
          runs.back().OwnPlanes == current.OwnPlanes) {
        runs.back().Text += text;
      } else {
        runs.push_back({current.Attributes, current.OwnPlanes, std::u16string(text)});
      }
    };
    for (const ConsoleEvent& event : Events) {
      if (event.IsText) {
        add(event.Text);
      } else {
        current.Attributes = event.Attributes;
        current.OwnPlanes = event.OwnPlanes;
      }
    }
    add(Pending);
    return runs;
  }

  // A picture for comparing against a literal, in UTF-8: each attribute change shown as "[XX]"
  // (the word in hex, four digits when bits 8-15 are set) where it happened. Only for tests whose
  // texts hold no such brackets; nothing reads it back.
  std::string Picture() const {
    std::string out;
    for (const ConsoleEvent& event : Events) {
      if (event.IsText) {
        out += rkl::platform::ToUtf8(event.Text);
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, event.Attributes > 0xFF ? "[%04X]" : "[%02X]",
                      static_cast<unsigned>(event.Attributes));
        out += buf;
      }
    }
    return out + rkl::platform::ToUtf8(Pending);
  }

  void Clear() {
    Events.clear();
    Pending.clear();
    OvertakenText = false;
  }

  // --- Faults and settings ---------------------------------------------------------------------
  bool FailWrites = false;        // every Write throws
  bool FailFlushes = false;       // every flush of buffered text throws and drops it
  bool FailNextFlush = false;     // the next flush throws, whatever it holds
  std::uint32_t FailureCode = 0;  // the last-error code a failed flush leaves, when not 0
  std::u16string_view FailureMessage = u"Cannot write to standard output";
  std::uint32_t CodePage = 65001;
  bool AcceptCodePage = true;   // SetOutputCodePage succeeds
  bool IgnoreCodePage = false;  // ... but leaves the page as it was

 private:
  void AddText(std::u16string_view text) {
    if (text.empty()) return;
    if (!Events.empty() && Events.back().IsText) {
      Events.back().Text += text;
    } else {
      Events.push_back(ConsoleEvent::OfText(text));
    }
  }
};

// Installs a device in place of the console for its lifetime; its end restores the state that
// was in force before, also where a test leaves early (a fatal assertion, an exception). The
// device must outlive the guard: declare the device first.
class ScopedConsoleDevice {
 public:
  ScopedConsoleDevice(rkl::ConsoleDevice& device, bool present,
                      std::uint16_t defaultAttributes = 0x07, bool resetBeforeLineBreak = false)
      : Device_(&device),
        Saved_(
            rkl::InstallConsoleDevice(&device, present, defaultAttributes, resetBeforeLineBreak)) {}
  ~ScopedConsoleDevice() {
    try {
      rkl::RestoreConsoleState(Saved_);
    } catch (...) {
      // The restore flushes the device first, and a device told to fail may refuse that flush:
      // the state from before comes back all the same.
      rkl::Console() = Saved_;
    }
  }
  ScopedConsoleDevice(const ScopedConsoleDevice&) = delete;
  ScopedConsoleDevice& operator=(const ScopedConsoleDevice&) = delete;

  // Installs the same device again as another console (colours allowed or not, other default
  // attributes, line breaks in the start attributes); the end still restores the state from
  // before the first installation.
  void Reinstall(bool present, std::uint16_t defaultAttributes = 0x07,
                 bool resetBeforeLineBreak = false) {
    rkl::InstallConsoleDevice(Device_, present, defaultAttributes, resetBeforeLineBreak);
  }

 private:
  rkl::ConsoleDevice* Device_;
  rkl::ConsoleState Saved_;
};
