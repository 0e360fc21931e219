// The property behind the launcher's refusal of ambiguous quotes: a line written by one of the
// callers' quoting rules (CallerQuoting.h), parsed with the launcher's own parser set-up, brings
// every value as the own splitter documents it, or is refused; it never adds an option. Used by
// the launcher's tests and the callers' fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "CallerQuoting.h"
#include "FuzzSupport.h"
#include "LauncherOptions.h"
#include <rkl/cmdline/CmdLineParser.h>

namespace caller_quoting {

// --- The property ------------------------------------------------------------------------------

// What became of one value.
enum class Outcome : std::uint8_t {
  Arrived,  // the option got the value as the splitter documents it (may differ from the value)
  Refused,  // the line was refused for its quotes, and nothing of it was read
  Broke,    // anything else: a fault (options added, the value cut, FILE lost)
};

struct Tally {
  std::int64_t Tried = 0;
  std::int64_t Arrived = 0;
  std::int64_t ArrivedUnchanged = 0;  // of those, the value exactly as the caller gave it
  std::int64_t Refused = 0;
  std::int64_t OptionsAdded = 0;
  std::int64_t OtherFaults = 0;
};

inline constexpr std::u16string_view kExe = u"C:\\t\\tolvane.exe";
inline constexpr std::u16string_view kFile = u"C:\\t\\probe.exe";
// The options that take the values of a trial, in turn: each needs a value.
inline constexpr std::u16string_view kValueOptions[] = {u"p", u"d", u"o", u"s", u"t", u"hwnd"};
inline constexpr std::size_t kMaxValues = std::size(kValueOptions);

struct Verdict {
  Outcome What = Outcome::Broke;
  bool OptionsAdded = false;  // the parser saw options that the caller did not give
  bool Unchanged = false;     // arrived exactly as the caller gave it (the first value)
  std::string Why;            // for a fault: what went wrong, on which line
};

// One trial: the program, FILE first or last, and between them each value (at most kMaxValues)
// after its option of kValueOptions, all written by `rule` and parsed with the launcher's parser
// set-up and own splitter. Says what became of the values.
inline Verdict Try(Rule rule, const std::vector<std::u16string>& values, bool fileFirst) {
  Verdict v;
  const std::size_t n = values.size() < kMaxValues ? values.size() : kMaxValues;
  std::vector<std::u16string> argv{std::u16string(kExe)};
  if (fileFirst) argv.emplace_back(kFile);
  for (std::size_t i = 0; i < n; ++i) {
    argv.push_back(u"-" + std::u16string(kValueOptions[i]));
    argv.push_back(values[i]);
  }
  if (!fileFirst) argv.emplace_back(kFile);
  const std::u16string line = CommandLineFor(rule, argv);

  rkl::TRKCmdLineParser parser(line, {std::u16string(kExe)}, rkl::kWindowsShortOptionPrefixes,
                               rkl::OwnSplitter);
  SetUpLauncherParser(parser, rkl::OwnSplitter);
  parser.Parse();

  std::size_t given = 0;
  for (const TLauncherOption& option : kLauncherOptions) {
    given += IsLauncherOptionGiven(parser, option) ? 1 : 0;
  }
  v.OptionsAdded = given > n;

  const ModelSplit model = SplitModel(line);
  bool sameTokens = static_cast<std::size_t>(parser.RunTimeParamCount()) + 1 == model.Tokens.size();
  for (std::int32_t i = 0; sameTokens && i < parser.RunTimeParamCount(); ++i) {
    sameTokens = parser.GetRunTimeParam(i) == model.Tokens[static_cast<std::size_t>(i) + 1];
  }
  if (!sameTokens) {
    v.Why = "the splitter and its model differ on " + Show(line);
    return v;
  }

  if (model.AmbiguousToken >= 0) {
    const bool refused = parser.ErrorCount() == 1 &&
                         parser.GetError(0).Message == rkl::kClpAmbiguousQuotesMessage &&
                         parser.GetError(0).Param ==
                             model.Tokens[static_cast<std::size_t>(model.AmbiguousToken)] &&
                         parser.GetError(0).Position == model.AmbiguousToken - 1 && given == 0 &&
                         parser.UnknownParamCount() == 0 && parser.ParsedParamCount() == 0;
    if (refused) {
      v.What = Outcome::Refused;
    } else {
      v.Why = "not refused: " + Show(line) + "\n" + Show(parser.ErrorsStr());
    }
    return v;
  }

  // Not refused: every value is one token of the splitter and its option's value as that token
  // documents it; FILE is the one free argument, and no other option and no error occurs.
  if (model.Tokens.size() != argv.size() || given != n || parser.ErrorCount() != 0) {
    v.OptionsAdded = v.OptionsAdded || parser.ErrorCount() != 0;
    v.Why = "split into " + std::to_string(model.Tokens.size()) + " tokens, " +
            std::to_string(given) + " options: " + Show(line) + "\n" + Show(parser.ErrorsStr());
    return v;
  }
  const std::size_t firstValue = fileFirst ? 3 : 2;
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string expected = rkl::UnquoteStr(model.Tokens[firstValue + 2 * i], u'"');
    const std::u16string got = parser.GetOptionValue(kValueOptions[i], u"");
    if (!parser.IsShortOptionExists(kValueOptions[i]) || got != expected) {
      v.Why = "value " + Show(got) + ", expected " + Show(expected) + ": " + Show(line);
      return v;
    }
    if (i == 0) v.Unchanged = got == values[0];
  }
  if (parser.UnknownParamCount() != 1 || parser.GetUnknownParam(0).Param != kFile) {
    v.Why = "FILE lost: " + Show(line);
    return v;
  }
  v.What = Outcome::Arrived;
  return v;
}

// Counts one value's outcome in `tally`.
inline Verdict Count(Tally& tally, Rule rule, const std::vector<std::u16string>& values,
                     bool fileFirst) {
  Verdict v = Try(rule, values, fileFirst);
  ++tally.Tried;
  switch (v.What) {
    case Outcome::Arrived:
      ++tally.Arrived;
      tally.ArrivedUnchanged += v.Unchanged;
      break;
    case Outcome::Refused: ++tally.Refused; break;
    case Outcome::Broke: ++(v.OptionsAdded ? tally.OptionsAdded : tally.OtherFaults); break;
  }
  return v;
}

// A random value of blanks, quotes, backslashes and a few letters, signs and tabs, up to
// `maxLength` units, and in one value of four a piece of the launcher's own syntax that tries to
// break out of it (such as «" -o=runas»); never one that begins with "-" or "/" (such a value is
// an option by the launcher's syntax, whoever quotes it). `next` gives random numbers.
template <typename Next>
std::u16string RandomValue(Next& next, std::size_t maxLength) {
  static constexpr std::u16string_view kAlphabet = u"   \"\"\\\\\\ab-=/o\t";
  static constexpr std::u16string_view kPayloads[] = {
      u"\" -o=runas",     u"\" -d=C:\\ -p=y\"", u"\\\" -w ", u"\" /s 0",
      u"\"\" --dev-info", u"\" -- x",           u"\" -p \"", u"=\" -hwnd=1"};
  std::u16string value;
  const std::size_t length = next() % (maxLength + 1);
  while (value.size() < length) {
    const char16_t c = kAlphabet[next() % kAlphabet.size()];
    if (value.empty() && (c == u'-' || c == u'/')) continue;
    value.push_back(c);
  }
  if (next() % 4 == 0) {
    const std::size_t at = next() % (value.size() + 1);
    const std::u16string_view payload = kPayloads[next() % std::size(kPayloads)];
    if (at > 0 || (payload.front() != u'-' && payload.front() != u'/')) value.insert(at, payload);
  }
  return value;
}

}  // namespace caller_quoting
