// Win32 implementation of Platform.h (the shell, Shell.h, is Shell-win32.cpp's): start-up data,
// identity, case mapping and locale, time, errors and the console. Only Win32 code belongs
// here; functions of USER32 and SHELL32 are loaded on first use (SystemLibrary-win32.h).
#include <rkl/platform/Platform.h>

#include <windows.h>

#include <memory>

#include "../StartupOverride.h"
#include "RedirectedOutput-win32.h"
#include "SystemLibrary-win32.h"
#include "Utf.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");

namespace rkl::platform {

namespace {

std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

std::u16string FromWide(const wchar_t* text) {
  return text == nullptr ? std::u16string() : FromWide(text, wcslen(text));
}

using detail::Override;

struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};

template <typename T>
using LocalPtr = std::unique_ptr<T, LocalFreeDeleter>;

using CommandLineToArgvWFn = LPWSTR*(WINAPI*)(LPCWSTR, int*);
using CharBuffFn = DWORD(WINAPI*)(LPWSTR, DWORD);

// Case mapping through USER32 when it can be loaded (looked up once), else through the
// kernel's locale mapping for the user's locale.
std::u16string MapCase(std::u16string_view text, CharBuffFn map, DWORD lcmapFlag) {
  std::u16string out(text);
  if (out.empty()) return out;
  if (map != nullptr) {
    // CharUpperBuffW works in place and counts in DWORD; texts here are far below 4 G units.
    map(reinterpret_cast<LPWSTR>(out.data()), static_cast<DWORD>(out.size()));
    return out;
  }
  std::u16string mapped(text.size(), u'\0');
  const int n = LCMapStringW(LOCALE_USER_DEFAULT, lcmapFlag, reinterpret_cast<LPCWSTR>(text.data()),
                             static_cast<int>(text.size()), reinterpret_cast<LPWSTR>(mapped.data()),
                             static_cast<int>(mapped.size()));
  if (n == static_cast<int>(text.size())) return mapped;
  return out;
}

HANDLE StdoutHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

}  // namespace

void Initialize(int, char**) {
  // Windows gives the UTF-16 command line itself (GetCommandLineW); argv is not needed.
}

std::u16string RawCommandLine() {
  if (Override().Active) return Override().RawCommandLine;
  return FromWide(GetCommandLineW());
}

std::vector<std::u16string> ArgumentList() {
  if (Override().Active) return Override().Arguments;
  std::vector<std::u16string> out;
  const auto split = win32::SystemFunction<CommandLineToArgvWFn>(L"shell32.dll",
                                                                 "CommandLineToArgvW");
  if (split != nullptr) {
    int count = 0;
    LocalPtr<LPWSTR> argv(split(GetCommandLineW(), &count));
    if (argv) {
      for (int i = 0; i < count; ++i) out.push_back(FromWide(argv.get()[i]));
      return out;
    }
  }
  out.push_back(ExecutablePath());
  return out;
}

std::u16string ExecutablePath() {
  if (Override().Active) return Override().ExecutablePath;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return FromWide(buffer.data(), n);
    if (buffer.size() >= 32768)
      return FromWide(buffer.data(), n);  // the longest path Windows knows
    buffer.resize(buffer.size() * 2);
  }
}

char16_t PathSeparator() { return u'\\'; }

int ToProcessExitStatus(std::int32_t exitCode) { return static_cast<int>(exitCode); }

std::u16string_view OSShortName() { return u"Win"; }

std::u16string_view OSName() { return u"Windows"; }

std::u16string UpperCase(std::u16string_view text) {
  static const CharBuffFn upper = win32::SystemFunction<CharBuffFn>(L"user32.dll",
                                                                    "CharUpperBuffW");
  return MapCase(text, upper, LCMAP_UPPERCASE);
}

std::u16string LowerCase(std::u16string_view text) {
  static const CharBuffFn lower = win32::SystemFunction<CharBuffFn>(L"user32.dll",
                                                                    "CharLowerBuffW");
  return MapCase(text, lower, LCMAP_LOWERCASE);
}

char16_t DecimalSeparator() {
  static const char16_t separator = [] {
    wchar_t buffer[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1)
      return static_cast<char16_t>(buffer[0]);
    return u'.';
  }();
  return separator;
}

namespace {
// FILETIME counts 100 ns units since 1601-01-01 UTC; 11,644,473,600 s lie between that and 1970.
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
}  // namespace

ClockTime CurrentClockTime() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::int64_t units = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return ClockTime{units / kFileTimeUnitsPerSecond - kSecondsFrom1601To1970,
                   static_cast<std::int32_t>(units % kFileTimeUnitsPerSecond * 100)};
}

LocalDateTime LocalDateTimeOf(ClockTime moment) {
  const std::uint64_t units = static_cast<std::uint64_t>(moment.Seconds + kSecondsFrom1601To1970) *
                                  static_cast<std::uint64_t>(kFileTimeUnitsPerSecond) +
                              static_cast<std::uint64_t>(moment.Nanoseconds / 100);
  FILETIME utcFile{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&utcFile, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return LocalDateTime{};
  }
  LocalDateTime out;
  out.Year = local.wYear;
  out.Month = local.wMonth;
  out.Day = local.wDay;
  out.Hour = local.wHour;
  out.Minute = local.wMinute;
  out.Second = local.wSecond;
  out.Millisecond = local.wMilliseconds;
  return out;
}

LocalDateTime CurrentLocalDateTime() { return LocalDateTimeOf(CurrentClockTime()); }

std::uint32_t LastErrorCode() { return GetLastError(); }

void SetLastErrorCode(std::uint32_t code) { SetLastError(code); }

std::u16string SystemErrorText(std::uint32_t code) {
  const DWORD saved = GetLastError();  // asking for a text must not change the error
  LPWSTR raw = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&raw), 0,
      nullptr);
  LocalPtr<wchar_t> message(raw);
  std::u16string text;
  if (n != 0 && message) text = FromWide(message.get(), n);
  while (!text.empty() && (text.back() <= 32 || text.back() == u'.')) text.pop_back();
  SetLastError(saved);
  return text;
}

ConsoleInfo QueryConsole() {
  static const ConsoleInfo info = [] {
    ConsoleInfo i;
    const HANDLE out = StdoutHandle();
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    if (out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleScreenBufferInfo(out, &buffer)) {
      i.IsConsole = true;
      i.Attributes = buffer.wAttributes;
    }
    // NO_COLOR counts when it is set and not empty: its size then includes more than the
    // terminating null. The look-up must not leave its "not found" as the last error.
    const DWORD saved = GetLastError();
    i.ColorsOff = GetEnvironmentVariableW(L"NO_COLOR", nullptr, 0) > 1;
    SetLastError(saved);
    return i;
  }();
  return info;
}

void SetConsoleAttributes(std::uint16_t attributes, std::uint8_t) {
  if (!QueryConsole().IsConsole) return;
  SetConsoleTextAttribute(StdoutHandle(), attributes);
}

namespace win32 {

namespace {

// Appends `text` (at most kEncodePieceUnits units) converted to `codePage`; false when the
// system cannot convert to it.
bool AppendInCodePage(std::u16string_view text, UINT codePage, std::string& out) {
  // WC_NO_BEST_FIT_CHARS makes a missing character the default character instead of a similar
  // one. UTF-8 and GB18030 refuse every flag but WC_ERR_INVALID_CHARS, some code pages (UTF-7,
  // the ISO-2022 family, Symbol) every flag at all: those convert without it.
  DWORD flags = codePage == CP_UTF8 || codePage == 54936 ? 0 : WC_NO_BEST_FIT_CHARS;
  const auto source = reinterpret_cast<LPCWSTR>(text.data());
  const int units = static_cast<int>(text.size());
  int size = WideCharToMultiByte(codePage, flags, source, units, nullptr, 0, nullptr, nullptr);
  if (size == 0 && flags != 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    size = WideCharToMultiByte(codePage, flags, source, units, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(size));
  if (WideCharToMultiByte(codePage, flags, source, units, out.data() + start, size, nullptr,
                          nullptr) != size) {
    out.resize(start);
    return false;
  }
  return true;
}

bool AppendAllInCodePage(std::u16string_view text, UINT codePage, std::string& out) {
  while (!text.empty()) {
    std::size_t size = text.size() < kEncodePieceUnits ? text.size() : kEncodePieceUnits;
    if (size < text.size() && IsHighSurrogate(text[size - 1])) --size;
    if (!AppendInCodePage(text.substr(0, size), codePage, out)) return false;
    text.remove_prefix(size);
  }
  return true;
}

}  // namespace

bool EncodeRedirectedOutput(std::u16string_view text, std::uint32_t consoleCodePage,
                            std::string& out) {
  out.clear();
  const UINT codePage = consoleCodePage == 0 ? CP_UTF8 : consoleCodePage;
  if (AppendAllInCodePage(text, codePage, out)) return true;
  // A code page the console accepted but the system has no table for: all of it in UTF-8
  // rather than a text that changes its encoding half-way.
  out.clear();
  return codePage != CP_UTF8 && AppendAllInCodePage(text, CP_UTF8, out);
}

}  // namespace win32

namespace {

// Writes text to standard output (or another standard handle) as WriteStdout describes.
bool WriteToStandardHandle(HANDLE out, std::u16string_view text) {
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    // A console takes UTF-16 directly, whatever its code page. Long texts go in pieces (older
    // consoles refuse very large writes); a piece never ends between the halves of a pair.
    constexpr std::size_t kPiece = 8192;
    while (!text.empty()) {
      std::size_t size = text.size() < kPiece ? text.size() : kPiece;
      if (size < text.size() && IsHighSurrogate(text[size - 1])) --size;
      DWORD written = 0;
      if (!WriteConsoleW(out, text.data(), static_cast<DWORD>(size), &written, nullptr))
        return false;
      if (written == 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
  }
  // Redirected: in the console's output code page as it is now, which the reader of the file or
  // pipe goes by (0 when the process has no console: UTF-8).
  std::string bytes;
  if (!win32::EncodeRedirectedOutput(text, GetConsoleOutputCP(), bytes)) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t rest = bytes.size() - done;
    const DWORD size = rest > 0x40000000u ? 0x40000000u : static_cast<DWORD>(rest);
    DWORD written = 0;
    if (!WriteFile(out, bytes.data() + done, size, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

bool WriteStdoutNow(std::u16string_view text) {
  return WriteToStandardHandle(StdoutHandle(), text);
}

// Made on first use and never destroyed, so that a flush from any destructor that runs at
// exit, in whatever order, still finds what it holds.
std::u16string& PendingStdout() {
  static std::u16string* const buffer = new std::u16string();
  return *buffer;
}

}  // namespace

void BufferStdout(std::u16string_view text) {
  std::u16string& buffer = PendingStdout();
  // The first room holds a short message, the second a help screen.
  const std::size_t needed = buffer.size() + text.size();
  if (needed > buffer.capacity())
    buffer.reserve(needed <= 1024 ? 1024 : (std::max<std::size_t>)(needed, 16384));
  buffer.append(text);
}

std::size_t BufferedStdoutSize() { return PendingStdout().size(); }

bool FlushStdout() {
  std::u16string& buffer = PendingStdout();
  if (buffer.empty()) return true;
  const bool written = WriteStdoutNow(buffer);
  buffer.clear();
  return written;
}

bool WriteStdout(std::u16string_view text) {
  BufferStdout(text);
  return FlushStdout();
}

bool WriteStderr(std::u16string_view text) {
  return WriteToStandardHandle(GetStdHandle(STD_ERROR_HANDLE), text);
}

std::uint32_t GetOutputCodePage() { return GetConsoleOutputCP(); }

bool SetOutputCodePage(std::uint32_t codePage) { return SetConsoleOutputCP(codePage) != 0; }

}  // namespace rkl::platform
