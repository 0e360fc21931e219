// The text rules of the POSIX port, kept free of system calls so that tests can run them
// directly: argv joined into the raw command line, the Windows runtime's argument-splitting rules
// for the parameters of a started program, and %NAME% environment references in an item's name.
// Part of rkl_platform (the raw command line is start-up data); the shell uses the other two.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rkl::platform::posix {

// argv as one command line, the text of the raw command line: pieces joined with blanks, a
// piece that contains a blank enclosed in double quotes, an empty piece adding only its blank.
// Quotes inside a piece are left as they are. The text is for reading, never split again: the
// arguments themselves are argv.
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);

// Splits a parameter text into arguments by the rules the Windows C runtime and
// CommandLineToArgvW apply to everything after the program name:
//   - blanks and tabs separate arguments outside a quoted run;
//   - a double quote toggles the quoted run and is not part of the argument; inside a run, a
//     pair of double quotes ("") gives one literal quote and the run goes on;
//   - 2n backslashes followed by a quote give n backslashes and the quote acts as above;
//     2n+1 backslashes followed by a quote give n backslashes and a literal quote;
//     backslashes not followed by a quote are literal;
//   - "" as a whole argument gives an empty argument.
// A quoted run left open runs to the end of the text, as both rules read it. Returns nothing
// when the C runtime's rule and CommandLineToArgvW's split the text differently (they disagree
// on "" inside a quoted run, for one): such a text has no single meaning, so it is never
// guessed at.
std::optional<std::vector<std::u16string>> SplitWindowsArguments(std::u16string_view text);

// Replaces each %NAME% in the text by the value `lookup` gives for NAME, in one pass from left
// to right: an inserted value is not scanned again. A name without a value, an empty name (%%)
// and a lone % stay as written. Names are matched exactly. The expansion stops as soon as the
// result grows beyond `limit` code units and gives nothing then, so that a text that names a
// long value many times costs no more than `limit`.
using EnvironmentLookup = std::function<std::optional<std::u16string>(std::u16string_view)>;
std::optional<std::u16string> ExpandEnvironmentReferences(std::u16string_view text,
                                                          const EnvironmentLookup& lookup,
                                                          std::size_t limit = std::u16string::npos);

}  // namespace rkl::platform::posix
