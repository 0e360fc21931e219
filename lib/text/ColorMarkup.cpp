// The colour markup: the colour names, the reading of a tag's colour names, the reading of a text
// and the making of a tag.
#include <rkl/text/ColorMarkup.h>

#include <algorithm>
#include <array>
#include <vector>

#include <rkl/text/Strings.h>

namespace rkl {

namespace {

constexpr std::u16string_view kOpenTag = u"<color=";
constexpr std::u16string_view kCloseTag = u"</color>";

struct ColorName {
  std::u16string_view Name;
  TConsoleColor Value;
};

constexpr std::array<ColorName, 31> kColorNames = {{
    {u"BLACK", 0},        {u"DARKBLACK", 0},     {u"DARKBLUE", 1},    {u"DARKGREEN", 2},
    {u"DARKCYAN", 3},     {u"DARKRED", 4},       {u"DARKMAGENTA", 5}, {u"PURPLE", 5},
    {u"DARKYELLOW", 6},   {u"GRAY", 7},          {u"LIGHTGRAY", 7},   {u"DARKWHITE", 7},
    {u"DARKGRAY", 8},     {u"LIGHTBLACK", 8},    {u"BLUE", 9},        {u"LIGHTBLUE", 9},
    {u"GREEN", 10},       {u"LIGHTGREEN", 10},   {u"LIME", 10},       {u"CYAN", 11},
    {u"LIGHTCYAN", 11},   {u"AQUA", 11},         {u"RED", 12},        {u"LIGHTRED", 12},
    {u"MAGENTA", 13},     {u"LIGHTMAGENTA", 13}, {u"FUCHSIA", 13},    {u"YELLOW", 14},
    {u"LIGHTYELLOW", 14}, {u"WHITE", 15},        {u"LIGHTWHITE", 15},
}};

}  // namespace

// The order matters: " BG" and " FG" go before the upper-casing, and " FG" is removed from what
// is left once " BG" is gone (" F BGG" loses both).
TConsoleColor ColorFromName(std::u16string_view name) {
  // The usual name is bare: with no blank, "_", "-" or control character in it there is nothing
  // to remove or trim, and it is compared as it stands. The help screen reads some seventy names;
  // making the normal form of each through the string utilities costs a fifth of its work.
  const bool bare = std::none_of(name.begin(), name.end(),
                                 [](char16_t c) { return c <= 32 || c == u'_' || c == u'-'; });
  if (bare) {
    for (const ColorName& entry : kColorNames) {
      if (entry.Name.size() == name.size() && EqualIgnoringAsciiCase(entry.Name, name))
        return entry.Value;
    }
    return NoColor;
  }
  static const std::vector<char16_t> kIgnored = {u'_', u' ', u'-'};
  std::u16string normal = RemoveSubstring(name, u" BG", false);
  normal = RemoveSubstring(normal, u" FG", false);
  normal = TrimUpper(RemoveChars(normal, kIgnored, false));
  for (const ColorName& entry : kColorNames) {
    if (entry.Name == normal) return entry.Value;
  }
  return NoColor;
}

void ParseColorSpec(std::u16string_view colorNames, TConsoleColor& fg, TConsoleColor& bg) {
  const std::size_t comma = colorNames.find(u',');
  fg = ColorFromName(colorNames.substr(0, comma));
  bg = comma == std::u16string_view::npos ? NoColor : ColorFromName(colorNames.substr(comma + 1));
}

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
bool ReadColorMarkup(std::u16string_view text, ColorMarkupSink& sink) {
  std::u16string_view rest = text;
  std::size_t open = rest.find(kOpenTag);
  const bool markup = open != std::u16string_view::npos;
  bool closeTagLeft = true;
  for (;;) {
    if (open == std::u16string_view::npos) {
      if (!rest.empty()) sink.Text(rest);
      return markup;
    }
    if (open > 0) sink.Text(rest.substr(0, open));
    rest.remove_prefix(open + kOpenTag.size());

    const std::size_t namesEnd = rest.find(u'>');
    if (namesEnd == std::u16string_view::npos) {
      if (!rest.empty()) sink.Text(rest);
      return markup;
    }
    const std::u16string_view names = rest.substr(0, namesEnd);
    rest.remove_prefix(namesEnd + 1);

    const std::size_t close = closeTagLeft ? rest.find(kCloseTag) : std::u16string_view::npos;
    closeTagLeft = close != std::u16string_view::npos;
    if (closeTagLeft) {
      // The names are read only for a tag that colours something.
      TConsoleColor fg = NoColor;
      TConsoleColor bg = NoColor;
      ParseColorSpec(names, fg, bg);
      sink.Colored(fg, bg, rest.substr(0, close));
      rest.remove_prefix(close + kCloseTag.size());
    }
    open = rest.find(kOpenTag);
  }
}

void AppendColorMarkup(std::u16string& out, std::u16string_view text,
                       std::u16string_view colorNames) {
  out.reserve(out.size() + kOpenTag.size() + colorNames.size() + 1 + text.size() +
              kCloseTag.size());
  out.append(kOpenTag).append(colorNames).append(1, u'>').append(text).append(kCloseTag);
}

void AppendColorMarkupLiteral(std::u16string& out, std::u16string_view text,
                              std::u16string_view colorNames) {
  colorNames = colorNames.substr(0, colorNames.find(u'>'));
  // Without a "<" a text can neither open nor close a tag, not even together with the text
  // around it; in the colours in force it needs no tags.
  if (colorNames.empty() && text.find(u'<') == std::u16string_view::npos) {
    out.append(text);
    return;
  }
  // Each piece becomes the body of a tag of its own: a body is written as it stands up to the
  // first "</color>", so a piece never holds one whole, and a line break always falls between
  // two tags.
  auto openTag = [&] { out.append(kOpenTag).append(colorNames).append(1, u'>'); };
  bool open = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, kLineBreak.size(), kLineBreak) == 0) {
      if (open) out.append(kCloseTag);
      open = false;
      out.append(kLineBreak);
      i += kLineBreak.size();
      continue;
    }
    if (!open) openTag();
    open = true;
    if (text.compare(i, kCloseTag.size(), kCloseTag) == 0) {
      // "<" ends this body, "/color>" begins the next one.
      out.append(1, u'<').append(kCloseTag);
      openTag();
      ++i;
      continue;
    }
    out.append(1, text[i]);
    ++i;
  }
  if (open) out.append(kCloseTag);
}

std::u16string ColorMarkupLiteral(std::u16string_view text, std::u16string_view colorNames) {
  std::u16string out;
  AppendColorMarkupLiteral(out, text, colorNames);
  return out;
}

}  // namespace rkl
