#include <rkl/consoleapp/DefinitionList.h>

#include <algorithm>
#include <utility>

#include <rkl/text/Strings.h>

namespace rkl {

void TRKDefinitionList::AddDefinition(std::u16string term, std::u16string definition) {
  Items.push_back(TRKDefinitionItem{std::move(term), std::move(definition)});
}

void TRKDefinitionList::Clear() { Items.clear(); }

std::size_t TRKDefinitionList::TextLengthEstimate(std::int32_t emptyLinesBetween) const {
  const std::size_t breaksPerItem = 2 + static_cast<std::size_t>(std::clamp(
                                            emptyLinesBetween, 0, kDefinitionListMaxEmptyLines));
  std::size_t estimate = 0;
  for (const TRKDefinitionItem& item : Items) {
    // The texts, the pad of a few wrapped lines and the breaks between the parts.
    estimate += item.Term.size() + item.Definition.size() * 9 / 8 + 16 +
                breaksPerItem * kLineBreak.size();
  }
  return estimate;
}

std::u16string TRKDefinitionList::AsText(std::int32_t emptyLinesBetween) const {
  std::u16string result;
  AppendText(result, emptyLinesBetween);
  return result;
}

void TRKDefinitionList::AppendText(std::u16string& out, std::int32_t emptyLinesBetween) const {
  const std::size_t start = out.size();
  // The empty lines after the last item would be trimmed again: none are made. Between items
  // the count is bounded, so that a huge count cannot ask for gigabytes of line breaks.
  const std::int32_t emptyLines = std::min(emptyLinesBetween, kDefinitionListMaxEmptyLines);
  const TRKDefinitionItem* const last = Items.empty() ? nullptr : &Items.back();
  for (const TRKDefinitionItem& item : Items) {
    AppendWrapTextIndented(out, item.Term, TermMaxLineLen, TermIndent, false, u' ', kLineBreak);
    out += kLineBreak;
    AppendWrapTextIndented(out, item.Definition, DefinitionMaxLineLen, DefinitionIndent, true, u' ',
                           kLineBreak);
    out += kLineBreak;
    if (&item == last) break;
    for (std::int32_t i = 0; i < emptyLines; ++i) out += kLineBreak;
  }
  // The list's own text is trimmed at both ends, in place.
  TrimInPlace(out, start);
}

}  // namespace rkl
