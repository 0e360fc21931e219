// The colour markup "<color=" COLOURS ">" BODY "</color>": the colour values and their names,
// the reading of a tag's colour names ("FG" or "FG,BG"), the one reading of the markup (shared
// by the console writer, which colours the bodies, and RemoveColorTags, which only keeps the
// characters, so that both always produce exactly the same characters), and the making of a tag.
//
// Nothing here writes to the console; the console unit reads the markup through this header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rkl {

// A console colour: 0 to 15 as the console's character attributes encode them (bit 0 blue,
// bit 1 green, bit 2 red, bit 3 intensity), or NoColor.
using TConsoleColor = std::uint8_t;
inline constexpr TConsoleColor NoColor = 200;  // the plane stays unchanged

struct TConsoleColors {
  TConsoleColor Fg = NoColor;
  TConsoleColor Bg = NoColor;
};

// The colour a name stands for, or NoColor: the name loses every " BG" and then every " FG"
// (case-sensitive, so a lower-case " bg" stays and spoils the name), every "_", " " and "-", is
// upper-cased (ASCII) and trimmed, and is then looked up among the 31 colour names. An empty
// or unknown name gives NoColor.
TConsoleColor ColorFromName(std::u16string_view name);

// Reads "FG" or "FG,BG" (split at the first comma; further commas belong to BG) with
// ColorFromName.
void ParseColorSpec(std::u16string_view colorNames, TConsoleColor& fg, TConsoleColor& bg);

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
// Returns whether the text holds "<color=" (ContainsColorMarkup).
bool ReadColorMarkup(std::u16string_view text, ColorMarkupSink& sink);

// Appends "<color=" + colorNames + ">" + text + "</color>" to out. The names are not checked.
void AppendColorMarkup(std::u16string& out, std::u16string_view text,
                       std::u16string_view colorNames);

// Markup that shows `text` exactly as given, whatever it holds, in the colours colorNames names
// (empty: the colours in force): for a user's file name, an argument or a line read from a file
// inside a coloured message. Nothing in the text is read as markup: it is put into tag bodies,
// and each "</color>" in it, which would end a body, is split between two of them; each line
// ("\r\n") gets tags of its own, as the displays read markup line by line. Through the markup
// writer or RemoveColorTags it gives back the very characters of `text`. A ">" in colorNames
// would end the tag early, so colorNames is cut there. An empty text gives an empty text, and
// without colours a text without "<" comes back as it is. The result stands outside any tag of
// the caller's: inside a body, its tags would end the caller's.
//
//   WriteColoredTextLine(u"Cannot read " + ColorMarkupLiteral(name, u"yellow"));
std::u16string ColorMarkupLiteral(std::u16string_view text, std::u16string_view colorNames = {});
void AppendColorMarkupLiteral(std::u16string& out, std::u16string_view text,
                              std::u16string_view colorNames = {});

}  // namespace rkl
