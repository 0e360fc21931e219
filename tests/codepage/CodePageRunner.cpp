// Starts a program with its standard output redirected while a console with a chosen output
// code page is around, and keeps the bytes the program wrote:
//
//   tolvane_codepage_runner CODEPAGE MODE OUTPUT PROGRAM [ARGUMENT...]
//
// The runner sets the output code page of its own console to CODEPAGE, then starts PROGRAM:
//   console   PROGRAM shares the console; its standard output is the file OUTPUT.
//   detached  PROGRAM has no console at all (DETACHED_PROCESS); its standard output is a pipe,
//             whose bytes the runner copies to OUTPUT.
// It puts its console's code page back and ends with PROGRAM's exit status. Arguments may hold
// \uXXXX escapes (one UTF-16 unit each), so that a test passes any text whatever the host's
// locale makes of a command line. The runner's own failures end it with a status from 250 up
// and a line on standard error; the runner needs a console (under Wine: start it in a
// terminal).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kUsage = 250;
constexpr int kNoConsole = 251;
constexpr int kCannotStart = 252;
constexpr int kCannotCopy = 253;

int Fail(int status, const char* what) {
  std::fprintf(stderr, "tolvane_codepage_runner: %s (error %lu)\n", what, GetLastError());
  return status;
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::wstring Unescape(const wchar_t* text) {
  std::wstring out;
  for (const wchar_t* p = text; *p != 0; ++p) {
    if (p[0] == L'\\' && p[1] == L'u') {
      int value = 0;
      int digits = 0;
      while (digits < 4 && HexDigit(p[2 + digits]) >= 0)
        value = value * 16 + HexDigit(p[2 + digits++]);
      if (digits == 4) {
        out += static_cast<wchar_t>(value);
        p += 5;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// One argument of a command line: in double quotes when it is empty or holds a blank. The tests
// pass no double quote, which would need the system's escaping rules.
bool AppendArgument(std::wstring& line, const std::wstring& argument) {
  if (argument.find(L'"') != std::wstring::npos) return false;
  if (!line.empty()) line += L' ';
  const bool quote = argument.empty() || argument.find_first_of(L" \t") != std::wstring::npos;
  if (quote) line += L'"';
  line += argument;
  if (quote) line += L'"';
  return true;
}

// Copies until the writing end of the pipe is closed.
bool CopyAll(HANDLE from, HANDLE to) {
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &n, nullptr))
      return GetLastError() == ERROR_BROKEN_PIPE;
    if (n == 0) return true;
    DWORD written = 0;
    if (!WriteFile(to, buffer, n, &written, nullptr) || written != n) return false;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5)
    return Fail(kUsage, "usage: CODEPAGE console|detached OUTPUT PROGRAM [ARGUMENT...]");
  const UINT codePage = static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10));
  const bool detached = std::wcscmp(argv[2], L"detached") == 0;
  if (!detached && std::wcscmp(argv[2], L"console") != 0)
    return Fail(kUsage, "MODE is console or detached");

  std::wstring commandLine;
  for (int i = 4; i < argc; ++i) {
    if (!AppendArgument(commandLine, Unescape(argv[i])))
      return Fail(kUsage, "an argument holds a double quote");
  }

  const UINT original = GetConsoleOutputCP();
  if (original == 0) return Fail(kNoConsole, "the runner has no console");
  if (!SetConsoleOutputCP(codePage) || GetConsoleOutputCP() != codePage) {
    return Fail(kNoConsole, "the console does not take the code page");
  }

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE output = CreateFileW(argv[3], GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    SetConsoleOutputCP(original);
    return Fail(kCannotStart, "cannot create OUTPUT");
  }
  HANDLE pipeRead = nullptr;
  HANDLE pipeWrite = nullptr;
  if (detached) {
    if (!CreatePipe(&pipeRead, &pipeWrite, &inherit, 0) ||
        !SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0)) {
      SetConsoleOutputCP(original);
      return Fail(kCannotStart, "cannot create a pipe");
    }
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // A console's handles mean nothing to a process without one.
  startup.hStdInput = detached ? nullptr : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = detached ? pipeWrite : output;
  startup.hStdError = detached ? nullptr : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup,
                                      &process);
  if (!started) {
    SetConsoleOutputCP(original);
    return Fail(kCannotStart, "cannot start PROGRAM");
  }
  CloseHandle(process.hThread);
  bool copied = true;
  if (detached) {
    CloseHandle(pipeWrite);  // the pipe ends when the program's end of it closes
    copied = CopyAll(pipeRead, output);
    CloseHandle(pipeRead);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = kCannotStart;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(output);
  SetConsoleOutputCP(original);
  if (!copied) return Fail(kCannotCopy, "cannot copy the program's output");
  return static_cast<int>(status);
}
