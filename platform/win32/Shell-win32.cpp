// Win32 implementation of the shell (Shell.h): ShellExecuteExW / ShellExecuteW and the
// process calls. SHELL32, USER32 and OLE32 are loaded only when a launch needs them
// (SystemLibrary-win32.h); only Win32 code belongs here.
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "../UriScheme.h"
#include "../WindowsVerbs.h"
#include "SystemLibrary-win32.h"

namespace rkl::platform {

namespace {

static_assert(sizeof(void*) != 8 || sizeof(SHELLEXECUTEINFOW) == 112,
              "the record the shell expects on 64-bit Windows");

using ShellExecuteExWFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using WaitForInputIdleFn = DWORD(WINAPI*)(HANDLE, DWORD);
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Verbs may be carried out by shell extensions, which need COM on the calling thread; the
// process may end right after the call, so COM stays initialised until then.
void InitializeComOnce() {
  static const bool done = [] {
    const auto init = win32::SystemFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    if (init != nullptr) init(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return true;
  }();
  (void)done;
}

// The longest texts the shell takes: a path of MAX_PATH units with its terminating NUL, an
// address of INTERNET_MAX_URL_LENGTH (2,084) units with its NUL. The shell copies an item into
// buffers of these sizes, and a longer one has overrun them: it is refused before the call.
constexpr std::size_t kMaxPathUnits = MAX_PATH - 1;
constexpr std::size_t kMaxAddressUnits = 2083;

// The length of the text as the shell will see it: with %NAME% references replaced when the
// shell is asked to replace them.
std::size_t ShellLength(const std::u16string& text, bool expand) {
  if (!expand || text.find(u'%') == std::u16string::npos) return text.size();
  const DWORD needed = ExpandEnvironmentStringsW(Wide(text), nullptr, 0);
  return needed > 0 ? needed - 1 : text.size();
}

// Whether the item and the working folder fit the shell's buffers.
bool FitsTheShell(const ShellExecuteInfo& info) {
  const bool expand = (info.Mask & SEE_MASK_DOENVSUBST) != 0;
  const std::size_t fileLength = ShellLength(info.File, expand);
  // An address of any scheme ("mailto:a@b", "https://x"; "C:" names a drive) is no path.
  const std::size_t fileLimit = HasScheme(std::u16string_view(info.File)) ? kMaxAddressUnits
                                                                          : kMaxPathUnits;
  return fileLength <= fileLimit && ShellLength(info.Directory, expand) <= kMaxPathUnits;
}

class Win32Shell final : public Shell {
 public:
  bool Execute(ShellExecuteInfo& info) override {
    info.Process = nullptr;
    if (!FitsTheShell(info)) {
      info.InstApp = 0;
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    const auto execute = win32::SystemFunction<ShellExecuteExWFn>(L"shell32.dll",
                                                                  "ShellExecuteExW");
    if (execute == nullptr) {
      info.InstApp = ShellCode(ShellError::DllNotFound);  // GetLastError holds the loader's reason
      return false;
    }
    InitializeComOnce();
    SHELLEXECUTEINFOW record;
    ZeroMemory(&record, sizeof record);
    record.cbSize = sizeof record;
    record.fMask = info.Mask;
    record.hwnd = reinterpret_cast<HWND>(info.WindowHandle);
    // Empty texts go as "", never as null: the c_str() of an empty string is exactly that.
    record.lpVerb = Wide(info.Verb);
    record.lpFile = Wide(info.File);
    record.lpParameters = Wide(info.Parameters);
    record.lpDirectory = Wide(info.Directory);
    record.nShow = info.Show;
    SetLastError(0);
    const BOOL ok = execute(&record);
    const DWORD error = GetLastError();
    info.InstApp = reinterpret_cast<std::intptr_t>(record.hInstApp);
    info.Process = record.hProcess;
    SetLastError(error);
    return ok != FALSE;
  }

  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override {
    return WaitForSingleObject(static_cast<HANDLE>(process), milliseconds);
  }

  std::uint32_t WaitForInputIdle(ProcessHandle process, std::uint32_t milliseconds) override {
    const auto wait = win32::SystemFunction<WaitForInputIdleFn>(L"user32.dll", "WaitForInputIdle");
    if (wait == nullptr) return WAIT_FAILED;
    return wait(static_cast<HANDLE>(process), milliseconds);
  }

  bool CloseProcess(ProcessHandle process) override {
    return CloseHandle(static_cast<HANDLE>(process)) != FALSE;
  }

  std::uint32_t LastError() override { return GetLastError(); }

  std::u16string ErrorText(std::uint32_t code) override { return SystemErrorText(code); }

  std::intptr_t Open(std::u16string_view address) override {
    const auto open = win32::SystemFunction<ShellExecuteWFn>(L"shell32.dll", "ShellExecuteW");
    if (open == nullptr) return ShellCode(ShellError::DllNotFound);
    InitializeComOnce();
    const std::u16string file(address);
    return reinterpret_cast<std::intptr_t>(open(nullptr, L"open", Wide(file), L"", L"", SW_SHOW));
  }
};

}  // namespace

Shell& SystemShell() {
  static Win32Shell shell;
  return shell;
}

std::span<const ShellVerb> ShellVerbs() { return kWindowsShellVerbs; }

}  // namespace rkl::platform
