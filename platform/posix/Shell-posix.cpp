// POSIX implementation of the shell (Shell.h): the rules of ShellRules.h decide what to run and
// where it stands, Process.h runs it, and this file joins the two, drives the waits by which a
// started handler is judged, and turns the outcome into what the Windows call reports.
//
//   - FILE and the directory are used as given: the system's argument list holds them unquoted
//     already, so a quote in them is part of the name. An address ("scheme://...") goes to the
//     opener as it is written. With SEE_MASK_DOENVSUBST, a FILE or directory that exists under
//     its own name is that item; otherwise %NAME% in it is replaced by the environment's value
//     (ShellRules.h). A replaced text longer than the system's path limit fails with
//     ENAMETOOLONG, and the expansion stops there.
//   - The opener and lp hand the item on and exit. Their failure is reported when they fail
//     within kHandOffGraceMs; after that the launch counts as done, as the Windows shell counts a
//     launch that a running program takes over. A wait for such a launch waits for the opener.
//     That window is part of the caller's wait: it is never longer than the wait's time-out
//     (WaitTimeout), and the first wait on the handle takes it off its own time-out.
//   - pkexec asks for authorisation before it becomes the program. The call returns once it has
//     become the program (however briefly the program then runs) or has ended; ended by itself,
//     it reports a dismissed or refused authorisation (ECANCELED / EACCES), as the elevation
//     prompt's answer is on Windows. See ElevationWatch (ShellRules.h) for what stays ambiguous.
//   - The user's editor is waited for until it ends, with or without a wait of the caller, as
//     every POSIX tool that starts the editor does; when this process holds the terminal's
//     foreground, the editor gets it for that time. The handle then stands for an ended process.
//
// Where started programs run is PlacementFor's rule (ShellRules.h). The opener and lp are judged
// by their exit status alone, so what they write is not needed.
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "Outcome.h"
#include "Process.h"
#include "ShellRules.h"
#include "Utf.h"

namespace rkl::platform {

namespace {

using posix::ChildProcess;
using posix::Command;
using posix::Failure;
using posix::Outcome;
using posix::Watch;

using Started = Outcome<std::unique_ptr<ChildProcess>>;

// What a process handle of this shell stands for: the child, and how much of the caller's wait
// the call has spent on it already (the window a handler was given to fail), which the first
// wait on the handle takes off its time-out.
struct Launched {
  std::unique_ptr<ChildProcess> Child;
  std::uint32_t Waited = 0;
};

constexpr std::intptr_t kLaunched = 42;  // the shell's usual "> 32" success value

constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;  // WAIT_FAILED

// How long the opener and lp get to report a failure before the launch counts as done.
constexpr std::uint32_t kHandOffGraceMs = 1000;

// How often the command name of a pkexec that asks for authorisation is looked at.
constexpr std::uint32_t kElevationLookMs = 20;

#if defined(__linux__)
// The command name the kernel holds for a process: it changes when the process executes another
// program, and a process that ended but has not been reaped still shows its last one.
std::optional<std::string> CommandName(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/comm";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[64];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  std::string name(buffer, static_cast<std::size_t>(n));
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}
#endif

// What a handler that ended reports; success when its status is lost.
Outcome<void> Ended(Watch how, const ChildProcess& child) {
  if (!child.StatusKnown()) return {};
  const std::optional<int> code = child.ExitCode();
  return posix::HandlerFailure(how, code.has_value(), code.value_or(0));
}

// Whether pkexec started the program. Blocks for as long as the authorisation is asked.
//
// The child is looked at without being reaped, so an ended pkexec still shows the command name
// it ended with: pkexec's own when it ended by itself (a dismissed or refused authorisation, or
// a program it could not start), the program's when it had become the program, however soon the
// program ended. ElevationWatch reads the names; without /proc (not Linux, or /proc not
// mounted) pkexec is given kHandOffGraceMs to fail, as the opener is.
Outcome<void> Elevated(ChildProcess& child, const std::string& pkexec, std::uint32_t window,
                       std::uint32_t& waited) {
#if defined(__linux__)
  if (std::optional<std::string> own = CommandName(::getpid())) {
    posix::ElevationWatch watch(std::move(*own), pkexec);
    ChildProcess::State state = ChildProcess::State::Running;
    for (;;) {
      if (watch.BecameProgram(CommandName(child.Pid()))) return {};
      if (state == ChildProcess::State::Ended) break;
      state = child.WaitUnreaped(kElevationLookMs);
      if (state == ChildProcess::State::Failed) return {};  // cannot tell: the launch stands
    }
    return Ended(Watch::Elevation, child);
  }
#else
  (void)pkexec;
#endif
  if (child.Wait(window) != ChildProcess::State::Ended) {
    waited = window;
    return {};
  }
  return Ended(Watch::Elevation, child);
}

// Judges a started handler: success when the launch stands, else the failure. `terminal` is
// the terminal an editor was placed in the foreground of (-1: none). A handler that may still
// fail is given kHandOffGraceMs, or the caller's `waitTimeout` when that is shorter; `waited`
// tells how long it was given when it was still running at the end.
Outcome<void> Judge(const Command& command, ChildProcess& child, int terminal,
                    std::uint32_t waitTimeout, std::uint32_t& waited) {
  const std::uint32_t window = std::min(kHandOffGraceMs, waitTimeout);
  switch (command.How) {
    case Watch::Started: return {};
    case Watch::Editor: {
      if (terminal >= 0) {
        (void)child.WaitInForeground(terminal);
      } else {
        (void)child.Wait(kInfinite);
      }
      return {};
    }
    case Watch::HandOff:
    case Watch::Printing:
      if (child.Wait(window) != ChildProcess::State::Ended) {
        waited = window;
        return {};
      }
      return Ended(command.How, child);
    case Watch::Elevation: return Elevated(child, command.Program, window, waited);
  }
  return {};
}

// Starts the command in `folder` and judges it (see Judge for `waitTimeout` and `waited`).
Started Start(const Command& command, const std::string& folder, bool willWait,
              std::uint32_t waitTimeout, std::uint32_t& waited) {
  const posix::ShellLookups& lookups = posix::ProcessLookups();
  posix::SpawnRequest request;
  request.Program = command.Program;
  // The child enters `folder` before it executes the program: a relative path would be read
  // from there. Without a folder a relative path serves, also where this process's working
  // directory is too deep to be named.
  if (!folder.empty()) {
    std::optional<std::string> absolute = posix::Absolute(command.Program, lookups);
    if (!absolute) return Failure{0, ENAMETOOLONG};
    request.Program = *absolute;
  }
  request.Argv = command.Argv;
  request.Directory = folder;
  // Looked at before the start: once started, the editor holds the foreground itself.
  const int terminal = command.How == Watch::Editor ? posix::ForegroundTerminal() : -1;
  request.Where = posix::PlacementFor(command.How, willWait, terminal >= 0);
  request.Terminal = request.Where == posix::Placement::Foreground ? terminal : -1;
  Started child = ChildProcess::Spawn(request);
  if (!child) {
    const int error = static_cast<int>(child.Error().Error);
    if (error == ENOEXEC && command.OpenerTarget) {
      const Outcome<Command> opener = posix::OpenerCommand(*command.OpenerTarget, false, lookups);
      if (!opener) return opener.Error();
      return Start(*opener, folder, willWait, waitTimeout, waited);
    }
    return posix::StartFailure(error, request.Program, lookups);
  }
  if (Outcome<void> judged = Judge(command, **child, request.Terminal, waitTimeout, waited);
      !judged)
    return judged.Error();
  return child;
}

// Everything the execute call does, up to the started process.
Started Launch(const ShellExecuteInfo& info, std::uint32_t& waited) {
  const posix::ShellLookups& lookups = posix::ProcessLookups();
  const bool substitute = (info.Mask & kSeeMaskDoEnvSubst) != 0;
  const Outcome<std::string> folder = posix::WorkingDirectory(info.Directory, substitute, lookups);
  if (!folder) return folder.Error();
  const Outcome<posix::Item> item = posix::ResolveItem(info.File, *folder, substitute,
                                                       posix::SearchesPath(info.Verb), lookups);
  if (!item) return item.Error();
  const Outcome<Command> command = posix::CommandFor(info.Verb, *item, info.Parameters, lookups);
  if (!command) return command.Error();
  return Start(*command, *folder, info.WillWait, info.WaitTimeout, waited);
}

// The one place where an outcome becomes what the Windows call reports: the success flag, the
// shell's code in InstApp (> 32 on success), the last-error code, and the process handle.
bool Report(ShellExecuteInfo& info, Started started, std::uint32_t waited) {
  info.Process = nullptr;
  if (!started) {
    info.InstApp = started.Error().InstApp;
    SetLastErrorCode(started.Error().Error);
    return false;
  }
  info.InstApp = kLaunched;
  SetLastErrorCode(0);
  if (info.Mask & kSeeMaskNoCloseProcess) info.Process = new Launched{std::move(*started), waited};
  return true;
}

// A wait's result as WaitForSingleObject gives it.
std::uint32_t WaitResult(ChildProcess& child, ChildProcess::State state) {
  switch (state) {
    case ChildProcess::State::Ended: return kWaitObject0;
    case ChildProcess::State::Running: return kWaitTimeout;
    case ChildProcess::State::Failed: break;
  }
  SetLastErrorCode(child.WaitError());
  return kWaitFailed;
}

class PosixShell final : public Shell {
 public:
  bool Execute(ShellExecuteInfo& info) override {
    std::uint32_t waited = 0;
    Started started = Launch(info, waited);
    return Report(info, std::move(started), waited);
  }

  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override {
    if (process == nullptr) {
      SetLastErrorCode(EBADF);
      return kWaitFailed;
    }
    Launched& launched = *static_cast<Launched*>(process);
    std::uint32_t left = milliseconds;
    if (milliseconds != kInfinite) {
      left = milliseconds > launched.Waited ? milliseconds - launched.Waited : 0;
    }
    launched.Waited = 0;  // spent once, by the wait that follows the launch
    ChildProcess& child = *launched.Child;
    return WaitResult(child, child.Wait(left));
  }

  std::uint32_t WaitForInputIdle(ProcessHandle process, std::uint32_t) override {
    if (process == nullptr) {
      SetLastErrorCode(EBADF);
      return kWaitFailed;
    }
    return 0;  // no such state here: the process counts as idle at once
  }

  bool CloseProcess(ProcessHandle process) override {
    if (process == nullptr) {
      SetLastErrorCode(EBADF);
      return false;
    }
    // Taken back into ownership and let go: a child that still runs goes to the reaper.
    std::unique_ptr<Launched>(static_cast<Launched*>(process)).reset();
    return true;
  }

  std::uint32_t LastError() override { return LastErrorCode(); }

  std::u16string ErrorText(std::uint32_t code) override { return SystemErrorText(code); }

  // An address, whatever it looks like, goes to the opener: it is never looked for on disk.
  std::intptr_t Open(std::u16string_view address) override {
    ShellExecuteInfo info;
    info.Mask = kSeeMaskNoAsync;
    info.Verb = u"open";
    info.File = std::u16string(address);
    info.Show = kSwShow;
    const Outcome<Command> opener = posix::OpenerCommand(ToUtf8(address), false,
                                                         posix::ProcessLookups());
    std::uint32_t waited = 0;
    Report(
        info,
        opener ? Start(*opener, std::string(), false, kInfinite, waited) : Started(opener.Error()),
        waited);
    return info.InstApp;
  }
};

}  // namespace

Shell& SystemShell() {
  static PosixShell shell;
  return shell;
}

}  // namespace rkl::platform
