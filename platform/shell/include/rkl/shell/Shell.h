// The shell of Platform.h's system: what starts programs and opens items, and the waits on what
// it started. A header and a target of its own (rkl_shell), so that only what launches links
// the process machinery; platform/win32 implements it with the Windows shell, platform/posix
// with posix_spawn and the desktop's own handlers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rkl::platform {

// Opaque handle of a process started by the shell; null when there is none.
using ProcessHandle = void*;

// "No limit" for a wait: all 32 bits set, the Windows INFINITE value. The one home of it: the
// launch request's default time-out, the "infinite" of -t, and every wait take it from here.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// The part of the Windows SHELLEXECUTEINFOW record that the program uses.
struct ShellExecuteInfo {
  std::uint32_t Mask = 0;          // SEE_MASK_ flags
  std::intptr_t WindowHandle = 0;  // owner window, 0 for none
  std::u16string Verb;             // an empty text is passed as "", never as null
  std::u16string File;
  std::u16string Parameters;
  std::u16string Directory;
  std::int32_t Show = 1;  // SW_ show command
  // POSIX only: the caller will wait for the started process. Such a child stays in the
  // terminal's session (Ctrl-C reaches it) and shares the caller's standard streams; one not
  // waited for gets a session of its own, /dev/null as its input, and /dev/null as its output
  // and error unless they are a terminal. An editor is waited for in any case (Shell-posix.cpp).
  bool WillWait = false;
  // POSIX only: the time-out of the wait the caller does after the call, in milliseconds
  // (kInfinite: without limit, or no wait at all). A handler whose failure the call awaits (the
  // opener, lp) is given at most this long, and that time is part of the wait: the first
  // WaitForProcess on the handle waits only for what is left of the time-out.
  std::uint32_t WaitTimeout = kInfinite;
  std::intptr_t InstApp = 0;        // out: > 32 on success, else the shell's SE_ERR_ code
  ProcessHandle Process = nullptr;  // out: the started process, with SEE_MASK_NOCLOSEPROCESS
};

// The shell's own error codes, as ShellExecuteExW leaves them in InstApp (its SE_ERR_ values);
// the POSIX shell reports its failures with the same codes and meanings, and the launcher's texts
// of them (app/Types.cpp) are keyed by this enum.
enum class ShellError : std::intptr_t {
  FileNotFound = 2,
  PathNotFound = 3,
  AccessDenied = 5,
  OutOfMemory = 8,
  Share = 26,
  AssociationIncomplete = 27,
  DdeTimeout = 28,
  DdeFail = 29,
  DdeBusy = 30,
  NoAssociation = 31,
  DllNotFound = 32,
};

// The code as InstApp holds it.
constexpr std::intptr_t ShellCode(ShellError error) { return static_cast<std::intptr_t>(error); }

inline constexpr std::uint32_t kSeeMaskNoCloseProcess = 0x40;
inline constexpr std::uint32_t kSeeMaskNoAsync = 0x100;
inline constexpr std::uint32_t kSeeMaskDoEnvSubst = 0x200;
inline constexpr std::int32_t kSwShow = 5;

// A time-out of any length in milliseconds as the waits take it. The waits count in 32 bits, in
// which kInfinite means no limit; a longer time-out is no limit as well (cut to 32 bits, 2^32 ms
// would become a wait that returns at once).
constexpr std::uint32_t WaitMilliseconds(std::uint64_t milliseconds) {
  return milliseconds >= kInfinite ? kInfinite : static_cast<std::uint32_t>(milliseconds);
}

// The shell and the process calls behind one interface, so that tests can put a fake in place
// of the real shell and reach every branch of a launch without starting anything.
class Shell {
 public:
  virtual ~Shell() = default;

  // ShellExecuteExW. Returns true on success; on failure InstApp holds the shell's code and
  // LastErrorCode() the system's.
  virtual bool Execute(ShellExecuteInfo& info) = 0;
  // WaitForSingleObject; kInfinite waits without limit. Returns the raw wait result.
  virtual std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) = 0;
  // WaitForInputIdle. POSIX has no such state and returns at once.
  virtual std::uint32_t WaitForInputIdle(ProcessHandle process, std::uint32_t milliseconds) = 0;
  virtual bool CloseProcess(ProcessHandle process) = 0;
  virtual std::uint32_t LastError() = 0;
  virtual std::u16string ErrorText(std::uint32_t code) = 0;
  // ShellExecuteW with no owner, the verb "open", the address, empty parameters and directory
  // and SW_SHOW. Returns the shell's result (> 32 on success).
  virtual std::intptr_t Open(std::u16string_view address) = 0;
};

// The real shell of this platform.
Shell& SystemShell();

// A verb as a program's help lists it: the verb, what the shell does with it (one paragraph; the
// program's name in it is written "%AppName%", for the program to fill in), and whether the
// shell carries it out at all (a verb it refuses is listed so that the help can say so).
struct ShellVerb {
  std::u16string_view Verb;
  std::u16string_view Help;
  bool CarriedOut = true;
};

// The verbs of this system's shell, in the order a help lists them: on Windows the verbs of the
// Windows shell (WindowsShellVerbs); on POSIX the rows of the POSIX shell's verb table, the verbs
// it refuses included. Texts of the program's constant data.
std::span<const ShellVerb> ShellVerbs();

// The Windows shell's verbs on every system, so that a tool built on one system can write the
// lists of both (the POSIX shell's verb table holds a row for each of them).
std::span<const ShellVerb> WindowsShellVerbs();

}  // namespace rkl::platform
