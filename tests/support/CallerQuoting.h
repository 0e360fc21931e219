// How the programs that start a Windows program from an argument list write its command line,
// and a model of the own splitter that reads it. The property that no value written so becomes
// options of the launcher is in CallerQuotingTrial.h; the unit test
// (tests/app/CallerQuoting_test.cpp, 20,000 random values per rule), the fuzz target
// fuzz/CallerQuoting_fuzz.cpp and the parser's fuzz property use these.
//
// Each rule turns one argument into its text on the command line; the arguments are joined with
// one blank. The rules are written from the documented behaviour named at each of them. They
// all write a double quote inside a value as \" with the backslashes before it doubled, and
// double a run of backslashes before the closing quote; they differ in when they quote at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include <rkl/cmdline/CmdLineParser.h>

namespace caller_quoting {

enum class Rule : std::uint8_t { Python, DotNet, PowerShell, Node, Rust, Go, Msvc };

inline constexpr std::array<Rule, 7> kRules = {
    Rule::Python, Rule::DotNet, Rule::PowerShell, Rule::Node, Rule::Rust, Rule::Go, Rule::Msvc};

inline const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::Python: return "Python subprocess.list2cmdline";
    case Rule::DotNet: return ".NET ProcessStartInfo.ArgumentList";
    case Rule::PowerShell: return "PowerShell 7.3+ Standard";
    case Rule::Node: return "Node child_process";
    case Rule::Rust: return "Rust std::process::Command";
    case Rule::Go: return "Go os/exec";
    case Rule::Msvc: return "MSVC runtime rules";
  }
  return "?";
}

inline bool Contains(std::u16string_view text, std::u16string_view anyOf) {
  return text.find_first_of(anyOf) != std::u16string_view::npos;
}

// The body of a quoted argument by the common rule: a run of backslashes is doubled before a
// quote (which then gets one more backslash) and before the end (where the closing quote
// follows); elsewhere backslashes stay as they are.
inline void AppendEscaped(std::u16string& out, std::u16string_view arg, bool closingQuote) {
  std::size_t backslashes = 0;
  for (const char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(backslashes * 2 + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(closingQuote ? backslashes * 2 : backslashes, u'\\');
}

inline std::u16string Quoted(std::u16string_view arg) {
  std::u16string out = u"\"";
  AppendEscaped(out, arg, true);
  out.push_back(u'"');
  return out;
}

inline std::u16string Unquoted(std::u16string_view arg) {
  std::u16string out;
  AppendEscaped(out, arg, false);
  return out;
}

// The whitespace of .NET's char.IsWhiteSpace among the first 256 code units, and the blanks
// above them.
inline bool IsDotNetWhiteSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// One argument as `rule` writes it.
inline std::u16string QuoteArgument(Rule rule, std::u16string_view arg) {
  switch (rule) {
    case Rule::Python:
      // Python's subprocess.list2cmdline (the rules of "Converting an argument sequence to a
      // string on Windows" in the subprocess documentation): an argument is quoted when it is
      // empty or holds a blank or a tab; a quote becomes \" with the backslashes before it
      // doubled; in a quoted argument the backslashes at its end are doubled; other backslashes
      // stay literal. A quote alone does not make it quote the argument.
      if (arg.empty() || Contains(arg, u" \t")) return Quoted(arg);
      return Unquoted(arg);
    case Rule::DotNet:
    case Rule::PowerShell:
      // .NET's ProcessStartInfo.ArgumentList, joined by PasteArguments.AppendArgument: an
      // argument that is empty, or holds white space (char.IsWhiteSpace) or a quote, is
      // quoted; inside, backslashes are doubled before a quote (which is written \") and before
      // the closing quote. PowerShell 7.3 and later, with $PSNativeCommandArgumentPassing set
      // to Standard (the default outside Windows' legacy list), hands every argument of a
      // native command to ArgumentList, so it writes the same line for a value held in a
      // variable (its own parsing of a literal command line, such as "-x=a.b", comes before).
      for (const char16_t c : arg) {
        if (c == u'"' || IsDotNetWhiteSpace(c)) return Quoted(arg);
      }
      if (arg.empty()) return u"\"\"";
      return std::u16string(arg);
    case Rule::Node:
      // Node's child_process on Windows (without windowsVerbatimArguments) quotes each argument
      // with libuv's quote_cmd_arg: an empty argument is "", one without a blank, a tab or a
      // quote stays as it is, one without a quote or a backslash is only enclosed in quotes;
      // otherwise quoted, with backslashes doubled before a quote (written \") and before the
      // closing quote.
      if (arg.empty()) return u"\"\"";
      if (!Contains(arg, u" \t\"")) return std::u16string(arg);
      if (!Contains(arg, u"\"\\")) return u"\"" + std::u16string(arg) + u"\"";
      return Quoted(arg);
    case Rule::Rust:
      // Rust's std::process::Command on Windows (make_command_line / append_arg of the
      // standard library's Windows args module): quoted when empty or when it holds a blank or
      // a tab; every quote is written with one backslash more than the run before it, doubled;
      // in a quoted argument the trailing backslashes are doubled.
      if (arg.empty() || Contains(arg, u" \t")) return Quoted(arg);
      return Unquoted(arg);
    case Rule::Go:
      // Go's os/exec on Windows joins syscall.EscapeArg of each argument (makeCmdLine): "" for
      // an empty argument; unchanged without a quote, backslash, blank or tab; only enclosed in
      // quotes without a quote or backslash; otherwise a quote becomes \" after its doubled
      // backslashes, and the argument is quoted (with its trailing backslashes doubled) only
      // when it holds a blank or a tab.
      if (arg.empty()) return u"\"\"";
      if (!Contains(arg, u"\"\\")) {
        if (!Contains(arg, u" \t")) return std::u16string(arg);
        return u"\"" + std::u16string(arg) + u"\"";
      }
      if (Contains(arg, u" \t")) return Quoted(arg);
      return Unquoted(arg);
    case Rule::Msvc:
      // The inverse of the Microsoft C runtime's argument parsing ("Parsing C command-line
      // arguments" in the C runtime's documentation, the rules CommandLineToArgvW follows): an
      // argument that is empty or holds a blank, tab, line feed, vertical tab or quote is
      // quoted; 2n backslashes and a quote read as n backslashes and the end of the quoted
      // section, 2n+1 backslashes and a quote as n backslashes and a literal quote, so a quote
      // is written \" after its doubled backslashes and the closing quote after doubled ones.
      if (arg.empty() || Contains(arg, u" \t\n\v\"")) return Quoted(arg);
      return std::u16string(arg);
  }
  return std::u16string(arg);
}

inline std::u16string CommandLineFor(Rule rule, const std::vector<std::u16string>& argv) {
  std::u16string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) line.push_back(u' ');
    line += QuoteArgument(rule, argv[i]);
  }
  return line;
}

// --- The own splitter, written out again for the checks ----------------------------------------

struct ModelSplit {
  std::vector<std::u16string> Tokens;
  int AmbiguousToken = -1;  // the first token after the program path that ends at a quote after
                            // an odd run of backslashes, with a blank after it; -1: none
};

// The documented splitter: only U+0020 separates; quotes are kept; outside a quoted section a
// quote opens one at the start of the text or after a blank or "="; inside, a quote with a blank
// after it closes the section and ends the token; no empty token. The refusal: such a closing
// quote after an odd run of backslashes, in any token but the program path.
inline ModelSplit SplitModel(std::u16string_view line) {
  ModelSplit out;
  std::u16string token;
  bool open = false;
  const auto emit = [&] {
    if (!token.empty()) out.Tokens.push_back(token);
    token.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u' ' && !open) {
      emit();
      continue;
    }
    token.push_back(c);
    if (c != u'"') continue;
    if (!open) {
      open = i == 0 || line[i - 1] == u' ' || line[i - 1] == u'=';
    } else if (i + 1 < line.size() && line[i + 1] == u' ') {
      std::size_t run = 0;
      while (run < i && line[i - 1 - run] == u'\\') ++run;
      if (run % 2 == 1 && !out.Tokens.empty() && out.AmbiguousToken < 0) {
        out.AmbiguousToken = static_cast<int>(out.Tokens.size());
      }
      open = false;
      emit();
    }
  }
  emit();
  return out;
}

}  // namespace caller_quoting
