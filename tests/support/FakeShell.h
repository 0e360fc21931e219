// The tests' one stand-in for platform::Shell: it starts nothing, records every request, wait,
// close and page it is given, and answers as configured.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

namespace tests {

class FakeShell final : public rkl::platform::Shell {
 public:
  struct Wait {
    std::string Kind;  // "finish" or "idle"
    rkl::platform::ProcessHandle Process;
    std::uint32_t Milliseconds;
  };

  bool Execute(rkl::platform::ShellExecuteInfo& info) override {
    ++ExecuteCalls;
    Request = info;
    info.InstApp = InstApp;
    info.Process = Process;
    return Succeed;
  }
  std::uint32_t WaitForProcess(rkl::platform::ProcessHandle process,
                               std::uint32_t milliseconds) override {
    Waits.push_back({"finish", process, milliseconds});
    return 0;
  }
  std::uint32_t WaitForInputIdle(rkl::platform::ProcessHandle process,
                                 std::uint32_t milliseconds) override {
    Waits.push_back({"idle", process, milliseconds});
    return 0;
  }
  bool CloseProcess(rkl::platform::ProcessHandle process) override {
    Closed.push_back(process);
    return true;
  }
  std::uint32_t LastError() override { return LastErrorCode; }
  std::u16string ErrorText(std::uint32_t code) override {
    if (!ErrorTextOverride.empty()) return ErrorTextOverride;
    std::u16string text = u"text of ";
    for (const char c : std::to_string(code)) text += static_cast<char16_t>(c);
    return text;
  }
  std::intptr_t Open(std::u16string_view address) override {
    Opened.emplace_back(address);
    return OpenResult;
  }

  // True when every wait and close was given `process`.
  bool OnlyTouched(rkl::platform::ProcessHandle process) const {
    for (const Wait& w : Waits) {
      if (w.Process != process) return false;
    }
    for (rkl::platform::ProcessHandle p : Closed) {
      if (p != process) return false;
    }
    return true;
  }

  // How it answers.
  bool Succeed = true;                             // Execute's result
  std::intptr_t InstApp = 42;                      // left in the request's InstApp
  rkl::platform::ProcessHandle Process = nullptr;  // left in the request's Process
  std::uint32_t LastErrorCode = 0;                 // LastError's answer
  std::u16string ErrorTextOverride;                // ErrorText's answer; empty: "text of N"
  std::intptr_t OpenResult = 42;                   // Open's answer

  // What it was given.
  int ExecuteCalls = 0;
  rkl::platform::ShellExecuteInfo Request;  // the last request
  std::vector<Wait> Waits;
  std::vector<rkl::platform::ProcessHandle> Closed;
  std::vector<std::u16string> Opened;
};

}  // namespace tests
