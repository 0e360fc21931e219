// The platform layer's start-up data, case mapping, error texts, exit status and output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf.h"
#include <rkl/platform/Platform.h>

#ifdef _WIN32
#include <windows.h>

#include "win32/RedirectedOutput-win32.h"
#else
#include <csignal>
#include <unistd.h>
#endif

using namespace rkl;

namespace {

using platform::ToUtf8;

TEST(StartupDataTest, OverrideReplacesAndClearRestoresTheProcessData) {
  const std::u16string realPath = platform::ExecutablePath();
  platform::SetStartupDataOverride(u"prog \"a b\"", {u"prog", u"a b"}, u"C:\\tools\\prog.exe");
  EXPECT_EQ(platform::RawCommandLine(), u"prog \"a b\"");
  EXPECT_EQ(platform::ArgumentList(), (std::vector<std::u16string>{u"prog", u"a b"}));
  EXPECT_EQ(platform::ExecutablePath(), u"C:\\tools\\prog.exe");
  platform::ClearStartupDataOverride();
  EXPECT_EQ(platform::ExecutablePath(), realPath);
}

TEST(StartupDataTest, ExecutablePathIsTheRunningTestProgram) {
  const std::u16string path = platform::ExecutablePath();
  const std::size_t slash = path.rfind(platform::PathSeparator());
  ASSERT_NE(slash, std::u16string::npos) << ToUtf8(path);
  EXPECT_EQ(path.substr(slash + 1, 14), u"platform_tests");
  const std::vector<std::u16string> arguments = platform::ArgumentList();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(platform::RawCommandLine().find(u"platform_tests"), std::u16string::npos);
}

#ifndef _WIN32
TEST(StartupDataTest, PosixRawCommandLineIsArgvJoinedAndSigpipeIsIgnored) {
  std::string program = "/opt/my tools/prog", spaced = "a b", empty, plain = "-o";
  char* argv[] = {program.data(), spaced.data(), empty.data(), plain.data(), nullptr};
  platform::Initialize(4, argv);
  EXPECT_EQ(platform::RawCommandLine(), u"\"/opt/my tools/prog\" \"a b\"  -o");
  EXPECT_EQ(platform::ArgumentList(),
            (std::vector<std::u16string>{u"/opt/my tools/prog", u"a b", u"", u"-o"}));
  struct sigaction current {};
  ::sigaction(SIGPIPE, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_IGN);
  ::signal(SIGPIPE, SIG_DFL);
}
#endif

TEST(ClockTest, LocalDateTimeOfAMomentOfTheClock) {
  // 2022-08-06 12:00:00.123456789 UTC. Every time zone lies within a day of UTC.
  const platform::ClockTime noon{1659787200, 123456789};
  const platform::LocalDateTime local = platform::LocalDateTimeOf(noon);
  EXPECT_EQ(local.Year, 2022);
  EXPECT_EQ(local.Month, 8);
  EXPECT_GE(local.Day, 5);
  EXPECT_LE(local.Day, 7);
  EXPECT_EQ(local.Millisecond, 123);
  EXPECT_EQ(local.Second, 0);
  // A day later, at the same local time of day (no zone changes its offset in August).
  const platform::LocalDateTime next = platform::LocalDateTimeOf({noon.Seconds + 86400, 0});
  EXPECT_EQ(next.Day, local.Day + 1);
  EXPECT_EQ(next.Hour, local.Hour);
  EXPECT_EQ(next.Minute, local.Minute);
  EXPECT_EQ(next.Millisecond, 0);

  // The current moment reads as the current local time (taken again if a minute went by).
  for (int attempt = 0; attempt < 3; ++attempt) {
    const platform::LocalDateTime before = platform::CurrentLocalDateTime();
    const platform::LocalDateTime now = platform::LocalDateTimeOf(platform::CurrentClockTime());
    if (now.Minute != before.Minute) continue;
    EXPECT_EQ(now.Year, before.Year);
    EXPECT_EQ(now.Month, before.Month);
    EXPECT_EQ(now.Day, before.Day);
    EXPECT_EQ(now.Hour, before.Hour);
    EXPECT_GE(now.Year, 2024);
    break;
  }
}

TEST(CaseMappingTest, MapsLettersOfEveryScriptAndKeepsTheLength) {
  struct Case {
    std::u16string Lower;
    std::u16string Upper;
  };
  const Case cases[] = {
      {u"", u""},
      {u"abc xyz 019 _-", u"ABC XYZ 019 _-"},
      {u"\u00e9\u00e0\u00fe\u0101", u"\u00c9\u00c0\u00de\u0100"},
      {u"\u03b1\u03c9 \u0436\u044f", u"\u0391\u03a9 \u0416\u042f"},
#ifndef _WIN32
      {u"\U00010428\U00010429", u"\U00010400\U00010401"},  // surrogate pairs
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::UpperCase(c.Lower), c.Upper) << ToUtf8(c.Lower);
    EXPECT_EQ(platform::LowerCase(c.Upper), c.Lower) << ToUtf8(c.Upper);
  }
  // A letter without a one-character capital stays; so does an unpaired surrogate.
  EXPECT_EQ(platform::UpperCase(u"\u00df"), u"\u00df");
  EXPECT_EQ(platform::UpperCase(std::u16string(u"a\xd800"
                                               u"b")),
            std::u16string(u"A\xd800"
                           u"B"));
}

TEST(SystemErrorTextTest, HasNoTrailingBlanksLineBreaksOrFullStops) {
  // 2 is "file not found" on both systems; 5 access denied on Windows, EIO on POSIX.
  for (const std::uint32_t code : {2u, 5u, 13u}) {
    const std::u16string text = platform::SystemErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_GT(text.back(), u' ') << code;
    EXPECT_NE(text.back(), u'.') << ToUtf8(text);
  }
  EXPECT_EQ(platform::SystemErrorText(0x7FFF1234u), u"");
}

TEST(SystemErrorTextTest, LeavesTheLastErrorCodeAlone) {
  platform::SetLastErrorCode(42);
  platform::SystemErrorText(2);
  EXPECT_EQ(platform::LastErrorCode(), 42u);
  platform::SetLastErrorCode(0);
}

TEST(ExitStatusTest, KeepsWhatTheSystemCanCarry) {
  struct Case {
    std::int32_t Code;
    int Expected;
  };
#ifdef _WIN32
  const Case cases[] = {{0, 0}, {1, 1}, {256, 256}, {-1, -1}, {0x7FFFFFFF, 0x7FFFFFFF}};
#else
  // Only the low 8 bits reach the parent; a failure never reads as success.
  const Case cases[] = {{0, 0},   {1, 1},    {255, 255}, {256, 1},   {257, 1},
                        {512, 1}, {-1, 255}, {-256, 1},  {1223, 199}};
#endif
  for (const Case& c : cases)
    EXPECT_EQ(platform::ToProcessExitStatus(c.Code), c.Expected) << c.Code;
}

#ifndef _WIN32
// Runs `body` with standard output on a pipe; returns what reached the pipe.
template <typename Body>
std::string CaptureStdout(Body body, bool closeReader = false) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  const int saved = ::dup(1);
  ::dup2(pipeFds[1], 1);
  ::close(pipeFds[1]);
  if (closeReader) ::close(pipeFds[0]);
  body();
  ::dup2(saved, 1);
  ::close(saved);
  std::string out;
  if (!closeReader) {
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
  }
  return out;
}

TEST(WriteStdoutTest, WritesUtf8WithLineFeedsAndReportsAClosedPipe) {
  bool ok = false;
  EXPECT_EQ(CaptureStdout([&] { ok = platform::WriteStdout(u"a\r\nb\r\u00e9\r\n"); }),
            "a\nb\r\xc3\xa9\n");
  EXPECT_TRUE(ok);
  ::signal(SIGPIPE, SIG_IGN);
  CaptureStdout([&] { ok = platform::WriteStdout(u"lost"); }, true);
  ::signal(SIGPIPE, SIG_DFL);
  EXPECT_FALSE(ok);
  EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(EPIPE));
}

TEST(WriteStdoutTest, BufferedPiecesAreWrittenAsOneText) {
  // A line break or a surrogate pair split between two pieces is still read as one.
  const std::u16string pair = u"\U0001F600";
  bool ok = false;
  std::string out = CaptureStdout([&] {
    platform::BufferStdout(u"a\r");
    platform::BufferStdout(u"\nb\r");
    platform::BufferStdout(u"c");
    platform::BufferStdout(pair.substr(0, 1));
    platform::BufferStdout(pair.substr(1));
    platform::BufferStdout(u"\u00e9");
    EXPECT_EQ(platform::BufferedStdoutSize(), 11u);
    ok = platform::FlushStdout();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "a\nb\rc\xf0\x9f\x98\x80\xc3\xa9");
  EXPECT_EQ(platform::BufferedStdoutSize(), 0u);

  // What is held at the end goes out as it is: a carriage return, or U+FFFD for half a pair.
  out = CaptureStdout([&] {
    platform::BufferStdout(u"x\r");
    ok = platform::FlushStdout();
    platform::BufferStdout(pair.substr(0, 1));
    ok = ok && platform::FlushStdout();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "x\r\xef\xbf\xbd");

  // Many pieces, past every step of the buffer's growth.
  std::string expected;
  out = CaptureStdout([&] {
    for (int i = 0; i < 3000;
         ++i) {  // 36,000 bytes: more than the second step, less than a pipe holds
      platform::BufferStdout(u"line \u00e9\r\n");
      expected += "line \xc3\xa9\n";
    }
    ok = platform::FlushStdout();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, expected);
}
#endif

#ifdef _WIN32
std::string Encoded(std::u16string_view text, std::uint32_t codePage) {
  std::string out;
  EXPECT_TRUE(platform::win32::EncodeRedirectedOutput(text, codePage, out)) << codePage;
  return out;
}

TEST(RedirectedOutputTest, EncodesInTheConsoleOutputCodePage) {
  struct Case {
    std::uint32_t CodePage;
    std::u16string Text;
    std::string Bytes;
  };
  const Case cases[] = {
      // Cyrillic in the Russian OEM code page; line breaks stay as they are.
      {866, u"\u0416\u0443\u043a\r\n", "\x86\xe3\xaa\r\n"},
      // A character the code page lacks is its default character, not a look-alike.
      {866, u"\u00e9\u20ac\u4e2d.", "???."},
      {1252, u"\u00e9\u20ac\u0416", "\xe9\x80?"},
      {932, u"\u0416a\u00e9",
       "\x84\x47"
       "a?"},                       // double-byte
      {65000, u"\u0416", "+BBY-"},  // UTF-7 takes no flags
      // UTF-8: the console's 65001, and a process without a console (0). U+FFFD for half a pair.
      {65001, u"\u0416\U0001F600\r\n", "\xd0\x96\xf0\x9f\x98\x80\r\n"},
      {0, u"\u0416\U0001F600\r\n", "\xd0\x96\xf0\x9f\x98\x80\r\n"},
      {0,
       std::u16string(u"a\xd800"
                      u"b\xdc00"),
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd"},
      {65001, std::u16string(u"\xdbff"), "\xef\xbf\xbd"},
      // A code page the system has no table for: UTF-8, nothing lost.
      {12345, u"\u0416\u20ac", "\xd0\x96\xe2\x82\xac"},
      {866, u"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Encoded(c.Text, c.CodePage), c.Bytes) << c.CodePage << " " << ToUtf8(c.Text);

  // A pair across the boundary of two conversion runs is still one character.
  const std::size_t before = platform::win32::kEncodePieceUnits - 1;
  std::string expected(before, 'a');
  expected +=
      "\xf0\x9f\x98\x80"
      "b";
  EXPECT_EQ(Encoded(std::u16string(before, u'a') + u"\U0001F600b", 0), expected);
}

// Runs `body` with standard output on a new file; returns what reached the file. With
// `readOnly` the handle cannot be written to.
template <typename Body>
std::string CaptureStdout(Body body, bool readOnly = false) {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  EXPECT_NE(GetTempPathW(MAX_PATH + 1, folder), 0u);
  EXPECT_NE(GetTempFileNameW(folder, L"tvo", 0, path), 0u);
  const HANDLE file = CreateFileW(path, readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  body();
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  std::string out;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  CloseHandle(file);
  return out;
}

// A line break and a surrogate pair split between buffered pieces, written in one flush.
std::string WriteBufferedPieces(bool& ok) {
  const std::u16string pair = u"\U0001F600";
  return CaptureStdout([&] {
    platform::BufferStdout(u"a\r");
    platform::BufferStdout(u"\nb");
    platform::BufferStdout(pair.substr(0, 1));
    platform::BufferStdout(pair.substr(1));
    platform::BufferStdout(u"\u0416");
    EXPECT_EQ(platform::BufferedStdoutSize(), 7u);  // UTF-16 units until written
    ok = platform::FlushStdout();
  });
}

TEST(RedirectedOutputTest, BufferedPiecesAreConvertedAsOneText) {
  // Under ctest the test process may or may not share a console (Wine gives one only to a
  // process started from a terminal); each code page is tried that this process can reach.
  const UINT original = GetConsoleOutputCP();
  struct Case {
    UINT CodePage;
    std::string Bytes;
  };
  const Case cases[] = {
      {0, "a\r\nb\xf0\x9f\x98\x80\xd0\x96"},
      {65001, "a\r\nb\xf0\x9f\x98\x80\xd0\x96"},
      {866, Encoded(u"a\r\nb\U0001F600\u0416", 866)},  // whatever the system makes of the pair
  };
  int tried = 0;
  for (const Case& c : cases) {
    const bool reachable = original == 0 ? c.CodePage == 0
                                         : c.CodePage != 0 && SetConsoleOutputCP(c.CodePage);
    if (!reachable) continue;
    ++tried;
    bool ok = false;
    const std::string out = WriteBufferedPieces(ok);
    SetConsoleOutputCP(original);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, c.Bytes) << c.CodePage;
    EXPECT_EQ(platform::BufferedStdoutSize(), 0u);
  }
  EXPECT_GT(tried, 0) << "console output code page " << original;
  EXPECT_EQ(GetConsoleOutputCP(), original);

  // What is held at the end goes out as it is: half a pair is a character of its own.
  bool ok = false;
  const std::string out = CaptureStdout([&] {
    platform::BufferStdout(std::u16string(u"x\xd83d"));
    ok = platform::FlushStdout();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, Encoded(std::u16string(u"x\xd83d"), original));
  if (original == 0 || original == 65001) {
    EXPECT_EQ(out, "x\xef\xbf\xbd");
  }
}

TEST(RedirectedOutputTest, AFailedWriteIsReportedAndWhatWasHeldDropped) {
  bool ok = true;
  CaptureStdout(
      [&] {
        platform::BufferStdout(u"lost");
        ok = platform::FlushStdout();
      },
      true);
  EXPECT_FALSE(ok);
  EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(platform::BufferedStdoutSize(), 0u);

  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);  // no standard output at all
  ok = platform::WriteStdout(u"lost");
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  EXPECT_FALSE(ok);
  EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(platform::BufferedStdoutSize(), 0u);
}
#endif

}  // namespace
