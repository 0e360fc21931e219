// Texts made when the program is compiled, colour markup included: the option table's help
// texts and the usage line's options are written once, by code, into the program's constant data.
#pragma once

#include <cstddef>
#include <string_view>

// A text of N characters held in the program's constant data.
template <std::size_t N>
struct TFixedText {
  char16_t Chars[N + 1] = {};  // one more, so that an empty text is a valid array as well
  constexpr std::u16string_view View() const { return {Chars, N}; }
};

namespace fixed_text {

// The two passes of FixedText: one counts the characters, the other writes them. Both write a
// coloured piece in the colour markup as ColorText makes it.
template <typename Self>
struct Sink {
  constexpr void AppendColored(std::u16string_view text, std::u16string_view color) {
    Self& self = static_cast<Self&>(*this);
    self.Append(u"<color=");
    self.Append(color);
    self.Append(u">");
    self.Append(text);
    self.Append(u"</color>");
  }
};

struct LengthSink : Sink<LengthSink> {
  std::size_t Length = 0;
  constexpr void Append(std::u16string_view text) { Length += text.size(); }
};

template <std::size_t N>
struct WriteSink : Sink<WriteSink<N>> {
  explicit constexpr WriteSink(TFixedText<N>& out) : Out(out) {}
  TFixedText<N>& Out;
  std::size_t At = 0;
  constexpr void Append(std::u16string_view text) {
    for (const char16_t c : text) Out.Chars[At++] = c;
  }
};

}  // namespace fixed_text

// The text that `write` writes, made when the program is compiled. `write` is a lambda without
// captures that takes a sink and calls its Append(text) and AppendColored(text, colorName) in
// order; it runs twice, once to count and once to write.
//
//   constexpr auto kText = FixedText([](auto& out) {
//     out.Append(u"The default action is ");
//     out.AppendColored(u"open", kOperationColor);
//   });
//   kText.View() == u"The default action is <color=cyan>open</color>"
template <typename Write>
consteval auto FixedText(Write write) {
  constexpr std::size_t length = [] {
    fixed_text::LengthSink counter;
    Write{}(counter);
    return counter.Length;
  }();
  TFixedText<length> text;
  fixed_text::WriteSink<length> sink(text);
  write(sink);
  return text;
}
