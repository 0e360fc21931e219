// The text rules of the POSIX port (no system calls): see ShellText.h.
#include "ShellText.h"

namespace rkl::platform::posix {

namespace {

bool IsArgumentBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The C runtime's rule (the one a Windows program's main() receives): inside a quoted run, ""
// gives a literal quote and the run goes on.
std::vector<std::u16string> SplitByRuntimeRule(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool inQuotes = false;
  for (;;) {
    while (i < n && IsArgumentBlank(text[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    for (;;) {
      std::size_t slashes = 0;
      while (i < n && text[i] == u'\\') {
        ++slashes;
        ++i;
      }
      bool copy = true;
      if (i < n && text[i] == u'"') {
        if (slashes % 2 == 0) {
          if (inQuotes && i + 1 < n && text[i + 1] == u'"') {
            ++i;  // the second quote of the pair is the literal one
          } else {
            copy = false;
            inQuotes = !inQuotes;
          }
        }
        slashes /= 2;
      }
      arg.append(slashes, u'\\');
      if (i >= n || (!inQuotes && IsArgumentBlank(text[i]))) break;
      if (copy) arg += text[i];
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

// CommandLineToArgvW's rule: a run of quotes is counted; every third quote of the count is a
// literal one and ends the quoted run, so "" inside a quoted run gives a quote and closes it.
std::vector<std::u16string> SplitByShellRule(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  int quotes = 0;  // 0 outside a quoted run, 1 inside
  for (;;) {
    while (i < n && IsArgumentBlank(text[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    while (i < n && !(quotes == 0 && IsArgumentBlank(text[i]))) {
      if (text[i] == u'\\') {
        std::size_t slashes = 0;
        while (i < n && text[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < n && text[i] == u'"') {
          arg.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            arg += u'"';
            ++i;
          }
          // an even count leaves the quote to the quote-run handling below
        } else {
          arg.append(slashes, u'\\');
        }
        continue;
      }
      if (text[i] == u'"') {
        while (i < n && text[i] == u'"') {
          if (++quotes == 3) {
            arg += u'"';
            quotes = 0;
          }
          ++i;
        }
        if (quotes == 2) quotes = 0;
        continue;
      }
      arg += text[i];
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  bool first = true;
  for (const std::u16string& piece : arguments) {
    if (!first) line += u' ';
    first = false;
    if (piece.find(u' ') != std::u16string::npos) {
      line += u'"';
      line += piece;
      line += u'"';
    } else {
      line += piece;
    }
  }
  return line;
}

std::optional<std::vector<std::u16string>> SplitWindowsArguments(std::u16string_view text) {
  // A Windows program may receive its parameters through either rule; where they disagree the
  // text has no single meaning.
  std::vector<std::u16string> byRuntime = SplitByRuntimeRule(text);
  if (byRuntime != SplitByShellRule(text)) return std::nullopt;
  return byRuntime;
}

std::optional<std::u16string> ExpandEnvironmentReferences(std::u16string_view text,
                                                          const EnvironmentLookup& lookup,
                                                          std::size_t limit) {
  std::u16string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  std::size_t i = 0;
  while (i < text.size() && out.size() <= limit) {
    const std::size_t open = text.find(u'%', i);
    if (open == std::u16string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out.append(text.substr(open));
      break;
    }
    const std::u16string_view name = text.substr(open + 1, close - open - 1);
    std::optional<std::u16string> value;
    if (!name.empty()) value = lookup(name);
    if (value) {
      // Checked before it is added: no value takes the result beyond the limit.
      if (out.size() > limit || value->size() > limit - out.size()) return std::nullopt;
      out += *value;
      i = close + 1;
    } else {
      // Not a reference: keep the first % and its text; the closing % may open the next one.
      out.append(text.substr(open, close - open));
      i = close;
    }
  }
  if (out.size() > limit) return std::nullopt;
  return out;
}

}  // namespace rkl::platform::posix
