// The failure report of the libFuzzer builds. A broken property prints its message and aborts,
// which libFuzzer reports as a crash, saving the input.
#include <cstdio>
#include <cstdlib>

#include "support/FuzzSupport.h"

void FuzzFail(const std::string& message) {
  std::fprintf(stderr, "\n==== fuzz property broken ====\n%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}
