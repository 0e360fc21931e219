// The one reading of the colour markup, shared by WriteColoredText and RemoveColorTags.
#include "lib/text/ColorMarkup.h"

namespace {

constexpr std::u16string_view kOpenTag = u"<color=";
constexpr std::u16string_view kCloseTag = u"</color>";

}  // namespace

bool ContainsColorMarkup(std::u16string_view text) {
  return text.find(kOpenTag) != std::u16string_view::npos;
}

// Left to right over the rest of the text:
// - text before the next "<color=" is plain; without another "<color=" the whole rest is plain;
// - "<color=" is dropped; without a ">" after it the rest (colour names included) is plain;
// - the colour names up to the first ">" are read for their colours and dropped with the ">";
// - up to the first "</color>" is the body, reported with those colours; without a closing tag
//   nothing is reported now and the text after ">" is read again as ordinary text.
// Tags do not nest: an inner "<color=" is part of the body of the outer one.
//
// The rest only ever loses characters at its front, so once no "</color>" is left in it none
// will be found later either. Remembering that keeps a text full of unclosed tags linear;
// searching to the end again after every such tag takes quadratic time.
void ReadColorMarkup(std::u16string_view text, ColorMarkupSink& sink) {
  if (!ContainsColorMarkup(text)) {
    if (!text.empty()) sink.Text(text);
    return;
  }
  std::u16string_view rest = text;
  bool closeTagLeft = true;
  for (;;) {
    const std::size_t open = rest.find(kOpenTag);
    if (open == std::u16string_view::npos) {
      if (!rest.empty()) sink.Text(rest);
      return;
    }
    if (open > 0) sink.Text(rest.substr(0, open));
    rest.remove_prefix(open + kOpenTag.size());

    const std::size_t namesEnd = rest.find(u'>');
    if (namesEnd == std::u16string_view::npos) {
      if (!rest.empty()) sink.Text(rest);
      return;
    }
    TConsoleColor fg = NoColor;
    TConsoleColor bg = NoColor;
    ParseColorSpec(rest.substr(0, namesEnd), fg, bg);
    rest.remove_prefix(namesEnd + 1);

    const std::size_t close = closeTagLeft ? rest.find(kCloseTag) : std::u16string_view::npos;
    closeTagLeft = close != std::u16string_view::npos;
    if (closeTagLeft) {
      sink.Colored(fg, bg, rest.substr(0, close));
      rest.remove_prefix(close + kCloseTag.size());
    }
  }
}
