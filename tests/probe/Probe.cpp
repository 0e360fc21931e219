// The probe program that tests launch for real. It appends one record to the file named by
// TOLVANE_PROBE_LOG (when set):
//     begin
//     cwd=<its working directory>
//     arg=<argument 1>            one line per argument after the program name, exactly as
//     arg=<argument 2>            its C runtime split them
//     fd=<n>                      (POSIX) a descriptor above 2 that it inherited
//     ...
// then sleeps TOLVANE_PROBE_SLEEP_MS milliseconds (when set), appends "end", and exits with
// TOLVANE_PROBE_EXIT (default 0). The log is UTF-8 on every system.
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <direct.h>
#else
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

#ifdef __MINGW32__
// The MinGW runtime would otherwise expand wildcards in the arguments.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

#ifdef _WIN32
using NativeChar = wchar_t;

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

const wchar_t* Env(const wchar_t* name) { return _wgetenv(name); }

std::FILE* OpenLog() {
  const wchar_t* path = Env(L"TOLVANE_PROBE_LOG");
  return (path != nullptr && *path != 0) ? _wfopen(path, L"ab") : nullptr;
}

std::string WorkingDirectory() {
  wchar_t* cwd = _wgetcwd(nullptr, 0);
  std::string out = cwd != nullptr ? Utf8(cwd) : std::string();
  std::free(cwd);
  return out;
}

long EnvNumber(const wchar_t* name, long fallback) {
  const wchar_t* v = Env(name);
  return (v != nullptr && *v != 0) ? std::wcstol(v, nullptr, 10) : fallback;
}

void SleepMs(long ms) { Sleep(static_cast<DWORD>(ms)); }

#define PROBE_ENV(name) L##name
#else
using NativeChar = char;

std::string Utf8(const char* text) { return text; }

const char* Env(const char* name) { return std::getenv(name); }

std::FILE* OpenLog() {
  const char* path = Env("TOLVANE_PROBE_LOG");
  return (path != nullptr && *path != 0) ? std::fopen(path, "ab") : nullptr;
}

std::string WorkingDirectory() {
  char* cwd = getcwd(nullptr, 0);
  std::string out = cwd != nullptr ? cwd : "";
  std::free(cwd);
  return out;
}

long EnvNumber(const char* name, long fallback) {
  const char* v = Env(name);
  return (v != nullptr && *v != 0) ? std::strtol(v, nullptr, 10) : fallback;
}

void SleepMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

#define PROBE_ENV(name) name
#endif

void Append(const std::string& text) {
  std::FILE* log = OpenLog();
  if (log == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), log);
  std::fclose(log);
}

int Run(int argc, NativeChar** argv) {
  std::string record = "begin\ncwd=" + WorkingDirectory() + "\n";
  for (int i = 1; i < argc; ++i) record += "arg=" + Utf8(argv[i]) + "\n";
#ifndef _WIN32
  for (int fd = 3; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) record += "fd=" + std::to_string(fd) + "\n";
  }
#endif
  Append(record);
  const long sleepMs = EnvNumber(PROBE_ENV("TOLVANE_PROBE_SLEEP_MS"), 0);
  if (sleepMs > 0) SleepMs(sleepMs);
  Append("end\n");
  return static_cast<int>(EnvNumber(PROBE_ENV("TOLVANE_PROBE_EXIT"), 0));
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(argc, argv); }
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
