#include "lib/consoleapp/DefinitionList.h"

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
  std::u16string result;
  for (const TRKDefinitionItem& item : Items) {
    result += WrapTextIndented(item.Term, TermMaxLineLen, TermIndent, false, u' ', kLineBreak);
    result += kLineBreak;
    result += WrapTextIndented(item.Definition, DefinitionMaxLineLen, DefinitionIndent, true, u' ',
                               kLineBreak);
    result += kLineBreak;
    for (std::int32_t i = 0; i < emptyLinesBetween; ++i) result += kLineBreak;
  }
  return Trim(result);
}
