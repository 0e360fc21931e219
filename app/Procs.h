// Small helpers of the launcher: the colour wrap of its help texts, the names of the compilers
// that may build it and the facts of the build that --dev-info reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "<color=" + colorName + ">" + text + "</color>". The colour name is not checked.
//
//   ColorText(u"open", u"cyan") == u"<color=cyan>open</color>"
std::u16string ColorText(std::u16string_view text, std::u16string_view colorName);
// The same appended to `out`.
void AppendColorText(std::u16string& out, std::u16string_view text, std::u16string_view colorName);

// The compiler families whose release names the launcher knows.
enum class TCompilerFamily : std::uint8_t { Gcc, Clang, Msvc, Unknown };

// The release name for a version number of the given family. The key is K = the version
// multiplied by 10 and rounded to the nearest integer (ties to even). The table holds 23 keys,
// 140, 150, ..., 350 and 185 between 180 and 190; any K above 350 gives the family's
// newer-release name, any other K (below 140, or between two keys) an empty text. The Unknown
// family has no names at all. The numbers are described with BuildCompilerFamily below.
//
//   CompilerReleaseName(TCompilerFamily::Clang, 14.0) == u"Clang 14"
//   CompilerReleaseName(TCompilerFamily::Clang, 14.2) == u""
std::u16string CompilerReleaseName(TCompilerFamily family, double version);
// The same for the family of the compiler that built this program.
std::u16string CompilerReleaseName(double version);

// What the build-information report says about the build: fixed when the program is compiled.
struct TBuildInfo {
  TCompilerFamily CompilerFamily = TCompilerFamily::Unknown;
  std::u16string_view CompilerLabel;         // names the compiler, e.g. "Compiler:"
  std::u16string_view CompilerVersionLabel;  // names the version figure the table is keyed by
  double CompilerVersion = 0.0;              // one decimal, on the table's scale
  std::u16string_view LibraryVersionLabel;   // names the run-time library's version constant
  double LibraryVersion = 0.0;               // one decimal
  bool Debug = false;                        // built without NDEBUG
};
TBuildInfo BuildInfo();
