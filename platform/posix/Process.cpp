#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <rkl/shell/Shell.h>

extern char** environ;

namespace rkl::platform::posix {

namespace {

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
#define TOLVANE_SPAWN_TCSETPGRP 1
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#define TOLVANE_SPAWN_CLOSEFROM 1
#endif

// Children that were let go while they still ran. One thread reaps them all: it looks at each
// with WNOHANG, soon after a new one arrives and then less and less often (at most a second
// apart), and sleeps without a timer while there is none. The object is never destroyed: the
// thread may still use it while the process ends.
class Reaper {
 public:
  static Reaper& Instance() {
    static Reaper* reaper = new Reaper();
    return *reaper;
  }

  void Adopt(pid_t pid) {
    std::lock_guard<std::mutex> lock(Mutex_);
    if (!Started_) {
      try {
        std::thread([this] { Run(); }).detach();
        Started_ = true;
      } catch (...) {
        return;  // no thread to be had: the system reaps the child when this process ends
      }
    }
    Children_.push_back(pid);
    Arrived_ = true;
    Changed_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(Mutex_);
    auto pause = std::chrono::milliseconds(10);
    for (;;) {
      if (Children_.empty()) {
        Changed_.wait(lock, [this] { return !Children_.empty(); });
        pause = std::chrono::milliseconds(10);
      }
      Children_.erase(std::remove_if(Children_.begin(), Children_.end(),
                                     [](pid_t pid) {
                                       int status = 0;
                                       pid_t r;
                                       do {
                                         r = ::waitpid(pid, &status, WNOHANG);
                                       } while (r < 0 && errno == EINTR);
                                       return r != 0;  // reaped, or no longer ours to reap
                                     }),
                      Children_.end());
      if (Children_.empty()) continue;
      Arrived_ = false;
      Changed_.wait_for(lock, pause, [this] { return Arrived_; });
      pause = Arrived_ ? std::chrono::milliseconds(10)
                       : std::min(pause * 2, std::chrono::milliseconds(1000));
    }
  }

  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::vector<pid_t> Children_;
  bool Started_ = false;
  bool Arrived_ = false;
};

// A SIGCHLD disposition of SIG_IGN, or the SA_NOCLDWAIT flag, makes the system reap ended
// children itself and throw their statuses away: a failing handler would read as a success.
// The default disposition ignores the signal as well, but keeps the status for waitpid.
void KeepChildStatuses() {
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) != 0) return;
  const bool ignored = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
  if (!ignored && (current.sa_flags & SA_NOCLDWAIT) == 0) return;
  if (ignored) current.sa_handler = SIG_DFL;
  current.sa_flags &= ~SA_NOCLDWAIT;
  ::sigaction(SIGCHLD, &current, nullptr);
}

// posix_spawn's attribute and action objects, destroyed on every path.
struct SpawnSettings {
  posix_spawnattr_t Attributes;
  posix_spawn_file_actions_t Actions;
  int Error = 0;
  bool HaveAttributes = false;
  bool HaveActions = false;

  SpawnSettings() {
    Error = posix_spawnattr_init(&Attributes);
    HaveAttributes = Error == 0;
    if (Error == 0) Error = posix_spawn_file_actions_init(&Actions);
    HaveActions = HaveAttributes && Error == 0;
  }
  ~SpawnSettings() {
    if (HaveActions) posix_spawn_file_actions_destroy(&Actions);
    if (HaveAttributes) posix_spawnattr_destroy(&Attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  void Add(int error) {
    if (Error == 0) Error = error;
  }
};

// Descriptors that whoever started this process left open without close-on-exec are not handed
// on: a started program gets standard input, output and error only, as a program started by the
// Windows shell inherits no handles.
void CloseInheritedDescriptors(SpawnSettings& settings) {
#if defined(TOLVANE_SPAWN_CLOSEFROM)
  // The action refuses a first descriptor at or above the descriptor limit (`ulimit -n 3`).
  // Descriptors above the limit may still be open (inherited before the limit was lowered):
  // those are marked close-on-exec here instead, which needs no new descriptor.
  if (3 < ::getdtablesize()) {
    settings.Add(posix_spawn_file_actions_addclosefrom_np(&settings.Actions, 3));
    return;
  }
#endif
#if defined(__linux__) && defined(SYS_close_range)
  constexpr unsigned kCloseRangeCloexec = 1u << 2;
  (void)::syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec);
#endif
  (void)settings;
}

void SleepMilliseconds(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// SIGTTOU blocked for the lifetime of the object: a process that hands the terminal on or takes
// it back from the background is otherwise stopped by it.
class TerminalSignalsHeld {
 public:
  TerminalSignalsHeld() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &block, &Saved_);
  }
  ~TerminalSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &Saved_, nullptr); }
  TerminalSignalsHeld(const TerminalSignalsHeld&) = delete;
  TerminalSignalsHeld& operator=(const TerminalSignalsHeld&) = delete;

 private:
  sigset_t Saved_;
};

}  // namespace

int ForegroundTerminal() {
  if (::isatty(0) != 1) return -1;
  const pid_t foreground = ::tcgetpgrp(0);
  return foreground >= 0 && foreground == ::getpgrp() ? 0 : -1;
}

Outcome<std::unique_ptr<ChildProcess>> ChildProcess::Spawn(const SpawnRequest& request) {
  KeepChildStatuses();
  SpawnSettings s;
  if (s.Error != 0) return Failure{0, static_cast<std::uint32_t>(s.Error)};

  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);  // the launcher ignores it; the program must not
  sigaddset(&defaults, SIGCHLD);
  sigset_t mask;
  sigemptyset(&mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  bool letGo = false;
  switch (request.Where) {
    case Placement::Detached:
#if defined(POSIX_SPAWN_SETSID)
      flags |= POSIX_SPAWN_SETSID;
#else
      flags |= POSIX_SPAWN_SETPGROUP;
      s.Add(posix_spawnattr_setpgroup(&s.Attributes, 0));
#endif
      letGo = true;
      break;
    case Placement::Attached: break;
    case Placement::AttachedWithoutStreams: letGo = true; break;
    case Placement::Foreground:
      flags |= POSIX_SPAWN_SETPGROUP;
      s.Add(posix_spawnattr_setpgroup(&s.Attributes, 0));
#if defined(TOLVANE_SPAWN_TCSETPGRP)
      // In the child, before the program runs: it never reads the terminal from the background.
      if (request.Terminal >= 0)
        s.Add(posix_spawn_file_actions_addtcsetpgrp_np(&s.Actions, request.Terminal));
#endif
      break;
  }
  s.Add(posix_spawnattr_setflags(&s.Attributes, flags));
  s.Add(posix_spawnattr_setsigdefault(&s.Attributes, &defaults));
  s.Add(posix_spawnattr_setsigmask(&s.Attributes, &mask));
  if (letGo) {
    // Each closed first, so that the open gets that descriptor itself and needs no other one
    // (the lower ones are open by then). A closed stream becomes /dev/null as well.
    s.Add(posix_spawn_file_actions_addclose(&s.Actions, 0));
    s.Add(posix_spawn_file_actions_addopen(&s.Actions, 0, "/dev/null", O_RDONLY, 0));
    for (const int fd : {1, 2}) {
      if (::isatty(fd) == 1) continue;
      s.Add(posix_spawn_file_actions_addclose(&s.Actions, fd));
      s.Add(posix_spawn_file_actions_addopen(&s.Actions, fd, "/dev/null", O_WRONLY, 0));
    }
  }
  if (!request.Directory.empty())
    s.Add(posix_spawn_file_actions_addchdir_np(&s.Actions, request.Directory.c_str()));
  CloseInheritedDescriptors(s);
  if (s.Error != 0) return Failure{0, static_cast<std::uint32_t>(s.Error)};

  std::vector<char*> pointers;
  pointers.reserve(request.Argv.size() + 1);
  for (const std::string& a : request.Argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, request.Program.c_str(), &s.Actions, &s.Attributes,
                                pointers.data(), environ);
  if (error != 0) return Failure{0, static_cast<std::uint32_t>(error)};
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
  if (PidFd_ >= 0) ::close(PidFd_);
  if (Reaped_) return;
  if (Ended_) {
    Collect();
    return;
  }
  if (Check(true, false) == State::Running) Reaper::Instance().Adopt(Pid_);
}

ChildProcess::State ChildProcess::Wait(std::uint32_t milliseconds) {
  return Await(milliseconds, true);
}

ChildProcess::State ChildProcess::WaitUnreaped(std::uint32_t milliseconds) {
  return Await(milliseconds, false);
}

ChildProcess::State ChildProcess::Await(std::uint32_t milliseconds, bool reap) {
  if (Ended_) {
    if (reap) Collect();
    return State::Ended;
  }
  if (milliseconds == kInfinite) return Check(reap, true);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
#if defined(__linux__) && defined(SYS_pidfd_open)
  // A pidfd turns readable when the child ends, so the wait needs no polling. It is
  // close-on-exec from birth; without one (no descriptor to be had) the wait polls.
  if (PidFd_ < 0) PidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, Pid_, 0));
#endif
  long step = 1;
  for (;;) {
    const State state = Check(reap, false);
    if (state != State::Running) return state;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return State::Running;
    if (PidFd_ >= 0) {
      pollfd p{PidFd_, POLLIN, 0};
      const int chunk = left > 1000000 ? 1000000 : static_cast<int>(left);
      if (::poll(&p, 1, chunk) < 0 && errno != EINTR) {
        ::close(PidFd_);
        PidFd_ = -1;
      }
    } else {
      SleepMilliseconds(step < left ? step : static_cast<long>(left));
      if (step < 10) step *= 2;
    }
  }
}

ChildProcess::State ChildProcess::Check(bool reap, bool block) {
  for (;;) {
    siginfo_t info{};
    info.si_pid = 0;
    const int flags = WEXITED | (block ? 0 : WNOHANG) | (reap ? 0 : WNOWAIT);
    if (::waitid(P_PID, static_cast<id_t>(Pid_), &info, flags) == 0) {
      if (info.si_pid == 0) return State::Running;
      Ended_ = true;
      Reaped_ = reap;
      Known_ = true;
      Signaled_ = info.si_code != CLD_EXITED;
      Code_ = info.si_status;
      return State::Ended;
    }
    if (errno == EINTR) continue;
    if (errno == ECHILD) {
      // Reaped by someone else (another thread's wait for any child): the status is gone.
      Ended_ = Reaped_ = true;
      return State::Ended;
    }
    WaitError_ = static_cast<std::uint32_t>(errno);
    return State::Failed;
  }
}

void ChildProcess::Collect() {
  if (Reaped_) return;
  int status = 0;
  while (::waitpid(Pid_, &status, 0) < 0 && errno == EINTR) {
  }
  Reaped_ = true;
}

ChildProcess::State ChildProcess::WaitInForeground(int terminal) {
  if (Ended_) {
    Collect();
    return State::Ended;
  }
  const TerminalSignalsHeld held;
  const pid_t own = ::getpgrp();
  // Also done by the child itself where posix_spawn can; harmless when it is done already.
  if (terminal >= 0) (void)::tcsetpgrp(terminal, Pid_);
  State state = State::Failed;
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(Pid_), &info, WEXITED | WSTOPPED) != 0) {
      if (errno == EINTR) continue;
      if (errno == ECHILD) {
        Ended_ = Reaped_ = true;
        state = State::Ended;
      } else {
        WaitError_ = static_cast<std::uint32_t>(errno);
      }
      break;
    }
    if (info.si_code == CLD_STOPPED) {
      if (terminal < 0) {
        (void)::kill(-Pid_, SIGCONT);
        continue;
      }
      if ((info.si_status == SIGTTIN || info.si_status == SIGTTOU) &&
          ::tcgetpgrp(terminal) == Pid_) {
        // It reached the terminal before it had been given it.
        (void)::kill(-Pid_, SIGCONT);
        continue;
      }
      // Stopped from the terminal: the shell must get the terminal back, and it takes it back
      // only from a stopped job. The job is this process's group: a script that started this
      // process waits for it and would never stop by itself, so the whole group stops, this
      // process with it. SIGTSTP, not SIGSTOP: in a group that no shell controls any more
      // (orphaned) the system discards it, and nothing waits for a continue that never comes.
      (void)::tcsetpgrp(terminal, own);
      (void)::kill(0, SIGTSTP);
      // Continued. In the foreground (fg) the terminal goes to the child again; continued in
      // the background (bg), the child is continued there and stops again once it reads the
      // terminal, as it would without this process.
      if (::tcgetpgrp(terminal) == own) (void)::tcsetpgrp(terminal, Pid_);
      (void)::kill(-Pid_, SIGCONT);
      continue;
    }
    Ended_ = Reaped_ = Known_ = true;
    Signaled_ = info.si_code != CLD_EXITED;
    Code_ = info.si_status;
    state = State::Ended;
    break;
  }
  // Given back only when the child's group still has it: someone else may have taken it since.
  if (terminal >= 0 && ::tcgetpgrp(terminal) == Pid_) (void)::tcsetpgrp(terminal, own);
  return state;
}

}  // namespace rkl::platform::posix
