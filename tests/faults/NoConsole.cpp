// Runs a program the way a process without any console runs it: detached from every console and
// with no standard handles at all (GetStdHandle gives null), as a program started by a service or
// a window-only parent may be. The rest of this program's own command line is the command line
// of the program to start; this program waits for it and ends with its exit status (255 when
// it could not be started).
//
// A first argument "--invalid-stdout" gives the program INVALID_HANDLE_VALUE as its standard
// output instead, and "--closed-stdout" a handle that was closed before the start, so that its
// number names nothing in the program.
#include <windows.h>

#include <cwchar>

namespace {

// The command line after this program's own name: a quoted name ends at the closing quote, an
// unquoted one at the first blank; the blanks after it are skipped.
wchar_t* RestOfCommandLine(wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != 0 && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != 0 && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

// Takes `option` (followed by a blank) off the front of the command line.
bool TakeOption(wchar_t*& command, const wchar_t* option) {
  const std::size_t length = std::wcslen(option);
  if (std::wcsncmp(command, option, length) != 0 || command[length] != L' ') return false;
  command += length;
  while (*command == L' ') ++command;
  return true;
}

// A handle value that was valid once and is closed now.
HANDLE ClosedHandle() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
  CloseHandle(file);
  return file;
}

}  // namespace

int wmain() {
  wchar_t* command = RestOfCommandLine(GetCommandLineW());
  HANDLE output = nullptr;
  if (TakeOption(command, L"--invalid-stdout")) {
    output = INVALID_HANDLE_VALUE;
  } else if (TakeOption(command, L"--closed-stdout")) {
    output = ClosedHandle();
  }
  if (*command == 0) return 255;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Null standard handles; the handles must be "inherited" for the system to take them.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output;
  startup.hStdError = nullptr;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                      &startup, &process)) {
    return 255;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
