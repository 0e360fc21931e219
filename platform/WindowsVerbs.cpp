// The Windows shell's verbs, on every system: see WindowsVerbs.h.
#include "WindowsVerbs.h"

namespace rkl::platform {

std::span<const ShellVerb> WindowsShellVerbs() { return kWindowsShellVerbs; }

}  // namespace rkl::platform
