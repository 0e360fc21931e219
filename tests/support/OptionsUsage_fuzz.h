// The property of the options-usage fuzz target, shared with the unit tests.
//
// Properties, for the category asked for and for every category:
// - the padded and wrapped layouts (OneColumn, TwoColumns) hold exactly the characters of the
//   unpadded, unwrapped one (Plain), in the same order, apart from characters of code 0 to 32;
// - the result never ends with a line break or a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include <rkl/cmdline/CmdLineParser.h>

// Lays out the parser's options in every format and checks the properties; a broken one goes to
// FuzzFail. The parser's usage format is changed on the way. The indent must be blanks only:
// the two-column layout writes blanks in place of the indent before a long name that has no
// short name, so other characters there would be lost by design.
inline void CheckOptionsUsage(rkl::TRKCmdLineParser& parser, std::u16string_view indent,
                              std::u16string_view category, std::int32_t maxLineLength,
                              std::u16string_view gap, std::int32_t maxNamesWidth) {
  for (int pass = 0; pass < (category.empty() ? 1 : 2); ++pass) {
    const std::u16string_view asked = pass == 0 ? category : std::u16string_view();
    auto usage = [&](rkl::TClpUsageFormat format) {
      parser.SetUsageFormat(format);
      return parser.OptionsUsageStr(indent, asked, maxLineLength, gap, maxNamesWidth);
    };
    const std::u16string plain = usage(rkl::Plain);
    const std::u16string expected = WithoutTrimChars(plain);
    for (const rkl::TClpUsageFormat format : {rkl::OneColumn, rkl::TwoColumns}) {
      const std::u16string laidOut = usage(format);
      FUZZ_CHECK(WithoutTrimChars(laidOut) == expected,
                 "format " + std::to_string(format) + ", line length " +
                     std::to_string(maxLineLength) + ", names width " +
                     std::to_string(maxNamesWidth) + ", category " + Show(asked) + ":\n" +
                     Show(laidOut) + "\nunwrapped:\n" + Show(plain));
      FUZZ_CHECK(laidOut.empty() || laidOut.back() > u' ',
                 "usage text ends with a blank: " + Show(laidOut));
    }
    FUZZ_CHECK(plain.empty() || plain.back() > u' ',
               "usage text ends with a blank: " + Show(plain));
  }
}
