// The property of the parser fuzz target, shared with the unit tests.
//
// Properties:
// - the splitter emits no empty token and drops nothing but separating blanks: a blank stays
//   only inside a token that has a double quote;
// - every argument ends up in exactly one place - an option (registered: the option exists and
//   holds its value; unregistered: an "Unregistered option" error), the value of the option
//   before it, an unknown parameter (also an "Unknown parameter" error when unknown parameters
//   are not allowed), the stop marker or a skipped parameter - and the errors are exactly those
//   the arguments call for, in order. An empty argument is left out, unless it follows an
//   option written without "=" that takes a value (and no stop marker): then it is that value.
// - a raw command line in which a quoted section closes at a quote after an odd run of
//   backslashes (the program path aside) is refused with one error, and nothing of it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CallerQuoting.h"
#include "FuzzSupport.h"
#include "SampleOptions.h"
#include <rkl/cmdline/CmdLineParser.h>

namespace cmdline_fuzz {

inline constexpr std::u16string_view kProgram = u"tolvane.exe";

// Index in the sample table of the option with this short (or long) name, or -1: the
// target's own lookup, apart from the parser's. Names are case-sensitive, and an empty name is
// never found.
inline int FindSampleOptionRow(std::u16string_view name, bool longName) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kSampleOptions.size(); ++i) {
    const TSampleOption& o = kSampleOptions[i];
    if ((longName ? o.LongName : o.ShortName) == name) return static_cast<int>(i);
  }
  return -1;
}

inline std::u16string WithoutBlanks(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c != u' ') out.push_back(c);
  }
  return out;
}

inline bool IsOption(rkl::TClpParamType t) {
  return t == rkl::ptShortOption || t == rkl::ptShortOptionWithValue || t == rkl::ptLongOption ||
         t == rkl::ptLongOptionWithValue;
}

// The form of an argument by the rules of the syntax, written out independently of the parser.
inline rkl::TClpParamType ExpectedType(std::u16string_view a, std::u16string_view prefixes) {
  const auto isPrefix = [prefixes](char16_t c) {
    return prefixes.find(c) != std::u16string_view::npos;
  };
  if (a == u"--") return rkl::ptStopMarker;
  if (a.empty()) return rkl::ptPlain;  // an empty value
  if (a.front() == u'"') return rkl::ptQuoted;
  if (a.size() == 1 && isPrefix(a[0])) return rkl::ptBarePrefix;
  if (a.size() == 2 && isPrefix(a[0]) && a[1] == u'=') return rkl::ptBarePrefix;
  if (a == u"--=") return rkl::ptBarePrefix;
  if (a.substr(0, 2) == u"--") {
    return a.substr(2).find(u'=') != std::u16string_view::npos ? rkl::ptLongOptionWithValue
                                                               : rkl::ptLongOption;
  }
  if (!isPrefix(a[0])) return rkl::ptPlain;
  return a.substr(1).find(u'=') != std::u16string_view::npos ? rkl::ptShortOptionWithValue
                                                             : rkl::ptShortOption;
}

struct ExpectedError {
  std::u16string Param;
  std::u16string_view Message;
  std::int32_t Position;
};

struct ExpectedOption {
  bool Exists = false;
  std::u16string Value;
};

inline void CheckSplitter(std::u16string_view raw, const rkl::TArgv& tokens) {
  std::u16string joined;
  for (const std::u16string& t : tokens) {
    FUZZ_CHECK(!t.empty(), "empty token from " + Show(raw));
    FUZZ_CHECK(t.find(u' ') == std::u16string::npos || t.find(u'"') != std::u16string::npos,
               "blank outside quotes kept in token " + Show(t));
    joined += t;
  }
  FUZZ_CHECK(WithoutBlanks(joined) == WithoutBlanks(raw),
             "splitter lost or reordered characters of " + Show(raw));
}

// Splits and parses `text` with the sample option set and checks the properties; a broken
// one goes to FuzzFail. Without systemArgs the text is what follows the program path on a raw
// command line; with it, the platform's argument list, one argument per run between U+0000
// units. `prefixes`: the characters that begin a short option.
inline void CheckParse(std::u16string_view text, bool systemArgs, bool allowUnknown,
                       std::u16string_view prefixes) {
  std::u16string raw(kProgram);
  rkl::TArgv argumentList{std::u16string(kProgram)};
  rkl::TArgv arguments;  // what RunTimeParams must hold
  if (systemArgs) {
    for (std::u16string& piece : SplitAtNul(text)) argumentList.push_back(std::move(piece));
    arguments.assign(argumentList.begin() + 1, argumentList.end());
  } else {
    raw += u' ';
    raw += text;
    const rkl::TArgv tokens = rkl::SplitCommandLine(raw);
    CheckSplitter(raw, tokens);
    if (!tokens.empty()) arguments.assign(tokens.begin() + 1, tokens.end());
  }

  rkl::TRKCmdLineParser parser(raw, argumentList, prefixes);
  SetUpSampleParser(parser, systemArgs ? rkl::SystemArgs : rkl::OwnSplitter);
  parser.SetAllowUnknownParams(allowUnknown);
  FUZZ_CHECK(parser.RunTimeParamCount() == static_cast<std::int32_t>(arguments.size()),
             "argument count " + std::to_string(parser.RunTimeParamCount()) + " for " + Show(text));
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    FUZZ_CHECK(parser.GetRunTimeParam(static_cast<std::int32_t>(i)) == arguments[i],
               "argument " + std::to_string(i) + " is " +
                   Show(parser.GetRunTimeParam(static_cast<std::int32_t>(i))) + ", expected " +
                   Show(arguments[i]));
  }

  parser.Parse();

  // A line of the own splitter with a quoted section that closes at a quote after an odd run
  // of backslashes is refused whole: one error, nothing read.
  if (!systemArgs) {
    const caller_quoting::ModelSplit model = caller_quoting::SplitModel(raw);
    if (model.AmbiguousToken >= 0) {
      const auto k = static_cast<std::size_t>(model.AmbiguousToken);
      std::int32_t given = 0;
      for (std::int32_t i = 0; i < parser.OptionCount(); ++i) given += parser.GetOption(i).Exists;
      FUZZ_CHECK(parser.ErrorCount() == 1 &&
                     parser.GetError(0).Message == rkl::kClpAmbiguousQuotesMessage &&
                     parser.GetError(0).Param == model.Tokens[k] &&
                     parser.GetError(0).Position == static_cast<std::int32_t>(k) - 1,
                 "not refused: " + Show(raw) + "\n" + Show(parser.ErrorsStr()));
      FUZZ_CHECK(given == 0 && parser.ParsedParamCount() == 0 && parser.UnknownParamCount() == 0 &&
                     parser.SkippedParamCount() == 0,
                 "a refused line was read: " + Show(raw));
      return;
    }
  }

  // ParsedParam: the non-empty arguments and the empty values, in order, each with its form.
  std::vector<std::size_t> positions;  // index in `arguments` of each parsed entry
  bool stopped = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& a = arguments[i];
    if (a.empty()) {
      if (stopped || positions.empty() || positions.back() + 1 != i) continue;
      const std::u16string& before = arguments[i - 1];
      const rkl::TClpParamType type = ExpectedType(before, prefixes);
      if (type != rkl::ptShortOption && type != rkl::ptLongOption) continue;
      const bool isLong = type == rkl::ptLongOption;
      const int row = FindSampleOptionRow(std::u16string_view(before).substr(isLong ? 2 : 1),
                                          isLong);
      if (row < 0 ||
          kSampleOptions[static_cast<std::size_t>(row)].ValueRequirement == rkl::vrNone) {
        continue;
      }
    }
    if (!a.empty() && ExpectedType(a, prefixes) == rkl::ptStopMarker) stopped = true;
    positions.push_back(i);
  }
  const std::size_t n = positions.size();
  FUZZ_CHECK(parser.ParsedParamCount() == static_cast<std::int32_t>(n),
             "parsed entries: " + std::to_string(parser.ParsedParamCount()) + ", expected " +
                 std::to_string(n));
  std::vector<rkl::TClpParam> entries;
  entries.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    entries.push_back(parser.GetParsedParam(static_cast<std::int32_t>(k)));
    const rkl::TClpParam& e = entries.back();
    FUZZ_CHECK(
        e.Param == arguments[positions[k]] && e.Position == static_cast<std::int32_t>(positions[k]),
        "entry " + std::to_string(k) + " " + Show(e.Param));
    FUZZ_CHECK(e.ParamType == ExpectedType(e.Param, prefixes),
               "entry " + Show(e.Param) + " has form " + std::to_string(e.ParamType));
  }

  // Where each entry must end up, and what that implies for the parser's lists.
  std::vector<ExpectedError> errors;
  std::vector<ExpectedError> unknownErrors;
  std::vector<std::size_t> unknowns;
  rkl::TArgv skipped;
  std::vector<ExpectedOption> options(kSampleOptions.size());
  for (std::size_t k = 0; k < n; ++k) {
    const rkl::TClpParam& e = entries[k];
    const std::int32_t pos = static_cast<std::int32_t>(k);
    if (e.ParamType == rkl::ptStopMarker) {
      for (std::size_t j = k; j < n; ++j) {
        FUZZ_CHECK(entries[j].Parsed,
                   "stop marker or skipped entry not marked parsed: " + Show(entries[j].Param));
        if (j > k) skipped.push_back(entries[j].Param);
      }
      break;
    }
    if (IsOption(e.ParamType)) {
      const bool isLong = e.ParamType == rkl::ptLongOption ||
                          e.ParamType == rkl::ptLongOptionWithValue;
      const bool inlineValue = e.ParamType == rkl::ptShortOptionWithValue ||
                               e.ParamType == rkl::ptLongOptionWithValue;
      std::u16string name = e.Param.substr(isLong ? 2 : 1);
      std::u16string value;
      if (inlineValue) {
        const std::size_t eq = name.find(u'=');
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      FUZZ_CHECK(e.OptionName == name && e.Parsed,
                 "option name " + Show(e.OptionName) + " of " + Show(e.Param));
      const int found = FindSampleOptionRow(name, isLong);
      bool hasValue = inlineValue;
      if (found < 0) {
        errors.push_back({name, u"Unregistered option", pos});
      } else {
        const rkl::TClpValueRequirement vr = kSampleOptions[found].ValueRequirement;
        ExpectedOption& option = options[static_cast<std::size_t>(found)];
        option.Exists = true;
        if (vr != rkl::vrNone) {
          if (!hasValue && k + 1 < n &&
              (entries[k + 1].ParamType == rkl::ptPlain ||
               entries[k + 1].ParamType == rkl::ptQuoted)) {
            value = entries[k + 1].Param;
            hasValue = true;
            FUZZ_CHECK(entries[k + 1].Parsed, "value entry not marked parsed: " + Show(value));
            ++k;  // the next entry is this option's value
          }
          if (hasValue) option.Value = value;
          if (!hasValue && vr == rkl::vrRequired)
            errors.push_back({name, u"Option requires value", pos});
        } else if (hasValue) {
          errors.push_back({name, u"Option does not accept value", pos});
        }
      }
      FUZZ_CHECK(e.OptionValue == (hasValue ? value : std::u16string()),
                 "option value " + Show(e.OptionValue) + " of " + Show(e.Param));
      continue;
    }
    // An unclaimed entry stays unparsed when unknown parameters are not allowed.
    FUZZ_CHECK(e.Parsed == allowUnknown,
               "unknown parameter " + Show(e.Param) + " parsed: " + std::to_string(e.Parsed));
    unknowns.push_back(k);
    if (!allowUnknown) unknownErrors.push_back({e.Param, u"Unknown parameter", pos});
  }
  errors.insert(errors.end(), unknownErrors.begin(), unknownErrors.end());

  FUZZ_CHECK(parser.UnknownParamCount() == static_cast<std::int32_t>(unknowns.size()),
             "unknown parameters: " + std::to_string(parser.UnknownParamCount()) + ", expected " +
                 std::to_string(unknowns.size()) + " for " + Show(text));
  for (std::size_t u = 0; u < unknowns.size(); ++u) {
    const rkl::TClpUnknownParam p = parser.GetUnknownParam(static_cast<std::int32_t>(u));
    FUZZ_CHECK(p.Param == entries[unknowns[u]].Param &&
                   p.Position == static_cast<std::int32_t>(unknowns[u]),
               "unknown parameter " + std::to_string(u) + " is " + Show(p.Param));
  }
  FUZZ_CHECK(parser.SkippedParamCount() == static_cast<std::int32_t>(skipped.size()),
             "skipped parameters: " + std::to_string(parser.SkippedParamCount()));
  for (std::size_t s = 0; s < skipped.size(); ++s) {
    FUZZ_CHECK(parser.GetSkippedParam(static_cast<std::int32_t>(s)) == skipped[s],
               "skipped parameter " + std::to_string(s));
  }
  FUZZ_CHECK(parser.ErrorCount() == static_cast<std::int32_t>(errors.size()),
             "errors: " + std::to_string(parser.ErrorCount()) + ", expected " +
                 std::to_string(errors.size()) + " for " + Show(text) + "\n" +
                 Show(parser.ErrorsStr()));
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const rkl::TClpError got = parser.GetError(static_cast<std::int32_t>(i));
    FUZZ_CHECK(got.Param == errors[i].Param && got.Message == errors[i].Message &&
                   got.Position == errors[i].Position,
               "error " + std::to_string(i) + ": " + Show(got.Param) + " " + Show(got.Message) +
                   " at " + std::to_string(got.Position) + ", expected " + Show(errors[i].Param) +
                   " " + Show(errors[i].Message) + " at " + std::to_string(errors[i].Position));
  }
  const std::u16string errorsText = parser.ErrorsStr();
  FUZZ_CHECK(errorsText.empty() == errors.empty(), "ErrorsStr " + Show(errorsText));

  for (std::size_t i = 0; i < kSampleOptions.size(); ++i) {
    const rkl::TClpOption option = parser.GetOption(static_cast<std::int32_t>(i));
    const TSampleOption& def = kSampleOptions[i];
    FUZZ_CHECK(option.ShortName == def.ShortName && option.LongName == def.LongName,
               "option " + std::to_string(i) + " registered as " + Show(option.ShortName));
    FUZZ_CHECK(option.Exists == options[i].Exists && option.Value == options[i].Value,
               "option " + Show(def.ShortName.empty() ? def.LongName : def.ShortName) +
                   ": exists " + std::to_string(option.Exists) + " value " + Show(option.Value) +
                   ", expected " + std::to_string(options[i].Exists) + " " +
                   Show(options[i].Value));
    const std::u16string_view name = def.ShortName.empty() ? def.LongName : def.ShortName;
    // The own splitter keeps quotes, which the query removes; the system's list has none left.
    const std::u16string value = systemArgs ? option.Value : rkl::UnquoteStr(option.Value, u'"');
    FUZZ_CHECK(parser.GetOptionValue(name, u"-") == value, "GetOptionValue of " + Show(name));
  }
}

}  // namespace cmdline_fuzz
