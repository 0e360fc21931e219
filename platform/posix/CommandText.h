// The raw command line of the POSIX port, built from argv: a pure text rule, kept free of system
// calls so that tests can run it directly.
#pragma once

#include <string>
#include <vector>

namespace platform::posix {

// argv as one command line, the way the Windows parser would see it: pieces joined with
// blanks, a piece that contains a blank enclosed in double quotes, an empty piece written as "".
// Quotes inside a piece are left as they are.
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace platform::posix
