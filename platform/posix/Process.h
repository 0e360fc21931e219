// Child processes of the POSIX shell: start one with posix_spawn (never through a command
// shell), wait for it with or without a limit, look at an ended child before it is reaped, hand
// it the terminal, and let it go. Nothing here knows which program is started or why.
//
// Children are owned by a ChildProcess; destroying one whose child still runs hands the child to
// the one reaper of the process (a single thread, started when first needed), so that a child
// let go never lingers as a zombie of a long-lived caller.
//
// Exit statuses are never lost: before the first start, a SIGCHLD disposition that makes the
// system discard them (SIG_IGN, or SA_NOCLDWAIT, which the caller may have inherited) is put back
// to the default, under which the signal is ignored all the same but ended children wait to be
// reaped. Started programs get SIGCHLD and SIGPIPE at their defaults and an empty signal mask.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Outcome.h"

namespace rkl::platform::posix {

// Where a started program stands towards this process's session and terminal.
enum class Placement {
  // A session of its own, so that closing the terminal does not end it. Its standard streams
  // are let go: standard input is /dev/null (the terminal's input belongs to its shell, and a
  // pipe to whoever writes it), standard output and error are /dev/null unless they are a
  // terminal, so that neither the program nor what it starts holds a caller's pipe or file.
  Detached,
  // This process's session and process group: Ctrl-C reaches both. The streams are kept.
  Attached,
  // Like Attached, with the standard streams let go as for Detached.
  AttachedWithoutStreams,
  // A process group of its own, made the foreground group of the terminal given in the
  // request before the program starts (WaitInForeground gives it back).
  Foreground,
};

struct SpawnRequest {
  std::string Program;            // the file that is executed, as it is named: never looked up
  std::vector<std::string> Argv;  // argv[0] included
  std::string Directory;          // entered before the program starts; empty: this process's
  Placement Where = Placement::Detached;
  int Terminal = -1;  // Foreground: the terminal (see ForegroundTerminal)
};

class ChildProcess {
 public:
  enum class State { Running, Ended, Failed };

  // Starts the request: the child, or Failure{0, the error number of the failed start}.
  static Outcome<std::unique_ptr<ChildProcess>> Spawn(const SpawnRequest& request);

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Pid() const { return Pid_; }

  // Waits up to `milliseconds` (kInfinite: without limit) for the end, and reaps the child.
  // After Failed, WaitError() tells why.
  State Wait(std::uint32_t milliseconds);
  // The same without reaping: an ended child stays a zombie, so what the system shows of it
  // (its last command name, say) can still be read.
  State WaitUnreaped(std::uint32_t milliseconds);
  // Waits without limit for a child placed in the foreground of `terminal`, then gives the
  // foreground back to this process's group. When the child is stopped from the terminal
  // (Ctrl-Z), this process gives the terminal back and stops its whole process group (the job
  // it belongs to, a script that started it included), so that the shell takes over; continued
  // in the foreground (fg), it hands the terminal to the child again and continues it.
  State WaitInForeground(int terminal);

  // Once ended: whether its status is known (it is not when someone else reaped the child),
  // and the code it exited with (nothing when a signal ended it or the status is not known).
  bool StatusKnown() const { return Ended_ && Known_; }
  std::optional<int> ExitCode() const {
    if (!StatusKnown() || Signaled_) return std::nullopt;
    return Code_;
  }
  // The system's error number of the last wait that Failed.
  std::uint32_t WaitError() const { return WaitError_; }

 private:
  explicit ChildProcess(pid_t pid) : Pid_(pid) {}
  State Await(std::uint32_t milliseconds, bool reap);
  State Check(bool reap, bool block);
  void Collect();

  pid_t Pid_;
  int PidFd_ = -1;  // Linux: readable once the child has ended; -1 when not open
  bool Ended_ = false;
  bool Reaped_ = false;
  bool Known_ = false;
  bool Signaled_ = false;
  int Code_ = 0;  // exit code, or the signal that ended it
  std::uint32_t WaitError_ = 0;
};

// The terminal this process may hand to a program it waits for: standard input when it is a
// terminal whose foreground group is this process's own group; -1 otherwise (no terminal, or
// this process runs as a background job and so has no foreground to give).
int ForegroundTerminal();

}  // namespace rkl::platform::posix
