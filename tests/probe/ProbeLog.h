// Test helpers around the probe program (Probe.cpp): its path and the records it leaves.
// Targets get the path through tolvane_use_probe() in tests/probe/CMakeLists.txt.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Utf.h"

namespace probe {

// The probe's path as the test program sees it (under Wine: drive Z: with backslashes).
inline std::u16string ProbePath() { return rkl::platform::FromUtf8(TOLVANE_PROBE_PATH); }

struct Record {
  std::u16string WorkingDirectory;
  std::vector<std::u16string> Arguments;  // after the program name
  std::vector<int> InheritedDescriptors;  // POSIX: open descriptors above 2
  bool Ended = false;                     // the probe finished its sleep
};

// Every record in the log, in the order the probes wrote them (one probe at a time).
inline std::vector<Record> ReadLog(const std::filesystem::path& log) {
  std::vector<Record> records;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "begin") {
      records.emplace_back();
    } else if (records.empty()) {
      continue;
    } else if (line.rfind("cwd=", 0) == 0) {
      records.back().WorkingDirectory = rkl::platform::FromUtf8(std::string_view(line).substr(4));
    } else if (line.rfind("arg=", 0) == 0) {
      records.back().Arguments.push_back(rkl::platform::FromUtf8(std::string_view(line).substr(4)));
    } else if (line.rfind("fd=", 0) == 0) {
      records.back().InheritedDescriptors.push_back(std::stoi(line.substr(3)));
    } else if (line == "end") {
      records.back().Ended = true;
    }
  }
  return records;
}

}  // namespace probe
