// TRKOptions: options described once, by name and kind of value, and bound to the caller's
// variables. It registers every option with a TRKCmdLineParser (so the parser's syntax, its error
// records and OptionsUsageStr are the ones in use), and after Parse it checks each value against
// its kind, fills the variables and collects the problems as messages a user can act on.
//
//   rkl::TRKOptions opts(parser);
//   opts.Text(u"f,file", file).Required().Help(u"The log to read.").Placeholder(u"FILE");
//   opts.Choice(u"l,level", level, {u"debug", u"info", u"warn"}).Default(u"info");
//   opts.UInt(u"n,count", count).Help(u"At most this many lines.");
//   opts.Interval(u"since", since).NoNegative();
//   opts.Flag(u"v,verbose", verbose);
//   if (!opts.Parse()) { /* opts.ErrorsStr(): one line per problem */ }
//
// Names: "n,count" gives the short name "n" and the long name "count". A piece written with its
// prefix says what it is ("-hwnd", "--x"); a bare piece of one character is a short name, a
// longer one a long name.
//
// Values: a variable keeps what it holds unless its option is given (or has a Default), so its
// initial value is the default. A value is checked only when the option is given; a Default is
// checked when it is used. Texts are UTF-16, as everywhere in the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Strings.h>

namespace rkl {

// The kind of value an option takes.
enum class TOptionKind : std::uint8_t {
  Flag,      // no value; the bool becomes true when the option is given
  Text,      // any text
  Int,       // a signed 64-bit integer (decimal, or "$"/"0x" hexadecimal), with a sign
  UInt,      // an unsigned 64-bit integer (decimal, "$"/"0x" hexadecimal, "%" binary)
  Interval,  // a time interval («250», «1.5s», «2m») in milliseconds (TryParseTimeInterval)
  Choice,    // one of a list of words, compared exactly
  List       // texts split at a separator; every occurrence of the option adds to the list
};

// One problem found by TRKOptions::Parse, as a message ready to show (the user's own text in it
// with its control characters escaped).
struct TOptionError {
  std::u16string Message;
  std::int32_t Position = -1;  // 0-based index in the parser's ParsedParam; -1: no argument
};

class TRKOptions {
 public:
  // The description of one option, completed by chained calls:
  //   opts.UInt(u"n,count", count).Required().Help(u"How many.").Placeholder(u"N");
  // Each call re-registers the option with the parser, so the usage text always shows the
  // current description.
  class TOption {
   public:
    TOption& Help(std::u16string_view text);
    TOption& Placeholder(std::u16string_view name);  // the value's name in the usage text
    TOption& Category(std::u16string_view name);     // for OptionsUsageStr's category
    TOption& Hidden();                               // left out of the usage text
    // A missing required option is an error. (Its variable is not touched then.)
    TOption& Required();
    // The value used when the option is not given, read and checked as a given value would be;
    // the help text mentions it ("default: info").
    TOption& Default(std::u16string_view value);
    // Interval and Int: a negative value is an error ("-5s" is refused instead of becoming a
    // huge count of milliseconds).
    TOption& NoNegative();
    // List: the separator between the items of one value ("," unless set); empty items are
    // dropped.
    TOption& Separator(std::u16string_view separator);

    TOptionKind Kind() const { return Kind_; }
    const std::u16string& ShortName() const { return ShortName_; }
    const std::u16string& LongName() const { return LongName_; }
    // The name as a user writes it: "--count", or "-n" for an option without a long name.
    std::u16string DisplayName() const;
    // The value's name in the usage text: the Placeholder, or the long name in capitals.
    std::u16string ShownPlaceholder() const;

   private:
    friend class TRKOptions;
    void Register();

    TRKOptions* Owner_ = nullptr;
    TOptionKind Kind_ = TOptionKind::Text;
    std::u16string ShortName_, LongName_;
    std::u16string HelpText_, Placeholder_, Category_, DefaultValue_;
    TStringArray Choices_;
    std::u16string Separator_{u","};
    TTimeIntervalUnit Unit_ = tiuMilliseconds;
    bool Hidden_ = false, Required_ = false, HasDefault_ = false, NoNegative_ = false;
    void* Target_ = nullptr;  // the variable of the kind's type
  };

  // A named free argument (or a run of them), filled in order from the arguments that no option
  // claimed, those after the stop marker "--" included.
  struct TPositional {
    std::u16string Name;  // shown in the usage line and in messages
    std::u16string* Single = nullptr;
    TStringArray* Many = nullptr;
    std::int32_t MinCount = 1;  // fewer is an error
    std::int32_t MaxCount = 1;  // -1: no limit
  };

  // Describes options for `parser`, which must outlive this object. The parser is set to
  // collect free arguments (AllowUnknownParams), which the positional arguments take.
  explicit TRKOptions(TRKCmdLineParser& parser);
  // The same for a parser of its own, made from the process's command line after main's
  // arguments were handed to the platform layer (platform::Initialize), for a tool that needs
  // nothing else, as in `TRKOptions opts(argc, argv)`.
  TRKOptions(int argc, char** argv);

  TRKOptions(const TRKOptions&) = delete;
  TRKOptions& operator=(const TRKOptions&) = delete;

  // --- Describing options. `names` as in the header comment; the variable must outlive Parse.
  TOption& Flag(std::u16string_view names, bool& target);
  TOption& Text(std::u16string_view names, std::u16string& target);
  TOption& Int(std::u16string_view names, std::int64_t& target);
  TOption& UInt(std::u16string_view names, std::uint64_t& target);
  TOption& Interval(std::u16string_view names, std::uint64_t& milliseconds,
                    TTimeIntervalUnit defaultUnit = tiuMilliseconds);
  TOption& Choice(std::u16string_view names, std::u16string& target, TStringArray choices);
  TOption& List(std::u16string_view names, TStringArray& target);
  // Flags that end the run with the help screen or the version: when one is given, nothing is
  // required and no error counts (HelpRequested, VersionRequested).
  TOption& HelpFlag(std::u16string_view names = u"h,help");
  TOption& VersionFlag(std::u16string_view names = u"V,version");

  // One free argument called `name` (required unless optional), or a run of minCount to
  // maxCount (-1: any number) of them.
  void Positional(std::u16string_view name, std::u16string& target, bool optional = false);
  void Positionals(std::u16string_view name, TStringArray& target, std::int32_t minCount = 0,
                   std::int32_t maxCount = -1);

  // --- Parsing. Runs the parser's Parse, then checks and stores every value. True when there is
  // no error. When help or the version was asked for, nothing is required and the errors are
  // dropped: the result is then true.
  bool Parse();
  // Parse for a tool without a console application object, with the usual answers: help asked
  // for - `header`, "Usage: " and UsageLineStr, "Options:" and UsageStr on standard output,
  // result 0; the version - `version`, result 0; errors - ErrorsStr and "Try \"NAME --help\" for
  // more information." on standard error (NAME: the program's file name), result 2. Otherwise no
  // result, and the run goes on with the variables filled. The texts may carry colour markup.
  // (TRKConsoleApp::ParseOptions gives the same answers through the application's displays.)
  //
  //   if (std::optional<int> done = opts.ParseOrAnswer(u"tool 1.0", u"tool 1.0")) return *done;
  std::optional<int> ParseOrAnswer(std::u16string_view header, std::u16string_view version);
  bool HelpRequested() const { return HelpRequested_; }
  bool VersionRequested() const { return VersionRequested_; }
  const std::vector<TOptionError>& Errors() const { return Errors_; }
  // One line per error, joined with "\r\n", no line break after the last; empty without errors.
  std::u16string ErrorsStr() const;

  // --- Help texts.
  // The options section through the parser's OptionsUsageStr (the parser's UsageFormat).
  std::u16string UsageStr(std::u16string_view indent = u"  ", std::u16string_view category = {},
                          std::int32_t maxLineLength = 80, std::u16string_view gap = u"  ",
                          std::int32_t maxNamesWidth = 30) const;
  // A usage line: program, "[options]" when any option is listed, then each positional
  // argument ("FILE", "[FILE]", "FILE...", "[FILE...]").
  std::u16string UsageLineStr(std::u16string_view program) const;

  // The registered name closest to a mistyped one (given without its prefix, `longForm` when it
  // was written with "--"), as the user would write it ("--level"); empty when none is close.
  std::u16string SuggestionFor(std::u16string_view name, bool longForm) const;

  TRKCmdLineParser& Parser() { return Parser_; }
  const TRKCmdLineParser& Parser() const { return Parser_; }

 private:
  TOption& Describe(std::u16string_view names, TOptionKind kind, void* target);
  void AddError(std::u16string message, std::int32_t position);
  void ReportParserErrors();
  void StoreValues();
  void StorePositionals();
  // The values given for an option, in order, as Parse left them (one for most kinds, every
  // occurrence for a list).
  TStringArray GivenValues(const TOption& option, std::int32_t& position) const;
  bool StoreValue(const TOption& option, std::u16string_view value, std::int32_t position,
                  bool fromDefault);
  // Records an invalid value; returns false.
  bool ValueError(const TOption& option, std::u16string_view value, std::u16string_view why,
                  std::int32_t position, bool fromDefault);
  std::u16string ArgumentValue(std::u16string_view raw) const;

  std::unique_ptr<TRKCmdLineParser> OwnParser_;  // made by the (argc, argv) constructor
  TRKCmdLineParser& Parser_;
  std::vector<std::unique_ptr<TOption>> Options_;
  std::vector<TPositional> Positionals_;
  std::vector<TOptionError> Errors_;
  std::vector<std::int32_t> ValueMissing_;  // options the parser found without their value
  const TOption* Help_ = nullptr;
  const TOption* Version_ = nullptr;
  bool HelpRequested_ = false;
  bool VersionRequested_ = false;
  bool HelpFlagValue_ = false;
  bool VersionFlagValue_ = false;
};

// How far apart two names are: the number of single-character insertions, deletions,
// substitutions and swaps of neighbours that turn one into the other.
std::size_t NameDistance(std::u16string_view a, std::u16string_view b);

}  // namespace rkl
