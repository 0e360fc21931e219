// The start-up data that tests put in place of the process's own (SetStartupDataOverride in
// Platform.h). Portable; each system's implementation asks it first.
#pragma once

#include <string>
#include <vector>

namespace rkl::platform::detail {

struct StartupOverride {
  bool Active = false;
  std::u16string RawCommandLine;
  std::vector<std::u16string> Arguments;
  std::u16string ExecutablePath;
};

StartupOverride& Override();

}  // namespace rkl::platform::detail
