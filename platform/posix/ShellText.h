// The text rules of the POSIX shell, kept free of system calls so that tests can run them
// directly: the Windows runtime's argument-splitting rules for the parameters of a started
// program, and %NAME% environment references in an item's name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rkl::platform::posix {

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
