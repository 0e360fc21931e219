// The replay runner: feeds every file of the given corpus directories (or single files) to the
// target's LLVMFuzzerTestOneInput, the way libFuzzer would, so that the corpus and every input
// that ever failed run as an ordinary test in every build, without libFuzzer.
//
//   <target>_replay PATH...
//
// A broken FUZZ_CHECK fails the input; the run goes on with the next one and fails at the end.
// Crashes are not caught: a sanitizer report ends the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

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
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

}  // namespace

void FuzzFail(const std::string& message) { throw FuzzCheckFailure{message}; }

int main(int argc, char** argv) {
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
  if (paths.empty()) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 2;
  }

  const std::vector<fs::path> inputs = CollectInputs(paths);
  int failures = 0;
  for (const fs::path& input : inputs) {
    const std::string name = input.lexically_normal().generic_string();
    std::vector<std::uint8_t> bytes = ReadFile(input);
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
    if (!failure.empty()) {
      std::printf("FAIL %s\n%s\n", name.c_str(), failure.c_str());
      ++failures;
    }
  }
  std::printf("%zu inputs replayed, %d failed\n", inputs.size(), failures);
  return failures == 0 ? 0 : 1;
}
