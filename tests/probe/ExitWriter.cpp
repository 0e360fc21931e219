// A tool that writes through the console unit and ends without flushing: its output must still
// reach standard output, in order, whatever order the destructors run in at exit. It writes a
// line from main (with colour markup), one from the destructor of a function-local static
// (destroyed before the console unit's exit handler runs) and one from the destructor of an
// object of static storage made while the process starts (destroyed before or after it,
// depending on the link order). With an argument N it first writes N more lines, so that the
// buffer grows past its first room.
#include <cstdlib>
#include <string>

#include <rkl/text/Console.h>

using namespace rkl;

namespace {

struct WritesWhenDestroyed {
  const char16_t* Line;
  ~WritesWhenDestroyed() { WriteColoredTextLine(Line); }
};

WritesWhenDestroyed atStartup{u"<color=yellow>static</color> object"};

}  // namespace

int main(int argc, char** argv) {
  static WritesWhenDestroyed inMain{u"function-local <color=red>static</color>"};
  const long extra = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  for (long i = 0; i < extra; ++i) WriteText(u"filler line to grow the buffer\r\n");
  WriteColoredTextLine(u"from <color=white,blue>main</color>");
  return 0;  // no FlushOutput
}
