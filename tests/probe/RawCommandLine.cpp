// Starts a program with a command line exactly as written, byte for byte: the value of the
// environment variable TOLVANE_RAW_COMMAND_LINE (program path first). A driver on a POSIX host
// cannot hand a Windows program such a line itself, since Wine writes the line from the
// arguments by its own quoting rules. The program gets this program's standard handles; this
// program waits for it and ends with its exit status (255 when it could not be started).
#include <windows.h>

#include <string>

int wmain() {
  const wchar_t* name = L"TOLVANE_RAW_COMMAND_LINE";
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return 255;
  std::wstring line(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, line.data(), size);
  if (length == 0 || length >= size) return 255;
  line.resize(length);
  SetEnvironmentVariableW(name, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 255;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
