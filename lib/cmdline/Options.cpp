// TRKOptions: the declarative option layer over TRKCmdLineParser.
#include <rkl/cmdline/Options.h>

#include <algorithm>
#include <limits>
#include <utility>

#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>
// The program's file name for the hint, and standard error.
#include <rkl/platform/Platform.h>

namespace rkl {

namespace {

// Asks GivenValues for the position of an option's last occurrence.
constexpr std::int32_t kFindPosition = -2;

// The user's own text inside a message: in quotes, its control characters escaped.
std::u16string Quoted(std::u16string_view text) { return u"\"" + EscapeControlChars(text) + u"\""; }

// The separator goes only between words, so one word comes back unchanged and an empty array gives
// an empty string.
std::u16string JoinWords(const TStringArray& words, std::u16string_view separator) {
  std::u16string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(words[i]);
  }
  return out;
}

// Decimal or hexadecimal digits with an optional sign, within the signed 64-bit range.
bool TryReadInt64(std::u16string_view text, std::int64_t& value) {
  // The sign is taken off first and the digits are read unsigned, so that the most negative value,
  // whose magnitude exceeds the largest positive one, can still be read. On failure value is left
  // untouched.
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // The unsigned reading would take a second sign; one is enough.
  if (text.empty() || text.front() == u'-' || text.front() == u'+' || text.front() == u' ') {
    return false;
  }
  std::uint64_t magnitude = 0;
  if (!TryStrToUInt64(text, magnitude)) return false;
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
  // A negative number may be one larger in magnitude: 9223372036854775808 passes with a minus sign
  // and is refused without one.
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return false;
  // The negation is done in unsigned arithmetic, where it wraps; negating the signed form of 2^63
  // would overflow.
  value = negative ? static_cast<std::int64_t>(0 - magnitude)
                   : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

// Counts the inserted, deleted or replaced characters and swapped neighbours that turn one name
// into the other: "hepl" to "help" is 1, where plain replacements would need 2. SuggestionFor and
// the Choice case of StoreValue use it to find a near miss. The comparison is case-sensitive, and
// an empty name is as far away as the other is long.
std::size_t NameDistance(std::u16string_view a, std::u16string_view b) {
  // Optimal string alignment distance over three rows.
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
  // Row 0: reaching the first j characters of b from an empty prefix takes j insertions.
  for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // Two neighbours swapped cost one step on top of the row two back. The tests on i and j come
      // first because they keep the indexes i - 2 and j - 2 within range.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // The two swaps rotate the rows: before gets row i - 1, previous gets row i, and current gets
    // the oldest row as scratch space that the next round overwrites. That is why the result is
    // read from previous after the loop.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

// --- TOption -----------------------------------------------------------------------------------

TRKOptions::TOption& TRKOptions::TOption::Help(std::u16string_view text) {
  HelpText_.assign(text);
  // Each setter whose field shows in the help or goes to AddOption registers the option again, so
  // the parser gets the description as it now stands, whatever order the setters are chained in.
  Register();
  return *this;
}

TRKOptions::TOption& TRKOptions::TOption::Placeholder(std::u16string_view name) {
  Placeholder_.assign(name);
  Register();
  return *this;
}

TRKOptions::TOption& TRKOptions::TOption::Category(std::u16string_view name) {
  Category_.assign(name);
  Register();
  return *this;
}

TRKOptions::TOption& TRKOptions::TOption::Hidden() {
  Hidden_ = true;
  Register();
  return *this;
}

// Adds a note to the help and puts the option on the usage line. In StoreValues a default is
// looked at first, so the "is required" error arises only for an option without one.
TRKOptions::TOption& TRKOptions::TOption::Required() {
  Required_ = true;
  Register();
  return *this;
}

TRKOptions::TOption& TRKOptions::TOption::Default(std::u16string_view value) {
  DefaultValue_.assign(value);
  // Kept apart from the text so that an empty default still counts: StoreValues stores it, while
  // Register leaves it out of the help notes.
  HasDefault_ = true;
  Register();
  return *this;
}

TRKOptions::TOption& TRKOptions::TOption::NoNegative() {
  // Read by StoreValue for Int and Interval only. It does not appear in the help, so no new
  // registration is needed.
  NoNegative_ = true;
  return *this;
}

TRKOptions::TOption& TRKOptions::TOption::Separator(std::u16string_view separator) {
  // Used only when StoreValue splits the value of a List; like NoNegative it has no part in the
  // registration.
  Separator_.assign(separator);
  return *this;
}

std::u16string TRKOptions::TOption::DisplayName() const {
  // The long name is preferred in messages and on the usage line. Names are stored without dashes,
  // so they are put back here.
  return LongName_.empty() ? u"-" + ShortName_ : u"--" + LongName_;
}

std::u16string TRKOptions::TOption::ShownPlaceholder() const {
  // A placeholder set by the caller is used as it is. Otherwise a long name "include" gives
  // INCLUDE, or "INCLUDE,..." for a List, and an option with only a short name gives VALUE.
  if (!Placeholder_.empty()) return Placeholder_;
  std::u16string placeholder = AsciiUpperCase(LongName_.empty() ? std::u16string(u"value")
                                                                : LongName_);
  if (Kind_ == TOptionKind::List) placeholder += u",...";
  return placeholder;
}

// Builds the whole registration anew from the fields on each call. HelpText_ itself is never
// extended, so repeated calls do not pile up notes. With the help "Output format", the choices
// json and xml and the default json, the text is "Output format (one of: json, xml; default:
// json)".
void TRKOptions::TOption::Register() {
  // The help text as shown: the description, then what a user needs to know of the value.
  std::u16string help = HelpText_;
  TStringArray notes;
  if (Kind_ == TOptionKind::Choice) notes.push_back(u"one of: " + JoinWords(Choices_, u", "));
  if (HasDefault_ && !DefaultValue_.empty()) notes.push_back(u"default: " + DefaultValue_);
  if (Required_) notes.push_back(u"required");
  if (!notes.empty()) {
    if (!help.empty()) help += u' ';
    help += u"(" + JoinWords(notes, u"; ") + u")";
  }
  const std::u16string placeholder = ShownPlaceholder();
  const TClpValueRequirement requirement = Kind_ == TOptionKind::Flag ? vrNone : vrRequired;
  // Goes through Owner_, so Describe has to set that before the first call.
  Owner_->Parser_.AddOption(ShortName_, LongName_, requirement, 0, Hidden_, help, placeholder,
                            Category_);
}

// --- Describing --------------------------------------------------------------------------------

TRKOptions::TRKOptions(TRKCmdLineParser& parser) : Parser_(parser) {
  // StorePositionals takes its arguments from the parser's unknown parameters, so the parser must
  // accept them.
  Parser_.SetAllowUnknownParams(true);
}

namespace {

// A function of its own so that the platform is initialized with the arguments before the parser
// is constructed, all within the constructor's initializer list.
std::unique_ptr<TRKCmdLineParser> ParserOfTheProcess(int argc, char** argv) {
  platform::Initialize(argc, argv);
  return std::make_unique<TRKCmdLineParser>();
}

}  // namespace

// Parser_ is initialized from *OwnParser_, and members are initialized in the order of their
// declaration, so OwnParser_ must stay declared before Parser_.
TRKOptions::TRKOptions(int argc, char** argv)
    : OwnParser_(ParserOfTheProcess(argc, argv)), Parser_(*OwnParser_) {
  Parser_.SetAllowUnknownParams(true);
}

// Names are separated by commas, with or without dashes: "-v, --verbose" and "v,verbose" both give
// the short name v and the long name verbose. A bare name is short if it has one character and
// long otherwise; a later name of the same form replaces an earlier one. The target's type must
// match the kind, because StoreValue casts the pointer by Kind_ alone; the typed methods below see
// to that. The target must also still exist when Parse writes to it.
TRKOptions::TOption& TRKOptions::Describe(std::u16string_view names, TOptionKind kind,
                                          void* target) {
  auto option = std::make_unique<TOption>();
  // The option points back to this object, which therefore has to stay at its address as long as
  // the option is used.
  option->Owner_ = this;
  option->Kind_ = kind;
  option->Target_ = target;
  std::u16string_view rest = names;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(u',');
    const std::u16string_view piece = TrimView(
        rest.substr(0, comma == std::u16string_view::npos ? rest.size() : comma));
    rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    // Skips what a doubled or trailing comma leaves, and keeps piece.front() below from reading an
    // empty view.
    if (piece.empty()) continue;
    // Tested before the single dash, which would otherwise take "--verbose" as the short name
    // "-verbose".
    if (piece.substr(0, 2) == u"--") {
      option->LongName_.assign(piece.substr(2));
    } else if (piece.front() == u'-') {
      option->ShortName_.assign(piece.substr(1));
    } else if (piece.size() == 1) {
      option->ShortName_.assign(piece);
    } else {
      option->LongName_.assign(piece);
    }
  }
  // Options are held by pointer, so the references returned here, and Help_ and Version_, stay
  // valid when the vector grows.
  Options_.push_back(std::move(option));
  TOption& described = *Options_.back();
  described.Register();
  return described;
}

TRKOptions::TOption& TRKOptions::Flag(std::u16string_view names, bool& target) {
  return Describe(names, TOptionKind::Flag, &target);
}

TRKOptions::TOption& TRKOptions::Text(std::u16string_view names, std::u16string& target) {
  return Describe(names, TOptionKind::Text, &target);
}

TRKOptions::TOption& TRKOptions::Int(std::u16string_view names, std::int64_t& target) {
  return Describe(names, TOptionKind::Int, &target);
}

TRKOptions::TOption& TRKOptions::UInt(std::u16string_view names, std::uint64_t& target) {
  return Describe(names, TOptionKind::UInt, &target);
}

TRKOptions::TOption& TRKOptions::Interval(std::u16string_view names, std::uint64_t& milliseconds,
                                          TTimeIntervalUnit defaultUnit) {
  TOption& option = Describe(names, TOptionKind::Interval, &milliseconds);
  // Needed only at parse time by TryParseTimeInterval and not shown in the help, so the option is
  // not registered again.
  option.Unit_ = defaultUnit;
  return option;
}

TRKOptions::TOption& TRKOptions::Choice(std::u16string_view names, std::u16string& target,
                                        TStringArray choices) {
  TOption& option = Describe(names, TOptionKind::Choice, &target);
  option.Choices_ = std::move(choices);
  // Describe has already registered the option without its choices; this second call brings the
  // "one of:" note into the help.
  option.Register();
  return option;
}

TRKOptions::TOption& TRKOptions::List(std::u16string_view names, TStringArray& target) {
  return Describe(names, TOptionKind::List, &target);
}

TRKOptions::TOption& TRKOptions::HelpFlag(std::u16string_view names) {
  TOption& option = Flag(names, HelpFlagValue_).Help(u"Show this help.");
  // Parse asks the parser for this option by name to set HelpRequested_. After several calls the
  // last one counts.
  Help_ = &option;
  return option;
}

TRKOptions::TOption& TRKOptions::VersionFlag(std::u16string_view names) {
  TOption& option = Flag(names, VersionFlagValue_).Help(u"Show the version.");
  Version_ = &option;
  return option;
}

void TRKOptions::Positional(std::u16string_view name, std::u16string& target, bool optional) {
  // Exactly one of the two target pointers is set, and StorePositionals chooses by it. Arguments
  // are handed out in the order in which the positionals were described.
  Positionals_.push_back(TPositional{std::u16string(name), &target, nullptr, optional ? 0 : 1, 1});
}

void TRKOptions::Positionals(std::u16string_view name, TStringArray& target, std::int32_t minCount,
                             std::int32_t maxCount) {
  // A negative maxCount means no upper limit, and a negative minCount counts as 0.
  Positionals_.push_back(TPositional{std::u16string(name), nullptr, &target, minCount, maxCount});
}

// --- Parsing -----------------------------------------------------------------------------------

void TRKOptions::AddError(std::u16string message, std::int32_t position) {
  Errors_.push_back(TOptionError{std::move(message), position});
}

std::u16string TRKOptions::ArgumentValue(std::u16string_view raw) const {
  // The own splitter keeps the quotes of an argument; the system's argument list has none left.
  return Parser_.ParsingMode() == SystemArgs ? std::u16string(raw) : UnquoteStr(raw, kClpQuote);
}

// The order matters: the help and version requests are settled first because storing values and
// positionals skips the checks for missing ones when either is set, and ReportParserErrors fills
// ValueMissing_ before StoreValues reads it. Errors and missing values of an earlier run are
// dropped at the start.
bool TRKOptions::Parse() {
  Errors_.clear();
  ValueMissing_.clear();
  Parser_.Parse();
  HelpRequested_ = Help_ != nullptr &&
                   Parser_.IsOptionExists(Help_->LongName_.empty() ? Help_->ShortName_
                                                                   : Help_->LongName_);
  VersionRequested_ = Version_ != nullptr &&
                      Parser_.IsOptionExists(Version_->LongName_.empty() ? Version_->ShortName_
                                                                         : Version_->LongName_);
  ReportParserErrors();
  StoreValues();
  StorePositionals();
  // A request for help or the version succeeds even beside bad arguments, so the user can get the
  // help while the rest of the line is wrong.
  if (HelpRequested_ || VersionRequested_) Errors_.clear();
  return Errors_.empty();
}

// Turns the parser's errors into messages for the user. The cases are told apart by the parser's
// exact message text, so a change of wording there sends an error to the last branch, which shows
// it nearly raw.
void TRKOptions::ReportParserErrors() {
  for (std::int32_t e = 0; e < Parser_.ErrorCount(); ++e) {
    const TClpError error = Parser_.GetError(e);
    const bool inList = error.Position >= 0 && error.Position < Parser_.ParsedParamCount();
    const TClpParam param = inList ? Parser_.GetParsedParam(error.Position) : TClpParam{};
    const bool longForm = param.ParamType == ptLongOption ||
                          param.ParamType == ptLongOptionWithValue;
    const std::u16string written = (longForm ? u"--" : u"-") + error.Param;
    std::u16string message;
    if (error.Message == u"Unregistered option") {
      // With --verbose registered, "--verbos" gives: Unknown option "--verbos"; did you mean
      // --verbose?
      message = u"Unknown option " + Quoted(written);
      const std::u16string suggestion = SuggestionFor(error.Param, longForm);
      if (!suggestion.empty()) message += u"; did you mean " + suggestion + u"?";
    } else if (error.Message == u"Option requires value") {
      message = u"Option " + Quoted(written) + u" needs a value";
      // Told once: its missing value is not checked again as an empty one.
      ValueMissing_.push_back(longForm ? Parser_.FindLongOption(error.Param)
                                       : Parser_.FindShortOption(error.Param));
    } else if (error.Message == u"Option does not accept value") {
      message = u"Option " + Quoted(written) + u" takes no value";
    } else if (error.Message == u"Unknown parameter") {
      message = u"Unexpected argument " + Quoted(error.Param);
    } else {
      message = EscapeControlChars(error.Param) + u": " + error.Message;
    }
    AddError(std::move(message), error.Position);
  }
}

std::u16string TRKOptions::SuggestionFor(std::u16string_view name, bool longForm) const {
  // A name within two edits, and closer than its own length, of a registered one; long names
  // first, as a mistyped word is most often a long name.
  std::u16string best;
  // One more than the largest distance accepted. As only a smaller distance replaces the best, the
  // first registered name wins a tie.
  std::size_t bestDistance = 3;
  auto consider = [&](const std::u16string& candidate, std::u16string_view prefix) {
    if (candidate.empty()) return;
    const std::size_t distance = NameDistance(name, candidate);
    // The length test rejects names with nothing in common: "ab" and "xy" are two edits apart, but
    // that replaces every character.
    if (distance < bestDistance && distance < std::max(candidate.size(), name.size())) {
      bestDistance = distance;
      best = std::u16string(prefix) + candidate;
    }
  };
  for (const auto& option : Options_) {
    if (!option->Hidden_) consider(option->LongName_, u"--");
  }
  // A short name is suggested only for a short form ("-vv" for "-v" is no help otherwise).
  if (!longForm && name.size() > 1) {
    // One-character short names are left out. The search goes on from the best long name, so a
    // short one must be strictly closer to replace it.
    for (const auto& option : Options_) {
      if (!option->Hidden_ && option->ShortName_.size() > 1) consider(option->ShortName_, u"-");
    }
  }
  return best;
}

// The position argument works both ways. Passing kFindPosition asks for the place of the last
// occurrence; otherwise a single-valued option skips the scan and comes back with -1. A List is
// always scanned. The result holds at least one value, which StoreValues relies on when it takes
// the last.
TStringArray TRKOptions::GivenValues(const TOption& option, std::int32_t& position) const {
  const bool all = option.Kind_ == TOptionKind::List || position == kFindPosition;
  const std::u16string& anyName = option.ShortName_.empty() ? option.LongName_ : option.ShortName_;
  // Occurrences are compared by the option's index, so that "-o" and "--output" count as the same
  // option.
  const std::int32_t index = Parser_.FindOption(anyName);
  // The entries of ParsedParam that name this option (under either name) and carry a value;
  // for a single value only its position, looked for when it is needed for an error.
  TStringArray values;
  position = -1;
  for (std::int32_t p = 0; all && p < Parser_.ParsedParamCount(); ++p) {
    const TClpParam param = Parser_.GetParsedParam(p);
    const bool isLong = param.ParamType == ptLongOption || param.ParamType == ptLongOptionWithValue;
    const bool isShort = param.ParamType == ptShortOption ||
                         param.ParamType == ptShortOptionWithValue;
    if (!isLong && !isShort) continue;
    const std::int32_t found = isLong ? Parser_.FindLongOption(param.OptionName)
                                      : Parser_.FindShortOption(param.OptionName);
    if (found != index) continue;
    // A List keeps the position of its first occurrence; other kinds move on to the last, whose
    // value is the one that counts.
    if (option.Kind_ != TOptionKind::List || position < 0) position = p;
    values.push_back(ArgumentValue(param.OptionValue));
  }
  // Every occurrence for a list; otherwise the last one's, which the option record keeps (also
  // when the value came attached to a bundle of short options, which names no single option).
  if (option.Kind_ != TOptionKind::List || values.empty()) {
    values.assign(1, Parser_.GetOptionValue(anyName, u""));
  }
  return values;
}

// For each option a given value comes before the default, and the default before the complaint
// about a required option. When none of these applies, the target keeps what the caller put there.
void TRKOptions::StoreValues() {
  for (const auto& owned : Options_) {
    const TOption& option = *owned;
    const std::u16string& anyName = option.ShortName_.empty() ? option.LongName_
                                                              : option.ShortName_;
    if (anyName.empty()) continue;
    const bool given = Parser_.IsOptionExists(anyName);
    if (option.Kind_ == TOptionKind::Flag) {
      // A flag is only ever set to true; when it is absent the target is not reset to false.
      if (given) *static_cast<bool*>(option.Target_) = true;
      continue;
    }
    if (given) {
      // ReportParserErrors has already told the user that the value is missing, so the option is
      // skipped and its target left alone.
      if (std::find(ValueMissing_.begin(), ValueMissing_.end(), Parser_.FindOption(anyName)) !=
          ValueMissing_.end()) {
        continue;
      }
      std::int32_t position = -1;
      const TStringArray values = GivenValues(option, position);
      if (option.Kind_ == TOptionKind::List) {
        auto& target = *static_cast<TStringArray*>(option.Target_);
        // Cleared once before the loop because StoreValue appends: given values replace the
        // earlier contents, yet with a comma as separator "a,b" followed by "c" in a second
        // occurrence yields a, b, c.
        target.clear();
        for (const std::u16string& value : values) {
          if (!StoreValue(option, value, position, false)) break;
        }
      } else if (!StoreValue(option, values.back(), position, false)) {
        // The position is looked up only now, as it is needed only for an error; the values
        // returned by this second call are ignored.
        position = kFindPosition;
        GivenValues(option, position);
        // The last error is the one StoreValue has just added through ValueError, still without
        // its position.
        Errors_.back().Position = position;
      }
    } else if (option.HasDefault_) {
      if (option.Kind_ == TOptionKind::List) static_cast<TStringArray*>(option.Target_)->clear();
      // The default is read like a typed value, so a malformed one is reported too, marked "(its
      // default)" and with position -1, as it has no place on the command line.
      StoreValue(option, option.DefaultValue_, -1, true);
    } else if (option.Required_ && !HelpRequested_ && !VersionRequested_) {
      AddError(u"Option " + option.DisplayName() + u" is required", -1);
    }
  }
}

// Always returns false, so that StoreValue can report and fail in one statement. The result reads
// like: Invalid value "abc" for --count: not a whole number.
bool TRKOptions::ValueError(const TOption& option, std::u16string_view value,
                            std::u16string_view why, std::int32_t position, bool fromDefault) {
  std::u16string message = u"Invalid value ";
  message.append(Quoted(value)).append(u" for ").append(option.DisplayName());
  if (fromDefault) message.append(u" (its default)");
  message.append(u": ").append(why);
  AddError(std::move(message), position);
  return false;
}

// Converts one value by the option's kind. The target is written only after the checks have
// passed, so a refused value leaves it as it was.
bool TRKOptions::StoreValue(const TOption& option, std::u16string_view value, std::int32_t position,
                            bool fromDefault) {
  auto invalid = [&](std::u16string_view why) {
    return ValueError(option, value, why, position, fromDefault);
  };
  switch (option.Kind_) {
    // Nothing to convert: StoreValues sets flags itself.
    case TOptionKind::Flag: return true;
    case TOptionKind::Text:
      *static_cast<std::u16string*>(option.Target_) = std::u16string(value);
      return true;
    case TOptionKind::Int: {
      std::int64_t number = 0;
      if (!TryReadInt64(value, number)) return invalid(u"not a whole number");
      if (option.NoNegative_ && number < 0) return invalid(u"negative");
      *static_cast<std::int64_t*>(option.Target_) = number;
      return true;
    }
    case TOptionKind::UInt: {
      std::uint64_t number = 0;
      // An empty value and a leading space are refused here, before the conversion is asked.
      if (value.empty() || value.front() == u' ' || !TryStrToUInt64(value, number)) {
        return invalid(u"not a whole number of 0 or more");
      }
      *static_cast<std::uint64_t*>(option.Target_) = number;
      return true;
    }
    case TOptionKind::Interval: {
      std::uint64_t milliseconds = 0;
      bool read = false;
      try {
        read = TryParseTimeInterval(value, milliseconds, option.Unit_);
      } catch (const ERKLError&) {
        return invalid(u"too long");
      }
      if (!read) return invalid(u"not a time interval (such as 250, 1.5s, 2m, 1h)");
      // The target is unsigned, so the sign is tested through the cast: a reading of 2^63 or more
      // counts as negative.
      if (option.NoNegative_ && static_cast<std::int64_t>(milliseconds) < 0) {
        return invalid(u"negative");
      }
      *static_cast<std::uint64_t*>(option.Target_) = milliseconds;
      return true;
    }
    case TOptionKind::Choice: {
      // The match is exact, including case.
      if (std::find(option.Choices_.begin(), option.Choices_.end(), value) ==
          option.Choices_.end()) {
        std::u16string why = u"not one of " + JoinWords(option.Choices_, u", ");
        std::u16string closest;
        std::size_t bestDistance = 3;
        for (const std::u16string& choice : option.Choices_) {
          const std::size_t distance = NameDistance(value, choice);
          // At most two edits, and fewer than the choice has characters; otherwise a two-letter
          // choice would be suggested for any two-letter value. "jsn" leads to "json" at distance
          // 1.
          if (distance < bestDistance && distance < choice.size()) {
            bestDistance = distance;
            closest = choice;
          }
        }
        if (!closest.empty()) why += u"; did you mean " + closest + u"?";
        return invalid(why);
      }
      *static_cast<std::u16string*>(option.Target_) = std::u16string(value);
      return true;
    }
    case TOptionKind::List: {
      TStringArray items;
      SplitStrToArray(value, items, option.Separator_);
      auto& target = *static_cast<TStringArray*>(option.Target_);
      for (std::u16string& item : items) {
        // Empty items are dropped, so with a comma as separator "a,,b" adds just a and b. Items
        // are appended; clearing is up to StoreValues.
        if (!item.empty()) target.push_back(std::move(item));
      }
      return true;
    }
  }
  return false;
}

// Gathers the free arguments, the unknown parameters before the skipped ones, and deals them out
// to the positionals in order. With a b c for a SOURCES of one or more and a single DEST, SOURCES
// may take 3 - 1 = 2, a and b, and DEST gets c.
void TRKOptions::StorePositionals() {
  TStringArray free;
  for (std::int32_t u = 0; u < Parser_.UnknownParamCount(); ++u) {
    free.push_back(ArgumentValue(Parser_.GetUnknownParam(u).Param));
  }
  for (std::int32_t s = 0; s < Parser_.SkippedParamCount(); ++s) {
    free.push_back(Parser_.GetSkippedParam(s));
  }
  const bool checked = !HelpRequested_ && !VersionRequested_;
  // Each positional takes its minimum first, so that a later one is not starved; then, in order,
  // as many more as it may hold.
  std::size_t needed = 0;
  for (const TPositional& p : Positionals_)
    needed += static_cast<std::size_t>(std::max(0, p.MinCount));
  std::size_t next = 0;
  for (const TPositional& p : Positionals_) {
    const std::size_t min = static_cast<std::size_t>(std::max(0, p.MinCount));
    // From here on needed is what the later positionals must still get, without this one's own
    // share.
    needed -= min;
    const std::size_t available = free.size() > next ? free.size() - next : 0;
    // Both counts are unsigned, so they are compared before subtracting; a shortage would
    // otherwise wrap to a huge number.
    std::size_t take = available > needed ? available - needed : 0;
    if (p.MaxCount >= 0) take = std::min(take, static_cast<std::size_t>(p.MaxCount));
    // When arguments are short the earlier positional is served first: with only a, SOURCES takes
    // it and DEST is reported as missing. This also puts the minimum above a smaller maximum.
    take = std::max(take, std::min(min, available));
    if (take < min && checked) {
      AddError(p.MaxCount == 1
                   ? u"Missing argument " + p.Name
                   : u"Missing argument " + p.Name + u" (at least " + Int32ToStr(p.MinCount) + u")",
               -1);
    }
    // An optional positional that gets nothing leaves its target unchanged, whereas the array
    // below is assigned even then and so becomes empty.
    if (p.Single != nullptr && take > 0) *p.Single = free[next];
    if (p.Many != nullptr) {
      p.Many->assign(free.begin() + static_cast<std::ptrdiff_t>(next),
                     free.begin() + static_cast<std::ptrdiff_t>(next + take));
    }
    next += take;
  }
  if (checked) {
    for (; next < free.size(); ++next) AddError(u"Unexpected argument " + Quoted(free[next]), -1);
  }
}

// Returns the exit code when the program should end, 0 after showing the help or version and 2
// after errors, and no value when it should go on with the parsed options.
std::optional<int> TRKOptions::ParseOrAnswer(std::u16string_view header,
                                             std::u16string_view version) {
  std::u16string program = platform::ExecutablePath();
  const bool windowsPath = platform::PathSeparator() == u'\\';
  // Cuts the path down to the file name. Without a separator find_last_of returns npos, and npos +
  // 1 is 0, so nothing is erased. On a backslash platform the colon counts too, which turns
  // "C:tool.exe" into "tool.exe".
  program.erase(0, program.find_last_of(windowsPath ? u"\\:/" : u"/") + 1);
  const bool parsed = Parse();
  // Tested before parsed, which is also true when help or the version was asked for. Help wins if
  // both were.
  if (HelpRequested_) {
    std::u16string help(header);
    if (!help.empty()) help.append(kClpLineBreak);
    help.append(u"Usage: ").append(UsageLineStr(program)).append(kClpLineBreak);
    help.append(u"Options:").append(kClpLineBreak).append(UsageStr()).append(kClpLineBreak);
    WriteColoredText(help);
    return 0;
  }
  if (VersionRequested_) {
    WriteColoredText(std::u16string(version) + u"\r\n");
    return 0;
  }
  if (parsed) return std::nullopt;
  std::u16string message = ErrorsStr();
  message.append(kClpLineBreak).append(u"Try \"").append(program);
  message.append(u" --help\" for more information.").append(kClpLineBreak);
  // Pending normal output goes out first, so that it does not appear after the error message.
  FlushOutput();
  (void)platform::WriteStderr(message);
  return 2;
}

// One message per line without a final line break, in the order found: parser errors, then option
// values, then positionals.
std::u16string TRKOptions::ErrorsStr() const {
  std::u16string out;
  for (const TOptionError& error : Errors_) {
    if (!out.empty()) out.append(kClpLineBreak);
    out.append(error.Message);
  }
  return out;
}

// --- Help texts --------------------------------------------------------------------------------

std::u16string TRKOptions::UsageStr(std::u16string_view indent, std::u16string_view category,
                                    std::int32_t maxLineLength, std::u16string_view gap,
                                    std::int32_t maxNamesWidth) const {
  return Parser_.OptionsUsageStr(indent, category, maxLineLength, gap, maxNamesWidth);
}

// Gives a line such as: tool [options] --output=FILE SOURCES... [DEST]. A required option with
// only a short name is written with a space, as in "-o VALUE".
std::u16string TRKOptions::UsageLineStr(std::u16string_view program) const {
  std::u16string line(program);
  const bool anyListed = std::any_of(Options_.begin(), Options_.end(),
                                     [](const auto& o) { return !o->Hidden_; });
  if (anyListed) line += u" [options]";
  for (const auto& owned : Options_) {
    if (owned->Required_) {
      line += u" " + owned->DisplayName() + (owned->LongName_.empty() ? u" " : u"=") +
              owned->ShownPlaceholder();
    }
  }
  for (const TPositional& p : Positionals_) {
    std::u16string word = p.Name;
    // The dots mark a positional that is not limited to one argument; the brackets below mark one
    // that may be left out.
    if (p.MaxCount != 1) word += u"...";
    line += p.MinCount > 0 ? u" " + word : u" [" + word + u"]";
  }
  return line;
}

}  // namespace rkl
