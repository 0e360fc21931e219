// The comparison's tool written with cxxopts (Debian's libcxxopts-dev), for bench/options only.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <cxxopts.hpp>

namespace {

// «250», «1.5s», «2m», «1h» to milliseconds; false when it is none of them or negative.
bool ParseInterval(const std::string& text, std::uint64_t& ms) {
  static const std::pair<const char*, double> units[] = {
      {"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}};
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  const std::string unit = text.substr(used);
  double factor = unit.empty() ? 1 : 0;
  for (const auto& [name, f] : units) {
    if (unit == name) factor = f;
  }
  if (factor == 0 || value < 0) return false;
  ms = static_cast<std::uint64_t>(value * factor + 0.5);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // options: begin
  cxxopts::Options options("tool", "Shows the lines of a log that matter.");
  options.add_options()("l,level", "Lowest level.",
                        cxxopts::value<std::string>()->default_value("info"))(
      "t,tags", "Only lines with one of these tags.", cxxopts::value<std::vector<std::string>>())(
      "s,since", "Only lines this long after the first.", cxxopts::value<std::string>())(
      "n,count", "At most this many lines.", cxxopts::value<std::uint64_t>()->default_value("10"))(
      "v,verbose", "Show the line numbers.")("h,help", "Show this help.")(
      "V,version", "Show the version.")("file", "The log to read.", cxxopts::value<std::string>());
  options.parse_positional({"file"});
  options.positional_help("FILE");
  std::string file, level;
  std::vector<std::string> tags;
  std::uint64_t since = 0, count = 0;
  bool verbose = false;
  try {
    const cxxopts::ParseResult result = options.parse(argc, argv);
    if (result.count("help")) {
      std::cout << options.help() << "\n";
      return 0;
    }
    if (result.count("version")) {
      std::cout << "tool 1.0\n";
      return 0;
    }
    if (!result.count("file")) throw cxxopts::exceptions::exception("FILE is required");
    file = result["file"].as<std::string>();
    level = result["level"].as<std::string>();
    if (level != "debug" && level != "info" && level != "warn" && level != "error") {
      throw cxxopts::exceptions::exception("--level must be one of debug, info, warn, error");
    }
    if (result.count("tags")) tags = result["tags"].as<std::vector<std::string>>();
    if (result.count("since") && !ParseInterval(result["since"].as<std::string>(), since)) {
      throw cxxopts::exceptions::exception("--since: not a time interval");
    }
    count = result["count"].as<std::uint64_t>();
    verbose = result.count("verbose") > 0;
  } catch (const cxxopts::exceptions::exception& e) {
    std::cerr << e.what() << "\n"
              << "Try \"tool --help\" for more information.\n";
    return 2;
  }
  // options: end
  const auto parsed = std::chrono::steady_clock::now();
  if (std::getenv("BENCH_PARSE_TIME") != nullptr) {
    std::fprintf(
        stderr, "%lld\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::microseconds>(parsed - start).count()));
  }
  std::cout << "file=" << file << " level=" << level << " tags=" << tags.size()
            << " since=" << since << " count=" << count << " verbose=" << (verbose ? 1 : 0) << "\n";
  return 0;
}
