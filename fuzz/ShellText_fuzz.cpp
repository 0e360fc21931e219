// The POSIX port's text rules (platform/posix/ShellText.h): %NAME% expansion, the splitting of a
// started program's parameters, and the raw command line built from argv.
//
// Input: the text (no parameter bytes). It is expanded and split as it is; cut at U+0000 it
// also serves as an argument list.
//
// Properties:
// - expansion with no known name, or with every name standing for itself ("%NAME%"), changes
//   nothing; with values that themselves hold references, the names looked up are all non-empty,
//   free of "%" and written as %NAME% in the text itself (an inserted value is never scanned
//   again), and the result grows by exactly what the values add; with a limit it is the same
//   result while that fits within the limit, and nothing otherwise;
// - a parameter text without quotes and backslashes splits at blanks and tabs; an argument
//   list quoted the standard way splits back into the same list;
// - through the parser's argv path every non-empty element is one argument exactly as given,
//   whatever it holds, at its own position; the command line joins the pieces.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "posix/ShellText.h"
#include "support/FuzzSupport.h"
#include <rkl/cmdline/CmdLineParser.h>

using namespace rkl;

namespace {

using platform::posix::ExpandEnvironmentReferences;
using platform::posix::JoinCommandLine;
using platform::posix::SplitWindowsArguments;

using Arguments = std::vector<std::u16string>;

std::string ShowList(const Arguments& list) {
  std::string out = "[";
  for (const std::u16string& a : list) out += Show(a) + " ";
  return out + "]";
}

// A name that no input is likely to contain, so that a lookup of it shows an inserted value
// being scanned again.
constexpr std::u16string_view kInsertedName = u"\uFFFEinserted";

void CheckExpansion(std::u16string_view text) {
  const std::u16string none = *ExpandEnvironmentReferences(
      text, [](std::u16string_view) { return std::optional<std::u16string>(); });
  FUZZ_CHECK(none == text,
             "expansion without values changed " + Show(text) + " into " + Show(none));

  const std::u16string same = *ExpandEnvironmentReferences(text, [](std::u16string_view name) {
    return std::optional<std::u16string>(u"%" + std::u16string(name) + u"%");
  });
  FUZZ_CHECK(same == text,
             "expansion with NAME=%NAME% changed " + Show(text) + " into " + Show(same));

  // Names of odd length have a value that holds a reference of its own.
  std::ptrdiff_t growth = 0;
  std::vector<std::u16string> looked;
  auto values = [&](std::u16string_view name) {
    looked.emplace_back(name);
    if (name.size() % 2 == 0) return std::optional<std::u16string>();
    std::u16string value = u"<" + std::u16string(name) + u">%" + std::u16string(kInsertedName) +
                           u"%";
    growth += static_cast<std::ptrdiff_t>(value.size()) -
              static_cast<std::ptrdiff_t>(name.size() + 2);
    return std::optional<std::u16string>(value);
  };
  const std::u16string expanded = *ExpandEnvironmentReferences(text, values);
  // Searching the text for every name would make long inputs quadratic; the first names show
  // the fault as well as all of them.
  constexpr std::size_t kNamesChecked = 64;
  if (looked.size() > kNamesChecked) looked.resize(kNamesChecked);
  for (const std::u16string& name : looked) {
    FUZZ_CHECK(!name.empty() && name.find(u'%') == std::u16string::npos &&
                   text.find(u"%" + name + u"%") != std::u16string_view::npos,
               "looked up " + Show(name) + " in " + Show(text));
  }
  FUZZ_CHECK(static_cast<std::ptrdiff_t>(expanded.size()) ==
                 static_cast<std::ptrdiff_t>(text.size()) + growth,
             "expansion of " + Show(text) + " gave " + Show(expanded));

  // With a limit: the same result while it fits, nothing once it does not.
  for (const std::size_t limit :
       {std::size_t{0}, text.size() / 2, text.size(), expanded.size(), expanded.size() + 1}) {
    looked.clear();
    const std::optional<std::u16string> bounded = ExpandEnvironmentReferences(text, values, limit);
    const bool fits = expanded.size() <= limit;
    FUZZ_CHECK(bounded.has_value() == fits && (!bounded || *bounded == expanded),
               "expansion of " + Show(text) + " with the limit " + std::to_string(limit) +
                   " gave " + (bounded ? Show(*bounded) : std::string("nothing")));
  }
}

// The standard quoting for the Windows argument rules: no quotes when none are needed;
// otherwise quotes around the argument, a backslash before each inner quote, and the
// backslashes before a quote or before the closing quote doubled.
std::u16string Quote(std::u16string_view arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string_view::npos)
    return std::u16string(arg);
  std::u16string out = u"\"";
  std::size_t slashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    if (c == u'"') {
      out.append(2 * slashes + 1, u'\\');
    } else {
      out.append(slashes, u'\\');
    }
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, u'\\');
  return out + u"\"";
}

void CheckWindowsSplit(std::u16string_view text, const Arguments& list) {
  const std::optional<Arguments> split = SplitWindowsArguments(text);
  if (text.find_first_of(u"\"\\") == std::u16string_view::npos) {
    Arguments words;
    std::u16string word;
    for (char16_t c : text) {
      if (c == u' ' || c == u'\t') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(word);
    FUZZ_CHECK(split && *split == words, "plain text " + Show(text) + " split into " +
                                             (split ? ShowList(*split) : std::string("nothing")));
  }

  std::u16string quoted;
  for (const std::u16string& arg : list) {
    if (!quoted.empty()) quoted += u' ';
    quoted += Quote(arg);
  }
  // An argument list of one empty argument would quote to "" as a whole text: that is one empty
  // argument too.
  const std::optional<Arguments> back = SplitWindowsArguments(quoted);
  FUZZ_CHECK(back && *back == list, "arguments " + ShowList(list) + " quoted as " + Show(quoted) +
                                        " split into " +
                                        (back ? ShowList(*back) : std::string("nothing")));
}

// The argv path: the parser reads the system's argument list as it stands, so each non-empty
// element is one argument exactly as given (quotes, blanks and option texts inside it are
// data), in order, and keeps its position; the raw text joins the pieces, those with a blank
// in quotes.
void CheckArgvPath(const Arguments& list) {
  Arguments argv{u"prog"};
  argv.insert(argv.end(), list.begin(), list.end());
  TRKCmdLineParser parser(JoinCommandLine(argv), argv);
  parser.SetParsingMode(SystemArgs);
  parser.SetAllowUnknownParams(true);
  parser.AddOption(u"p", u"params", vrRequired);
  parser.AddOption(u"w", u"wait", vrOptional);
  parser.Parse();

  FUZZ_CHECK(
      parser.RunTimeParamCount() == static_cast<std::int32_t>(list.size()),
      "arguments " + ShowList(list) + " read as " + std::to_string(parser.RunTimeParamCount()));
  std::int32_t entry = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    FUZZ_CHECK(parser.GetRunTimeParam(static_cast<std::int32_t>(i)) == list[i],
               "argument " + Show(list[i]) + " read as " +
                   Show(parser.GetRunTimeParam(static_cast<std::int32_t>(i))));
    if (list[i].empty()) continue;
    FUZZ_CHECK(entry < parser.ParsedParamCount(),
               "argument " + Show(list[i]) + " of " + ShowList(list) + " was lost");
    const TClpParam param = parser.GetParsedParam(entry++);
    FUZZ_CHECK(
        param.Param == list[i] && param.Position == static_cast<std::int32_t>(i),
        "argument " + Show(list[i]) + " of " + ShowList(list) + " became " + Show(param.Param));
  }
  FUZZ_CHECK(entry == parser.ParsedParamCount(),
             "arguments " + ShowList(list) + " gave extra entries");

  std::u16string joined;
  for (const std::u16string& piece : argv) {
    joined += u' ';
    joined += piece.find(u' ') != std::u16string::npos ? u"\"" + piece + u"\"" : piece;
  }
  std::size_t first = 0;
  while (first < joined.size() && joined[first] <= u' ') ++first;
  FUZZ_CHECK(
      parser.CommandLine() == joined.substr(first),
      "arguments " + ShowList(list) + " gave the command line " + Show(parser.CommandLine()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::u16string text = input.TakeRestAsText();
  const Arguments list = SplitAtNul(text);

  CheckExpansion(text);
  CheckWindowsSplit(text, list);
  CheckArgvPath(list);
  return 0;
}
