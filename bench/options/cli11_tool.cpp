// The comparison's tool written with CLI11 (Debian's libcli11-dev), for bench/options only.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // options: begin
  CLI::App app{"Shows the lines of a log that matter.", "tool"};
  app.set_version_flag("-V,--version", "tool 1.0");
  std::string file, level = "info";
  std::vector<std::string> tags;
  std::uint64_t since = 0, count = 10;
  bool verbose = false;
  app.add_option("FILE", file, "The log to read.")->required();
  app.add_option("-l,--level", level, "Lowest level.")
      ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
  app.add_option("-t,--tags", tags, "Only lines with one of these tags.")->delimiter(',');
  app.add_option("-s,--since", since, "Only lines this long after the first.")
      ->transform(CLI::AsNumberWithUnit(std::map<std::string, std::uint64_t>{
          {"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}}));
  app.add_option("-n,--count", count, "At most this many lines.");
  app.add_flag("-v,--verbose", verbose, "Show the line numbers.");
  CLI11_PARSE(app, argc, argv);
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
