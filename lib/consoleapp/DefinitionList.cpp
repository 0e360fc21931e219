#include "lib/consoleapp/DefinitionList.h"

#include <algorithm>
#include <utility>

#include "lib/text/Strings.h"

TRKDefinitionList::~TRKDefinitionList() { Clear(); }

void TRKDefinitionList::AddDefinition(std::u16string term, std::u16string definition) {
  Items.push_back(TRKDefinitionItem{std::move(term), std::move(definition)});
}

void TRKDefinitionList::Clear() {
  Items.clear();
}

std::u16string TRKDefinitionList::AsText(std::int32_t emptyLinesBetween) const {
  const std::size_t breaksPerItem = 2 + static_cast<std::size_t>(std::max(emptyLinesBetween, 0));
  std::size_t estimate = 0;
  for (const TRKDefinitionItem& item : Items) {
    // The texts, the pad of a few wrapped lines and the breaks between the parts.
    estimate += item.Term.size() + item.Definition.size() * 9 / 8 + 16 +
                breaksPerItem * kLineBreak.size();
  }
  std::u16string result;
  result.reserve(estimate);
  for (const TRKDefinitionItem& item : Items) {
    AppendWrapTextIndented(result, item.Term, TermMaxLineLen, TermIndent, false, u' ', kLineBreak);
    result += kLineBreak;
    AppendWrapTextIndented(result, item.Definition, DefinitionMaxLineLen, DefinitionIndent, true,
                           u' ', kLineBreak);
    result += kLineBreak;
    for (std::int32_t i = 0; i < emptyLinesBetween; ++i) result += kLineBreak;
  }
  // Trimmed at both ends, in place.
  std::size_t last = result.size();
  while (last > 0 && result[last - 1] <= 32) --last;
  result.resize(last);
  std::size_t first = 0;
  while (first < result.size() && result[first] <= 32) ++first;
  result.erase(0, first);
  return result;
}
