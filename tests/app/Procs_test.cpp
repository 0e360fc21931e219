#include "Procs.h"

#include <gtest/gtest.h>

#include "Colors.h"
#include "FixedText.h"

#include "Utf.h"

using namespace rkl;

namespace {

TEST(ColorTextTest, WrapsWithoutCheckingTheName) {
  EXPECT_EQ(ColorText(u"open", u"cyan"), u"<color=cyan>open</color>");
  EXPECT_EQ(ColorText(u"", u"no such colour"), u"<color=no such colour></color>");
}

// The texts made when the program is compiled carry the same markup as ColorText's. (At
// namespace scope, where the program makes them: clang 14 fails on them inside a function.)
constexpr auto kMixedText = FixedText([](auto& out) {
  out.Append(u"a ");
  out.AppendColored(u"b", u"white,black");
  out.AppendColored(u"", u"lime");
  out.Append(u"");
});
constexpr auto kEmptyText = FixedText([](auto&) {});

TEST(FixedTextTest, ColouredPiecesAsColorTextMakesThem) {
  EXPECT_EQ(kMixedText.View(), u"a " + ColorText(u"b", u"white,black") + ColorText(u"", u"lime"));
  EXPECT_EQ(kEmptyText.View(), u"");
}

constexpr TCompilerFamily kFamilies[] = {TCompilerFamily::Gcc, TCompilerFamily::Clang,
                                         TCompilerFamily::Msvc};

TEST(CompilerReleaseNameTest, EveryKeyHasAName) {
  for (TCompilerFamily family : kFamilies) {
    for (double version = 14.0; version <= 35.0; version += 1.0) {
      EXPECT_NE(CompilerReleaseName(family, version), u"") << version;
    }
    EXPECT_NE(CompilerReleaseName(family, 18.5), u"");
  }
}

TEST(CompilerReleaseNameTest, KeysAreRoundedTenths) {
  for (TCompilerFamily family : kFamilies) {
    const std::u16string newer = CompilerReleaseName(family, 99.0);
    EXPECT_NE(newer, u"");
    // Around the keys: 13.96 rounds to key 140, 14.04 too; 14.06 is K = 141, no key.
    EXPECT_EQ(CompilerReleaseName(family, 13.96), CompilerReleaseName(family, 14.0));
    EXPECT_EQ(CompilerReleaseName(family, 14.04), CompilerReleaseName(family, 14.0));
    EXPECT_EQ(CompilerReleaseName(family, 14.06), u"");
    // Below the first key, between keys, and one step past the last key.
    for (double version : {0.0, 12.2, 13.9, -20.0, 14.5, 18.4, 18.6, 22.2, 34.9}) {
      EXPECT_EQ(CompilerReleaseName(family, version), u"") << version;
    }
    EXPECT_NE(CompilerReleaseName(family, 35.0), newer);
    EXPECT_EQ(CompilerReleaseName(family, 35.1), newer);
    EXPECT_EQ(CompilerReleaseName(family, 1000.0), newer);
  }
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Unknown, 14.0), u"");
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Unknown, 99.0), u"");
}

TEST(CompilerReleaseNameTest, NamesOfTheReleasesInUse) {
  // The compilers that build this project: GCC 12 (native and MinGW-w64), Clang 14, and the
  // Visual Studio 2022 compiler.
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Gcc, 22.0), u"GCC 12");
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Gcc, 15.0), u"GCC 5");
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Clang, 14.0), u"Clang 14");
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Clang, 20.0), u"Clang 20");
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Msvc, 17.0), u"Visual Studio 2022");
  EXPECT_EQ(CompilerReleaseName(TCompilerFamily::Msvc, 14.0), u"Visual Studio 2015");
}

TEST(BuildInfoTest, TheBuildingCompilerHasAReleaseName) {
  const TBuildInfo info = BuildInfo();
  EXPECT_NE(info.CompilerFamily, TCompilerFamily::Unknown);
  const std::u16string name = CompilerReleaseName(info.CompilerVersion);
  EXPECT_NE(name, u"") << info.CompilerVersion;
  EXPECT_EQ(name, CompilerReleaseName(info.CompilerFamily, info.CompilerVersion));
  EXPECT_GT(info.LibraryVersion, 0.0);
}

}  // namespace
