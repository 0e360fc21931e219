// Runs a program the way a process without any console runs it: detached from every console and
// with no standard handles at all (GetStdHandle gives null), as a program started by a service or
// a window-only parent may be. The rest of this program's own command line is the command line
// of the program to start; this program waits for it and ends with its exit status (255 when
// it could not be started).
#include <windows.h>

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

}  // namespace

int wmain() {
  wchar_t* command = RestOfCommandLine(GetCommandLineW());
  if (*command == 0) return 255;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Null standard handles; the handles must be "inherited" for the system to take them.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nullptr;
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
