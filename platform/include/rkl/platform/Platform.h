// What the program needs of its operating system, named once (the shell, which starts
// programs, has a header and a target of its own: rkl/platform/Shell.h). platform/win32 implements
// it with the Win32 API, platform/posix with POSIX calls; CMake links exactly one of them. Nothing
// here includes a system header, so portable code compiles the same way everywhere.
//
// Texts cross this boundary as UTF-16 (std::u16string); the implementations convert to and
// from the system's own encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rkl::platform {

// ---------------------------------------------------------------------------------------------
// Process start-up data

// Hands the C++ entry point's arguments to the layer. main() calls it before anything else.
// Windows ignores them (it reads its own UTF-16 command line); POSIX keeps them, because the
// system has no raw command line of its own.
void Initialize(int argc, char** argv);

// The process's raw command line as one text, program path first. Windows: GetCommandLineW.
// POSIX: argv joined with blanks, each piece that contains a blank put in double quotes - a text
// to read, not to split: the arguments are ArgumentList().
std::u16string RawCommandLine();

// The platform's own argument list, program path at index 0, already unquoted.
std::vector<std::u16string> ArgumentList();

// Full path of the running program's executable file.
std::u16string ExecutablePath();

// The character that separates folders in ExecutablePath(): '\\' on Windows, '/' on POSIX.
char16_t PathSeparator();

// Tests: make RawCommandLine(), ArgumentList() and ExecutablePath() return the given values
// instead of the process's own, until the override is cleared. Not for program code.
void SetStartupDataOverride(std::u16string rawCommandLine, std::vector<std::u16string> arguments,
                            std::u16string executablePath);
void ClearStartupDataOverride();

// The process exit status for a program-wide ExitCode. Windows keeps all 32 bits. POSIX keeps
// only the low 8 bits, and a non-zero code whose low 8 bits are 0 becomes 1, so that a failure
// never reads as success.
int ToProcessExitStatus(std::int32_t exitCode);

// ---------------------------------------------------------------------------------------------
// System identity, for the "%OSShort%" and "%OS%" placeholders: "Win" / "Windows" on Windows,
// "Linux" / "Linux" on Linux, "macOS" / "macOS" on a Mac.
std::u16string_view OSShortName();
std::u16string_view OSName();

// ---------------------------------------------------------------------------------------------
// Text and locale

// Full Unicode case mapping of every character (Windows: CharUpperBuffW / CharLowerBuffW).
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);

// The decimal separator of the user's locale (Windows: GetLocaleInfoW LOCALE_SDECIMAL; POSIX:
// LC_NUMERIC of the environment's locale). Read once, on first use.
char16_t DecimalSeparator();

struct LocalDateTime {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// A moment of the system clock: seconds and nanoseconds since 1970-01-01 00:00 UTC. Reading it
// is cheap; turning it into the local calendar needs the time-zone rules (on POSIX a file read),
// which LocalDateTimeOf does.
struct ClockTime {
  std::int64_t Seconds = 0;
  std::int32_t Nanoseconds = 0;  // 0..999,999,999
};
ClockTime CurrentClockTime();
LocalDateTime LocalDateTimeOf(ClockTime moment);
// LocalDateTimeOf(CurrentClockTime()).
LocalDateTime CurrentLocalDateTime();

// ---------------------------------------------------------------------------------------------
// Errors

// The operating system's last-error code of the calling thread. Windows: GetLastError. POSIX:
// the layer's own last-error slot, which a platform call of this layer sets (to errno) only when
// it fails, so that unrelated library calls that touch errno never show up as an error.
std::uint32_t LastErrorCode();
void SetLastErrorCode(std::uint32_t code);

// The system's message text for an error code, in the user's default language, with trailing
// characters of code 0 to 32 and full stops removed. Empty when the system has no text for it.
std::u16string SystemErrorText(std::uint32_t code);

// ---------------------------------------------------------------------------------------------
// Console (standard output)

struct ConsoleInfo {
  bool IsConsole = false;           // the output handle is a console (POSIX: a terminal)
  std::uint16_t Attributes = 0x07;  // its text attributes at the time of the query
  // The environment asks for text without colours: NO_COLOR set to a non-empty value (both
  // systems), or on POSIX TERM=dumb. The console stays a console; the program just sets no
  // colours on it.
  bool ColorsOff = false;
  // A line break written while colours are in force carries the background onto the new line
  // (a scrolling terminal fills it with the background in force), so the colours go back to the
  // start state before each one. POSIX terminals; a Windows console is left as it is.
  bool ResetBeforeLineBreak = false;
};

// Queries the standard output handle once, and with it the environment's colour settings:
// Windows GetStdHandle + GetConsoleScreenBufferInfo, POSIX isatty.
ConsoleInfo QueryConsole();

// The planes of an attribute word that the program chose itself (a colour the markup names);
// a plane it did not choose stands for the console's start colour.
inline constexpr std::uint8_t kOwnForeground = 1;
inline constexpr std::uint8_t kOwnBackground = 2;

// Sets the console's text attributes (bits 0-3 foreground, 4-7 background, as the Windows
// console encodes them). Windows sets the word as it is. POSIX writes an ANSI SGR sequence:
// a plane in `ownPlanes` as its colour, the other planes as the terminal's default colours
// (39 / 49), so that the start state is the terminal's own. Does nothing when standard output
// is not a console. (Whether colours are wanted at all is the console unit's decision, made from
// ConsoleInfo::ColorsOff.)
void SetConsoleAttributes(std::uint16_t attributes, std::uint8_t ownPlanes);

// Writes text to standard output: to a Windows console with WriteConsoleW. Redirected output
// on Windows is in the console's output code page (a character it lacks becomes its default
// character), or UTF-8 when the process has no console at all; POSIX writes UTF-8, each "\r\n"
// as "\n". Returns false when the write fails (the last-error code is then set); a closed pipe
// never kills the process. Writes what BufferStdout holds first.
bool WriteStdout(std::u16string_view text);

// Standard output held back and written in one go: BufferStdout adds text to what is held (on
// POSIX already as UTF-8, a "\r\n" split between two pieces included; on Windows as UTF-16,
// converted as one text when written, so a surrogate pair split between two pieces stays one
// character); FlushStdout writes it all as WriteStdout does and empties the buffer, also when
// the write fails. BufferedStdoutSize is the size held, in the units of that form.
void BufferStdout(std::u16string_view text);
std::size_t BufferedStdoutSize();
bool FlushStdout();

// Writes text to standard error at once (nothing is held back): POSIX in UTF-8, each "\r\n" as
// "\n"; Windows to a console with WriteConsoleW, and redirected in the console's output code
// page as WriteStdout writes. Returns false when the write fails (the last-error code is then
// set). Nothing else in the layer writes there; call FlushStdout first to keep the order of
// what both reach a terminal in.
bool WriteStderr(std::u16string_view text);

// The console output code page (Windows GetConsoleOutputCP / SetConsoleOutputCP; 0 when the
// process has no console). POSIX has none: it reports 65001 and accepts only that.
std::uint32_t GetOutputCodePage();
bool SetOutputCodePage(std::uint32_t codePage);

}  // namespace rkl::platform
