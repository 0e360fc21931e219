// The failure reports of the libFuzzer builds. A broken property prints its message and aborts,
// which libFuzzer reports as a crash, saving the input. A known fault listed in the file that
// TOLVANE_FUZZ_KNOWN_FAILURES names is printed the first time only and the run goes on.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "fuzz/FuzzSupport.h"

void FuzzFail(const std::string& message) {
  std::fprintf(stderr, "\n==== fuzz property broken ====\n%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

void FuzzKnownFault(const char* fault, const std::string& message) {
  static const std::map<std::string, std::string> listed = [] {
    const char* path = std::getenv("TOLVANE_FUZZ_KNOWN_FAILURES");
    return path != nullptr && *path != '\0' ? ReadFuzzFaultList(path) : std::map<std::string, std::string>();
  }();
  static std::set<std::string> reported;
  if (listed.count(fault) == 0) FuzzFail(std::string("fault ") + fault + ":\n" + message);
  if (reported.insert(fault).second) {
    std::fprintf(stderr, "\n==== known fault %s (reported once, the run goes on) ====\n%s\n", fault,
                 message.c_str());
  }
}
