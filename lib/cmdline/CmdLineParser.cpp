// The command-line parser: registry, argument acquisition, Parse and queries. The options
// section of a help text is laid out in OptionsUsage.cpp.
#include <rkl/cmdline/CmdLineParser.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Strings.h>
// The start-up data: the raw command line and the argument list.
#include <rkl/platform/Platform.h>

namespace rkl {

namespace {

// Turns a program's arguments into option values, free arguments and errors. The constructors read
// the arguments at once and SetParsingMode reads them again, so Parse finds them ready in
// RunTimeParams_. Registration fills Options_; Parse first classifies the arguments into
// ParsedParam_, then resolves the entries in order and writes what it finds into the same Options_
// records that the queries read. The working order is therefore settings, registration, Parse,
// queries. Under the own splitter values are stored with their quotes, and GetOptionValue takes
// them off.
std::int32_t ToInt32(std::size_t n) { return static_cast<std::int32_t>(n); }

// Names compare character for character, or with a-z and A-Z taken as equal under IgnoreCase.
bool SameName(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return ignoreCase ? EqualIgnoringAsciiCase(a, b) : a == b;
}

// The 0-based index of the first element of the list for which `matches` holds, or -1.
template <typename T, typename Matches>
std::int32_t IndexOfFirst(const std::vector<T>& list, Matches matches) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (matches(list[i])) return ToInt32(i);
  }
  return -1;
}

// The element at a 0-based index, or a default element for an index outside the list. Callers
// must pass a valid index; debug builds stop on a bad one so that the fault is seen where it is
// made, release builds never read outside the list.
template <typename T>
T ElementAt(const std::vector<T>& list, std::int32_t index) {
  // The sign is tested before the cast, since a negative index turned into std::size_t would
  // become a huge number.
  const bool valid = index >= 0 && static_cast<std::size_t>(index) < list.size();
  assert(valid && "TRKCmdLineParser: index out of range");
  if (!valid) return T{};
  return list[static_cast<std::size_t>(index)];
}

bool IsOptionType(TClpParamType type) {
  return type == ptShortOption || type == ptShortOptionWithValue || type == ptLongOption ||
         type == ptLongOptionWithValue;
}

// Collects every character the markup writer would write: the text outside tags and the
// bodies of complete tags.
class StrippingSink final : public ColorMarkupSink {
 public:
  // Keeps only a reference, so the string must outlive the sink; RemoveColorTags declares its
  // result first for that reason.
  explicit StrippingSink(std::u16string& out) : Out_(out) {}
  void Text(std::u16string_view text) override { Out_.append(text); }
  void Colored(TConsoleColor, TConsoleColor, std::u16string_view body) override {
    Out_.append(body);
  }

 private:
  std::u16string& Out_;
};

}  // namespace

// --- Unit-level functions ----------------------------------------------------------------------

namespace {

// The own splitter's walk. `ambiguous`, when given, collects the index (in the tokens) of every
// token that ends at a quote an odd number of backslashes precede: the splitter closes the
// quoted section there, while a program that wrote the line by the system's common argument
// rules meant that quote as a character of the value.
TArgv SplitWalk(std::u16string_view commandLine, std::vector<std::size_t>* ambiguous) {
  TArgv tokens;
  std::u16string token;
  bool inQuotes = false;
  std::size_t backslashes = 0;  // the run of backslashes just before the current character
  const std::size_t n = commandLine.size();

  // Empty tokens are dropped here, so a run of blanks separates like a single one, and an argument
  // list made by this splitter holds no empty argument. A quoted empty argument survives because
  // its two quotes are part of the token.
  auto emit = [&tokens, &token]() {
    if (!token.empty()) {
      tokens.push_back(std::move(token));
      token.clear();
    }
  };

  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = commandLine[i];
    if (c == u' ') {
      if (inQuotes) {
        token.push_back(c);
      } else {
        emit();
      }
    } else if (c == kClpQuote) {
      token.push_back(c);
      if (!inQuotes) {
        // A quote opens a section only at the start of the line, after a blank or after the value
        // separator. Elsewhere, as in a"b, it is an ordinary character, and a blank after it still
        // ends the token.
        if (i == 0 || commandLine[i - 1] == u' ' || commandLine[i - 1] == kClpValueSeparator) {
          inQuotes = true;
        }
      } else if (i + 1 < n && commandLine[i + 1] == u' ') {
        // The closing quote ends the token; the blank after it then finds an empty token and
        // separates nothing further.
        if (ambiguous != nullptr && backslashes % 2 == 1) ambiguous->push_back(tokens.size());
        inQuotes = false;
        emit();
      }
    } else {
      token.push_back(c);
    }
    // Updated last, so that while a character is handled the count still describes the run before
    // it. Any character but a backslash sets it back to zero.
    backslashes = c == u'\\' ? backslashes + 1 : 0;
  }
  // Stores the last token, which no blank follows. A section still open here simply ends with the
  // line, so after an unclosed quote the rest of the line is one token.
  emit();
  return tokens;
}

}  // namespace

// The quotes stay in the tokens: prog -p="a b" c gives prog, -p="a b" and c, with "=" as the value
// separator. GetParamType relies on this to tell a quoted argument from an option.
TArgv SplitCommandLine(std::u16string_view commandLine) { return SplitWalk(commandLine, nullptr); }

std::u16string UnquoteStr(std::u16string_view text, char16_t quote) {
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one. Only one pair is removed, so ""a"" becomes "a".
  if (text.size() >= 2 && text.front() == quote && text.back() == quote) {
    return std::u16string(text.substr(1, text.size() - 2));
  }
  return std::u16string(text);
}

std::u16string RemoveColorTags(std::u16string_view text) {
  // Text without markup is returned as it is, without a pass through the reader.
  if (!ContainsColorMarkup(text)) return std::u16string(text);
  std::u16string result;
  result.reserve(text.size());
  StrippingSink sink(result);
  ReadColorMarkup(text, sink);
  return result;
}

// --- Construction ------------------------------------------------------------------------------

TRKCmdLineParser::TRKCmdLineParser() : RawCommandLine_(platform::RawCommandLine()) {
  BuildFromStartupData();
}

TRKCmdLineParser::TRKCmdLineParser(std::u16string rawCommandLine, TArgv argumentList,
                                   std::u16string_view shortOptionPrefixes,
                                   TClpParsingMode parsingMode)
    : ShortOptionPrefixes_(shortOptionPrefixes),
      RawCommandLine_(std::move(rawCommandLine)),
      ArgumentList_(std::move(argumentList)),
      ArgumentListRead_(true),
      ParsingMode_(parsingMode) {
  // ArgumentListRead_ is already set, so the list that was passed in is used even when it is
  // empty, and the platform is not asked for one.
  BuildFromStartupData();
}

const TArgv& TRKCmdLineParser::StartupArgumentList() const {
  // Read on first need only; ReadRunTimeParams does not come here under OwnSplitter. A flag marks
  // the list as read rather than its being non-empty, so an empty list is not fetched again.
  if (!ArgumentListRead_) {
    ArgumentList_ = platform::ArgumentList();
    ArgumentListRead_ = true;
  }
  return ArgumentList_;
}

void TRKCmdLineParser::BuildFromStartupData() {
  // CommandLine_ is the copy without leading blanks, for display and queries. The splitter works
  // on RawCommandLine_ instead, where leading blanks do no harm because they yield no token.
  CommandLine_ = GetCommandLineStr();
  ReadRunTimeParams();
}

// --- Settings ----------------------------------------------------------------------------------

void TRKCmdLineParser::SetAllowUnknownParams(bool value) {
  if (AllowUnknownParams_ != value) AllowUnknownParams_ = value;
}

void TRKCmdLineParser::SetKeepEmptyValues(bool value) {
  if (KeepEmptyValues_ != value) KeepEmptyValues_ = value;
}

void TRKCmdLineParser::SetParsingMode(TClpParsingMode value) {
  if (ParsingMode_ == value) return;
  // The mode must be stored before the arguments are read again, because ReadRunTimeParams chooses
  // its source by it. Entries and values from an earlier Parse are not recomputed here, so the
  // mode belongs before Parse.
  ParsingMode_ = value;
  // CommandLine is the same text in either mode.
  ReadRunTimeParams();
}

void TRKCmdLineParser::SetRefuseAmbiguousQuotes(bool value) {
  if (RefuseAmbiguousQuotes_ != value) RefuseAmbiguousQuotes_ = value;
}

void TRKCmdLineParser::SetUsageFormat(TClpUsageFormat value) {
  if (UsageFormat_ != value) UsageFormat_ = value;
}

void TRKCmdLineParser::SetStopMarker(std::u16string_view value) {
  if (StopMarker_ != value) StopMarker_ = std::u16string(value);
}

void TRKCmdLineParser::SetIgnoreCase(bool value) {
  // Takes effect at the next lookup; options already registered are not compared with each other
  // again. If "v" and "V" were registered while case counted, both records remain, and afterwards
  // either spelling finds the one registered first.
  if (IgnoreCase_ != value) IgnoreCase_ = value;
}

void TRKCmdLineParser::SetAllowDuplicateOptions(bool value) {
  // Affects later registrations only. Lookups return the first match, so a duplicate record is
  // reached only through a name that no earlier record has in the same role.
  if (AllowDuplicateOptions_ != value) AllowDuplicateOptions_ = value;
}

void TRKCmdLineParser::SetCommandPosition(std::int32_t value) {
  // The position is 1-based and counts every argument after the program path, empty ones included.
  // Parse compares it with numbers from 1 up, so zero or a negative value means that no argument
  // is the command.
  if (CommandPosition_ != value) CommandPosition_ = value;
}

void TRKCmdLineParser::SetPosixShortOptions(bool value) {
  if (PosixShortOptions_ != value) PosixShortOptions_ = value;
}

// --- Registration ------------------------------------------------------------------------------

TClpOption& TRKCmdLineParser::AppendFreshOption() {
  // Room for a typical program's options at once, instead of moving the records at each growth.
  if (Options_.capacity() == 0) Options_.reserve(16);
  // The returned reference points into the vector and is good only until the next option is
  // appended, which may move the records.
  Options_.emplace_back();
  return Options_.back();
}

namespace {

void StoreAttributes(TClpOption& option, TClpValueRequirement valueRequirement,
                     std::uint8_t extraFlag, bool hidden, std::u16string_view helpText,
                     std::u16string_view valuePlaceholder, std::u16string_view category) {
  // All attributes are overwritten, not merged, so registering a name again replaces its help
  // text, category and value requirement. The marks set by Parse are cleared too, so the option
  // counts as not given until the next Parse.
  option.ValueRequirement = valueRequirement;
  option.ExtraFlag = extraFlag;
  option.Hidden = hidden;
  option.HelpText.assign(helpText);
  option.ValuePlaceholder.assign(valuePlaceholder);
  option.Category.assign(category);
  option.Exists = false;
  option.Parsed = false;
}

}  // namespace

void TRKCmdLineParser::AddOption(std::u16string_view shortName, std::u16string_view longName,
                                 TClpValueRequirement valueRequirement, std::uint8_t extraFlag,
                                 bool hidden, std::u16string_view helpText,
                                 std::u16string_view valuePlaceholder,
                                 std::u16string_view category) {
  const std::u16string_view shortTrimmed = TrimView(shortName);
  const std::u16string_view longTrimmed = TrimView(longName);
  // At least one name must be left after trimming, otherwise the call does nothing. Past this
  // point an option without a short name surely has a long one, which the last branch of the
  // NameKind choice relies on.
  if (shortTrimmed.empty() && longTrimmed.empty()) return;

  std::int32_t index = -1;
  if (!AllowDuplicateOptions_) {
    // The short name is tried first and the long name only if that finds nothing. When the two
    // names belong to two different records, the one with the short name is rewritten.
    if (!shortTrimmed.empty()) index = FindShortOption(shortTrimmed);
    if (index < 0 && !longTrimmed.empty()) index = FindLongOption(longTrimmed);
  }
  TClpOption& option = index < 0 ? AppendFreshOption() : Options_[static_cast<std::size_t>(index)];

  // Both names are replaced, unlike in StoreOneName: registering "p" with an empty long name over
  // "p"/"params" leaves an option with the short name alone.
  option.LongName.assign(longTrimmed);
  option.ShortName.assign(shortTrimmed);
  StoreAttributes(option, valueRequirement, extraFlag, hidden, helpText, valuePlaceholder,
                  category);
  if (!option.ShortName.empty() && !option.LongName.empty()) {
    option.NameKind = nkBoth;
  } else if (!option.ShortName.empty()) {
    option.NameKind = nkShort;
  } else {
    option.NameKind = nkLong;
  }
}

TClpOption& TRKCmdLineParser::StoreOneName(std::u16string_view name, TClpNameKind kind) {
  // The lookup covers short and long names, so a name registered once as each kind shares one
  // record. After AddShortOption("v"), AddLongOption("v") finds that record, fills its LongName
  // and makes its kind nkBoth.
  const std::int32_t index = AllowDuplicateOptions_ ? -1 : FindOption(name);
  const bool existed = index >= 0;
  TClpOption& option = existed ? Options_[static_cast<std::size_t>(index)] : AppendFreshOption();
  (kind == nkShort ? option.ShortName : option.LongName).assign(name);
  const TClpNameKind other = kind == nkShort ? nkLong : nkShort;
  // The name of the other kind is left in place on an existing record, so the kind may only widen
  // to nkBoth; a new record, or one of the same kind, gets the kind asked for.
  option.NameKind = existed && (option.NameKind == nkBoth || option.NameKind == other) ? nkBoth
                                                                                       : kind;
  return option;
}

void TRKCmdLineParser::AddShortOption(std::u16string_view name,
                                      TClpValueRequirement valueRequirement, std::uint8_t extraFlag,
                                      bool hidden, std::u16string_view helpText,
                                      std::u16string_view valuePlaceholder,
                                      std::u16string_view category) {
  StoreAttributes(StoreOneName(name, nkShort), valueRequirement, extraFlag, hidden, helpText,
                  valuePlaceholder, category);
}

void TRKCmdLineParser::AddLongOption(std::u16string_view name,
                                     TClpValueRequirement valueRequirement, std::uint8_t extraFlag,
                                     bool hidden, std::u16string_view helpText,
                                     std::u16string_view valuePlaceholder,
                                     std::u16string_view category) {
  StoreAttributes(StoreOneName(name, nkLong), valueRequirement, extraFlag, hidden, helpText,
                  valuePlaceholder, category);
}

void TRKCmdLineParser::AddCommand(const TClpCommand& command) { Commands_.push_back(command); }

void TRKCmdLineParser::AddStickedParam(const TClpStickedParam& stickedParam) {
  StickedParams_.push_back(stickedParam);
}

void TRKCmdLineParser::AddOptionExtraInfo(const TClpOptionExtraInfo& extraInfo) {
  OptionExtraInfos_.push_back(extraInfo);
}

// --- Lookups -----------------------------------------------------------------------------------

std::int32_t TRKCmdLineParser::FindShortOption(std::u16string_view name) const {
  // Options with only a long name have an empty ShortName, so without this test an empty name
  // would match the first of them. FindLongOption needs the same guard for options with only a
  // short name.
  if (name.empty()) return -1;
  return IndexOfFirst(
      Options_, [&](const TClpOption& o) { return SameName(o.ShortName, name, IgnoreCase_); });
}

std::int32_t TRKCmdLineParser::FindLongOption(std::u16string_view name) const {
  if (name.empty()) return -1;
  return IndexOfFirst(Options_,
                      [&](const TClpOption& o) { return SameName(o.LongName, name, IgnoreCase_); });
}

std::int32_t TRKCmdLineParser::FindOption(std::u16string_view name) const {
  // Short names win: if "a" is the short name of one option and the long name of another, the
  // first is returned, whatever their order of registration.
  const std::int32_t index = FindShortOption(name);
  return index >= 0 ? index : FindLongOption(name);
}

std::int32_t TRKCmdLineParser::FindCommand(std::u16string_view name) const {
  return IndexOfFirst(Commands_, [&](const TClpCommand& c) {
    return SameName(c.ShortName, name, IgnoreCase_) || SameName(c.LongName, name, IgnoreCase_);
  });
}

bool TRKCmdLineParser::IsCommandRegistered(std::u16string_view name) const {
  return FindCommand(name) >= 0;
}

std::int32_t TRKCmdLineParser::FindStickedParam(std::int32_t position) const {
  // Positions are 1-based, as Parse passes them. If two parameters were registered for one
  // position, the earlier one gets the value.
  return IndexOfFirst(StickedParams_,
                      [position](const TClpStickedParam& p) { return p.Position == position; });
}

bool TRKCmdLineParser::IsStickedParamPosition(std::int32_t position) const {
  return FindStickedParam(position) >= 0;
}

std::int32_t TRKCmdLineParser::FindOptionExtraInfo(std::u16string_view name) const {
  // The name must match exactly; IgnoreCase_ is not consulted here.
  return IndexOfFirst(OptionExtraInfos_,
                      [name](const TClpOptionExtraInfo& info) { return info.OptionName == name; });
}

bool TRKCmdLineParser::GetOptionExtraInfo(std::u16string_view name,
                                          TClpOptionExtraInfo& extraInfo) const {
  const std::int32_t index = FindOptionExtraInfo(name);
  // On a miss extraInfo is left untouched, so the caller must look at the result before using it.
  if (index < 0) return false;
  extraInfo = OptionExtraInfos_[static_cast<std::size_t>(index)];
  return true;
}

// --- Counts and indexed access -----------------------------------------------------------------

std::int32_t TRKCmdLineParser::ShortOptionCount() const {
  // An option with both names is counted here and in LongOptionCount, so the two counts can add up
  // to more than OptionCount.
  return ToInt32(static_cast<std::size_t>(std::count_if(
      Options_.begin(), Options_.end(), [](const TClpOption& o) { return !o.ShortName.empty(); })));
}

std::int32_t TRKCmdLineParser::LongOptionCount() const {
  return ToInt32(static_cast<std::size_t>(std::count_if(
      Options_.begin(), Options_.end(), [](const TClpOption& o) { return !o.LongName.empty(); })));
}

std::int32_t TRKCmdLineParser::OptionCount() const { return ToInt32(Options_.size()); }
std::int32_t TRKCmdLineParser::ParsedParamCount() const { return ToInt32(ParsedParam_.size()); }
std::int32_t TRKCmdLineParser::ErrorCount() const { return ToInt32(Errors_.size()); }
std::int32_t TRKCmdLineParser::SkippedParamCount() const { return ToInt32(SkippedParams_.size()); }
std::int32_t TRKCmdLineParser::CommandCount() const { return ToInt32(Commands_.size()); }
std::int32_t TRKCmdLineParser::StickedParamCount() const { return ToInt32(StickedParams_.size()); }
std::int32_t TRKCmdLineParser::UnknownParamCount() const { return ToInt32(UnknownParams_.size()); }
std::int32_t TRKCmdLineParser::OptionExtraInfoCount() const {
  return ToInt32(OptionExtraInfos_.size());
}

std::u16string TRKCmdLineParser::GetRunTimeParam(std::int32_t index) const {
  return ElementAt(RunTimeParams_, index);
}
TClpParam TRKCmdLineParser::GetParsedParam(std::int32_t index) const {
  return ElementAt(ParsedParam_, index);
}
TClpError TRKCmdLineParser::GetError(std::int32_t index) const { return ElementAt(Errors_, index); }
TClpOption TRKCmdLineParser::GetOption(std::int32_t index) const {
  // A copy of the record as it is now: changes to it do not reach the parser, and a copy taken
  // before Parse does not show the values found later.
  return ElementAt(Options_, index);
}
std::u16string TRKCmdLineParser::GetSkippedParam(std::int32_t index) const {
  return ElementAt(SkippedParams_, index);
}
TClpCommand TRKCmdLineParser::GetCommand(std::int32_t index) const {
  return ElementAt(Commands_, index);
}
TClpStickedParam TRKCmdLineParser::GetStickedParam(std::int32_t index) const {
  return ElementAt(StickedParams_, index);
}
TClpUnknownParam TRKCmdLineParser::GetUnknownParam(std::int32_t index) const {
  return ElementAt(UnknownParams_, index);
}

// --- Argument acquisition ----------------------------------------------------------------------

std::u16string TRKCmdLineParser::GetCommandLineStr() const { return TrimLeft(RawCommandLine_); }

void TRKCmdLineParser::ReadRunTimeParams() {
  RunTimeParams_.clear();
  if (ParsingMode_ == OwnSplitter) {
    TArgv tokens = SplitCommandLine(RawCommandLine_);
    // The first token is the program path and is not an argument. With no token, or that one
    // alone, the list stays empty.
    if (tokens.size() > 1) {
      RunTimeParams_.assign(std::make_move_iterator(tokens.begin() + 1),
                            std::make_move_iterator(tokens.end()));
    }
  } else if (const TArgv& arguments = StartupArgumentList(); arguments.size() > 1) {
    // Copied, not moved as above: this is the cached start-up list, which must stay whole for a
    // later change of the parsing mode.
    RunTimeParams_.assign(arguments.begin() + 1, arguments.end());
  }
  RunTimeParamCount_ = ToInt32(RunTimeParams_.size());
}

// --- Parsing -----------------------------------------------------------------------------------

TClpParamType TRKCmdLineParser::GetParamType(std::u16string_view param) const {
  // Tested before everything else, so a stop marker that looks like a bare prefix or an option
  // still stops the parsing.
  if (param == StopMarker_) return ptStopMarker;
  if (param.empty()) return ptPlain;
  // Quotes shield an argument from being read as an option: a token "-p" that still has its quotes
  // is ptQuoted and can become the value of the option before it.
  if (param.front() == kClpQuote) return ptQuoted;
  if (param == kClpLongOptionPrefix) return ptBarePrefix;
  if (param.size() == 1 && IsShortOptionPrefix(param[0])) return ptBarePrefix;
  // A prefix followed directly by the separator names no option, so it counts as bare; the next
  // test does the same for the long prefix.
  if (param.size() == 2 && IsShortOptionPrefix(param[0]) && param[1] == kClpValueSeparator) {
    return ptBarePrefix;
  }
  if (param.size() == 3 && param.substr(0, 2) == kClpLongOptionPrefix &&
      param[2] == kClpValueSeparator) {
    return ptBarePrefix;
  }
  // The long prefix has to be ruled out first, since its first character may itself be a short
  // prefix.
  if (param.substr(0, 2) != kClpLongOptionPrefix) {
    if (!IsShortOptionPrefix(param[0])) return ptPlain;
    // The search starts behind the prefix, and one separator anywhere after it is enough. Parse
    // later cuts at the first one.
    return param.find(kClpValueSeparator, 1) != std::u16string_view::npos ? ptShortOptionWithValue
                                                                          : ptShortOption;
  }
  return param.find(kClpValueSeparator, 2) != std::u16string_view::npos ? ptLongOptionWithValue
                                                                        : ptLongOption;
}

void TRKCmdLineParser::AddError(std::u16string_view param, std::u16string_view message,
                                std::int32_t position) {
  Errors_.push_back(TClpError{std::u16string(param), std::u16string(message), position});
}

void TRKCmdLineParser::AddUnknownParam(std::u16string_view param, std::int32_t position) {
  UnknownParams_.push_back(TClpUnknownParam{std::u16string(param), position});
}

bool TRKCmdLineParser::RefuseIfAmbiguousQuotes() {
  std::vector<std::size_t> ambiguous;
  // The raw line is walked again because the arguments already read no longer tell where a token
  // was closed at such a quote.
  const TArgv tokens = SplitWalk(RawCommandLine_, &ambiguous);
  for (const std::size_t t : ambiguous) {
    // The program path is read without escapes by the system as well: a quote there is no
    // question.
    if (t == 0) continue;
    // Token 0 is the program path, so token t is argument t - 1: token 2 is stored with position
    // 1, and ErrorsStr shows it as 2. Only the first such argument is reported, as one is enough
    // to refuse the line.
    AddError(tokens[t], kClpAmbiguousQuotesMessage, ToInt32(t - 1));
    return true;
  }
  return false;
}

bool TRKCmdLineParser::TakesEmptyValue(std::size_t index) const {
  // The entry classified last must be the argument right before this one: an option written
  // without "=" whose option takes a value.
  if (!KeepEmptyValues_ || ParsedParam_.empty()) return false;
  const TClpParam& before = ParsedParam_.back();
  // Compares positions among all arguments, so an empty argument dropped in between breaks the
  // link. For -p followed by two empty arguments the first is kept as the value; the second then
  // finds a plain entry before it and is dropped.
  if (static_cast<std::size_t>(before.Position) + 1 != index) return false;
  if (before.ParamType != ptShortOption && before.ParamType != ptLongOption) return false;
  const bool isLong = before.ParamType == ptLongOption;
  // Cuts off the prefix, two characters for a long option and one for a short one, as Parse does
  // when it resolves the entry.
  const std::u16string_view name = std::u16string_view(before.Param).substr(isLong ? 2 : 1);
  const std::int32_t found = isLong ? FindLongOption(name) : FindShortOption(name);
  return found >= 0 && Options_[static_cast<std::size_t>(found)].ValueRequirement != vrNone;
}

void TRKCmdLineParser::Parse() {
  // Step 1: classify every non-empty argument, and the empty ones that are values.
  ParsedParam_.clear();
  // A refused command line is not read at all: no option, no value, no free argument.
  if (RefuseAmbiguousQuotes_ && ParsingMode_ == OwnSplitter && RefuseIfAmbiguousQuotes()) return;
  ParsedParam_.reserve(RunTimeParams_.size());
  bool afterStopMarker = false;  // what follows it is skipped, empty values included
  for (std::size_t i = 0; i < RunTimeParams_.size(); ++i) {
    const std::u16string& arg = RunTimeParams_[i];
    // Must run before the entry is stored, because TakesEmptyValue looks at the last stored entry
    // as the one before this argument.
    if (arg.empty() && (afterStopMarker || !TakesEmptyValue(i))) continue;
    TClpParam param;
    param.Param = arg;
    param.Position = ToInt32(i);
    // Counted in 64 bits, so adding one cannot overflow.
    const std::int64_t argPosition = static_cast<std::int64_t>(i) + 1;
    // The command position is tested first, then the registered fixed positions, and only then the
    // text itself. An argument such as -x at one of these positions is therefore a command or a
    // parameter, not an option.
    if (argPosition == CommandPosition_) {
      param.ParamType = ptCommand;
    } else if (IsStickedParamPosition(ToInt32(i + 1))) {
      param.ParamType = ptStickedParam;
    } else {
      // A kept empty argument is a value, whatever the stop marker is.
      param.ParamType = arg.empty() ? ptPlain : GetParamType(arg);
    }
    // Goes by the type given, not by the text: a stop marker standing at the command position is a
    // command and stops nothing.
    afterStopMarker = afterStopMarker || param.ParamType == ptStopMarker;
    ParsedParam_.push_back(std::move(param));
  }

  // Step 2: resolve.
  const std::size_t count = ParsedParam_.size();
  // Classification has to be finished before this loop, since an option looks at the type of the
  // next entry to decide whether to take it as its value. The list does not grow from here on,
  // which keeps the references into it valid.
  for (std::size_t i = 0; i < count; ++i) {
    TClpParam& entry = ParsedParam_[i];
    // The option before this entry has already taken it as its value.
    if (entry.Parsed) continue;
    const std::int32_t index = ToInt32(i);

    if (entry.ParamType == ptCommand) {
      entry.Parsed = true;
      if (IsCommandRegistered(entry.Param)) {
        ParsedCommand_ = entry.Param;
      } else {
        ParsedCommand_.clear();
        AddError(entry.Param, u"Unknown command", index);
      }
      continue;
    }

    if (entry.ParamType == ptStickedParam) {
      entry.Parsed = true;
      // The entry was classified by its position among all arguments (Position counts empty
      // arguments too), so it is resolved and reported by that same position; counting over
      // ParsedParam instead would miss the registered parameter after an empty argument.
      const std::int32_t position = entry.Position + 1;
      const std::int32_t sticked = FindStickedParam(position);
      if (sticked >= 0) {
        StickedParams_[static_cast<std::size_t>(sticked)].Value = entry.Param;
      } else {
        AddError(entry.Param,
                 u"Sticked parameter not registered at position " + Int32ToStr(position), index);
      }
      continue;
    }

    if (entry.ParamType == ptStopMarker) {
      entry.Parsed = true;
      for (std::size_t k = i + 1; k < count; ++k) {
        SkippedParams_.push_back(ParsedParam_[k].Param);
        // Marked as handled so that step 3 does not report skipped arguments as unknown.
        ParsedParam_[k].Parsed = true;
      }
      break;
    }

    if (IsOptionType(entry.ParamType)) {
      const bool isLong = entry.ParamType == ptLongOption ||
                          entry.ParamType == ptLongOptionWithValue;
      std::u16string_view name = std::u16string_view(entry.Param).substr(isLong ? 2 : 1);
      std::u16string_view inlineValue;
      bool hasValue = false;
      if (entry.ParamType == ptShortOptionWithValue || entry.ParamType == ptLongOptionWithValue) {
        // The first separator divides name and value, so with "=" as the separator -t=a=b gives
        // the name t and the value a=b. The type guarantees that there is one.
        const std::size_t sep = name.find(kClpValueSeparator);
        inlineValue = name.substr(sep + 1);
        name = name.substr(0, sep);
        // A flag is needed because an inline value may be empty: -t= gives a value, though an
        // empty one, and so does not take the next argument.
        hasValue = true;
      }
      entry.OptionName = std::u16string(name);
      std::u16string value(inlineValue);

      // The whole name is looked up before a bundle is tried, so an option with the short name
      // "hwnd" is found as itself and not read as h, w, n and d.
      const std::int32_t found = isLong ? FindLongOption(name) : FindShortOption(name);
      if (found < 0 && !isLong && PosixShortOptions_ &&
          ResolvePosixShortOptions(i, std::u16string_view(entry.Param).substr(1))) {
        entry.Parsed = true;
        continue;
      }
      if (found < 0) {
        AddError(name, u"Unregistered option", index);
      } else {
        TClpOption& option = Options_[static_cast<std::size_t>(found)];
        option.Exists = true;
        // An inline value comes first, then the next entry if it is plain or quoted. That holds
        // for vrOptional as well: if -w takes an optional value, -w FILE makes FILE that value,
        // not a free argument. Commands, fixed-position parameters, bare prefixes and other
        // options are not taken.
        if (option.ValueRequirement == vrRequired || option.ValueRequirement == vrOptional) {
          if (hasValue) {
            option.Value = value;
          } else if (i + 1 < count && (ParsedParam_[i + 1].ParamType == ptPlain ||
                                       ParsedParam_[i + 1].ParamType == ptQuoted)) {
            value = ParsedParam_[i + 1].Param;
            option.Value = value;
            ParsedParam_[i + 1].Parsed = true;
            hasValue = true;
          } else if (option.ValueRequirement == vrRequired) {
            AddError(name, kClpOptionRequiresValue, index);
          }
        }
        if (hasValue && option.ValueRequirement == vrNone) {
          // The error does not undo the option: it still counts as given, and the value is kept on
          // the entry but not in the option's record.
          AddError(name, u"Option does not accept value", index);
        }
        option.Parsed = true;
      }
      if (hasValue) entry.OptionValue = std::move(value);
      // Set for unregistered options too; their error is already stored, and step 3 would report
      // them a second time.
      entry.Parsed = true;
      continue;
    }

    // ptPlain, ptBarePrefix and a ptQuoted argument that no option took as its value.
    if (AllowUnknownParams_) {
      // Recorded without an error. When unknown arguments are not allowed, the entry stays open
      // and step 3 records it together with an error.
      AddUnknownParam(entry.Param, index);
      entry.Parsed = true;
    }
  }

  // Step 3: whatever nothing claimed.
  for (std::size_t i = 0; i < count; ++i) {
    const TClpParam& entry = ParsedParam_[i];
    if (entry.Parsed) continue;
    AddError(entry.Param, u"Unknown parameter", ToInt32(i));
    AddUnknownParam(entry.Param, ToInt32(i));
  }
}

bool TRKCmdLineParser::ResolvePosixShortOptions(std::size_t entryIndex, std::u16string_view body) {
  // False means that nothing was changed, and Parse then reports the whole name as unregistered.
  // Once the first character is a known option the text counts as a bundle, and later faults are
  // reported for single characters.
  if (body.size() < 2 || FindShortOption(body.substr(0, 1)) < 0) return false;
  const std::int32_t index = ToInt32(entryIndex);
  const std::size_t count = ParsedParam_.size();
  for (std::size_t k = 0; k < body.size(); ++k) {
    const std::u16string_view name = body.substr(k, 1);
    const std::int32_t found = FindShortOption(name);
    if (found < 0) {
      AddError(name, u"Unregistered option", index);
      // An unknown character does not end the bundle; the options after it are still read.
      continue;
    }
    TClpOption& option = Options_[static_cast<std::size_t>(found)];
    option.Exists = true;
    option.Parsed = true;
    if (option.ValueRequirement == vrNone) {
      // Stops at the separator so that it and the text after it are not read as option characters.
      if (k + 1 < body.size() && body[k + 1] == kClpValueSeparator) {
        AddError(name, u"Option does not accept value", index);
        return true;
      }
      continue;
    }
    // The first option that takes a value ends the bundle.
    if (k + 1 < body.size()) {
      // The rest of the bundle is the value: if v and x take none and o does, -vxofile sets v and
      // x and gives o the value file. One leading separator is dropped, so -vo=file gives the same
      // value.
      std::u16string_view value = body.substr(k + 1);
      if (value.front() == kClpValueSeparator) value.remove_prefix(1);
      option.Value.assign(value);
      ParsedParam_[entryIndex].OptionValue.assign(value);
    } else if (entryIndex + 1 < count && (ParsedParam_[entryIndex + 1].ParamType == ptPlain ||
                                          ParsedParam_[entryIndex + 1].ParamType == ptQuoted)) {
      option.Value = ParsedParam_[entryIndex + 1].Param;
      ParsedParam_[entryIndex].OptionValue = option.Value;
      // Keeps the main loop from treating the value as an argument of its own; the bundle's entry
      // is marked by the caller.
      ParsedParam_[entryIndex + 1].Parsed = true;
    } else if (option.ValueRequirement == vrRequired) {
      AddError(name, u"Option requires value", index);
    }
    return true;
  }
  return true;
}

// --- Queries -----------------------------------------------------------------------------------

std::u16string TRKCmdLineParser::ErrorsStr() const {
  std::u16string result;
  for (const TClpError& error : Errors_) {
    // The argument as it was given, but never as control characters that would reach the
    // terminal, or as line breaks inside the list.
    result.append(EscapeControlChars(error.Param));
    result.append(u" - ");
    result.append(error.Message);
    result.append(u"  (Position: ");
    // Positions are stored from 0 and shown from 1; the sum is made in 64 bits so that it cannot
    // overflow. An error at index 1 reads: name - Unregistered option  (Position: 2).
    result.append(Int64ToStr(static_cast<std::int64_t>(error.Position) + 1));
    result.append(u")");
    result.append(kClpLineBreak);
  }
  // Removes the line break after the last error, so the text ends without an empty line; without
  // errors it is empty.
  TrimRightInPlace(result);
  return result;
}

bool TRKCmdLineParser::IsShortOptionExists(std::u16string_view name) const {
  const std::int32_t index = FindShortOption(name);
  // Exists is cleared at registration and set by Parse, so the answer is false before Parse, and
  // for a name that is not registered.
  return index >= 0 && Options_[static_cast<std::size_t>(index)].Exists;
}

bool TRKCmdLineParser::IsLongOptionExists(std::u16string_view name) const {
  const std::int32_t index = FindLongOption(name);
  return index >= 0 && Options_[static_cast<std::size_t>(index)].Exists;
}

bool TRKCmdLineParser::IsOptionExists(std::u16string_view name) const {
  // Both roles of the name are checked, not just the first match as in FindOption: if the option
  // with this short name was not given, one with the same long name can still make the answer
  // true.
  return IsShortOptionExists(name) || IsLongOptionExists(name);
}

std::u16string TRKCmdLineParser::GetOptionValue(std::u16string_view name,
                                                std::u16string_view defaultValue) const {
  const std::int32_t index = FindOption(name);
  // The default stands in only for a name that is not registered. A registered option returns its
  // stored value, even if that is empty.
  if (index < 0) return std::u16string(defaultValue);
  const std::u16string& value = Options_[static_cast<std::size_t>(index)].Value;
  // The platform's argument list arrives unquoted; unquoting it again would eat quotes that
  // are part of the value.
  if (ParsingMode_ == SystemArgs) return value;
  // The own splitter leaves quotes in the value, so -p="a b" is stored as "a b" with its quotes
  // and returned here as a b.
  return UnquoteStr(value, kClpQuote);
}

}  // namespace rkl
