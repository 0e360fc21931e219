// TRKCmdLineParser: a general-purpose command-line parser. It captures the process's arguments
// at construction, keeps a registry of options (short and long names, value requirement, help
// text, category), classifies and resolves the arguments in Parse, answers queries on the
// outcome and lays out the options section of a help text.
//
// Syntax: short options begin with a prefix character (kShortOptionPrefixes), long options with
// "--"; a value follows "=" or is the next plain or quoted argument; the stop marker ("--" by
// default) ends option parsing; blanks separate arguments and double quotes group them (the
// quotes stay part of the argument).
//
// All texts are UTF-16; lengths and positions count UTF-16 code units. Nothing in the parser
// throws for bad input: every problem on the command line becomes a TClpError record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rkl {

using TArgv = std::vector<std::u16string>;

// --- Constants of the syntax -------------------------------------------------------------------
inline constexpr std::u16string_view kClpLineBreak = u"\r\n";
inline constexpr std::u16string_view kClpLongOptionPrefix = u"--";
inline constexpr char16_t kClpValueSeparator = u'=';
inline constexpr std::u16string_view kClpDefaultStopMarker = u"--";
inline constexpr std::u16string_view kClpDefaultValuePlaceholder = u"ARG";
inline constexpr char16_t kClpQuote = u'"';
// The error of a command line refused for its quotes (see RefuseAmbiguousQuotes).
inline constexpr std::u16string_view kClpAmbiguousQuotesMessage =
    u"Ambiguous quoting: the argument ends at a quote after an odd number of backslashes (to end "
    u"it there, double the backslashes or leave out a trailing one)";
// The message of the error recorded for an option that needs a value and has none.
inline constexpr std::u16string_view kClpOptionRequiresValue = u"Option requires value";

// The characters that begin a short option: a constant of the build. Windows also accepts "/"
// (as in /?); on POSIX every absolute path begins with "/", so there a leading "/" would turn a
// file name such as /home/me/a.pdf into an option, and "-" is the only prefix. The parser is
// built with the set of the system it runs on; tests build it with either set.
inline constexpr std::u16string_view kWindowsShortOptionPrefixes = u"-/";
inline constexpr std::u16string_view kPosixShortOptionPrefixes = u"-";
#ifdef _WIN32
inline constexpr std::u16string_view kShortOptionPrefixes = kWindowsShortOptionPrefixes;
#else
inline constexpr std::u16string_view kShortOptionPrefixes = kPosixShortOptionPrefixes;
#endif

// --- Enumerations ------------------------------------------------------------------------------
enum TClpValueRequirement : std::uint8_t { vrNone, vrRequired, vrOptional };

// Which names an option record carries. A fresh record holds nkNone until a name is stored.
enum TClpNameKind : std::uint8_t { nkNone = 0, nkShort = 1, nkLong = 2, nkBoth = 3 };

// The form of one argument, as GetParamType classifies it.
enum TClpParamType : std::uint8_t {
  ptCommand,               // the argument at CommandPosition
  ptStickedParam,          // an argument at a registered sticked-parameter position
  ptPlain,                 // no prefix, no leading quote: a file name, a word
  ptShortOption,           // -o, -hwnd
  ptShortOptionWithValue,  // -o=edit
  ptLongOption,            // --help
  ptLongOptionWithValue,   // --wait-time=5s
  ptBarePrefix,            // a prefix without a name: -, -=, --=
  ptStopMarker,            // the StopMarker itself
  ptQuoted                 // begins with a double quote
};

// Where the argument vector comes from: OwnSplitter splits the raw process command line with
// SplitCommandLine; SystemArgs takes the platform's already split argument list.
enum TClpParsingMode : std::uint8_t { OwnSplitter, SystemArgs };

// The mode of the system the parser runs on: Windows hands a program one command line, which the
// parser splits by its own rules; POSIX hands over the arguments already split, and each is
// taken exactly as it stands.
#ifdef _WIN32
inline constexpr TClpParsingMode kPlatformParsingMode = OwnSplitter;
#else
inline constexpr TClpParsingMode kPlatformParsingMode = SystemArgs;
#endif

enum TClpUsageFormat : std::uint8_t { Plain, OneColumn, TwoColumns };

// --- Records -----------------------------------------------------------------------------------
// One registered option.
struct TClpOption {
  std::u16string ShortName;  // without prefix; may be longer than one character ("hwnd")
  std::u16string LongName;   // without prefix
  std::u16string Value;      // value of the last occurrence, exactly as given (quotes kept)
  TClpValueRequirement ValueRequirement = vrNone;
  TClpNameKind NameKind = nkNone;
  std::uint8_t ExtraFlag = 0;  // stored for the caller; the parser never reads it
  bool Exists = false;         // the option occurred on the command line, under either name
  bool Parsed = false;         // Parse has processed an occurrence
  bool Hidden = false;         // left out of the usage text
  std::u16string HelpText;     // may contain colour markup
  std::u16string ValuePlaceholder{kClpDefaultValuePlaceholder};
  std::u16string Category;
};

// One argument as Parse sees it.
struct TClpParam {
  std::u16string Param;        // exactly as in RunTimeParams
  std::u16string OptionName;   // option arguments: the name without prefix and value
  std::u16string OptionValue;  // option arguments: the value given inline or taken from the next
  TClpParamType ParamType = ptPlain;
  std::int32_t Position = 0;  // 0-based index in RunTimeParams
  bool Parsed = false;
};

struct TClpError {
  std::u16string Param;  // the argument, or for option errors the bare option name
  std::u16string Message;
  std::int32_t Position = 0;  // 0-based index in ParsedParam
};

struct TClpUnknownParam {
  std::u16string Param;       // exactly as given, quotes kept
  std::int32_t Position = 0;  // 0-based index in ParsedParam
};

struct TClpCommand {
  std::u16string ShortName;
  std::u16string LongName;
  std::u16string HelpText;     // carried for the caller; the parser never reads it
  std::uint8_t ExtraFlag = 0;  // carried for the caller; the parser never reads it
};

struct TClpStickedParam {
  std::int32_t Position = 0;  // 1-based argument position
  std::u16string Value;       // filled by Parse
  std::u16string Name;        // carried for the caller; the parser never reads it
  std::u16string HelpText;    // carried for the caller; the parser never reads it
};

// Extra lines printed under an option in the usage text.
struct TClpOptionExtraInfo {
  std::u16string OptionName;  // short or long name of the option, without prefix
  std::int32_t Indent = 0;    // blanks before each line
  std::u16string Text;        // lines separated by "\r\n"
};

// --- Unit-level functions ----------------------------------------------------------------------

// The parser's own splitter. Only U+0020 separates tokens (a tab is an ordinary character).
// Double quotes are never removed. Outside quotes, a quote opens a quoted section when it is the
// first character of the text or follows a blank or "="; otherwise it is ordinary. Inside quotes,
// a quote followed by a blank closes the section and ends the token; any other quote (also one at
// the very end) is ordinary and the section stays open. No empty token is ever produced.
// Examples: «a"b c"d» gives «a"b» and «c"d»; «"abc"def ghi"» is one token; «-p="a b"» is one.
TArgv SplitCommandLine(std::u16string_view commandLine);

// The text without its first and last character when it is at least two characters long and both
// of them are `quote`; otherwise the text unchanged. Only one pair is removed.
std::u16string UnquoteStr(std::u16string_view text, char16_t quote);

// The text with every colour tag ("<color=" COLOURS ">" BODY "</color>") removed, by the same
// reading as the console's markup writer: the characters returned are exactly those the writer
// would write.
std::u16string RemoveColorTags(std::u16string_view text);

// --- The parser --------------------------------------------------------------------------------
class TRKCmdLineParser {
 public:
  // Captures the process's raw command line from the platform layer (platform::RawCommandLine)
  // and builds CommandLine and RunTimeParams once, in the system's own mode
  // (kPlatformParsingMode): on POSIX from the argument list (platform::ArgumentList), on
  // Windows by splitting the raw command line. Short options begin with one of
  // kShortOptionPrefixes.
  TRKCmdLineParser();
  // The same with the start-up data given explicitly: the raw command line (program path first)
  // and the argument list (program path at index 0, already unquoted); the characters that
  // begin a short option (kWindowsShortOptionPrefixes or kPosixShortOptionPrefixes); and the
  // mode RunTimeParams is built in.
  TRKCmdLineParser(std::u16string rawCommandLine, TArgv argumentList,
                   std::u16string_view shortOptionPrefixes = kShortOptionPrefixes,
                   TClpParsingMode parsingMode = OwnSplitter);

  TRKCmdLineParser(const TRKCmdLineParser&) = default;
  TRKCmdLineParser& operator=(const TRKCmdLineParser&) = default;
  TRKCmdLineParser(TRKCmdLineParser&&) = default;
  TRKCmdLineParser& operator=(TRKCmdLineParser&&) = default;

  // --- Settings. Each setter stores only a value that differs from the current one.
  bool AllowUnknownParams() const { return AllowUnknownParams_; }
  void SetAllowUnknownParams(bool value);
  // A change of mode rebuilds RunTimeParams and RunTimeParamCount from the start-up data
  // captured at construction.
  TClpParsingMode ParsingMode() const { return ParsingMode_; }
  void SetParsingMode(TClpParsingMode value);
  // RefuseAmbiguousQuotes (off by default) makes Parse refuse a command line of the own
  // splitter in which a quoted section closes at a quote that an odd number of backslashes
  // precede (a blank follows it). Programs that start others from an argument list write a
  // quote inside a value as \" (with the backslashes before it doubled), and a closing quote
  // after an even number; the own splitter has no escapes, so it would end the value at that
  // quote and read the rest of it as arguments of their own. Refused, the line is not read at
  // all: the one error is kClpAmbiguousQuotesMessage, with the argument up to that quote as its
  // Param and the argument's index as its Position. The program path is not checked, and a
  // quote at the very end of the line closes nothing. SplitCommandLine is not changed by it, and
  // the SystemArgs mode has no quotes to read: there the setting has no effect.
  bool RefuseAmbiguousQuotes() const { return RefuseAmbiguousQuotes_; }
  void SetRefuseAmbiguousQuotes(bool value);
  TClpUsageFormat UsageFormat() const { return UsageFormat_; }
  void SetUsageFormat(TClpUsageFormat value);
  const std::u16string& StopMarker() const { return StopMarker_; }
  void SetStopMarker(std::u16string_view value);
  // IgnoreCase folds only a-z to A-Z when names are compared.
  bool IgnoreCase() const { return IgnoreCase_; }
  void SetIgnoreCase(bool value);
  bool AllowDuplicateOptions() const { return AllowDuplicateOptions_; }
  void SetAllowDuplicateOptions(bool value);
  // Off by default: every empty argument (possible only in the SystemArgs mode) is left out. On,
  // an empty argument right after an option argument that has no value after "=", whose option
  // takes a value, is kept as that value (so `-p ""` gives "p" the empty value, as the own
  // splitter's `-p ""` does); any other empty argument is still left out, and so is every one
  // after the stop marker.
  bool KeepEmptyValues() const { return KeepEmptyValues_; }
  void SetKeepEmptyValues(bool value);
  // 1-based argument position of the command; -1: no command.
  std::int32_t CommandPosition() const { return CommandPosition_; }
  void SetCommandPosition(std::int32_t value);
  // The POSIX conventions for short options, off by default. When on, a short-option argument
  // whose whole name is not registered is read as getopt reads it, provided its first character
  // is a registered short name: single-character options bundled in one argument ("-abc" is
  // -a -b -c) and a value attached to its option ("-n2" is -n 2; "-vn2" is -v -n 2). The first
  // option of the bundle that takes a value takes the rest of the argument (one "=" in front of
  // it dropped), or the next argument by the usual rule when nothing is left; a character that
  // is no registered short name is an "Unregistered option" error of its own. A registered name
  // always wins: with "hwnd" registered, "-hwnd" stays that option.
  bool PosixShortOptions() const { return PosixShortOptions_; }
  void SetPosixShortOptions(bool value);

  // The characters that begin a short option, fixed at construction.
  std::u16string_view ShortOptionPrefixes() const { return ShortOptionPrefixes_; }
  bool IsShortOptionPrefix(char16_t c) const {
    return ShortOptionPrefixes_.find(c) != std::u16string::npos;
  }

  // The whole command line as one text: the raw command line without the characters up to
  // U+0020 at its start, in either mode (on POSIX the platform layer joins argv into it once).
  const std::u16string& CommandLine() const { return CommandLine_; }
  std::int32_t RunTimeParamCount() const { return RunTimeParamCount_; }
  const std::u16string& ParsedCommand() const { return ParsedCommand_; }

  // --- Registration. Registering a name that exists updates that record (unless
  // AllowDuplicateOptions): both names and every attribute are replaced, Exists and Parsed are
  // cleared, Value is kept.
  //
  // AddOption trims both names (characters up to U+0020) and registers nothing when both end up
  // empty. A known short name is looked up among short names, then a known long name among long
  // names.
  void AddOption(std::u16string_view shortName, std::u16string_view longName,
                 TClpValueRequirement valueRequirement = vrNone, std::uint8_t extraFlag = 0,
                 bool hidden = false, std::u16string_view helpText = {},
                 std::u16string_view valuePlaceholder = kClpDefaultValuePlaceholder,
                 std::u16string_view category = {});
  // AddShortOption / AddLongOption take the name as given (no trim, no check for emptiness), find
  // an existing record by FindOption (short names, then long names) and set only their own name;
  // the other name of an existing record stays.
  void AddShortOption(std::u16string_view name, TClpValueRequirement valueRequirement = vrNone,
                      std::uint8_t extraFlag = 0, bool hidden = false,
                      std::u16string_view helpText = {},
                      std::u16string_view valuePlaceholder = kClpDefaultValuePlaceholder,
                      std::u16string_view category = {});
  void AddLongOption(std::u16string_view name, TClpValueRequirement valueRequirement = vrNone,
                     std::uint8_t extraFlag = 0, bool hidden = false,
                     std::u16string_view helpText = {},
                     std::u16string_view valuePlaceholder = kClpDefaultValuePlaceholder,
                     std::u16string_view category = {});
  // Plain appends; no check for duplicates.
  void AddCommand(const TClpCommand& command);
  void AddStickedParam(const TClpStickedParam& stickedParam);
  void AddOptionExtraInfo(const TClpOptionExtraInfo& extraInfo);

  // --- Lookups: 0-based index of the first match, or -1. Names follow the IgnoreCase rule,
  // except FindOptionExtraInfo, which compares exactly. An empty name is never found by
  // FindShortOption / FindLongOption.
  std::int32_t FindShortOption(std::u16string_view name) const;
  std::int32_t FindLongOption(std::u16string_view name) const;
  std::int32_t FindOption(std::u16string_view name) const;  // short names, then long names
  std::int32_t FindCommand(std::u16string_view name) const;
  bool IsCommandRegistered(std::u16string_view name) const;
  std::int32_t FindStickedParam(std::int32_t position) const;  // 1-based position
  bool IsStickedParamPosition(std::int32_t position) const;
  std::int32_t FindOptionExtraInfo(std::u16string_view name) const;
  // Copies the record into `extraInfo` and returns true when one exists for the name.
  bool GetOptionExtraInfo(std::u16string_view name, TClpOptionExtraInfo& extraInfo) const;

  // --- Counts.
  // Options with a non-empty short (long) name, hidden ones and every category included.
  std::int32_t ShortOptionCount() const;
  std::int32_t LongOptionCount() const;
  std::int32_t OptionCount() const;
  std::int32_t ParsedParamCount() const;
  std::int32_t ErrorCount() const;
  std::int32_t SkippedParamCount() const;
  std::int32_t CommandCount() const;
  std::int32_t StickedParamCount() const;
  std::int32_t UnknownParamCount() const;
  std::int32_t OptionExtraInfoCount() const;

  // --- Indexed access: a copy of the element at a 0-based index. The caller ensures the index is
  // valid (ask the count first); a bad index is a programming error that asserts in debug
  // builds, and in release builds returns a default-constructed element instead of reading out
  // of bounds.
  std::u16string GetRunTimeParam(std::int32_t index) const;
  TClpParam GetParsedParam(std::int32_t index) const;
  TClpError GetError(std::int32_t index) const;
  TClpOption GetOption(std::int32_t index) const;
  std::u16string GetSkippedParam(std::int32_t index) const;
  TClpCommand GetCommand(std::int32_t index) const;
  TClpStickedParam GetStickedParam(std::int32_t index) const;
  TClpUnknownParam GetUnknownParam(std::int32_t index) const;

  // --- Argument acquisition (run at construction and when ParsingMode changes).
  // The raw command line without leading characters up to U+0020, whatever the mode: the text
  // is made once, by whoever made the raw command line, and never joined again here.
  std::u16string GetCommandLineStr() const;
  // Rebuilds RunTimeParams (program path excluded) and RunTimeParamCount for the current mode.
  void ReadRunTimeParams();

  // The form of one argument (see TClpParamType). Uses StopMarker.
  TClpParamType GetParamType(std::u16string_view param) const;

  // Classifies every non-empty argument (and, with KeepEmptyValues, every empty value) into
  // ParsedParam (rebuilt on each call) and resolves it: options get Exists and their values,
  // commands and sticked parameters are recorded, arguments after the stop marker go to
  // SkippedParams, and every problem becomes a TClpError. Errors,
  // UnknownParams, SkippedParams and the options' state are not reset, so a second run appends.
  // An unclaimed argument is always an unknown parameter; with AllowUnknownParams false it is an
  // "Unknown parameter" error as well. A line that RefuseAmbiguousQuotes refuses gets its one
  // error and nothing else.
  void Parse();

  void AddError(std::u16string_view param, std::u16string_view message, std::int32_t position);
  void AddUnknownParam(std::u16string_view param, std::int32_t position);

  // --- Queries on the outcome of Parse.
  // One line per error: Param " - " Message "  (Position: " Position+1 ")", joined with "\r\n",
  // no line break after the last. Empty without errors.
  std::u16string ErrorsStr() const;
  // Exists belongs to the option: after "--help", IsShortOptionExists(u"h") is true as well.
  bool IsShortOptionExists(std::u16string_view name) const;
  bool IsLongOptionExists(std::u16string_view name) const;
  bool IsOptionExists(std::u16string_view name) const;  // as a short name, then as a long name
  // The option's Value; in the OwnSplitter mode without one pair of enclosing double quotes
  // (the own splitter keeps them), in the SystemArgs mode exactly as the argument list gave it
  // (the system has removed its quotes already, and what quotes are left belong to the value).
  // `defaultValue` only when no option of that name is registered; a registered option that was
  // not given yields "".
  std::u16string GetOptionValue(std::u16string_view name, std::u16string_view defaultValue) const;
  // GetOptionValue with an empty default.
  std::u16string GetOptionValue(std::u16string_view name) const { return GetOptionValue(name, {}); }

  // --- The options section of a help text, for one category (empty: all) in UsageFormat.
  // Hidden options are left out; names column at most maxNamesWidth wide; help texts wrapped
  // within maxLineLength (90 and 30 are used when maxNamesWidth >= maxLineLength). Colour markup
  // counts as ordinary characters. The result never ends with a line break.
  std::u16string OptionsUsageStr(std::u16string_view indent, std::u16string_view category,
                                 std::int32_t maxLineLength, std::u16string_view gap,
                                 std::int32_t maxNamesWidth) const;

 private:
  TClpOption& AppendFreshOption();
  // For AddShortOption (kind nkShort) and AddLongOption (nkLong): the record found for `name` by
  // FindOption, or a fresh one, with `name` stored as its short or long name and NameKind set.
  TClpOption& StoreOneName(std::u16string_view name, TClpNameKind kind);
  void BuildFromStartupData();
  // Parse's refusal: records the error and returns true for a line RefuseAmbiguousQuotes
  // refuses.
  bool RefuseIfAmbiguousQuotes();
  // Parse's reading of a short-option argument under PosixShortOptions: true when `body` (the
  // argument without its prefix) was read as bundled options or an option with its value.
  bool ResolvePosixShortOptions(std::size_t entryIndex, std::u16string_view body);
  // Parse, step 1: whether the empty argument at `index` of RunTimeParams is kept as the value
  // of the option argument classified just before it (KeepEmptyValues).
  bool TakesEmptyValue(std::size_t index) const;

  // The platform's argument list, read on first need: on Windows only the SystemArgs mode uses
  // it, and reading it loads a system library that a run in the system's mode never needs.
  const TArgv& StartupArgumentList() const;

  // The start-up data captured at construction (the argument list on first need).
  std::u16string ShortOptionPrefixes_{kShortOptionPrefixes};
  std::u16string RawCommandLine_;
  mutable TArgv ArgumentList_;
  mutable bool ArgumentListRead_ = false;

  bool AllowUnknownParams_ = false;
  bool RefuseAmbiguousQuotes_ = false;
  std::u16string CommandLine_;
  TArgv RunTimeParams_;
  std::int32_t RunTimeParamCount_ = 0;
  std::vector<TClpError> Errors_;
  std::vector<TClpParam> ParsedParam_;
  std::vector<TClpOption> Options_;
  TArgv SkippedParams_;
  std::vector<TClpCommand> Commands_;
  std::vector<TClpStickedParam> StickedParams_;
  std::vector<TClpUnknownParam> UnknownParams_;
  std::vector<TClpOptionExtraInfo> OptionExtraInfos_;
  TClpParsingMode ParsingMode_ = kPlatformParsingMode;
  std::u16string StopMarker_{kClpDefaultStopMarker};
  bool IgnoreCase_ = false;
  bool AllowDuplicateOptions_ = false;
  bool KeepEmptyValues_ = false;
  TClpUsageFormat UsageFormat_ = OneColumn;
  std::int32_t CommandPosition_ = -1;
  std::u16string ParsedCommand_;
  bool PosixShortOptions_ = false;
};

}  // namespace rkl
