#include "Procs.h"

#include <version>  // the run-time library's own version macros

#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Conversion.h>

using namespace rkl;

void AppendColorText(std::u16string& out, std::u16string_view text, std::u16string_view colorName) {
  AppendColorMarkup(out, text, colorName);
}

std::u16string ColorText(std::u16string_view text, std::u16string_view colorName) {
  std::u16string result;
  AppendColorMarkup(result, text, colorName);
  return result;
}

// The release-name tables.
//
// Every family is keyed by K = version * 10 with the version number chosen so that each real
// release of the family lands on one of the 23 keys (140, 150, ..., 350 and 185):
//
// - Clang: the major version, __clang_major__ (Clang 14.0.6 gives 14.0). The minor is not used:
//   since Clang 18 the first release of a series is N.1, and 18.1 would fall between two keys.
// - MSVC: the major version of the Visual Studio release the compiler ships with, derived from
//   _MSC_VER (1900 is Visual Studio 2015 = 14, 191x 2017 = 15, 192x 2019 = 16, 193x and 194x
//   2022 = 17, 195x 2026 = 18). The compiler's own version, 19.x, would hit one key only.
// - GCC (native and MinGW-w64): the year of the series' first release, 2000 subtracted. GCC has
//   shipped one major series a year since GCC 5 in 2015, so this is __GNUC__ + 10: GCC 12.2
//   gives 22.0. GCC's own major version would leave today's compilers (GCC 12, 13) below the
//   first key, and its minor number is a bug-fix count, not a release of its own.
//
// No compiler of ours produces a fraction, so the 18.5 key is never hit by a real build; it
// carries the name of the release the number falls in.
namespace {

struct ReleaseTable {
  std::u16string_view Names[23];  // K = 140, 150, ..., 180, 185, 190, ..., 350
  std::u16string_view NewerRelease;
};

constexpr ReleaseTable kGccReleases = {
    {u"GCC 4.9", u"GCC 5",  u"GCC 6",  u"GCC 7",  u"GCC 8",  u"GCC 8.2", u"GCC 9",  u"GCC 10",
     u"GCC 11",  u"GCC 12", u"GCC 13", u"GCC 14", u"GCC 15", u"GCC 16",  u"GCC 17", u"GCC 18",
     u"GCC 19",  u"GCC 20", u"GCC 21", u"GCC 22", u"GCC 23", u"GCC 24",  u"GCC 25"},
    u"GCC newer than 25"};

constexpr ReleaseTable kClangReleases = {
    {u"Clang 14", u"Clang 15", u"Clang 16", u"Clang 17", u"Clang 18", u"Clang 18",
     u"Clang 19", u"Clang 20", u"Clang 21", u"Clang 22", u"Clang 23", u"Clang 24",
     u"Clang 25", u"Clang 26", u"Clang 27", u"Clang 28", u"Clang 29", u"Clang 30",
     u"Clang 31", u"Clang 32", u"Clang 33", u"Clang 34", u"Clang 35"},
    u"Clang newer than 35"};

constexpr ReleaseTable kMsvcReleases = {
    {u"Visual Studio 2015", u"Visual Studio 2017", u"Visual Studio 2019", u"Visual Studio 2022",
     u"Visual Studio 2026", u"Visual Studio 2026", u"Visual Studio 19",   u"Visual Studio 20",
     u"Visual Studio 21",   u"Visual Studio 22",   u"Visual Studio 23",   u"Visual Studio 24",
     u"Visual Studio 25",   u"Visual Studio 26",   u"Visual Studio 27",   u"Visual Studio 28",
     u"Visual Studio 29",   u"Visual Studio 30",   u"Visual Studio 31",   u"Visual Studio 32",
     u"Visual Studio 33",   u"Visual Studio 34",   u"Visual Studio 35"},
    u"Visual Studio newer than 35"};

// The index into ReleaseTable::Names for a key, or -1 when K is no key.
int KeyIndex(std::int64_t k) {
  if (k == 185) return 5;
  if (k < 140 || k > 350 || k % 10 != 0) return -1;
  const int step = static_cast<int>((k - 140) / 10);
  return step <= 4 ? step : step + 1;  // 185 sits between 180 and 190
}

}  // namespace

std::u16string CompilerReleaseName(TCompilerFamily family, double version) {
  const ReleaseTable* table = nullptr;
  switch (family) {
    case TCompilerFamily::Gcc: table = &kGccReleases; break;
    case TCompilerFamily::Clang: table = &kClangReleases; break;
    case TCompilerFamily::Msvc: table = &kMsvcReleases; break;
    case TCompilerFamily::Unknown: return {};
  }
  const std::int64_t k = RoundToInt64(version * 10.0);
  if (k > 350) return std::u16string(table->NewerRelease);
  const int index = KeyIndex(k);
  return index < 0 ? std::u16string() : std::u16string(table->Names[index]);
}

std::u16string CompilerReleaseName(double version) {
  return CompilerReleaseName(BuildInfo().CompilerFamily, version);
}

// The compiler and its library are known only to the preprocessor, so this is where the
// launcher asks it. clang-cl defines _MSC_VER and Clang's own macros, and Clang defines
// __GNUC__ as well, so Clang is tested first.
TBuildInfo BuildInfo() {
  TBuildInfo info;
  info.CompilerLabel = u"Compiler:";
#if defined(__clang__)
  info.CompilerFamily = TCompilerFamily::Clang;
  info.CompilerVersionLabel = u"Clang major version (__clang_major__)";
  info.CompilerVersion = __clang_major__;
#elif defined(__GNUC__)
  info.CompilerFamily = TCompilerFamily::Gcc;
  info.CompilerVersionLabel = u"GCC series year (__GNUC__ + 10)";
  info.CompilerVersion = __GNUC__ + 10;
#elif defined(_MSC_VER)
  info.CompilerFamily = TCompilerFamily::Msvc;
  info.CompilerVersionLabel = u"Visual Studio major version (from _MSC_VER)";
  info.CompilerVersion = _MSC_VER < 1910   ? 14
                         : _MSC_VER < 1920 ? 15
                         : _MSC_VER < 1930 ? 16
                         : _MSC_VER < 1950 ? 17
                                           : 18;
#else
  info.CompilerVersionLabel = u"Compiler version";
#endif

#if defined(_LIBCPP_VERSION)
  // 14000 up to LLVM 15 (major * 1000 + minor * 100 + patch), 160000 from LLVM 16 on.
  info.LibraryVersionLabel = u"libc++ version (_LIBCPP_VERSION)";
  info.LibraryVersion = _LIBCPP_VERSION >= 100000
                            ? _LIBCPP_VERSION / 10000 + (_LIBCPP_VERSION / 100 % 100) / 10.0
                            : _LIBCPP_VERSION / 1000 + (_LIBCPP_VERSION / 100 % 10) / 10.0;
#elif defined(_GLIBCXX_RELEASE)
  info.LibraryVersionLabel = u"libstdc++ release (_GLIBCXX_RELEASE)";
  info.LibraryVersion = _GLIBCXX_RELEASE;
#elif defined(_MSVC_STL_VERSION)
  // 143 for the toolset 14.3.
  info.LibraryVersionLabel = u"MSVC STL version (_MSVC_STL_VERSION)";
  info.LibraryVersion = _MSVC_STL_VERSION / 10.0;
#else
  info.LibraryVersionLabel = u"C++ library version";
#endif

#ifdef NDEBUG
  info.Debug = false;
#else
  info.Debug = true;
#endif
  return info;
}
