// The comparison's tool written with RKL's option layer alone (no console application object): a
// required file, a choice, a list, an interval, a count, a flag, help and version. It prints what
// it was given; with BENCH_PARSE_TIME set it also prints the time from entry to the parsed options
// (microseconds) to standard error. The lines between the markers are the option handling that is
// counted.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <rkl/cmdline/Options.h>
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // options: begin
  std::u16string file, level = u"info";
  rkl::TStringArray tags;
  std::uint64_t since = 0, count = 10;
  bool verbose = false;
  rkl::TRKOptions opts(argc, argv);
  opts.Positional(u"FILE", file);
  opts.Choice(u"l,level", level, {u"debug", u"info", u"warn", u"error"}).Help(u"Lowest level.");
  opts.List(u"t,tags", tags).Help(u"Only lines with one of these tags.");
  opts.Interval(u"s,since", since).NoNegative().Help(u"Only lines this long after the first.");
  opts.UInt(u"n,count", count).Help(u"At most this many lines.");
  opts.Flag(u"v,verbose", verbose).Help(u"Show the line numbers.");
  opts.HelpFlag();
  opts.VersionFlag();
  if (auto done = opts.ParseOrAnswer(u"tool 1.0\r\nShows the lines of a log that matter.",
                                     u"tool 1.0"))
    return *done;
  // options: end
  const auto parsed = std::chrono::steady_clock::now();
  if (std::getenv("BENCH_PARSE_TIME") != nullptr) {
    std::fprintf(
        stderr, "%lld\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::microseconds>(parsed - start).count()));
  }
  rkl::WriteText(u"file=" + file + u" level=" + level + u" tags=" + rkl::UInt64ToStr(tags.size()) +
                 u" since=" + rkl::UInt64ToStr(since) + u" count=" + rkl::UInt64ToStr(count) +
                 u" verbose=" + (verbose ? u"1" : u"0") + u"\r\n");
  return 0;
}
