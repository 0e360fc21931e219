// Joins the pieces of the launcher's help texts into one text, made in one allocation: every
// kind of piece has its length and its append. The help texts are built on every run, --version
// included, and growing them piece by piece shows in its start-up time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Procs.h"
#include <rkl/consoleapp/DefinitionList.h>

// A text in the colour markup ColorText makes.
struct Colored {
  std::u16string_view Text;
  std::u16string_view Color;
};

// A definition list's text (AsText), laid out straight into the joined text.
struct ListText {
  const rkl::TRKDefinitionList& List;
  std::int32_t EmptyLinesBetween;
};

inline std::size_t PieceLength(std::u16string_view piece) { return piece.size(); }
inline void AppendPiece(std::u16string& out, std::u16string_view piece) { out.append(piece); }

// The markup's own characters are not counted: the result grows at most once for them.
inline std::size_t PieceLength(const Colored& piece) {
  return piece.Text.size() + piece.Color.size();
}
inline void AppendPiece(std::u16string& out, const Colored& piece) {
  AppendColorText(out, piece.Text, piece.Color);
}

// A list's length is estimated: a longer text only grows the result once more.
inline std::size_t PieceLength(const ListText& piece) {
  return piece.List.TextLengthEstimate(piece.EmptyLinesBetween);
}
inline void AppendPiece(std::u16string& out, const ListText& piece) {
  piece.List.AppendText(out, piece.EmptyLinesBetween);
}

// The pieces (texts, Colored and ListText pieces) one after another.
//
//   Concat(u"[-o ", Colored{u"Operation", u"cyan"}, u"]") == u"[-o <color=cyan>Operation</color>]"
template <typename... Pieces>
std::u16string Concat(const Pieces&... pieces) {
  std::u16string out;
  out.reserve((PieceLength(pieces) + ...));
  (AppendPiece(out, pieces), ...);
  return out;
}
