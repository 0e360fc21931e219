// POSIX implementation of the shell of Platform.h: launching items, waiting for the started
// process, error texts.
#include "platform/Platform.h"

#include <cerrno>

namespace platform {

namespace {

class PosixShell final : public Shell {
 public:
  bool Execute(ShellExecuteInfo& info) override {
    info.InstApp = 31;
    info.Process = nullptr;
    SetLastErrorCode(0);
    return false;
  }
  std::uint32_t WaitForProcess(ProcessHandle, std::uint32_t) override { return 0xFFFFFFFFu; }
  std::uint32_t WaitForInputIdle(ProcessHandle, std::uint32_t) override { return 0; }
  bool CloseProcess(ProcessHandle process) override { return process == nullptr; }
  std::uint32_t LastError() override { return LastErrorCode(); }
  std::u16string ErrorText(std::uint32_t code) override { return SystemErrorText(code); }
  std::intptr_t Open(std::u16string_view) override { return 31; }
};

}  // namespace

Shell& SystemShell() {
  static PosixShell shell;
  return shell;
}

}  // namespace platform
