// The raw command line of the POSIX port: see CommandText.h.
#include "platform/posix/CommandText.h"

namespace rkl::platform::posix {

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  bool first = true;
  for (const std::u16string& piece : arguments) {
    if (!first) line += u' ';
    first = false;
    if (piece.find(u' ') != std::u16string::npos) {
      line += u'"';
      line += piece;
      line += u'"';
    } else {
      line += piece;
    }
  }
  return line;
}

}  // namespace rkl::platform::posix
