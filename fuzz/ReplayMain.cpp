// The replay runner: feeds every file of the given corpus directories (or single files) to the
// target's LLVMFuzzerTestOneInput, the way libFuzzer would, so that the corpus and every input
// that ever failed run as an ordinary test in every build, without libFuzzer.
//
//   <target>_replay [--target NAME] [--known-failures LIST] PATH...
//
// A broken FUZZ_CHECK fails the input; the run goes on with the next one and fails at the end.
// A broken FUZZ_CHECK_FAULT whose fault LIST names is counted instead. Every fault that LIST
// names for this target ("NAME.<fault>") must show in at least one input: once none shows it,
// the fault is fixed and the run fails until the entry is removed from the list. Crashes are not
// caught: a sanitizer report ends the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> gListedFaults;
std::map<std::string, int> gFaultsSeen;  // fault -> number of inputs that showed it
std::set<std::string> gFaultsOfThisInput;

std::vector<fs::path> CollectInputs(const std::vector<fs::path>& paths) {
  std::vector<fs::path> inputs;
  for (const fs::path& path : paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(path, ec)) {
      inputs.push_back(path);
    } else {
      std::fprintf(stderr, "no such corpus file or directory: %s\n", path.string().c_str());
      std::exit(2);
    }
  }
  return inputs;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void FuzzFail(const std::string& message) { throw FuzzCheckFailure{message}; }

void FuzzKnownFault(const char* fault, const std::string& message) {
  if (gListedFaults.count(fault) == 0) FuzzFail(std::string("fault ") + fault + ":\n" + message);
  gFaultsOfThisInput.insert(fault);
}

int main(int argc, char** argv) {
  std::string target;
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--known-failures" && i + 1 < argc) {
      try {
        gListedFaults = ReadFuzzFaultList(argv[++i]);
      } catch (const FuzzCheckFailure& e) {
        std::fprintf(stderr, "%s\n", e.Message.c_str());
        return 2;
      }
    } else if (arg == "--target" && i + 1 < argc) {
      target = argv[++i];
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: %s [--target NAME] [--known-failures LIST] CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 2;
  }

  const std::vector<fs::path> inputs = CollectInputs(paths);
  int failures = 0;
  for (const fs::path& input : inputs) {
    const std::string name = input.lexically_normal().generic_string();
    std::vector<std::uint8_t> bytes = ReadFile(input);
    gFaultsOfThisInput.clear();
    std::string failure;
    try {
      (void)LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    } catch (const FuzzCheckFailure& e) {
      failure = e.Message;
    } catch (const std::exception& e) {
      failure = std::string("uncaught exception: ") + e.what();
    } catch (...) {
      failure = "uncaught exception of an unknown type";
    }
    for (const std::string& fault : gFaultsOfThisInput) {
      ++gFaultsSeen[fault];
      std::printf("known fault %s shown by %s\n", fault.c_str(), name.c_str());
    }
    if (!failure.empty()) {
      std::printf("FAIL %s\n%s\n", name.c_str(), failure.c_str());
      ++failures;
    }
  }

  int stale = 0;
  for (const auto& [fault, reason] : gListedFaults) {
    if (target.empty() || fault.rfind(target + ".", 0) != 0 || gFaultsSeen.count(fault) != 0) continue;
    std::printf("STALE %s (%s): no input shows it any more; remove it from the list and make its "
                "check an ordinary one\n", fault.c_str(), reason.c_str());
    ++stale;
  }
  std::printf("%zu inputs replayed, %d failed, %zu known faults shown, %d stale list entries\n",
              inputs.size(), failures, gFaultsSeen.size(), stale);
  return failures == 0 && stale == 0 ? 0 : 1;
}
