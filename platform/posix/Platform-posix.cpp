// POSIX implementation of Platform.h (the shell, Shell.h, is Shell-posix.cpp's): start-up data,
// identity, case mapping and locale, time, errors and the terminal. Only POSIX (and the few
// Linux / macOS calls marked as such) belongs here.
#include <rkl/platform/Platform.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <poll.h>
#include <type_traits>
#include <unistd.h>
#include <wctype.h>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#include <xlocale.h>
#endif

#include "../StartupOverride.h"
#include "ShellText.h"
#include "TerminalText.h"
#include "Utf.h"

namespace rkl::platform {

namespace {

struct StartupData {
  bool Initialized = false;
  std::vector<std::u16string> Arguments;
};

StartupData& Startup() {
  static StartupData data;
  return data;
}

using detail::Override;

thread_local std::uint32_t lastError = 0;

void FailWithErrno(int error) { lastError = static_cast<std::uint32_t>(error); }

// A process whose main() did not hand over argv (a test runner) still has its arguments on
// Linux; elsewhere the list stays empty.
std::vector<std::u16string> ArgumentsFromProcFs() {
  std::vector<std::u16string> out;
#if defined(__linux__)
  // Plain read(2), not a file stream: a stream would pull the whole locale machinery into a
  // static binary for this one file.
  std::string all;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char chunk[4096];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got > 0) {
        all.append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(fd);
  }
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    out.push_back(FromUtf8(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
#endif
  return out;
}

const std::vector<std::u16string>& ProcessArguments() {
  StartupData& data = Startup();
  if (!data.Initialized) {
    data.Arguments = ArgumentsFromProcFs();
    data.Initialized = true;
  }
  return data.Arguments;
}

// The locale for the case mapping: any UTF-8 locale will do, since towupper_l only needs the
// character classes. Created on first use and kept for the life of the process.
locale_t CaseLocale() {
  static const locale_t locale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
      const locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (l != static_cast<locale_t>(0)) return l;
    }
    return static_cast<locale_t>(0);
  }();
  return locale;
}

template <typename Map>
std::u16string MapCase(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  const locale_t locale = CaseLocale();
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    const bool pair = IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    if (pair) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out += static_cast<char16_t>(c);  // an unpaired surrogate has no case
      continue;
    }
    std::uint32_t mapped = c;
    if (locale != static_cast<locale_t>(0)) {
      mapped = static_cast<std::uint32_t>(map(static_cast<wint_t>(c), locale));
    } else if (c < 0x80) {
      mapped = static_cast<std::uint32_t>(map(static_cast<wint_t>(c), static_cast<locale_t>(0)));
    }
    // A mapping that would change the number of code units (never expected) is not applied, so
    // that positions in the text stay valid.
    if ((mapped >= 0x10000) != (c >= 0x10000) || mapped > 0x10FFFF || IsHighSurrogate(mapped) ||
        IsLowSurrogate(mapped)) {
      mapped = c;
    }
    if (mapped >= 0x10000) {
      mapped -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (mapped >> 10));
      out += static_cast<char16_t>(0xDC00 + (mapped & 0x3FF));
      ++i;
    } else {
      out += static_cast<char16_t>(mapped);
    }
  }
  return out;
}

wint_t ToUpper(wint_t c, locale_t l) {
  if (l == static_cast<locale_t>(0)) return (c >= L'a' && c <= L'z') ? c - 32 : c;
  return towupper_l(c, l);
}

wint_t ToLower(wint_t c, locale_t l) {
  if (l == static_cast<locale_t>(0)) return (c >= L'A' && c <= L'Z') ? c + 32 : c;
  return towlower_l(c, l);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // An output left non-blocking by whoever started us: wait until it takes more.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      FailWithErrno(errno);
      return false;
    }
    if (written == 0) {
      FailWithErrno(EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void Initialize(int argc, char** argv) {
  StartupData& data = Startup();
  data.Arguments.clear();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    data.Arguments.push_back(FromUtf8(argv[i]));
  }
  data.Initialized = true;
  // A write to a closed pipe must come back as an error, not end the process. Started
  // programs get the default action back (Shell-posix.cpp).
  std::signal(SIGPIPE, SIG_IGN);
}

std::u16string RawCommandLine() {
  if (Override().Active) return Override().RawCommandLine;
  return posix::JoinCommandLine(ProcessArguments());
}

std::vector<std::u16string> ArgumentList() {
  if (Override().Active) return Override().Arguments;
  return ProcessArguments();
}

std::u16string ExecutablePath() {
  if (Override().Active) return Override().ExecutablePath;
  static const std::u16string path = []() -> std::u16string {
#if defined(__APPLE__)
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) == 0) {
      buffer.resize(std::strlen(buffer.c_str()));
      char resolved[PATH_MAX];
      if (::realpath(buffer.c_str(), resolved) != nullptr) return FromUtf8(resolved);
      return FromUtf8(buffer);
    }
#else
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (n < 0) break;
      if (static_cast<std::size_t>(n) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(n));
        return FromUtf8(buffer);
      }
      buffer.resize(buffer.size() * 2);
    }
#endif
    // Last resort: the program name as it was started.
    const std::vector<std::u16string>& args = ProcessArguments();
    return args.empty() ? std::u16string() : args.front();
  }();
  return path;
}

char16_t PathSeparator() { return u'/'; }

int ToProcessExitStatus(std::int32_t exitCode) {
  const int low = static_cast<int>(static_cast<std::uint32_t>(exitCode) & 0xFFu);
  return (exitCode != 0 && low == 0) ? 1 : low;
}

std::u16string_view OSShortName() {
#if defined(__APPLE__)
  return u"macOS";
#elif defined(__linux__)
  return u"Linux";
#else
  return u"Unix";
#endif
}

std::u16string_view OSName() { return OSShortName(); }

std::u16string UpperCase(std::u16string_view text) { return MapCase(text, ToUpper); }

std::u16string LowerCase(std::u16string_view text) { return MapCase(text, ToLower); }

char16_t DecimalSeparator() {
  static const char16_t separator = [] {
    char16_t result = u'.';
    const locale_t l = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (l != static_cast<locale_t>(0)) {
      const char* radix = nl_langinfo_l(RADIXCHAR, l);
      if (radix != nullptr && radix[0] != '\0') {
        const std::u16string text = FromUtf8(radix);
        if (!text.empty() && !IsLowSurrogate(text[0]) && !IsHighSurrogate(text[0]))
          result = text[0];
      }
      freelocale(l);
    }
    return result;
  }();
  return separator;
}

ClockTime CurrentClockTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return ClockTime{static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec)};
}

LocalDateTime LocalDateTimeOf(ClockTime moment) {
  const time_t seconds = static_cast<time_t>(moment.Seconds);
  static const bool zoneRead = [] {
    tzset();  // localtime_r need not read TZ itself
    return true;
  }();
  (void)zoneRead;
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return LocalDateTime{};
  LocalDateTime out;
  out.Year = local.tm_year + 1900;
  out.Month = local.tm_mon + 1;
  out.Day = local.tm_mday;
  out.Hour = local.tm_hour;
  out.Minute = local.tm_min;
  out.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  out.Millisecond = static_cast<int>(moment.Nanoseconds / 1000000);
  return out;
}

LocalDateTime CurrentLocalDateTime() { return LocalDateTimeOf(CurrentClockTime()); }

std::uint32_t LastErrorCode() { return lastError; }

void SetLastErrorCode(std::uint32_t code) { lastError = code; }

std::u16string SystemErrorText(std::uint32_t code) {
  if (code == 0 || code > static_cast<std::uint32_t>(INT_MAX)) return {};
  const int error = static_cast<int>(code);
#if defined(__GLIBC__)
  // glibc's strerror invents "Unknown error N" for numbers it does not know; the system has no
  // text for them.
  if (strerrordesc_np(error) == nullptr) return {};
#endif
  // In the language of the user's environment, as LC_MESSAGES names it.
  static const locale_t messages = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "",
                                             static_cast<locale_t>(0));
  const char* text = messages != static_cast<locale_t>(0) ? strerror_l(error, messages)
                                                          : std::strerror(error);
  if (text == nullptr) return {};
  std::u16string result = FromUtf8(text);
  while (!result.empty() && (result.back() <= 32 || result.back() == u'.')) result.pop_back();
  return result;
}

ConsoleInfo QueryConsole() {
  static const ConsoleInfo info = [] {
    ConsoleInfo i;
    i.IsConsole = ::isatty(STDOUT_FILENO) == 1;
    i.Attributes = 0x07;  // stands for the terminal's own colours
    i.ColorsOff = posix::ColorsOffByEnvironment(std::getenv("NO_COLOR"), std::getenv("TERM"));
    i.ResetBeforeLineBreak = true;
    return i;
  }();
  return info;
}

void SetConsoleAttributes(std::uint16_t attributes, std::uint8_t ownPlanes) {
  if (!QueryConsole().IsConsole) return;
  const std::string sequence = posix::SgrSequence(attributes, ownPlanes);
  const std::uint32_t saved = lastError;
  WriteAll(STDOUT_FILENO, sequence);  // a colour change that fails is not an error
  lastError = saved;
}

namespace {

// Standard output as it will be written: UTF-8, each "\r\n" already turned into "\n". Grown by
// hand, so that room taken ahead is never cleared: the part never written to costs no memory.
class StdoutBuffer {
 public:
  void Append(std::u16string_view text) {
    if (text.empty()) return;
    // At most three bytes a unit (a surrogate pair, two units, takes four), and a held unit.
    Reserve(Size_ + text.size() * 3 + 3);
    char* p = Data_ + Size_;
    if (Held_ != 0) {
      const char16_t held = Held_;
      Held_ = 0;
      if (held == u'\r') {
        if (text[0] != u'\n') *p++ = '\r';  // before a '\n' the pair is the system's "\n"
      } else if (IsLowSurrogate(text[0])) {
        const char16_t pair[2] = {held, text[0]};
        p = EncodeUtf8(std::u16string_view(pair, 2), p);
        text.remove_prefix(1);
      } else {
        p = EncodeUtf8(std::u16string_view(&held, 1), p);  // U+FFFD
      }
    }
    // A carriage return or a high surrogate at the end waits for the next unit.
    if (!text.empty() && (text.back() == u'\r' || IsHighSurrogate(text.back()))) {
      Held_ = text.back();
      text.remove_suffix(1);
    }
    Size_ = static_cast<std::size_t>(Encode(text, p) - Data_);
  }

  std::size_t Size() const { return Size_ + (Held_ != 0 ? 1 : 0); }

  // Writes everything and empties the buffer, written or not.
  bool Flush() {
    if (Held_ != 0) {
      Reserve(Size_ + 3);
      const char16_t held = Held_;
      Held_ = 0;
      Size_ = static_cast<std::size_t>(EncodeUtf8(std::u16string_view(&held, 1), Data_ + Size_) -
                                       Data_);
    }
    const bool written = WriteAll(STDOUT_FILENO, std::string_view(Data_, Size_));
    Size_ = 0;
    return written;
  }

 private:
  // The first room holds a short message, the second a help screen; then it doubles.
  void Reserve(std::size_t needed) {
    if (needed <= Capacity_) return;
    std::size_t capacity = needed <= 2048 ? 2048 : std::max<std::size_t>(needed, 32768);
    if (capacity < Capacity_ * 2) capacity = Capacity_ * 2;
    char* data = new char[capacity];
    if (Size_ > 0) std::memcpy(data, Data_, Size_);
    delete[] Data_;
    Data_ = data;
    Capacity_ = capacity;
  }

  // Text without a final carriage return or high surrogate, written from `p` on.
  static char* Encode(std::u16string_view text, char* p) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
      if constexpr (std::endian::native == std::endian::little) {
        // Four units at a time (one 64-bit word), as long as all four are ASCII and none is a
        // carriage return. A word that fails the test goes unit by unit below. Measured: a help
        // screen costs some 27,000 instructions more unit by unit, which puts `--help` past its
        // start-up target.
        constexpr std::uint64_t kNonAscii = 0xFF80FF80FF80FF80u;
        constexpr std::uint64_t kOnes = 0x0001000100010001u;
        constexpr std::uint64_t kSigns = 0x8000800080008000u;
        constexpr std::uint64_t kReturns = 0x000D000D000D000Du;
        while (i + 4 <= n) {
          std::uint64_t word;
          std::memcpy(&word, text.data() + i, sizeof word);
          const std::uint64_t returns = word ^ kReturns;  // a lane of 0 was a carriage return
          if ((word & kNonAscii) != 0 || ((returns - kOnes) & ~returns & kSigns) != 0) break;
          const std::uint32_t packed = static_cast<std::uint32_t>(
              (word & 0xFF) | ((word >> 8) & 0xFF00) | ((word >> 16) & 0xFF0000) |
              ((word >> 24) & 0xFF000000));
          std::memcpy(p, &packed, sizeof packed);
          p += 4;
          i += 4;
        }
      }
      if (i == n) break;
      const char16_t c = text[i];
      if (c < 0x80) {
        // A line break is written as the system's own: "\r\n" becomes "\n".
        if (c != u'\r' || i + 1 == n || text[i + 1] != u'\n') *p++ = static_cast<char>(c);
        ++i;
        continue;
      }
      std::size_t runEnd = i + 1;
      while (runEnd < n && text[runEnd] >= 0x80) ++runEnd;
      p = EncodeUtf8(text.substr(i, runEnd - i), p);
      i = runEnd;
    }
    return p;
  }

  // Never released: the buffer has no destructor, so that a flush from any destructor that runs
  // at exit, in whatever order, still finds what it holds.
  char* Data_ = nullptr;
  std::size_t Size_ = 0;
  std::size_t Capacity_ = 0;
  char16_t Held_ = 0;
};
static_assert(std::is_trivially_destructible_v<StdoutBuffer>);

// Constant-initialised and never destroyed: valid from before the first dynamic initialiser to
// the end of the process.
constinit StdoutBuffer pendingStdout;

StdoutBuffer& PendingStdout() { return pendingStdout; }

}  // namespace

void BufferStdout(std::u16string_view text) { PendingStdout().Append(text); }

std::size_t BufferedStdoutSize() { return PendingStdout().Size(); }

bool FlushStdout() { return PendingStdout().Flush(); }

bool WriteStdout(std::u16string_view text) {
  BufferStdout(text);
  return FlushStdout();
}

bool WriteStderr(std::u16string_view text) {
  std::string bytes = ToUtf8(text);
  // The system's own line break, as on standard output.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    bytes[kept++] = bytes[i];
  }
  bytes.resize(kept);
  return WriteAll(STDERR_FILENO, bytes);
}

std::uint32_t GetOutputCodePage() { return 65001; }

bool SetOutputCodePage(std::uint32_t codePage) {
  if (codePage == 65001) return true;
  FailWithErrno(EINVAL);
  return false;
}

}  // namespace rkl::platform
