// The rules by which the POSIX shell does what the Windows shell's execute call does: how the
// working directory and an item are found, which command a verb runs for it, where the started
// program stands, and what a handler's end means. Plain functions that answer with an Outcome;
// starting the command is Process.h's job. Every system call they make (stat, access, the
// environment, the working directory, realpath, the first bytes of a file) goes through
// ShellLookups, so that tests can give them a world of their own without a disk.
//
// The working directory (WorkingDirectory): used as given; with %NAME% substitution, a folder
// that exists under its own name is that folder, else its references are replaced.
// How an item is found (ResolveItem, FindItem):
//   - "scheme://..." is an address, as it is written: it is never looked for on disk, and its
//     "%" stays (in a URL it is the address's own encoding);
//   - with %NAME% substitution, an item that exists under its own name is that item; otherwise
//     the references are replaced, and a result longer than kPathLimit bytes names nothing
//     (ENAMETOOLONG);
//   - a relative name is looked for in the given directory first (the started program's working
//     directory), then in this process's own;
//   - a bare name (no "/") is, in this order: a file or folder there that is not an executable
//     program (the document the user sees); for open and runas only, a program of that name on
//     PATH; an executable program there;
//   - an item that is nowhere but reads "scheme:..." is an address.
// Verbs (the table of VerbRules, read by CommandFor and SearchesPath; ASCII case ignored, empty
// means "open"):
//   open     an executable regular file is started directly, its parameters split by the
//            Windows rules; anything else goes to the desktop opener (xdg-open; `open` on macOS);
//   edit     $VISUAL, else $EDITOR (split at blanks), with the file last; else the opener;
//   explore  the opener with the folder, or with the folder that holds the file (macOS:
//            `open -R` shows the file itself);
//   print    `lp` with the file;
//   runas    pkexec with the program's absolute path and its parameters;
//   find and properties have a row but no handler, and any other verb has neither.
// Every handler is given the item so that it cannot read it as an option: a relative name that
// begins with "-" or "+" (an option, or a command for vi and emacs) is given as "./name".
// Codes: item missing 2, directory missing 3, no permission 5, no handler 31, a script whose
// interpreter is missing 27, a program whose loader is missing 32; any other failure leaves
// InstApp 0 and the system's error number.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Outcome.h"
#include "Process.h"
#include <rkl/shell/Shell.h>

namespace rkl::platform::posix {

// The longest path the system takes in one call: a replaced text beyond it names nothing.
inline constexpr std::size_t kPathLimit = PATH_MAX;

// ENOENT and ENOTDIR: file not found; EACCES and EPERM: access denied; else the number alone.
Failure FailureFromErrno(int error);
Failure NoHandler();

// What stat() tells of a file.
struct FileFacts {
  bool Folder = false;
  bool Regular = false;
  bool ExecuteBit = false;  // any of the owner, group and other execute bits
};

// The system calls the rules make. Each answers as the call does, errors as errno values.
struct ShellLookups {
  // stat(): what the path names, or Failure{0, errno}.
  std::function<Outcome<FileFacts>(const std::string& path)> Stat;
  // access() with R_OK or X_OK: 0, else errno.
  std::function<int(const std::string& path, int mode)> Access;
  // An environment variable's value (getenv).
  std::function<std::optional<std::string>(const char* name)> Variable;
  // This process's working directory; nothing when it cannot be named (deeper than the
  // system's path limit, say).
  std::function<std::optional<std::string>()> CurrentDirectory;
  // realpath(): the absolute, resolved form of a path that exists.
  std::function<std::optional<std::string>(const std::string& path)> RealPath;
  // open() and read(): the first `count` bytes of a file (fewer when it is shorter); nothing
  // when it cannot be opened or read.
  std::function<std::optional<std::string>(const std::string& path, std::size_t count)> ReadHead;
};

// The lookups through this process's environment and file system.
const ShellLookups& ProcessLookups();

// An executable file for a program name: a name with a "/" is that file when it is an
// executable regular file; a bare name is searched on PATH (an empty entry is the working
// directory, as the shells read it), and the result is then absolute where it can be named.
std::optional<std::string> FindProgram(const std::string& name, const ShellLookups& lookups);

// The absolute form of a path: a relative one with this process's working directory in front;
// nothing when that directory cannot be named.
std::optional<std::string> Absolute(const std::string& path, const ShellLookups& lookups);

enum class ItemKind { Executable, File, Folder, Address };

struct Item {
  ItemKind Kind = ItemKind::File;
  std::string Path;      // where this process finds it
  std::string ForChild;  // how a started program is told about it (its working directory in mind)
  std::string Argv0;     // argv[0] for a program started directly
  int ExecuteError = 0;  // errno of the test whether this process may execute it (0: it may)
  int ReadError = 0;     // errno of the test whether it may read it
};

// A relative name that a program would read as an option or a command ("-x", "+x") as
// "./name"; any other name as it is.
std::string GuardedName(std::string_view name);

// The started program's working directory: missing gives 3, no permission 5.
Outcome<void> CheckDirectory(const std::string& directory, const ShellLookups& lookups);

// The working directory -d names (as given, UTF-16), checked as CheckDirectory does; with
// `substitute`, %NAME% references replaced unless a folder of that very name exists. Empty
// stays empty: the started program runs where this process does.
Outcome<std::string> WorkingDirectory(std::u16string_view directory, bool substitute,
                                      const ShellLookups& lookups);

// Whether a bare name is looked for on PATH for the verb: its row says so (open, or no verb, and
// runas).
bool SearchesPath(std::u16string_view verb);

// Finds the item `name` (FILE as given) for a program that will run in `directory`; a bare
// name is looked for on PATH only with `searchPath`.
Outcome<Item> FindItem(const std::string& name, const std::string& directory, bool searchPath,
                       const ShellLookups& lookups);

// FindItem for FILE as the request holds it (UTF-16), with %NAME% substitution when asked for.
Outcome<Item> ResolveItem(std::u16string_view file, const std::string& directory, bool substitute,
                          bool searchPath, const ShellLookups& lookups);

// How a started handler's outcome is judged.
enum class Watch {
  Started,    // the program itself: once it runs, the launch is done
  Editor,     // the user's editor: waited for until it ends, in the terminal's foreground
  HandOff,    // the desktop opener, which hands the item on and ends
  Printing,   // lp, which queues the job and ends
  Elevation,  // pkexec, which asks for authorisation and then becomes the program
};

struct Command {
  std::string Program;            // absolute, or relative to this process's working directory
  std::vector<std::string> Argv;  // argv[0] included
  Watch How = Watch::Started;
  // For a file started directly: what the opener gets when the system cannot execute the file
  // after all (a document that carries the executable bit).
  std::optional<std::string> OpenerTarget = std::nullopt;
};

bool operator==(const Command& a, const Command& b);

// The desktop opener with `target` (macOS with `reveal`: the file shown in its folder); no
// handler when there is no opener.
Outcome<Command> OpenerCommand(const std::string& target, bool reveal, const ShellLookups& lookups);

// The command a verb's handler runs for the item, or why there is none. `target` is the item as
// every handler is given it (GuardedName; an address as it is written).
using VerbHandler = Outcome<Command> (*)(const Item& item, const std::string& target,
                                         std::u16string_view parameters,
                                         const ShellLookups& lookups);

// One verb of the POSIX shell: the verb (in lower case), whether a bare name is looked for on
// PATH for it, its handler (none: the verb is refused as having no handler, 31), and what the
// help says of it.
struct VerbRule {
  std::u16string_view Verb;
  bool SearchesPath = false;
  VerbHandler Handler = nullptr;
  std::u16string_view Help;
};

// The verb table, in the order the help lists it; every verb of the Windows shell has a row.
std::span<const VerbRule> VerbRules();

// The row of `verb` (ASCII case ignored; empty is open), or null for a verb without one.
const VerbRule* FindVerbRule(std::u16string_view verb);

// The command the verb runs for the item, or why there is none: the row's handler.
Outcome<Command> CommandFor(std::u16string_view verb, const Item& item,
                            std::u16string_view parameters, const ShellLookups& lookups);

// Where a started program stands (Process.h's placements). One the caller waits for stays in
// this process's session and group, so that Ctrl-C reaches it, and keeps the standard streams;
// one not waited for is detached, its streams let go, so that closing the terminal does not
// end it and `out=$(tolvane ...)` returns when this process ends. pkexec stays in the session
// (its authorisation may be asked on the terminal), its streams let go unless waited for. The
// editor is waited for in any case: in the terminal's foreground when this process holds it
// (`holdsTerminal`), else attached.
Placement PlacementFor(Watch how, bool willWait, bool holdsTerminal);

// What a handler that ended with `exitCode` before the launch counted as done means: success
// when the launch stands, else the failure. HandOff: xdg-open's 2 is a missing item, any other
// failure no handler. Printing: a failed job is an input/output error. Elevation: pkexec ended
// before it started the program: 126 is a dismissed authorisation (ECANCELED), anything else a
// refused one (EACCES).
Outcome<void> HandlerFailure(Watch how, bool exited, int exitCode);

// The command name the kernel gives a process that executes `program`: the last part of the
// file name, at most 15 bytes.
std::string CommandNameOf(const std::string& program);

// Follows the command names a pkexec child shows, one look at a time, to tell whether it has
// become the program. Right after the start the child may still show this process's own name
// (the system names it a moment after it has begun to execute pkexec); then it shows pkexec's
// while the authorisation is asked; any other name, or this process's own after pkexec's, is
// the program. What stays ambiguous: a program whose command name is pkexec's own counts as not
// started, and so does one named like this process that pkexec starts before the child was
// ever seen under pkexec's name.
class ElevationWatch {
 public:
  ElevationWatch(std::string ownName, const std::string& pkexec);
  // One look: `name` is what the child shows now (nothing: it could not be read).
  bool BecameProgram(const std::optional<std::string>& name);

 private:
  std::string Own_;
  std::string Asker_;
  bool Asking_ = false;  // seen under pkexec's name
};

// Why `program` could not be started with `error` (posix_spawn's). ENOENT for a file that is
// there means that what runs it is missing: the interpreter its "#!" line names (27), or the
// loader of a compiled program (32); a file that cannot be read counts as compiled.
Failure StartFailure(int error, const std::string& program, const ShellLookups& lookups);

}  // namespace rkl::platform::posix
