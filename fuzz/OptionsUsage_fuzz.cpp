// OptionsUsageStr over fuzzed option registries; the properties are in OptionsUsage_fuzz.h.
//
// Input: a flag byte (bit 0: register the sample options first), a byte for the maximum
// line length and one for the maximum names width (each minus 8), then the text, cut into
// fields at U+0000: the indent (its length, in blanks), the gap, the category asked for, then six
// fields per option: attributes (first unit: bits 0-1 value requirement, bit 2 hidden, bits 3-4
// which registration call), short name, long name, placeholder, help text, category.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/FuzzSupport.h"
#include "support/OptionsUsage_fuzz.h"
#include "support/SampleOptions.h"
#include <rkl/cmdline/CmdLineParser.h>

using namespace rkl;

namespace {

constexpr std::size_t kMaxAffixLength = 16;
constexpr std::size_t kMaxOptions = 64;

std::vector<std::u16string> Fields(std::u16string_view text) {
  std::vector<std::u16string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = text.find(u'\0', start);
    fields.emplace_back(text.substr(start, nul == std::u16string_view::npos ? nul : nul - start));
    if (nul == std::u16string_view::npos) return fields;
    start = nul + 1;
  }
}

std::u16string Field(const std::vector<std::u16string>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::u16string();
}

void Register(TRKCmdLineParser& parser, const std::vector<std::u16string>& fields, std::size_t at) {
  const std::u16string attributesField = Field(fields, at);
  const unsigned attributes = attributesField.empty() ? 0u : attributesField[0];
  const auto vr = static_cast<TClpValueRequirement>((attributes & 3) == 3 ? 0 : attributes & 3);
  const bool hidden = (attributes & 4) != 0;
  const std::u16string shortName = Field(fields, at + 1);
  const std::u16string longName = Field(fields, at + 2);
  const std::u16string placeholder = Field(fields, at + 3);
  const std::u16string help = Field(fields, at + 4);
  const std::u16string category = Field(fields, at + 5);
  switch ((attributes >> 3) & 3) {
    case 1: parser.AddShortOption(shortName, vr, 0, hidden, help, placeholder, category); break;
    case 2: parser.AddLongOption(longName, vr, 0, hidden, help, placeholder, category); break;
    default:
      parser.AddOption(shortName, longName, vr, 0, hidden, help, placeholder, category);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.TakeByte();
  const std::int32_t maxLineLength = static_cast<std::int32_t>(input.TakeByte()) - 8;
  const std::int32_t maxNamesWidth = static_cast<std::int32_t>(input.TakeByte()) - 8;
  const std::vector<std::u16string> fields = Fields(input.TakeRestAsText());

  // Only blanks: the two-column layout writes blanks in place of the indent before a long name
  // that has no short name, so other characters there would be lost by design.
  const std::u16string indent(std::min(Field(fields, 0).size(), kMaxAffixLength), u' ');
  const std::u16string gap = Field(fields, 1).substr(0, kMaxAffixLength);
  const std::u16string category = Field(fields, 2);

  TRKCmdLineParser parser(u"t", {u"t"});
  if ((flags & 1) != 0) SetUpSampleParser(parser, OwnSplitter);
  for (std::size_t at = 3, count = 0; at < fields.size() && count < kMaxOptions; at += 6, ++count) {
    Register(parser, fields, at);
  }

  CheckOptionsUsage(parser, indent, category, maxLineLength, gap, maxNamesWidth);
  return 0;
}
