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
  const std::size_t breaksPerItem = 2 + static_cast<std::size_t>(std::max(emptyLinesBetween, 0));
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
  for (const TRKDefinitionItem& item : Items) {
    AppendWrapTextIndented(out, item.Term, TermMaxLineLen, TermIndent, false, u' ', kLineBreak);
    out += kLineBreak;
    AppendWrapTextIndented(out, item.Definition, DefinitionMaxLineLen, DefinitionIndent, true, u' ',
                           kLineBreak);
    out += kLineBreak;
    for (std::int32_t i = 0; i < emptyLinesBetween; ++i) out += kLineBreak;
  }
  // The list's own text is trimmed at both ends, in place.
  TrimInPlace(out, start);
}

}  // namespace rkl
