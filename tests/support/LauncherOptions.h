// The launcher's option table, registered on a parser with the launcher's settings, so that the
// parser targets can fuzz with the real option set and also look names up in the table on
// their own.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/LauncherOptions.h"
#include <rkl/cmdline/CmdLineParser.h>

// The launcher's parser settings, then every row of the table.
inline void RegisterFuzzLauncherOptions(rkl::TRKCmdLineParser& parser) {
  parser.SetParsingMode(rkl::OwnSplitter);
  parser.SetUsageFormat(rkl::TwoColumns);
  parser.SetAllowUnknownParams(true);
  AddLauncherOptions(parser);
}

// Index in the table of the option with this short (or long) name, or -1. Names are
// case-sensitive, and an empty name is never found.
inline int FindFuzzLauncherOption(std::u16string_view name, bool longName) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kLauncherOptions.size(); ++i) {
    const TLauncherOption& o = kLauncherOptions[i];
    if ((longName ? o.LongName : o.ShortName) == name) return static_cast<int>(i);
  }
  return -1;
}
