/*
 * Holds one process-wide record that setting fills and clearing resets; callers share it by
 * reference, without locking.
 */
#include "StartupOverride.h"

#include <utility>

#include <rkl/platform/Platform.h>

namespace rkl::platform {

detail::StartupOverride& detail::Override() {
  // Built on the first call, so static initialisers elsewhere can use it.
  static StartupOverride data;
  return data;
}

void SetStartupDataOverride(std::u16string rawCommandLine, std::vector<std::u16string> arguments,
                            std::u16string executablePath) {
  detail::StartupOverride& o = detail::Override();
  o.Active = true;
  o.RawCommandLine = std::move(rawCommandLine);
  o.Arguments = std::move(arguments);
  o.ExecutablePath = std::move(executablePath);
}

// A default record has Active false and empty texts.
void ClearStartupDataOverride() { detail::Override() = detail::StartupOverride(); }

}  // namespace rkl::platform
