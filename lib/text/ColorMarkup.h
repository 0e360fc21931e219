// The one reading of the colour markup "<color=" COLOURS ">" BODY "</color>", shared by the console
// writer (which colours the bodies) and RemoveColorTags (which only keeps the characters), so
// that both always produce exactly the same characters.
#pragma once

#include <string_view>

#include "lib/text/Console.h"

class ColorMarkupSink {
 public:
  virtual ~ColorMarkupSink() = default;
  // Text outside any complete tag, to be written in the colours now in force.
  virtual void Text(std::u16string_view text) = 0;
  // The body of a complete tag with the colours its tag names (NoColor for a plane it
  // does not name).
  virtual void Colored(TConsoleColor fg, TConsoleColor bg, std::u16string_view body) = 0;
};

// True when text contains the opening "<color=" (case-sensitive).
bool ContainsColorMarkup(std::u16string_view text);

// Walks text from left to right and reports its pieces to the sink in order (empty pieces of
// plain text are not reported). A text without "<color=" is reported as one Text piece.
// The tags are case-sensitive and do not nest: a body runs to the first "</color>". An opening tag
// without a ">" after it loses its "<color=" and the rest is plain text («<color=red abc» gives
// «red abc»); one without a closing tag loses "<color=", the colour names and ">", and the text
// after it is read on as ordinary text («<color=red>abc» gives «abc»). A lone "</color>" is text.
void ReadColorMarkup(std::u16string_view text, ColorMarkupSink& sink);
