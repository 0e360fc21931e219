#include "platform/posix/ShellRules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Utf.h"
#include "platform/posix/ShellText.h"

namespace rkl::platform::posix {

namespace {

bool EqualsAsciiNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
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

std::optional<std::string> CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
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

// The outcome of looking at one candidate path.
enum class Probe { Found, Missing, Denied };

Probe Inspect(const std::string& path, Item& item, int& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = errno;
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) return Probe::Missing;
    return Probe::Denied;
  }
  if (S_ISDIR(st.st_mode)) {
    item.Kind = ItemKind::Folder;
  } else if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
    item.Kind = ItemKind::Executable;
  } else {
    item.Kind = ItemKind::File;
  }
  item.ExecuteError = ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
  item.ReadError = ::access(path.c_str(), R_OK) == 0 ? 0 : errno;
  return Probe::Found;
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

// The folder that holds `path`, named as `path` is (relative stays relative).
std::string ContainingFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  folder.resize(slash);
  return folder;
}

bool ProgramArguments(std::u16string_view parameters, std::vector<std::string>& argv, Failure& failure) {
  std::optional<std::vector<std::u16string>> split = SplitWindowsArguments(parameters);
  if (!split) {
    failure = {0, EINVAL};  // no single reading of the parameters
    return false;
  }
  for (const std::u16string& a : *split) argv.push_back(ToUtf8(a));
  return true;
}

ShellLookups MakeProcessLookups() {
  ShellLookups lookups;
  lookups.FindProgram = [](const std::string& name) -> std::optional<std::string> {
    if (name.find('/') == std::string::npos) return FindOnPath(name);
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  };
  lookups.Variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  lookups.Absolute = [](const std::string& path) -> std::optional<std::string> {
    if (!path.empty() && path[0] == '/') return path;
    std::optional<std::string> here = CurrentDirectory();
    if (!here) return std::nullopt;
    return JoinPath(*here, path);
  };
  return lookups;
}

}  // namespace

bool operator==(const Failure& a, const Failure& b) { return a.InstApp == b.InstApp && a.Error == b.Error; }

bool operator==(const Command& a, const Command& b) {
  return a.Program == b.Program && a.Argv == b.Argv && a.How == b.How && a.OpenerTarget == b.OpenerTarget;
}

Failure FailureFromErrno(int error) {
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

const ShellLookups& ProcessLookups() {
  static const ShellLookups lookups = MakeProcessLookups();
  return lookups;
}

std::string GuardedName(std::string_view name) {
  if (!name.empty() && (name[0] == '-' || name[0] == '+')) return "./" + std::string(name);
  return std::string(name);
}

std::optional<Failure> CheckDirectory(const std::string& directory) {
  if (directory.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) {
    const std::uint32_t error = static_cast<std::uint32_t>(errno);
    if (errno == EACCES || errno == EPERM) return Failure{kSeErrAccessDenied, error};
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) {
      return Failure{kSeErrPathNotFound, error};
    }
    return Failure{0, error};
  }
  if (!S_ISDIR(st.st_mode)) return Failure{kSeErrPathNotFound, ENOTDIR};
  if (::access(directory.c_str(), X_OK) != 0) return Failure{kSeErrAccessDenied, static_cast<std::uint32_t>(errno)};
  return std::nullopt;
}

bool IsAddress(std::string_view name) {
  // scheme "://": the scheme a letter, then letters, digits, "+", "-" or ".".
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || name.substr(colon, 3) != "://") return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = name[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::optional<Item> FindItem(const std::string& name, const std::string& directory, bool searchPath,
                             const ShellLookups& lookups, Failure& failure) {
  failure = {kSeErrFileNotFound, ENOENT};
  if (name.empty()) return std::nullopt;
  Item item;
  if (IsAddress(name)) {
    item.Kind = ItemKind::Address;
    item.Path = item.ForChild = name;
    return item;
  }
  if (name[0] == '/') {
    int error = 0;
    const Probe p = Inspect(name, item, error);
    if (p == Probe::Found) {
      item.Path = item.ForChild = item.Argv0 = name;
      return item;
    }
    if (p == Probe::Denied) failure = FailureFromErrno(error);
    return std::nullopt;
  }
  // A relative name: the given directory first (the started program's working directory),
  // then this process's own.
  struct Candidate {
    std::string Path;
    Probe Seen = Probe::Missing;
    Item Found;
    int Error = 0;
  };
  Candidate candidates[2];
  candidates[0].Path = directory.empty() ? std::string() : JoinPath(directory, name);
  candidates[1].Path = name;
  bool denied = false;
  int deniedError = 0;
  for (Candidate& c : candidates) {
    if (c.Path.empty()) continue;
    c.Seen = Inspect(c.Path, c.Found, c.Error);
    if (c.Seen == Probe::Denied && !denied) {
      denied = true;
      deniedError = c.Error;
    }
  }
  // The candidate at `index` as the item, named for the child.
  auto take = [&](int index) -> std::optional<Item> {
    Item found = candidates[index].Found;
    found.Path = candidates[index].Path;
    if (index == 0 || directory.empty()) {
      // The same base as the child's working directory: the name as it is.
      found.ForChild = GuardedName(name);
    } else {
      std::optional<std::string> absolute = lookups.Absolute(name);
      if (!absolute) {
        failure = {0, ENAMETOOLONG};  // this process's working directory cannot be named
        return std::nullopt;
      }
      found.ForChild = *absolute;
    }
    found.Argv0 = found.ForChild;
    return found;
  };
  const bool bare = name.find('/') == std::string::npos;
  if (bare) {
    // What the user sees in the folder comes first, unless it is a program: a program of that
    // name on PATH is the one meant (as a shell reads the name), and only then a program that
    // lies in the folder.
    for (int i = 0; i < 2; ++i) {
      if (candidates[i].Seen == Probe::Found && candidates[i].Found.Kind != ItemKind::Executable) return take(i);
    }
    if (searchPath) {
      if (std::optional<std::string> onPath = lookups.FindProgram(name)) {
        item.Kind = ItemKind::Executable;
        item.Path = item.ForChild = *onPath;
        item.Argv0 = name;
        return item;
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (candidates[i].Seen == Probe::Found) return take(i);
  }
  if (LooksLikeAddress(name)) {
    item.Kind = ItemKind::Address;
    item.Path = item.ForChild = name;
    return item;
  }
  if (denied) failure = FailureFromErrno(deniedError);
  return std::nullopt;
}

bool SearchesPath(std::u16string_view verb) {
  return verb.empty() || EqualsAsciiNoCase(verb, "open") || EqualsAsciiNoCase(verb, "runas");
}

std::optional<Command> OpenerCommand(const std::string& target, bool reveal, const ShellLookups& lookups) {
#if defined(__APPLE__)
  std::optional<std::string> opener = lookups.FindProgram("open");
  if (!opener) return std::nullopt;
  Command c{*opener, {"open"}, Watch::HandOff};
  if (reveal) c.Argv.push_back("-R");
  c.Argv.push_back(GuardedName(target));
  return c;
#else
  (void)reveal;
  std::optional<std::string> opener = lookups.FindProgram("xdg-open");
  if (!opener) return std::nullopt;
  return Command{*opener, {"xdg-open", GuardedName(target)}, Watch::HandOff};
#endif
}

std::optional<Command> CommandFor(std::u16string_view verb, const Item& item, std::u16string_view parameters,
                                  const ShellLookups& lookups, Failure& failure) {
  failure = NoHandler();
  const bool isAddress = item.Kind == ItemKind::Address;
  // Every handler below gets the item in this form.
  const std::string target = isAddress ? item.ForChild : GuardedName(item.ForChild);
  if (verb.empty() || EqualsAsciiNoCase(verb, "open")) {
    if (item.Kind == ItemKind::Executable) {
      if (item.ExecuteError != 0) {
        failure = FailureFromErrno(item.ExecuteError);
        return std::nullopt;
      }
      Command c{item.Path, {item.Argv0}, Watch::Started, target};
      if (!ProgramArguments(parameters, c.Argv, failure)) return std::nullopt;
      return c;
    }
    if (!isAddress && item.ReadError != 0) {
      failure = FailureFromErrno(item.ReadError);
      return std::nullopt;
    }
    return OpenerCommand(target, false, lookups);
  }
  if (EqualsAsciiNoCase(verb, "edit")) {
    if (isAddress) return std::nullopt;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
      const std::optional<std::string> value = lookups.Variable(variable);
      if (!value) continue;
      std::vector<std::string> words = SplitWords(*value);
      if (words.empty()) continue;
      std::optional<std::string> program = lookups.FindProgram(words[0]);
      if (!program) return std::nullopt;
      Command c{*program, std::move(words), Watch::Editor};
      c.Argv.push_back(target);
      return c;
    }
    return OpenerCommand(target, false, lookups);
  }
  if (EqualsAsciiNoCase(verb, "explore")) {
    if (isAddress) return std::nullopt;
    if (item.Kind == ItemKind::Folder) return OpenerCommand(target, false, lookups);
#if defined(__APPLE__)
    return OpenerCommand(target, true, lookups);
#else
    return OpenerCommand(ContainingFolder(item.ForChild), false, lookups);
#endif
  }
  if (EqualsAsciiNoCase(verb, "print")) {
    if (isAddress || item.Kind == ItemKind::Folder) return std::nullopt;
    std::optional<std::string> lp = lookups.FindProgram("lp");
    if (!lp) return std::nullopt;
    return Command{*lp, {"lp", target}, Watch::Printing};
  }
  if (EqualsAsciiNoCase(verb, "runas")) {
    // pkexec without a program would start a root shell: only an executable file is elevated.
    if (item.Kind != ItemKind::Executable) return std::nullopt;
    std::optional<std::string> pkexec = lookups.FindProgram("pkexec");
    if (!pkexec) return std::nullopt;
    // pkexec runs the program in a directory of its own choosing: it gets the absolute path.
    std::optional<std::string> program = lookups.Absolute(item.Path);
    if (!program) {
      failure = {0, ENAMETOOLONG};
      return std::nullopt;
    }
    Command c{*pkexec, {"pkexec", *program}, Watch::Elevation};
    if (!ProgramArguments(parameters, c.Argv, failure)) return std::nullopt;
    return c;
  }
  return std::nullopt;
}

std::optional<Failure> HandlerFailure(Watch how, bool exited, int exitCode) {
  switch (how) {
    case Watch::Started:
    case Watch::Editor:
      return std::nullopt;  // a started program's own status is never read
    case Watch::HandOff:
      if (exited && exitCode == 0) return std::nullopt;
      if (exited && exitCode == 2) return Failure{kSeErrFileNotFound, ENOENT};  // the item does not exist
      return NoHandler();  // no program for this kind of item, or it could not start
    case Watch::Printing:
      if (exited && exitCode == 0) return std::nullopt;
      return Failure{0, EIO};
    case Watch::Elevation:
      if (exited && exitCode == 126) return Failure{0, ECANCELED};
      return Failure{0, EACCES};
  }
  return std::nullopt;
}

Failure StartFailure(int error, const std::string& program) {
  if (error != ENOENT) return FailureFromErrno(error);
  const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // Unreadable, or no descriptor left to look: is it there at all?
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) return FailureFromErrno(error);
    return {kSeErrLibraryNotFound, ENOENT};
  }
  char head[2] = {0, 0};
  ssize_t n;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n == 2 && head[0] == '#' && head[1] == '!') return {kSeErrAssociationIncomplete, ENOENT};
  return {kSeErrLibraryNotFound, ENOENT};
}

}  // namespace rkl::platform::posix
