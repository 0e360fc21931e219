// The launcher's messages as they reach standard output with colours off, for tests that must
// recognise any of them: each part's lines ended by "\r\n", its colour markup removed, and any
// text in place of each "{}".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Messages.h"
#include <rkl/cmdline/CmdLineParser.h>

namespace tests {

// The message's output with colours off, cut at its "{}": the pieces between the values.
inline std::vector<std::u16string> MessagePieces(const TLauncherMessage& message) {
  std::u16string plain;
  for (const TMessagePart& part : message.Parts) {
    if (part.Text.empty()) continue;
    plain += part.Style == msMarkup ? rkl::RemoveColorTags(part.Text) : std::u16string(part.Text);
    plain += u"\r\n";
  }
  std::vector<std::u16string> pieces;
  std::size_t from = 0;
  for (std::size_t at = plain.find(u"{}"); at != std::u16string::npos;
       at = plain.find(u"{}", from)) {
    pieces.push_back(plain.substr(from, at - from));
    from = at + 2;
  }
  pieces.push_back(plain.substr(from));
  return pieces;
}

// Whether `output` is exactly the message, with some text in place of each of its values.
inline bool MatchesMessage(std::u16string_view output, const TLauncherMessage& message) {
  const std::vector<std::u16string> pieces = MessagePieces(message);
  if (pieces.size() == 1) return output == pieces.front();
  const std::u16string& first = pieces.front();
  const std::u16string& last = pieces.back();
  if (output.size() < first.size() + last.size() || output.substr(0, first.size()) != first ||
      output.substr(output.size() - last.size()) != last) {
    return false;
  }
  std::u16string_view middle = output.substr(first.size(),
                                             output.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::size_t at = middle.find(pieces[i]);
    if (at == std::u16string_view::npos) return false;
    middle.remove_prefix(at + pieces[i].size());
  }
  return true;
}

// The message with the values filled in, as written with colours off.
inline std::u16string PlainMessage(const TLauncherMessage& message,
                                   std::initializer_list<std::u16string_view> values = {}) {
  const std::vector<std::u16string> pieces = MessagePieces(message);
  std::u16string out = pieces.front();
  const std::u16string_view* value = values.begin();
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (value != values.end()) out += *value++;
    out += pieces[i];
  }
  return out;
}

}  // namespace tests
