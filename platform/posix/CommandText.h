// The raw command line of the POSIX port, built from argv: a pure text rule, kept free of system
// calls so that tests can run it directly.
#pragma once

#include <string>
#include <vector>

namespace rkl::platform::posix {

// argv as one command line, the text of the raw command line: pieces joined with blanks, a
// piece that contains a blank enclosed in double quotes, an empty piece adding only its blank.
// Quotes inside a piece are left as they are. The text is for reading, never split again: the
// arguments themselves are argv.
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace rkl::platform::posix
