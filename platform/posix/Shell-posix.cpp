// POSIX implementation of the shell of Platform.h: what the Windows shell's execute call does,
// done with posix_spawn (never through a command shell) and the desktop's own handlers.
//
// How an item is launched:
//   - FILE loses one pair of enclosing double quotes; with SEE_MASK_DOENVSUBST, %NAME% in FILE
//     and the directory is replaced by the environment's value (CommandText.h).
//   - Finding the item: a name with a "/" is a path; a bare name is an executable on PATH, else
//     a file in the working directory. A relative name is looked for in the given directory
//     first, then in the launcher's own working directory. An item that is not there but reads
//     "scheme:..." is an address.
//   - Verbs (ASCII case ignored, empty means "open"):
//       open     an executable regular file is started directly, its parameters split by the
//                Windows rules; anything else goes to the desktop opener (xdg-open; `open` on
//                macOS) as one argument;
//       edit     $VISUAL, else $EDITOR (split at blanks), with the file last; else the opener;
//       explore  the opener with the folder, or with the folder that holds the file (macOS:
//                `open -R` shows the file itself);
//       print    `lp` with the file;
//       runas    pkexec with the program's absolute path and its parameters;
//       any other verb has no handler.
//   - Codes: item missing 2, directory missing 3, no permission 5, no handler 31; any other
//     failure leaves InstApp 0 and errno as the last error.
//   - The opener and lp hand the item on and exit. Their failure is reported when they fail
//     within kHandOffGraceMs; after that the launch counts as done, as the Windows shell counts
//     a launch that a running program takes over. A wait for such a launch waits for the
//     opener itself.
//   - pkexec asks for authorisation before it becomes the program. The call returns once it
//     has become the program or has ended; a dismissed or refused authorisation is a failure
//     (ECANCELED / EACCES), as the elevation prompt's answer is on Windows.
//
// Started processes:
//   - run in a session of their own (setsid) unless the caller will wait for them, so that
//     closing the terminal does not end them; a waited child stays in the terminal's session,
//     so that Ctrl-C reaches it as well as the waiting launcher;
//   - get the default action for SIGPIPE back (the launcher ignores it) and an empty signal
//     mask; they inherit no descriptor of the layer's own (all are opened close-on-exec);
//   - are never left as zombies: a waited child is reaped by the wait, and a child that is
//     still running when its handle is closed is reaped by a small detached thread that
//     blocks in waitpid until the child ends (the process may end first; then the system
//     reaps it).
#include "platform/Platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "platform/Utf.h"
#include "platform/posix/CommandText.h"

extern char** environ;

namespace platform {

namespace {

constexpr std::intptr_t kSeErrFileNotFound = 2;
constexpr std::intptr_t kSeErrPathNotFound = 3;
constexpr std::intptr_t kSeErrAccessDenied = 5;
constexpr std::intptr_t kSeErrNoAssociation = 31;
constexpr std::intptr_t kLaunched = 42;  // the shell's usual "> 32" success value

constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;

// How long the opener and lp get to report a failure before the launch counts as done.
constexpr int kHandOffGraceMs = 1000;

// The handle behind ProcessHandle.
struct ChildProcess {
  pid_t Pid = -1;
  bool Exited = false;
  int Status = 0;
};

enum class ReapResult { Running, Exited, Failed };

ReapResult Reap(ChildProcess& child, bool block) {
  if (child.Exited) return ReapResult::Exited;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(child.Pid, &status, block ? 0 : WNOHANG);
    if (r == child.Pid) {
      child.Exited = true;
      child.Status = status;
      return ReapResult::Exited;
    }
    if (r == 0) return ReapResult::Running;
    if (errno == EINTR) continue;
    if (errno == ECHILD) {
      // Someone set SIGCHLD to SIG_IGN: the system reaped the child itself.
      child.Exited = true;
      return ReapResult::Exited;
    }
    SetLastErrorCode(static_cast<std::uint32_t>(errno));
    return ReapResult::Failed;
  }
}

void SleepMilliseconds(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Waits up to `ms` milliseconds for the child to end (kInfinite: without limit).
ReapResult WaitForExit(ChildProcess& child, std::uint32_t ms) {
  if (ms == kInfinite) return Reap(child, true);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  int pidfd = -1;
#if defined(__linux__) && defined(SYS_pidfd_open)
  // A pidfd turns readable when the child ends, so the wait needs no polling. It is
  // close-on-exec from birth.
  if (!child.Exited) pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.Pid, 0));
#endif
  long step = 1;
  ReapResult result = ReapResult::Running;
  for (;;) {
    result = Reap(child, false);
    if (result != ReapResult::Running) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      const int chunk = left > 1000000 ? 1000000 : static_cast<int>(left);
      if (::poll(&p, 1, chunk) < 0 && errno != EINTR) {
        ::close(pidfd);
        pidfd = -1;
      }
    } else {
      SleepMilliseconds(step < left ? step : static_cast<long>(left));
      if (step < 10) step *= 2;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return result;
}

// The handle is closed while the child may still run: reap it in the background, so that it
// never lingers as a zombie of a long-lived caller.
void Abandon(ChildProcess& child) {
  if (Reap(child, false) != ReapResult::Running) return;
  const pid_t pid = child.Pid;
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to be had: the child is reaped by the system when this process ends.
  }
}

std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

bool EqualsAsciiNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

std::u16string StripEnclosingQuotes(std::u16string text) {
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') return text.substr(1, text.size() - 2);
  return text;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// An executable regular file named `name` in a folder of PATH (an empty entry is the working
// directory, as the shells read it).
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty()) return std::nullopt;
  std::string_view rest(path);
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    const std::string candidate = JoinPath(folder.empty() ? std::string(".") : folder, name);
    if (IsExecutableFile(candidate)) {
      if (candidate[0] == '/') return candidate;
      char* absolute = ::realpath(candidate.c_str(), nullptr);
      if (absolute != nullptr) {
        std::string result(absolute);
        std::free(absolute);
        return result;
      }
      return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return JoinPath(CurrentDirectory(), path);
}

bool LooksLikeAddress(const std::string& name) {
  // scheme ":" rest, the scheme a letter and then letters, digits, "+", "-" or "."; one
  // letter alone is no scheme.
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos || colon < 2 || colon + 1 >= name.size()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = name[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// What a launch failed with: the shell's code (or 0) and the system's error code.
struct Failure {
  std::intptr_t InstApp = 0;
  std::uint32_t Error = 0;
};

Failure FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {kSeErrFileNotFound, static_cast<std::uint32_t>(error)};
    case EACCES:
    case EPERM:
      return {kSeErrAccessDenied, static_cast<std::uint32_t>(error)};
    default:
      return {0, static_cast<std::uint32_t>(error)};
  }
}

Failure NoHandler() { return {kSeErrNoAssociation, 0}; }

enum class ItemKind { Executable, File, Folder, Address };

struct Item {
  ItemKind Kind = ItemKind::File;
  std::string Path;      // where this process finds it
  std::string ForChild;  // how the started program is told about it (its working directory in mind)
  std::string Argv0;     // argv[0] for a program started directly
};

// The outcome of looking at one candidate path.
enum class Probe { Found, Missing, Denied };

Probe Inspect(const std::string& path, ItemKind& kind, int& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = errno;
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) return Probe::Missing;
    return Probe::Denied;
  }
  if (S_ISDIR(st.st_mode)) {
    kind = ItemKind::Folder;
  } else if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
    kind = ItemKind::Executable;
  } else {
    kind = ItemKind::File;
  }
  return Probe::Found;
}

// A relative name handed to a program: one that begins with "-" would read as an option.
std::string SafeRelative(const std::string& name) {
  if (!name.empty() && name[0] == '-') return "./" + name;
  return name;
}

std::optional<Item> FindItem(const std::string& name, const std::string& directory, Failure& failure) {
  failure = {kSeErrFileNotFound, ENOENT};
  if (name.empty()) return std::nullopt;
  Item item;
  const bool bare = name.find('/') == std::string::npos;
  if (bare) {
    if (std::optional<std::string> onPath = FindOnPath(name)) {
      item.Kind = ItemKind::Executable;
      item.Path = *onPath;
      item.ForChild = *onPath;
      item.Argv0 = name;
      return item;
    }
  }
  if (name[0] == '/') {
    int error = 0;
    const Probe p = Inspect(name, item.Kind, error);
    if (p == Probe::Found) {
      item.Path = item.ForChild = item.Argv0 = name;
      return item;
    }
    if (p == Probe::Denied) failure = FromErrno(error);
    return std::nullopt;
  }
  // A relative name: the given directory first (the started program's working directory),
  // then the launcher's own.
  bool denied = false;
  int deniedError = 0;
  const std::string candidates[2] = {directory.empty() ? std::string() : JoinPath(directory, name), name};
  for (int i = 0; i < 2; ++i) {
    if (candidates[i].empty()) continue;
    int error = 0;
    const Probe p = Inspect(candidates[i], item.Kind, error);
    if (p == Probe::Found) {
      item.Path = candidates[i];
      // Relative to the child's working directory, or else absolute.
      const bool sameBase = (i == 0) || directory.empty();
      item.ForChild = sameBase ? SafeRelative(name) : AbsolutePath(name);
      item.Argv0 = item.ForChild;
      return item;
    }
    if (p == Probe::Denied && !denied) {
      denied = true;
      deniedError = error;
    }
  }
  if (LooksLikeAddress(name)) {
    item.Kind = ItemKind::Address;
    item.Path = item.ForChild = name;
    return item;
  }
  if (denied) failure = FromErrno(deniedError);
  return std::nullopt;
}

// The started program's working directory: missing gives 3, no permission 5.
bool CheckDirectory(const std::string& directory, Failure& failure) {
  if (directory.empty()) return true;
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) {
    if (errno == EACCES || errno == EPERM) {
      failure = {kSeErrAccessDenied, static_cast<std::uint32_t>(errno)};
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) {
      failure = {kSeErrPathNotFound, static_cast<std::uint32_t>(errno)};
    } else {
      failure = {0, static_cast<std::uint32_t>(errno)};
    }
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    failure = {kSeErrPathNotFound, ENOTDIR};
    return false;
  }
  if (::access(directory.c_str(), X_OK) != 0) {
    failure = {kSeErrAccessDenied, static_cast<std::uint32_t>(errno)};
    return false;
  }
  return true;
}

// Starts `program` (an absolute path, never looked up) with `argv` in `directory` (empty:
// this process's own). Returns the error number of a failed start.
int Spawn(const std::string& program, const std::vector<std::string>& argv, const std::string& directory,
          bool ownSession, ChildProcess& child) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (int e = posix_spawnattr_init(&attributes); e != 0) return e;
  if (int e = posix_spawn_file_actions_init(&actions); e != 0) {
    posix_spawnattr_destroy(&attributes);
    return e;
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t mask;
  sigemptyset(&mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (ownSession) {
#if defined(POSIX_SPAWN_SETSID)
    flags |= POSIX_SPAWN_SETSID;
#else
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
#endif
  }
  int error = posix_spawnattr_setflags(&attributes, flags);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &mask);
  if (error == 0 && !directory.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Descriptors that whoever started this process left open (without close-on-exec) are not
  // handed on either: the started program gets standard input, output and error only, as a
  // program started by the Windows shell inherits no handles.
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  if (error == 0) {
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = -1;
    error = posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    if (error == 0) {
      child = ChildProcess();
      child.Pid = pid;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// A launch that is ready to start: the program, its argv and how its outcome is judged.
enum class Watch {
  Started,    // the program itself: once it runs, the launch is done
  HandOff,    // the desktop opener, which hands the item on and ends
  Printing,   // lp, which queues the job and ends
  Elevation,  // pkexec, which asks for authorisation and then becomes the program
};

struct Command {
  std::string Program;
  std::vector<std::string> Argv;
  Watch How = Watch::Started;
  // For a file started directly: what the opener gets when the system cannot execute the file
  // after all (a document that carries the executable bit).
  std::optional<std::string> OpenerTarget;
};

std::optional<Command> OpenerCommand(const std::string& target, bool reveal) {
#if defined(__APPLE__)
  std::optional<std::string> opener = FindOnPath("open");
  if (!opener) return std::nullopt;
  Command c{*opener, {"open"}, Watch::HandOff, std::nullopt};
  if (reveal) c.Argv.push_back("-R");
  c.Argv.push_back(target);
  return c;
#else
  (void)reveal;
  std::optional<std::string> opener = FindOnPath("xdg-open");
  if (!opener) return std::nullopt;
  return Command{*opener, {"xdg-open", target}, Watch::HandOff, std::nullopt};
#endif
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<std::string> EditorProgram(const std::string& word) {
  if (word.find('/') != std::string::npos) {
    if (IsExecutableFile(word)) return word[0] == '/' ? word : AbsolutePath(word);
    return std::nullopt;
  }
  return FindOnPath(word);
}

std::string ContainingFolder(const std::string& path) {
  const std::string absolute = AbsolutePath(path);
  const std::size_t slash = absolute.find_last_of('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return absolute.substr(0, slash);
}

bool ProgramArguments(const std::u16string& parameters, std::vector<std::string>& argv, Failure& failure) {
  std::optional<std::vector<std::u16string>> split = posix::SplitWindowsArguments(parameters);
  if (!split) {
    failure = {0, EINVAL};  // no single reading of the parameters
    return false;
  }
  for (const std::u16string& a : *split) argv.push_back(Utf8(a));
  return true;
}

// Builds the command for the verb, or says why there is none.
std::optional<Command> CommandFor(std::u16string_view verb, const Item& item, const std::u16string& parameters,
                                  Failure& failure) {
  failure = NoHandler();
  const bool isAddress = item.Kind == ItemKind::Address;
  if (verb.empty() || EqualsAsciiNoCase(verb, "open")) {
    if (item.Kind == ItemKind::Executable) {
      if (::access(item.Path.c_str(), X_OK) != 0) {
        failure = FromErrno(errno);
        return std::nullopt;
      }
      Command c{item.Path, {item.Argv0}, Watch::Started, item.ForChild};
      if (!ProgramArguments(parameters, c.Argv, failure)) return std::nullopt;
      return c;
    }
    if (!isAddress && ::access(item.Path.c_str(), R_OK) != 0) {
      failure = FromErrno(errno);
      return std::nullopt;
    }
    return OpenerCommand(item.ForChild, false);
  }
  if (EqualsAsciiNoCase(verb, "edit")) {
    if (isAddress) return std::nullopt;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
      const char* value = std::getenv(variable);
      if (value == nullptr) continue;
      std::vector<std::string> words = SplitWords(value);
      if (words.empty()) continue;
      std::optional<std::string> program = EditorProgram(words[0]);
      if (!program) return std::nullopt;
      Command c{*program, std::move(words), Watch::Started, std::nullopt};
      c.Argv.push_back(item.ForChild);
      return c;
    }
    return OpenerCommand(item.ForChild, false);
  }
  if (EqualsAsciiNoCase(verb, "explore")) {
    if (isAddress) return std::nullopt;
    if (item.Kind == ItemKind::Folder) return OpenerCommand(item.ForChild, false);
#if defined(__APPLE__)
    return OpenerCommand(item.ForChild, true);
#else
    return OpenerCommand(ContainingFolder(item.Path), false);
#endif
  }
  if (EqualsAsciiNoCase(verb, "print")) {
    if (isAddress || item.Kind == ItemKind::Folder) return std::nullopt;
    std::optional<std::string> lp = FindOnPath("lp");
    if (!lp) return std::nullopt;
    return Command{*lp, {"lp", item.ForChild}, Watch::Printing, std::nullopt};
  }
  if (EqualsAsciiNoCase(verb, "runas")) {
    // pkexec without a program would start a root shell: only an executable file is elevated.
    if (item.Kind != ItemKind::Executable) return std::nullopt;
    std::optional<std::string> pkexec = FindOnPath("pkexec");
    if (!pkexec) return std::nullopt;
    Command c{*pkexec, {"pkexec", AbsolutePath(item.Path)}, Watch::Elevation, std::nullopt};
    if (!ProgramArguments(parameters, c.Argv, failure)) return std::nullopt;
    return c;
  }
  return std::nullopt;
}

#if defined(__linux__)
// The command name the kernel holds for a process; it changes when the process executes
// another program.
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

// Judges a started handler. Returns true when the launch stands; a child that ended is reaped.
bool Watched(const Command& command, ChildProcess& child, Failure& failure) {
  if (command.How == Watch::Started) return true;
  if (command.How == Watch::HandOff || command.How == Watch::Printing) {
    if (WaitForExit(child, kHandOffGraceMs) != ReapResult::Exited) return true;
    if (WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 0) return true;
    if (command.How == Watch::Printing) {
      failure = {0, EIO};
    } else if (WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 2) {
      failure = {kSeErrFileNotFound, ENOENT};  // xdg-open: the item does not exist
    } else {
      failure = NoHandler();  // no program for this kind of item, or it could not start
    }
    return false;
  }
  // Elevation: pkexec first asks for authorisation; it then becomes the program (its command
  // name changes) or ends with 126 (dismissed) or 127 (refused).
#if defined(__linux__)
  const std::optional<std::string> asker = CommandName(child.Pid);
  for (;;) {
    const ReapResult r = WaitForExit(child, 20);
    if (r == ReapResult::Failed) return true;
    if (r == ReapResult::Exited) break;
    if (!asker) {
      if (WaitForExit(child, kHandOffGraceMs) != ReapResult::Exited) return true;
      break;
    }
    const std::optional<std::string> now = CommandName(child.Pid);
    if (now && *now != *asker) return true;
  }
#else
  if (WaitForExit(child, kHandOffGraceMs) != ReapResult::Exited) return true;
#endif
  if (WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 126) {
    failure = {0, ECANCELED};
    return false;
  }
  if (WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 127) {
    failure = {0, EACCES};
    return false;
  }
  return true;
}

class PosixShell final : public Shell {
 public:
  bool Execute(ShellExecuteInfo& info) override {
    info.Process = nullptr;
    std::u16string file = StripEnclosingQuotes(info.File);
    std::u16string directory = info.Directory;
    if (info.Mask & kSeeMaskDoEnvSubst) {
      file = posix::ExpandEnvironmentReferences(file, posix::ProcessEnvironmentValue);
      directory = posix::ExpandEnvironmentReferences(directory, posix::ProcessEnvironmentValue);
    }
    const std::string folder = Utf8(directory);
    Failure failure;
    if (!CheckDirectory(folder, failure)) return Fail(info, failure);
    const std::optional<Item> item = FindItem(Utf8(file), folder, failure);
    if (!item) return Fail(info, failure);
    const std::optional<Command> command = CommandFor(info.Verb, *item, info.Parameters, failure);
    if (!command) return Fail(info, failure);
    return Start(info, *command, folder);
  }

  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override {
    if (process == nullptr) {
      SetLastErrorCode(EBADF);
      return kWaitFailed;
    }
    switch (WaitForExit(*static_cast<ChildProcess*>(process), milliseconds)) {
      case ReapResult::Exited:
        return kWaitObject0;
      case ReapResult::Running:
        return kWaitTimeout;
      case ReapResult::Failed:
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
    ChildProcess* child = static_cast<ChildProcess*>(process);
    Abandon(*child);
    delete child;
    return true;
  }

  std::uint32_t LastError() override { return LastErrorCode(); }

  std::u16string ErrorText(std::uint32_t code) override { return SystemErrorText(code); }

  std::intptr_t Open(std::u16string_view address) override {
    ShellExecuteInfo info;
    info.Mask = kSeeMaskNoAsync;
    info.Verb = u"open";
    info.File = std::u16string(address);
    info.Show = kSwShow;
    Execute(info);
    return info.InstApp;
  }

 private:
  static bool Fail(ShellExecuteInfo& info, const Failure& failure) {
    info.InstApp = failure.InstApp;
    info.Process = nullptr;
    SetLastErrorCode(failure.Error);
    return false;
  }

  static bool Start(ShellExecuteInfo& info, const Command& command, const std::string& folder) {
    ChildProcess child;
    // The child enters `folder` before it executes the program: a relative path would be
    // read from there.
    const int error = Spawn(AbsolutePath(command.Program), command.Argv, folder, !info.WillWait, child);
    if (error == ENOEXEC && command.OpenerTarget) {
      const std::optional<Command> opener = OpenerCommand(*command.OpenerTarget, false);
      if (!opener) return Fail(info, NoHandler());
      return Start(info, *opener, folder);
    }
    if (error != 0) return Fail(info, FromErrno(error));
    Failure failure;
    if (!Watched(command, child, failure)) return Fail(info, failure);
    info.InstApp = kLaunched;
    SetLastErrorCode(0);
    ChildProcess* handle = new ChildProcess(child);
    if (info.Mask & kSeeMaskNoCloseProcess) {
      info.Process = handle;
    } else {
      Abandon(*handle);
      delete handle;
    }
    return true;
  }
};

}  // namespace

Shell& SystemShell() {
  static PosixShell shell;
  return shell;
}

}  // namespace platform
