// The rules by which the POSIX shell does what the Windows shell's execute call does: how an
// item is found, which command a verb runs for it, and what a handler's end means. Plain
// functions that return the command to run; starting it is Process.h's job. What they need of
// the system beyond the file an item names (the program search, the environment, the working
// directory) comes through ShellLookups, so that tests can give them a world of their own.
//
// How an item is found (FindItem):
//   - "scheme://..." is an address, as it is written: it is never looked for on disk;
//   - a relative name is looked for in the given directory first (the started program's working
//     directory), then in this process's own;
//   - a bare name (no "/") is, in this order: a file or folder there that is not an executable
//     program (the document the user sees); for open and runas only, a program of that name on
//     PATH; an executable program there;
//   - an item that is nowhere but reads "scheme:..." is an address.
// Verbs (CommandFor; ASCII case ignored, empty means "open"):
//   open     an executable regular file is started directly, its parameters split by the
//            Windows rules; anything else goes to the desktop opener (xdg-open; `open` on macOS);
//   edit     $VISUAL, else $EDITOR (split at blanks), with the file last; else the opener;
//   explore  the opener with the folder, or with the folder that holds the file (macOS:
//            `open -R` shows the file itself);
//   print    `lp` with the file;
//   runas    pkexec with the program's absolute path and its parameters;
//   any other verb has no handler.
// Every handler is given the item so that it cannot read it as an option: a relative name that
// begins with "-" or "+" (an option, or a command for vi and emacs) is given as "./name".
// Codes: item missing 2, directory missing 3, no permission 5, no handler 31, a script whose
// interpreter is missing 27, a program whose loader is missing 32; any other failure leaves
// InstApp 0 and the system's error number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rkl::platform::posix {

inline constexpr std::intptr_t kSeErrFileNotFound = 2;
inline constexpr std::intptr_t kSeErrPathNotFound = 3;
inline constexpr std::intptr_t kSeErrAccessDenied = 5;
inline constexpr std::intptr_t kSeErrAssociationIncomplete = 27;
inline constexpr std::intptr_t kSeErrNoAssociation = 31;
inline constexpr std::intptr_t kSeErrLibraryNotFound = 32;

// What a launch failed with: the shell's code (or 0) and the system's error number.
struct Failure {
  std::intptr_t InstApp = 0;
  std::uint32_t Error = 0;
};

bool operator==(const Failure& a, const Failure& b);

// ENOENT and ENOTDIR: file not found; EACCES and EPERM: access denied; else the number alone.
Failure FailureFromErrno(int error);
Failure NoHandler();

// What the rules need of the system besides the item itself.
struct ShellLookups {
  // An executable file for a program name: a name with a "/" is that file when it is
  // executable; a bare name is searched on PATH. The result is absolute for a PATH search.
  std::function<std::optional<std::string>(const std::string& name)> FindProgram;
  // An environment variable's value.
  std::function<std::optional<std::string>(const char* name)> Variable;
  // The absolute form of a relative path (this process's working directory in front); nothing
  // when that directory cannot be named (deeper than the system's path limit, say).
  std::function<std::optional<std::string>(const std::string& path)> Absolute;
};

// The lookups through this process's environment and file system.
const ShellLookups& ProcessLookups();

enum class ItemKind { Executable, File, Folder, Address };

struct Item {
  ItemKind Kind = ItemKind::File;
  std::string Path;       // where this process finds it
  std::string ForChild;   // how a started program is told about it (its working directory in mind)
  std::string Argv0;      // argv[0] for a program started directly
  int ExecuteError = 0;   // errno of the test whether this process may execute it (0: it may)
  int ReadError = 0;      // errno of the test whether it may read it
};

// A relative name that a program would read as an option or a command ("-x", "+x") as
// "./name"; any other name as it is.
std::string GuardedName(std::string_view name);

// The started program's working directory: missing gives 3, no permission 5.
std::optional<Failure> CheckDirectory(const std::string& directory);

// Whether `name` is an address: an RFC 3986 scheme (a letter, then letters, digits, "+", "-"
// or ".") followed by "://".
bool IsAddress(std::string_view name);

// Whether a bare name is looked for on PATH for the verb: for open (or no verb) and runas.
bool SearchesPath(std::u16string_view verb);

// Finds the item `name` (FILE as given) for a program that will run in `directory`; a bare
// name is looked for on PATH only with `searchPath`.
std::optional<Item> FindItem(const std::string& name, const std::string& directory, bool searchPath,
                             const ShellLookups& lookups, Failure& failure);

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

// The desktop opener with `target` (macOS with `reveal`: the file shown in its folder).
std::optional<Command> OpenerCommand(const std::string& target, bool reveal, const ShellLookups& lookups);

// The command the verb runs for the item, or nothing and why (`failure`).
std::optional<Command> CommandFor(std::u16string_view verb, const Item& item, std::u16string_view parameters,
                                  const ShellLookups& lookups, Failure& failure);

// What a handler that ended with `exitCode` before the launch counted as done means: nothing
// when the launch stands, else the failure. HandOff: xdg-open's 2 is a missing item, any other
// failure no handler. Printing: a failed job is an input/output error. Elevation: pkexec ended
// before it started the program: 126 is a dismissed authorisation (ECANCELED), anything else a
// refused one (EACCES).
std::optional<Failure> HandlerFailure(Watch how, bool exited, int exitCode);

// Why `program` could not be started with `error` (posix_spawn's). ENOENT for a file that is
// there means that what runs it is missing: the interpreter its "#!" line names (27), or the
// loader of a compiled program (32).
Failure StartFailure(int error, const std::string& program);

}  // namespace rkl::platform::posix
