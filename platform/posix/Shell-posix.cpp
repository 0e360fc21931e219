// POSIX implementation of the shell (Shell.h): the rules of ShellRules.h decide what to run,
// Process.h runs it, and this file joins the two and judges how a started handler fares.
//
//   - FILE and the directory are used as given: the system's argument list holds them unquoted
//     already, so a quote in them is part of the name. An address ("scheme://...") goes to the
//     opener as it is written. With SEE_MASK_DOENVSUBST, a FILE or directory that exists under
//     its own name is that item; otherwise %NAME% in it is replaced by the environment's value
//     (ShellText.h). A replaced text longer than the system's path limit fails with
//     ENAMETOOLONG, and the expansion stops there.
//   - The opener and lp hand the item on and exit. Their failure is reported when they fail
//     within kHandOffGraceMs; after that the launch counts as done, as the Windows shell counts a
//     launch that a running program takes over. A wait for such a launch waits for the opener.
//   - pkexec asks for authorisation before it becomes the program. The call returns once it has
//     become the program (however briefly the program then runs) or has ended; ended by itself,
//     it reports a dismissed or refused authorisation (ECANCELED / EACCES), as the elevation
//     prompt's answer is on Windows. See Elevated() for what stays ambiguous.
//   - The user's editor is waited for until it ends, with or without a wait of the caller, as
//     every POSIX tool that starts the editor does; when this process holds the terminal's
//     foreground, the editor gets it for that time. The handle then stands for an ended process.
//
// Where started programs run (Process.h's placements): one the caller waits for stays in this
// process's session and group, so that Ctrl-C reaches it, and keeps the standard streams; one
// not waited for gets a session of its own, so that closing the terminal does not end it, and
// its standard streams are let go: /dev/null as standard input, so that it never competes with
// the shell for the user's keys, and as standard output and error unless they are a terminal,
// so that `out=$(tolvane ...)` returns when this process ends, not when the program (or what
// the opener starts) does. pkexec stays in the session (its authorisation may be asked on the
// terminal), with its streams let go unless waited for. The opener and lp are judged by their
// exit status alone, so what they write is not needed.
#include <rkl/platform/Platform.h>
#include <rkl/platform/Shell.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "platform/Utf.h"
#include "platform/posix/Process.h"
#include "platform/posix/ShellRules.h"
#include "platform/posix/ShellText.h"

namespace rkl::platform {

namespace {

using posix::ChildProcess;
using posix::Command;
using posix::Failure;
using posix::Watch;

constexpr std::intptr_t kLaunched = 42;  // the shell's usual "> 32" success value

constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;

// How long the opener and lp get to report a failure before the launch counts as done.
constexpr std::uint32_t kHandOffGraceMs = 1000;

// How often the command name of a pkexec that asks for authorisation is looked at.
constexpr std::uint32_t kElevationLookMs = 20;

// The longest path the system takes in one call: a replaced text beyond it names nothing.
constexpr std::size_t kPathLimit = PATH_MAX;

// The text with its %NAME% references replaced by the environment's values; nothing when the
// result would be longer than kPathLimit bytes.
std::optional<std::string> Substituted(std::u16string_view text) {
  // A code unit is at least one byte of UTF-8: the unit count bounds the work.
  const std::optional<std::u16string> expanded =
      posix::ExpandEnvironmentReferences(text, posix::ProcessEnvironmentValue, kPathLimit);
  if (!expanded || Utf8Length(*expanded) > kPathLimit) return std::nullopt;
  return ToUtf8(*expanded);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The item FILE names for a program that runs in `folder`.
std::optional<posix::Item> ResolveItem(std::u16string_view file, const std::string& folder, bool substitute,
                                       bool searchPath, Failure& failure) {
  const posix::ShellLookups& lookups = posix::ProcessLookups();
  const std::string given = ToUtf8(file);
  // An address keeps its "%": in a URL it is the address's own encoding.
  if (!substitute || posix::IsAddress(given) || file.find(u'%') == std::u16string_view::npos) {
    return posix::FindItem(given, folder, searchPath, lookups, failure);
  }
  // What exists under its own name is that item ("%SHELL%" may be a file's name).
  std::optional<posix::Item> literal = posix::FindItem(given, folder, searchPath, lookups, failure);
  if (literal && literal->Kind != posix::ItemKind::Address) return literal;
  const std::optional<std::string> expanded = Substituted(file);
  if (!expanded) {
    failure = {0, ENAMETOOLONG};
    return std::nullopt;
  }
  if (*expanded == given) return literal;
  return posix::FindItem(*expanded, folder, searchPath, lookups, failure);
}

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

// The failure a handler that ended reports; nothing when its status is lost.
std::optional<Failure> Outcome(Watch how, const ChildProcess& child) {
  if (!child.StatusKnown()) return std::nullopt;
  const std::optional<int> code = child.ExitCode();
  return posix::HandlerFailure(how, code.has_value(), code.value_or(0));
}

// The command name the kernel gives a process that executes `program`: the last part of the
// file name, at most 15 bytes.
std::string CommandNameOf(const std::string& program) {
  const std::size_t slash = program.find_last_of('/');
  std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  if (name.size() > 15) name.resize(15);
  return name;
}

// Whether pkexec started the program. Blocks for as long as the authorisation is asked.
//
// The child is looked at without being reaped, so an ended pkexec still shows the command name
// it ended with: pkexec's own when it ended by itself (a dismissed or refused authorisation, or
// a program it could not start), the program's when it had become the program, however soon the
// program ended. Right after the start the child may still show this process's own name (the
// system names it a moment after it has begun to execute pkexec). What stays ambiguous: a
// program whose command name (the first 15 bytes of its file name) is pkexec's own counts as
// not started, and so does one named like this process that pkexec starts before the child
// was ever seen under pkexec's name; without /proc (not Linux, or /proc not mounted) pkexec is
// given kHandOffGraceMs to fail, as the opener is.
std::optional<Failure> Elevated(ChildProcess& child, const std::string& pkexec) {
#if defined(__linux__)
  const std::optional<std::string> own = CommandName(::getpid());
  if (own) {
    const std::string asker = CommandNameOf(pkexec);
    bool asking = false;  // seen under pkexec's name
    ChildProcess::State state = ChildProcess::State::Running;
    for (;;) {
      if (const std::optional<std::string> now = CommandName(child.Pid())) {
        if (*now == asker) {
          asking = true;
        } else if (asking || *now != *own) {
          return std::nullopt;  // it has become the program
        }
      }
      if (state == ChildProcess::State::Ended) break;
      state = child.WaitUnreaped(kElevationLookMs);
      if (state == ChildProcess::State::Failed) return std::nullopt;  // cannot tell: the launch stands
    }
    return Outcome(Watch::Elevation, child);
  }
#else
  (void)pkexec;
#endif
  if (child.Wait(kHandOffGraceMs) != ChildProcess::State::Ended) return std::nullopt;
  return Outcome(Watch::Elevation, child);
}

// Judges a started handler: nothing when the launch stands, else the failure. `terminal` is the
// terminal an editor was placed in the foreground of (-1: none).
std::optional<Failure> Judge(const Command& command, ChildProcess& child, int terminal) {
  switch (command.How) {
    case Watch::Started:
      return std::nullopt;
    case Watch::Editor: {
      if (terminal >= 0) {
        (void)child.WaitInForeground(terminal);
      } else {
        (void)child.Wait(kInfinite);
      }
      return std::nullopt;
    }
    case Watch::HandOff:
    case Watch::Printing:
      if (child.Wait(kHandOffGraceMs) != ChildProcess::State::Ended) return std::nullopt;
      return Outcome(command.How, child);
    case Watch::Elevation:
      return Elevated(child, command.Program);
  }
  return std::nullopt;
}

class PosixShell final : public Shell {
 public:
  bool Execute(ShellExecuteInfo& info) override {
    info.Process = nullptr;
    const bool substitute = (info.Mask & kSeeMaskDoEnvSubst) != 0;
    std::string folder = ToUtf8(info.Directory);
    if (substitute && info.Directory.find(u'%') != std::u16string::npos && !Exists(folder)) {
      const std::optional<std::string> expanded = Substituted(info.Directory);
      if (!expanded) return Fail(info, {0, ENAMETOOLONG});
      folder = *expanded;
    }
    if (std::optional<Failure> failure = posix::CheckDirectory(folder)) return Fail(info, *failure);
    const posix::ShellLookups& lookups = posix::ProcessLookups();
    Failure failure;
    const std::optional<posix::Item> item =
        ResolveItem(info.File, folder, substitute, posix::SearchesPath(info.Verb), failure);
    if (!item) return Fail(info, failure);
    const std::optional<Command> command = posix::CommandFor(info.Verb, *item, info.Parameters, lookups, failure);
    if (!command) return Fail(info, failure);
    return Start(info, *command, folder);
  }

  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override {
    if (process == nullptr) {
      SetLastErrorCode(EBADF);
      return kWaitFailed;
    }
    switch (static_cast<ChildProcess*>(process)->Wait(milliseconds)) {
      case ChildProcess::State::Ended:
        return kWaitObject0;
      case ChildProcess::State::Running:
        return kWaitTimeout;
      case ChildProcess::State::Failed:
        break;
    }
    return kWaitFailed;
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
    std::unique_ptr<ChildProcess>(static_cast<ChildProcess*>(process)).reset();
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
    const std::optional<Command> opener = posix::OpenerCommand(ToUtf8(address), false, posix::ProcessLookups());
    if (!opener) {
      Fail(info, posix::NoHandler());
    } else {
      Start(info, *opener, std::string());
    }
    return info.InstApp;
  }

 private:
  static bool Fail(ShellExecuteInfo& info, const Failure& failure) {
    info.InstApp = failure.InstApp;
    info.Process = nullptr;
    SetLastErrorCode(failure.Error);
    return false;
  }

  // `terminal`: the terminal whose foreground this process holds, or -1.
  static posix::Placement PlacementFor(const Command& command, bool willWait, int terminal) {
    switch (command.How) {
      case Watch::Editor:
        return terminal >= 0 ? posix::Placement::Foreground : posix::Placement::Attached;
      case Watch::Elevation:
        return willWait ? posix::Placement::Attached : posix::Placement::AttachedWithoutStreams;
      case Watch::Started:
      case Watch::HandOff:
      case Watch::Printing:
        break;
    }
    return willWait ? posix::Placement::Attached : posix::Placement::Detached;
  }

  static bool Start(ShellExecuteInfo& info, const Command& command, const std::string& folder) {
    posix::SpawnRequest request;
    request.Program = command.Program;
    // The child enters `folder` before it executes the program: a relative path would be read
    // from there. Without a folder a relative path serves, also where this process's working
    // directory is too deep to be named.
    if (!folder.empty()) {
      std::optional<std::string> absolute = posix::ProcessLookups().Absolute(command.Program);
      if (!absolute) return Fail(info, {0, ENAMETOOLONG});
      request.Program = *absolute;
    }
    request.Argv = command.Argv;
    request.Directory = folder;
    // Looked at before the start: once started, the editor holds the foreground itself.
    const int terminal = command.How == Watch::Editor ? posix::ForegroundTerminal() : -1;
    request.Where = PlacementFor(command, info.WillWait, terminal);
    request.Terminal = request.Where == posix::Placement::Foreground ? terminal : -1;
    std::unique_ptr<ChildProcess> child;
    const int error = ChildProcess::Spawn(request, child);
    if (error == ENOEXEC && command.OpenerTarget) {
      const std::optional<Command> opener = posix::OpenerCommand(*command.OpenerTarget, false, posix::ProcessLookups());
      if (!opener) return Fail(info, posix::NoHandler());
      return Start(info, *opener, folder);
    }
    if (error != 0) return Fail(info, posix::StartFailure(error, request.Program));
    if (std::optional<Failure> failure = Judge(command, *child, request.Terminal)) return Fail(info, *failure);
    info.InstApp = kLaunched;
    SetLastErrorCode(0);
    if (info.Mask & kSeeMaskNoCloseProcess) info.Process = child.release();
    return true;
  }
};

}  // namespace

Shell& SystemShell() {
  static PosixShell shell;
  return shell;
}

}  // namespace rkl::platform
