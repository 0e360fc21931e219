// The known-failure list, read the same way by the replay and by the libFuzzer builds.
#include <fstream>

#include "fuzz/FuzzSupport.h"

// Turns lines into map entries from the first word to the text after it, cutting from "#" on and
// skipping lines left blank. "a.bin  slow # x" gives "a.bin" with "slow ", its trailing blank
// kept. A lone word gets an empty reason, and a repeated word keeps its last one.
std::map<std::string, std::string> ReadFuzzFaultList(const std::string& path) {
  std::map<std::string, std::string> faults;
  std::ifstream in(path);
  if (!in) FuzzFail("cannot read the known-failure list " + path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) continue;
    const std::size_t end = line.find_first_of(" \t", begin);
    std::string reason = end == std::string::npos ? std::string() : line.substr(end);
    const std::size_t text = reason.find_first_not_of(" \t");
    reason = text == std::string::npos ? std::string() : reason.substr(text);
    faults[line.substr(begin, end == std::string::npos ? std::string::npos : end - begin)] = reason;
  }
  return faults;
}
