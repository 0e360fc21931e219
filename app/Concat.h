// Joins the pieces of the launcher's help texts into one text.
#pragma once

#include <string>
#include <string_view>

#include "app/Procs.h"

// A text in the colour markup ColorText makes, as a piece for Concat.
struct Colored {
  std::u16string_view Text;
  std::u16string_view Color;
};

inline void AppendPiece(std::u16string& out, std::u16string_view piece) { out.append(piece); }
inline void AppendPiece(std::u16string& out, const Colored& piece) {
  AppendColorText(out, piece.Text, piece.Color);
}

// The pieces (texts and Colored pieces) one after another.
//
//   Concat(u"[-o ", Colored{u"Operation", u"cyan"}, u"]") == u"[-o <color=cyan>Operation</color>]"
template <typename... Pieces>
std::u16string Concat(const Pieces&... pieces) {
  std::u16string out;
  (AppendPiece(out, pieces), ...);
  return out;
}
