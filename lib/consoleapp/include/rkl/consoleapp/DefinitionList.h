// Lays out terms with their definitions as plain text for a help screen: each term on its own
// line (wrapped to TermMaxLineLen, later lines indented by TermIndent), its definition below it
// (wrapped to DefinitionMaxLineLen, every line indented by DefinitionIndent). Widths count every
// character, colour tags included. The list only builds text; the displays print it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rkl {

// The most empty lines AsText puts between two items; a larger count gives this many.
inline constexpr std::int32_t kDefinitionListMaxEmptyLines = 1000;

struct TRKDefinitionItem {
  std::u16string Term;  // may carry colour markup, laid out as ordinary characters
  std::u16string Definition;
};

using TRKDefinitionArray = std::vector<TRKDefinitionItem>;

class TRKDefinitionList {
 public:
  TRKDefinitionList() = default;

  TRKDefinitionList(const TRKDefinitionList&) = delete;
  TRKDefinitionList& operator=(const TRKDefinitionList&) = delete;

  // Appends one item at the end.
  void AddDefinition(std::u16string term, std::u16string definition);
  // Removes every item.
  void Clear();
  // The items in the order of addition: term, line break, definition, line break, then
  // `emptyLinesBetween` further line breaks (none when it is 0 or less, at most
  // kDefinitionListMaxEmptyLines). Blanks and line breaks
  // at both ends of the whole text are removed, so it never ends with a line break; an item with
  // an empty definition leaves an empty line where the definition would stand.
  //
  //   list.AddDefinition(u"open", u"Opens the item.");
  //   list.AddDefinition(u"edit", u"Opens the item for editing.");
  //   list.AsText(1) == u"open\r\n  Opens the item.\r\n\r\nedit\r\n  Opens the item for editing."
  std::u16string AsText(std::int32_t emptyLinesBetween) const;
  // Appends what AsText(emptyLinesBetween) returns to `out`; what `out` held stays as it was.
  // This and TextLengthEstimate are kept for the launcher's help screen and are not part of the
  // stable surface.
  void AppendText(std::u16string& out, std::int32_t emptyLinesBetween) const;
  // A length that AsText's result stays within for ordinary texts (the texts, room for the
  // indents of a few wrapped lines, the line breaks), to reserve room ahead. Not a bound: a text
  // wrapped into many short lines can exceed it. AsText does without it.
  std::size_t TextLengthEstimate(std::int32_t emptyLinesBetween) const;

  TRKDefinitionArray Items;
  std::int32_t DefinitionIndent = 2;
  std::int32_t DefinitionMaxLineLen = 80;
  std::int32_t TermMaxLineLen = 50;
  std::int32_t TermIndent = 0;
};

}  // namespace rkl
