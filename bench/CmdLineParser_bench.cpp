// Cost of capturing and parsing a command line: construction (which splits the raw command line)
// plus Parse, with an option set of the launcher's shape. Both benchmarks report their growth
// (Complexity) so that a quadratic step shows up as a wrong big-O rather than as a slow number.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <rkl/cmdline/CmdLineParser.h>

using namespace rkl;

namespace {

void RegisterOptions(TRKCmdLineParser& p) {
  p.SetAllowUnknownParams(true);
  p.AddOption(u"o", u"operation", vrRequired, 0, false, u"Operation.", u"STR", u"main");
  p.AddOption(u"p", u"params", vrRequired, 0, false, u"Parameters.", u"STR", u"main");
  p.AddOption(u"d", u"directory", vrRequired, 0, false, u"Directory.", u"DIR", u"main");
  p.AddOption(u"s", u"show-cmd", vrRequired, 0, false, u"Show command.", u"STR", u"main");
  p.AddOption(u"w", u"wait", vrOptional, 0, false, u"Wait.", u"FOR", u"main");
  p.AddOption(u"t", u"wait-time", vrRequired, 0, false, u"Time-out.", u"TIME", u"main");
  p.AddOption(u"hwnd", u"window-handle", vrRequired, 0, false, u"Window.", u"INT", u"main");
  p.AddOption(u"h", u"help", vrNone, 0, false, u"Help.", u"", u"info");
  p.AddShortOption(u"?", vrNone, 0, true, u"", u"", u"");
  p.AddOption(u"V", u"version", vrNone, 0, false, u"Version.", u"", u"info");
  p.AddLongOption(u"license", vrNone, 0, false, u"License.", u"", u"info");
}

// The arguments the generated command lines are made of: options with values in every form,
// quoted sections with blanks, plain words, and an unregistered option.
constexpr const char16_t* kPieces[] = {
    u"-o edit",         u"\"C:\\Program Files\\Some Dir\\file name.txt\"",
    u"--wait-time=5s",  u"file.txt",
    u"-p \"a b c\"",    u"-x",
    u"--directory=C:\\", u"-w",
};
constexpr std::size_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);

// A raw command line of exactly `length` characters after the program path.
std::u16string CommandLineOfLength(std::size_t length) {
  std::u16string args;
  for (std::size_t i = 0; args.size() < length; ++i) {
    if (!args.empty()) args.push_back(u' ');
    args += kPieces[i % kPieceCount];
  }
  args.resize(length);
  return u"tolvane.exe " + args;
}

// A raw command line of `count` arguments.
std::u16string CommandLineOfArguments(std::size_t count) {
  std::u16string line = u"tolvane.exe";
  std::size_t made = 0;
  for (std::size_t i = 0; made < count; ++i) {
    const std::u16string_view piece = kPieces[i % kPieceCount];
    // Pieces with an option and its value are two arguments; keep the count exact.
    const bool two = piece.find(u' ') != std::u16string_view::npos && piece[0] == u'-';
    if (two && made + 2 > count) continue;
    line.push_back(u' ');
    line += piece;
    made += two ? 2 : 1;
  }
  return line;
}

void ParseOnce(const std::u16string& rawCommandLine) {
  TRKCmdLineParser parser(rawCommandLine, {u"tolvane.exe"});
  RegisterOptions(parser);
  parser.Parse();
  benchmark::DoNotOptimize(parser.ErrorCount());
  benchmark::DoNotOptimize(parser.UnknownParamCount());
}

void BM_ParseByLength(benchmark::State& state) {
  const std::u16string line = CommandLineOfLength(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) ParseOnce(line);
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) *
                          static_cast<std::int64_t>(sizeof(char16_t)));
}
BENCHMARK(BM_ParseByLength)->Arg(10)->Arg(1000)->Arg(30000)->Complexity(benchmark::oN);

// Items per second here is arguments per second: the cost of one argument should not depend on
// how many there are.
void BM_ParseByArgumentCount(benchmark::State& state) {
  const std::u16string line = CommandLineOfArguments(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) ParseOnce(line);
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseByArgumentCount)->Arg(10)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// The splitter alone, over the longest command line Windows allows.
void BM_SplitCommandLine(benchmark::State& state) {
  const std::u16string line = CommandLineOfLength(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SplitCommandLine(line));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitCommandLine)->Arg(10)->Arg(1000)->Arg(32767)->Complexity(benchmark::oN);

}  // namespace
