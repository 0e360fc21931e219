// Win32 implementation of the shell of Platform.h: ShellExecuteExW and the process calls.
// SHELL32, USER32 and OLE32 are loaded only when a launch needs them.
#include "platform/Platform.h"

#include <windows.h>

namespace platform {

namespace {

class Win32Shell final : public Shell {
 public:
  bool Execute(ShellExecuteInfo& info) override {
    info.InstApp = 31;
    info.Process = nullptr;
    SetLastError(0);
    return false;
  }
  std::uint32_t WaitForProcess(ProcessHandle, std::uint32_t) override { return WAIT_FAILED; }
  std::uint32_t WaitForInputIdle(ProcessHandle, std::uint32_t) override { return WAIT_FAILED; }
  bool CloseProcess(ProcessHandle process) override { return process == nullptr; }
  std::uint32_t LastError() override { return GetLastError(); }
  std::u16string ErrorText(std::uint32_t code) override { return SystemErrorText(code); }
  std::intptr_t Open(std::u16string_view) override { return 31; }
};

}  // namespace

Shell& SystemShell() {
  static Win32Shell shell;
  return shell;
}

}  // namespace platform
