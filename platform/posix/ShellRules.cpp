/*
 * Works out which command line carries out a shell verb on a named item, and turns what later goes
 * wrong into shell errors; it starts no process itself. ResolveItem and FindItem classify a name
 * as a folder, file, executable or address, then CommandFor picks the verb's row in a constant
 * table and its handler builds a Command. The Watch value in that Command links the halves:
 * PlacementFor and HandlerFailure both branch on it. The rules read the file system and
 * environment through the ShellLookups they are handed, whose process-wide instance is built once.
 * Apart from that, only ElevationWatch keeps state between calls.
 */
#include "ShellRules.h"

#include <rkl/shell/Shell.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../UriScheme.h"
#include "../WindowsVerbs.h"
#include "ShellText.h"
#include "Utf.h"

namespace rkl::platform::posix {

namespace {

// Whether `a` is `lower` (in lower case) but for the case of ASCII letters.
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    // Only `a` is folded, so a capital in `lower` could never match: 'R' (82) becomes 'r' (114)
    // and is compared with `lower` as it stands.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

// An empty folder leaves the name relative instead of turning it into "/name". A folder that ends
// in a slash gets no second one: "/" and "bin" give "/bin".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The regular-file test matters because X_OK on a folder means that it may be searched, so a
// folder would otherwise pass for a program.
bool IsExecutableFile(const std::string& path, const ShellLookups& lookups) {
  const Outcome<FileFacts> facts = lookups.Stat(path);
  return facts && facts->Regular && lookups.Access(path, X_OK) == 0;
}

// An executable regular file named `name` in a folder of PATH (an empty entry is the working
// directory, as the shells read it).
std::optional<std::string> FindOnPath(const std::string& name, const ShellLookups& lookups) {
  const std::optional<std::string> path = lookups.Variable("PATH");
  if (!path || name.empty()) return std::nullopt;
  std::string_view rest(*path);
  // Each pass takes the text up to the next colon; without a colon, substr takes all the rest and
  // the loop ends after that entry. "/bin::/opt" is tried as "/bin", "." and "/opt", and a
  // trailing colon adds one more "." at the end.
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    const std::string candidate = JoinPath(folder.empty() ? std::string(".") : folder, name);
    if (IsExecutableFile(candidate, lookups)) {
      // A hit through a relative entry holds only for this process's working directory, so it is
      // made absolute for a child that may run elsewhere. If that fails, the relative path is
      // still returned.
      if (candidate[0] == '/') return candidate;
      if (std::optional<std::string> absolute = lookups.RealPath(candidate)) return absolute;
      return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

// ERANGE means the buffer is too small, so it doubles (256, 512, 1024 and so on) until the path
// fits. Any other error, such as a working directory that has been removed, ends the search with
// nothing.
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

// The outcome of looking at one candidate path.
enum class Probe { Found, Missing, Denied };

// Fills `item` with the kind and access errors but not its paths, which the caller sets because
// they depend on how the name was reached. `error` is written only when the result is not Found.
Probe Inspect(const std::string& path, const ShellLookups& lookups, Item& item, int& error) {
  const Outcome<FileFacts> facts = lookups.Stat(path);
  if (!facts) {
    error = static_cast<int>(facts.Error().Error);
    // These errors mean that the name leads to no item. Others, such as EACCES on a parent folder,
    // leave open whether it exists and count as Denied.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP)
      return Probe::Missing;
    return Probe::Denied;
  }
  // The kind follows the mode bits, not this user's rights. A program that this user may not run
  // is still an Executable, and its ExecuteError lets OpenItem report the refusal instead of
  // treating it as a document.
  if (facts->Folder) {
    item.Kind = ItemKind::Folder;
  } else if (facts->Regular && facts->ExecuteBit) {
    item.Kind = ItemKind::Executable;
  } else {
    item.Kind = ItemKind::File;
  }
  item.ExecuteError = lookups.Access(path, X_OK);
  item.ReadError = lookups.Access(path, R_OK);
  return Probe::Found;
}

// Splits at blanks and tabs only; quotes and backslashes have no meaning here. Runs of blanks give
// no empty words, and a text of blanks alone gives an empty list.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected.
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
  // Trailing slashes go first, or "/a/b/" would yield "/a/b" instead of "/a". A name without a
  // slash gives ".", and "/notes" gives "/".
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  folder.resize(slash);
  return folder;
}

// Appends the parameters, split by the Windows rules, to `argv`.
Outcome<void> ProgramArguments(std::u16string_view parameters, std::vector<std::string>& argv) {
  // The split is complete before anything is appended, so `argv` is unchanged when the parameters
  // are refused.
  std::optional<std::vector<std::u16string>> split = SplitWindowsArguments(parameters);
  if (!split) return Failure{0, EINVAL};  // no single reading of the parameters
  for (const std::u16string& a : *split) argv.push_back(ToUtf8(a));
  return {};
}

// The text with its %NAME% references replaced by the environment's values; nothing when the
// result would be longer than kPathLimit bytes.
std::optional<std::string> Substituted(std::u16string_view text, const ShellLookups& lookups) {
  const EnvironmentLookup variable =
      [&lookups](std::u16string_view name) -> std::optional<std::u16string> {
    const std::string key = ToUtf8(name);
    // getenv would read "A=B" as the variable A with a value that begins "B=".
    if (key.find('=') != std::string::npos || key.find('\0') != std::string::npos)
      return std::nullopt;
    const std::optional<std::string> value = lookups.Variable(key.c_str());
    if (!value) return std::nullopt;
    return FromUtf8(*value);
  };
  // A code unit is at least one byte of UTF-8: the unit count bounds the work.
  const std::optional<std::u16string> expanded = ExpandEnvironmentReferences(text, variable,
                                                                             kPathLimit);
  // The expansion is limited in code units, which can take more than one byte each: "é" is one
  // unit but two bytes. The byte length is therefore checked again before converting.
  if (!expanded || Utf8Length(*expanded) > kPathLimit) return std::nullopt;
  return ToUtf8(*expanded);
}

// Any failure of Stat counts as absent, including a denied one.
bool Exists(const std::string& path, const ShellLookups& lookups) {
  return !path.empty() && static_cast<bool>(lookups.Stat(path));
}

// Binds each lookup to its system call. Failures come back as values, so the rules above never
// read errno for a lookup.
ShellLookups MakeProcessLookups() {
  ShellLookups lookups;
  lookups.Stat = [](const std::string& path) -> Outcome<FileFacts> {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Failure{0, static_cast<std::uint32_t>(errno)};
    // The last field is true when any of the owner, group or other execute bits is set; whether
    // this user may execute the file is the separate question that Access answers.
    return FileFacts{S_ISDIR(st.st_mode), S_ISREG(st.st_mode), (st.st_mode & 0111) != 0};
  };
  lookups.Access = [](const std::string& path, int mode) {
    // Gives 0 for granted and the errno value otherwise, which is what ExecuteError and ReadError
    // hold.
    return ::access(path.c_str(), mode) == 0 ? 0 : errno;
  };
  lookups.Variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  lookups.CurrentDirectory = CurrentDirectory;
  lookups.RealPath = [](const std::string& path) -> std::optional<std::string> {
    // With a null buffer realpath allocates the result, which has to be released with free once it
    // is copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
  };
  lookups.ReadHead = [](const std::string& path, std::size_t count) -> std::optional<std::string> {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, O_NOCTTY keeps
    // a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string head(count, '\0');
    ssize_t n;
    do {
      n = ::read(fd, head.data(), head.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0) return std::nullopt;
    // A file shorter than `count` gives a shorter string and an empty file an empty one, so
    // callers must not assume that `count` bytes came back.
    head.resize(static_cast<std::size_t>(n));
    return head;
  };
  return lookups;
}

}  // namespace

bool operator==(const Command& a, const Command& b) {
  return a.Program == b.Program && a.Argv == b.Argv && a.How == b.How &&
         a.OpenerTarget == b.OpenerTarget;
}

// The first field is the shell's error code and the second keeps the errno value. Errors without a
// shell counterpart get 0 as their code, so the errno value is then the only information.
Failure FailureFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return {ShellCode(ShellError::FileNotFound), static_cast<std::uint32_t>(error)};
    case EACCES:
    case EPERM: return {ShellCode(ShellError::AccessDenied), static_cast<std::uint32_t>(error)};
    default: return {0, static_cast<std::uint32_t>(error)};
  }
}

Failure NoHandler() { return {ShellCode(ShellError::NoAssociation), 0}; }

// The table is built on the first call, which the language makes safe across threads, and the
// reference stays valid until the program's static objects are destroyed.
const ShellLookups& ProcessLookups() {
  static const ShellLookups lookups = MakeProcessLookups();
  return lookups;
}

// As in a shell, a name with a slash is taken as a path and not looked up on PATH. It is returned
// as given, so the result can be relative.
std::optional<std::string> FindProgram(const std::string& name, const ShellLookups& lookups) {
  if (name.find('/') == std::string::npos) return FindOnPath(name, lookups);
  if (IsExecutableFile(name, lookups)) return name;
  return std::nullopt;
}

// Only puts the working directory in front; "..", "." and symbolic links stay. In "/home/u",
// "../a" becomes "/home/u/../a". Nothing is returned only when the working directory cannot be
// read.
std::optional<std::string> Absolute(const std::string& path, const ShellLookups& lookups) {
  if (!path.empty() && path[0] == '/') return path;
  std::optional<std::string> here = lookups.CurrentDirectory();
  if (!here) return std::nullopt;
  return JoinPath(*here, path);
}

// A leading "-" or "+" would be read as an option by many programs, so "-n.txt" becomes
// "./-n.txt", which is the same file. Applying it twice changes nothing more, which matters
// because FindItem, CommandFor and OpenerCommand all apply it.
std::string GuardedName(std::string_view name) {
  if (!name.empty() && (name[0] == '-' || name[0] == '+')) return "./" + std::string(name);
  return std::string(name);
}

// An empty directory means that none was given and passes. Otherwise it must exist, be a folder
// and be searchable, since entering a folder needs X_OK. A missing folder is reported as
// PathNotFound, unlike a missing item, which is FileNotFound.
Outcome<void> CheckDirectory(const std::string& directory, const ShellLookups& lookups) {
  if (directory.empty()) return {};
  const Outcome<FileFacts> facts = lookups.Stat(directory);
  if (!facts) {
    const std::uint32_t error = facts.Error().Error;
    if (error == EACCES || error == EPERM)
      return Failure{ShellCode(ShellError::AccessDenied), error};
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP) {
      return Failure{ShellCode(ShellError::PathNotFound), error};
    }
    return Failure{0, error};
  }
  if (!facts->Folder) return Failure{ShellCode(ShellError::PathNotFound), ENOTDIR};
  if (const int error = lookups.Access(directory, X_OK); error != 0) {
    return Failure{ShellCode(ShellError::AccessDenied), static_cast<std::uint32_t>(error)};
  }
  return {};
}

Outcome<std::string> WorkingDirectory(std::u16string_view directory, bool substitute,
                                      const ShellLookups& lookups) {
  std::string folder = ToUtf8(directory);
  // A folder that exists under its literal name wins over the expansion, so a folder really called
  // "%TEMP%" stays reachable. The environment is consulted only if a "%" is present and the
  // literal name is not found.
  if (substitute && directory.find(u'%') != std::u16string_view::npos && !Exists(folder, lookups)) {
    std::optional<std::string> expanded = Substituted(directory, lookups);
    if (!expanded) return Failure{0, ENAMETOOLONG};
    folder = std::move(*expanded);
  }
  if (Outcome<void> checked = CheckDirectory(folder, lookups); !checked) return checked.Error();
  return folder;
}

// Path names the item as seen from this process, while ForChild names it from the child's working
// directory, and Argv0 is what a started program gets as its own name. With directory "sub" and
// name "a.txt" found there, Path is "sub/a.txt" and ForChild is "a.txt".
Outcome<Item> FindItem(const std::string& name, const std::string& directory, bool searchPath,
                       const ShellLookups& lookups) {
  const Failure notFound{ShellCode(ShellError::FileNotFound), ENOENT};
  if (name.empty()) return notFound;
  Item item;
  // A name with an authority part is taken as an address without a look at the disk, so it
  // succeeds whether or not anything answers there.
  if (HasAuthority(std::string_view(name))) {
    item.Kind = ItemKind::Address;
    item.Path = item.ForChild = name;
    return item;
  }
  if (name[0] == '/') {
    int error = 0;
    const Probe p = Inspect(name, lookups, item, error);
    if (p == Probe::Found) {
      item.Path = item.ForChild = item.Argv0 = name;
      return item;
    }
    if (p == Probe::Denied) return FailureFromErrno(error);
    return notFound;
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
  // Without a given directory this path stays empty and the loop skips it, which leaves only the
  // process's own working directory.
  candidates[0].Path = directory.empty() ? std::string() : JoinPath(directory, name);
  candidates[1].Path = name;
  bool denied = false;
  int deniedError = 0;
  for (Candidate& c : candidates) {
    if (c.Path.empty()) continue;
    c.Seen = Inspect(c.Path, lookups, c.Found, c.Error);
    // Only the first denial is kept. It is reported at the very end, after every other reading of
    // the name has failed.
    if (c.Seen == Probe::Denied && !denied) {
      denied = true;
      deniedError = c.Error;
    }
  }
  // The candidate at `index` as the item, named for the child.
  auto take = [&](int index) -> Outcome<Item> {
    Item found = candidates[index].Found;
    found.Path = candidates[index].Path;
    // An item found only in this process's directory needs an absolute name: if the child runs in
    // "/srv", a plain "a.txt" would there mean "/srv/a.txt".
    if (index == 0 || directory.empty()) {
      // The same base as the child's working directory: the name as it is.
      found.ForChild = GuardedName(name);
    } else {
      std::optional<std::string> absolute = Absolute(name, lookups);
      if (!absolute)
        return Failure{0, ENAMETOOLONG};  // this process's working directory cannot be named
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
      // The order shows with the name "make": a folder "make" in either directory is taken, but an
      // executable "make" there waits until PATH has been searched.
      if (candidates[i].Seen == Probe::Found && candidates[i].Found.Kind != ItemKind::Executable)
        return take(i);
    }
    if (searchPath) {
      if (std::optional<std::string> onPath = FindProgram(name, lookups)) {
        item.Kind = ItemKind::Executable;
        item.Path = item.ForChild = *onPath;
        // The program sees the name as it was typed, as it would from a shell, while Path holds
        // where it was found.
        item.Argv0 = name;
        return item;
      }
    }
  }
  // Reached by names with a slash, and by bare names whose only match so far is a program in one
  // of the two directories. The given directory again comes before the process's own.
  for (int i = 0; i < 2; ++i) {
    if (candidates[i].Seen == Probe::Found) return take(i);
  }
  // A name with a scheme but no authority can also be a legal file name, so it counts as an
  // address only once no such file has been found.
  if (HasScheme(std::string_view(name))) {
    item.Kind = ItemKind::Address;
    item.Path = item.ForChild = name;
    return item;
  }
  if (denied) return FailureFromErrno(deniedError);
  return notFound;
}

Outcome<Item> ResolveItem(std::u16string_view file, const std::string& directory, bool substitute,
                          bool searchPath, const ShellLookups& lookups) {
  const std::string given = ToUtf8(file);
  // An address keeps its "%": in a URL it is the address's own encoding.
  if (!substitute || HasAuthority(std::string_view(given)) ||
      file.find(u'%') == std::u16string_view::npos) {
    return FindItem(given, directory, searchPath, lookups);
  }
  // What exists under its own name is that item ("%SHELL%" may be a file's name).
  Outcome<Item> literal = FindItem(given, directory, searchPath, lookups);
  // A literal result of kind Address says nothing about existence, so the expanded text still gets
  // its turn; a found file or folder settles the matter.
  if (literal && literal->Kind != ItemKind::Address) return literal;
  const std::optional<std::string> expanded = Substituted(file, lookups);
  if (!expanded) return Failure{0, ENAMETOOLONG};
  // If the expansion changed nothing, the first result stands, be it an address or a failure, and
  // the same search is not repeated.
  if (*expanded == given) return literal;
  return FindItem(*expanded, directory, searchPath, lookups);
}

// The opener's full path is the Program, while its short name is the first argument. The HandOff
// mark means that the opener's exit status is later judged by HandlerFailure.
Outcome<Command> OpenerCommand(const std::string& target, bool reveal,
                               const ShellLookups& lookups) {
#if defined(__APPLE__)
  std::optional<std::string> opener = FindProgram("open", lookups);
  if (!opener) return NoHandler();
  Command c{*opener, {"open"}, Watch::HandOff};
  if (reveal) c.Argv.push_back("-R");
  c.Argv.push_back(GuardedName(target));
  return c;
#else
  (void)reveal;
  std::optional<std::string> opener = FindProgram("xdg-open", lookups);
  if (!opener) return NoHandler();
  return Command{*opener, {"xdg-open", GuardedName(target)}, Watch::HandOff};
#endif
}

namespace {

// The verbs' handlers, the rows of kVerbRules.

Outcome<Command> OpenItem(const Item& item, const std::string& target,
                          std::u16string_view parameters, const ShellLookups& lookups) {
  if (item.Kind == ItemKind::Executable) {
    if (item.ExecuteError != 0) return FailureFromErrno(item.ExecuteError);
    // This is the only handler that fills the fourth field, OpenerTarget, with the item's name in
    // the form the opener would take. The parameters are appended after Argv0 and are used only
    // for programs.
    Command c{item.Path, {item.Argv0}, Watch::Started, target};
    if (Outcome<void> split = ProgramArguments(parameters, c.Argv); !split) return split.Error();
    return c;
  }
  // An unreadable file or folder is refused here, before the opener runs, so that the caller gets
  // the precise error. Addresses have no read check to consult.
  if (item.Kind != ItemKind::Address && item.ReadError != 0)
    return FailureFromErrno(item.ReadError);
  return OpenerCommand(target, false, lookups);
}

Outcome<Command> EditItem(const Item& item, const std::string& target, std::u16string_view,
                          const ShellLookups& lookups) {
  if (item.Kind == ItemKind::Address) return NoHandler();
  // An unset or blank VISUAL falls through to EDITOR. A variable that names a program which cannot
  // be found ends in NoHandler instead, so EDITOR is not tried after a VISUAL that fails.
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const std::optional<std::string> value = lookups.Variable(variable);
    if (!value) continue;
    std::vector<std::string> words = SplitWords(*value);
    if (words.empty()) continue;
    std::optional<std::string> program = FindProgram(words[0], lookups);
    if (!program) return NoHandler();
    // The variable may carry options: "vi -n" gives the arguments "vi", "-n" and then the item.
    // The program must be looked up before this line, because `words` is moved from here.
    Command c{*program, std::move(words), Watch::Editor};
    c.Argv.push_back(target);
    return c;
  }
  return OpenerCommand(target, false, lookups);
}

Outcome<Command> ExploreItem(const Item& item, const std::string& target, std::u16string_view,
                             const ShellLookups& lookups) {
  if (item.Kind == ItemKind::Address) return NoHandler();
  if (item.Kind == ItemKind::Folder) return OpenerCommand(target, false, lookups);
#if defined(__APPLE__)
  return OpenerCommand(target, true, lookups);
#else
  // The opener is given the parent folder, relative to the child's directory like ForChild itself:
  // "docs/a.txt" gives "docs" and "a.txt" gives ".".
  return OpenerCommand(ContainingFolder(item.ForChild), false, lookups);
#endif
}

Outcome<Command> PrintItem(const Item& item, const std::string& target, std::u16string_view,
                           const ShellLookups& lookups) {
  // Anything else passes, also a file with an execute bit, since a script can be printed like any
  // other text.
  if (item.Kind == ItemKind::Address || item.Kind == ItemKind::Folder) return NoHandler();
  std::optional<std::string> lp = FindProgram("lp", lookups);
  if (!lp) return NoHandler();
  return Command{*lp, {"lp", target}, Watch::Printing};
}

Outcome<Command> ElevateItem(const Item& item, const std::string&, std::u16string_view parameters,
                             const ShellLookups& lookups) {
  // pkexec without a program would start a root shell: only an executable file is elevated.
  if (item.Kind != ItemKind::Executable) return NoHandler();
  std::optional<std::string> pkexec = FindProgram("pkexec", lookups);
  if (!pkexec) return NoHandler();
  // pkexec runs the program in a directory of its own choosing: it gets the absolute path.
  std::optional<std::string> program = Absolute(item.Path, lookups);
  if (!program) return Failure{0, ENAMETOOLONG};
  // The arguments are "pkexec", the absolute path, then the split parameters. As the path begins
  // with "/", pkexec cannot take it for one of its own options.
  Command c{*pkexec, {"pkexec", *program}, Watch::Elevation};
  if (Outcome<void> split = ProgramArguments(parameters, c.Argv); !split) return split.Error();
  return c;
}

#if defined(__APPLE__)
// These are macros, not constants, because adjacent string literals join only as literals; that
// lets the help texts in the table name the platform's own opener.
#define TOLVANE_OPENER u"open"
#define TOLVANE_EXPLORE_HELP                                                                    \
  u"Shows the folder FILE, or the file FILE in its folder, through the desktop's opener, open " \
  u"(-R)."
#else
#define TOLVANE_OPENER u"xdg-open"
#define TOLVANE_EXPLORE_HELP \
  u"Shows the folder FILE, or the folder that holds the file FILE, through the desktop's opener."
#endif

// The verbs the help lists, in its order: those carried out, then those refused.
constexpr VerbRule kVerbRules[] = {
    {u"open", true, OpenItem,
     u"Starts FILE directly when it is an executable program; any other item, a document, a "
     u"folder or an address, goes to the desktop's opener, " TOLVANE_OPENER u". A name without "
     u"a \"/\" is a document or folder in the working folder first, else a program on PATH, "
     u"else a program in the working folder."},
    {u"edit", false, EditItem,
     u"Opens FILE in the editor that $VISUAL names, else $EDITOR, and waits until the editor "
     u"ends, also when no wait was asked for. Without either variable the desktop's opener "
     u"opens it."},
    {u"explore", false, ExploreItem, TOLVANE_EXPLORE_HELP},
    {u"print", false, PrintItem, u"Prints the document FILE with lp."},
    {u"runas", true, ElevateItem,
     u"Starts the program FILE with the administrator's rights through pkexec, which asks for "
     u"authorisation first. Only a program is started this way."},
    {u"find", false, nullptr, u"Refused: there is no search window to start here."},
    {u"properties", false, nullptr, u"Refused: there is no properties window to show here."},
};

#undef TOLVANE_OPENER
#undef TOLVANE_EXPLORE_HELP

// Every verb of the Windows shell has its row, so that each verb a help names means something
// here, if only a refusal.
constexpr bool HasRowForEveryWindowsVerb() {
  // Runs at compile time and compares the verbs exactly, so a row whose spelling or case differs
  // from the Windows list stops the build.
  for (const ShellVerb& verb : kWindowsShellVerbs) {
    bool found = false;
    for (const VerbRule& rule : kVerbRules) found = found || rule.Verb == verb.Verb;
    if (!found) return false;
  }
  return true;
}
static_assert(HasRowForEveryWindowsVerb(), "a verb of the Windows shell has no row here");

// The table as the help reads it.
constexpr auto kShellVerbs = [] {
  std::array<ShellVerb, std::size(kVerbRules)> verbs{};
  for (std::size_t i = 0; i < verbs.size(); ++i) {
    // The third field tells the help whether the verb is carried out; a row with a null handler is
    // listed as refused.
    verbs[i] = {kVerbRules[i].Verb, kVerbRules[i].Help, kVerbRules[i].Handler != nullptr};
  }
  return verbs;
}();

}  // namespace

std::span<const VerbRule> VerbRules() { return kVerbRules; }

const VerbRule* FindVerbRule(std::u16string_view verb) {
  // An empty verb means the default one, so "open" has to remain the first row of the table.
  if (verb.empty()) return &kVerbRules[0];  // open
  for (const VerbRule& rule : kVerbRules) {
    if (EqualsAsciiNoCase(verb, rule.Verb)) return &rule;
  }
  return nullptr;
}

// Unknown verbs answer false, which does no harm to the outcome because CommandFor refuses them
// anyway.
bool SearchesPath(std::u16string_view verb) {
  const VerbRule* rule = FindVerbRule(verb);
  return rule != nullptr && rule->SearchesPath;
}

Outcome<Command> CommandFor(std::u16string_view verb, const Item& item,
                            std::u16string_view parameters, const ShellLookups& lookups) {
  const VerbRule* rule = FindVerbRule(verb);
  // An unknown verb and a listed but refused one end in the same failure; only the help tells them
  // apart.
  if (rule == nullptr || rule->Handler == nullptr) return NoHandler();
  // Every handler gets the item in this form.
  const std::string target = item.Kind == ItemKind::Address ? item.ForChild
                                                            : GuardedName(item.ForChild);
  return rule->Handler(item, target, parameters, lookups);
}

// Editor ignores `willWait`, since an editor is waited for in any case, and takes the foreground
// only when there is a terminal to hold. Elevation stays attached even without a wait, but then
// without streams. The rest follow `willWait` alone: printing without a wait is Detached.
Placement PlacementFor(Watch how, bool willWait, bool holdsTerminal) {
  switch (how) {
    case Watch::Editor: return holdsTerminal ? Placement::Foreground : Placement::Attached;
    case Watch::Elevation:
      return willWait ? Placement::Attached : Placement::AttachedWithoutStreams;
    case Watch::Started:
    case Watch::HandOff:
    case Watch::Printing: break;
  }
  return willWait ? Placement::Attached : Placement::Detached;
}

// `exitCode` counts only when `exited` is true, so a handler that ended in another way falls to
// its case's general failure.
Outcome<void> HandlerFailure(Watch how, bool exited, int exitCode) {
  switch (how) {
    case Watch::Started:
    case Watch::Editor: return {};  // a started program's own status is never read
    case Watch::HandOff:
      if (exited && exitCode == 0) return {};
      if (exited && exitCode == 2)
        return Failure{ShellCode(ShellError::FileNotFound), ENOENT};  // the item does not exist
      return NoHandler();  // no program for this kind of item, or it could not start
    case Watch::Printing:
      if (exited && exitCode == 0) return {};
      return Failure{0, EIO};
    case Watch::Elevation:
      // pkexec exits with 126 when the user dismisses the authentication dialog, which is reported
      // as a cancellation. Every other ending here is a denial, even exit code 0, so this case
      // never reports success.
      if (exited && exitCode == 126) return Failure{0, ECANCELED};
      return Failure{0, EACCES};
  }
  return {};
}

// Linux keeps at most 15 bytes of a process's command name, so a longer file name is cut to
// compare equal: "/usr/bin/xdg-desktop-portal" gives "xdg-desktop-por".
std::string CommandNameOf(const std::string& program) {
  const std::size_t slash = program.find_last_of('/');
  std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  if (name.size() > 15) name.resize(15);
  return name;
}

// `ownName` is stored as given, so it must already be in the form in which the names passed to
// BecameProgram arrive; only the name of pkexec is cut here.
ElevationWatch::ElevationWatch(std::string ownName, const std::string& pkexec)
    : Own_(std::move(ownName)), Asker_(CommandNameOf(pkexec)) {}

// Expects the child's successive names in order and remembers whether pkexec has been seen. For a
// process named "app", the names "app", "pkexec", "tool" answer false, false, true. An unknown
// name decides nothing.
bool ElevationWatch::BecameProgram(const std::optional<std::string>& name) {
  if (!name) return false;
  if (*name == Asker_) {
    Asking_ = true;
    return false;
  }
  // Once pkexec has been seen, any other name is the program, even one equal to this process's
  // own. Before that, a name other than our own also counts, in case the pkexec stage passed
  // between two looks.
  return Asking_ || *name != Own_;
}

// Starting a file can fail with ENOENT although the file exists, when its interpreter or loader is
// missing. The first two bytes tell the cases apart: "#!" marks a script whose interpreter is
// absent, and anything else is reported as a missing library. Other errors are translated
// directly.
Failure StartFailure(int error, const std::string& program, const ShellLookups& lookups) {
  if (error != ENOENT) return FailureFromErrno(error);
  const std::optional<std::string> head = lookups.ReadHead(program, 2);
  if (!head) {
    // Unreadable, or no descriptor left to look: is it there at all?
    if (!lookups.Stat(program)) return FailureFromErrno(error);
    return {ShellCode(ShellError::DllNotFound), ENOENT};
  }
  if (*head == "#!") return {ShellCode(ShellError::AssociationIncomplete), ENOENT};
  return {ShellCode(ShellError::DllNotFound), ENOENT};
}

}  // namespace rkl::platform::posix

namespace rkl::platform {

// The span refers to a constant table with static storage, so callers may keep it.
std::span<const ShellVerb> ShellVerbs() { return posix::kShellVerbs; }

}  // namespace rkl::platform
