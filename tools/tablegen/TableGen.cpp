// Writes the lists that other files restate from the launcher's tables: the four shell
// completers, the option, verb and show-command lists of the manual page, and the README's usage
// lines, option table and table of what the Linux verbs need.
//
//   tolvane_tablegen SOURCE_DIR            compare, list what differs, exit 1 on a difference
//   tolvane_tablegen SOURCE_DIR --update   write every file that differs
//
// With TOLVANE_UPDATE_EXPECTED=1 in the environment the comparison writes as well, as the tests
// of the committed screens do. The completers are generated whole; in the manual page only the
// blocks between a `.\" generated: NAME` line and the `.\" end: NAME` line after it are, in the
// README those between `<!-- generated: NAME -->` and `<!-- end: NAME -->`.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "LauncherOptions.h"
#include "Types.h"
#include <rkl/shell/Shell.h>

namespace {

constexpr std::string_view kSources =
    "app/LauncherOptions.h (options), the shells' verb lists (platform/) and app/Types.cpp "
    "(show commands)";

// The table texts are ASCII; anything else would need a decision about each file's encoding.
std::string Ascii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c >= 0x80) {
      std::cerr << "tolvane_tablegen: a table text holds a character beyond ASCII\n";
      std::exit(2);
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// The verbs the completers offer after -o and the manual page lists, with the manual's line
// for each: the Windows shell's verbs, which the POSIX shell's verb table holds a row for each of
// (a verb it refuses included).
struct Verb {
  std::string Name;
  std::string Manual;
};

std::vector<Verb> Verbs() {
  // The manual's text of each verb of the help: a verb the help gains needs its line here.
  const std::pair<std::string_view, std::string_view> manual[] = {
      {"open",
       "Opens the item: a document in its program, a folder in the file manager, a URL\n"
       "in the browser; a program is started with the parameters of\n.BR \\-p ."},
      {"edit", "Opens a document for editing."},
      {"explore", "Shows a folder in the file manager."},
      {"find", "Starts a search in the folder given by\n.B \\-d\n(Windows)."},
      {"print", "Prints the document."},
      {"runas",
       "Starts a program with administrator rights, after the system has asked for\nconsent."},
      {"properties", "Shows the properties of a file or folder (Windows)."},
  };
  std::vector<Verb> verbs;
  // The Windows shell's verbs in their order, then any verb the POSIX shell has beyond them.
  std::vector<std::u16string_view> names;
  for (const rkl::platform::ShellVerb& verb : rkl::platform::WindowsShellVerbs()) {
    names.push_back(verb.Verb);
  }
  for (const rkl::platform::ShellVerb& verb : rkl::platform::ShellVerbs()) {
    bool known = false;
    for (const std::u16string_view name : names) known = known || name == verb.Verb;
    if (!known) names.push_back(verb.Verb);
  }
  for (const std::u16string_view name : names) {
    Verb verb{Ascii(name), {}};
    for (const auto& [name, text] : manual) {
      if (name == verb.Name) verb.Manual = text;
    }
    if (verb.Manual.empty()) {
      std::cerr << "tolvane_tablegen: the verb " << verb.Name
                << " has no text for the manual page (Verbs in tools/tablegen/TableGen.cpp)\n";
      std::exit(2);
    }
    verbs.push_back(std::move(verb));
  }
  return verbs;
}

std::vector<std::string> VerbNames() {
  std::vector<std::string> names;
  for (const Verb& verb : Verbs()) names.push_back(verb.Name);
  return names;
}

// Every name of every show command: the numbers first, then the other names in row order.
std::vector<std::string> ShowNames() {
  std::vector<std::string> numbers;
  std::vector<std::string> names;
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    const std::span<const std::u16string_view> row = ShowCmdNames(value);
    numbers.push_back(Ascii(row.front()));
    for (const std::u16string_view name : row.subspan(1)) names.push_back(Ascii(name));
  }
  numbers.insert(numbers.end(), names.begin(), names.end());
  return numbers;
}

// The words one after another, broken into lines of at most `width` characters; each line after
// the first ends the one before it with `continuation` and begins with `indent`.
std::string Wrapped(const std::vector<std::string>& words, std::size_t start, std::size_t width,
                    std::string_view continuation, std::string_view indent) {
  std::string out;
  std::size_t column = start;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && column + 1 + words[i].size() + continuation.size() > width) {
      out += std::string(continuation) + "\n" + std::string(indent);
      column = indent.size();
    } else if (i > 0) {
      out += ' ';
      ++column;
    }
    out += words[i];
    column += words[i].size();
  }
  return out;
}

std::vector<std::string> ValueNames(const TLauncherOption& o) {
  std::vector<std::string> names;
  for (const TOptionValue& value : o.Values) names.push_back(Ascii(value.Name));
  return names;
}

std::vector<const TLauncherOption*> ShownOptions() {
  std::vector<const TLauncherOption*> shown;
  for (const TLauncherOption& o : kLauncherOptions) {
    if (!o.Hidden) shown.push_back(&o);
  }
  return shown;
}

// The option's names as typed: "-o", "--operation".
std::vector<std::string> Names(const TLauncherOption& o) {
  std::vector<std::string> names;
  if (!o.ShortName.empty()) names.push_back("-" + Ascii(o.ShortName));
  if (!o.LongName.empty()) names.push_back("--" + Ascii(o.LongName));
  return names;
}

std::vector<std::string> AllOptionNames() {
  std::vector<std::string> names;
  for (const TLauncherOption* o : ShownOptions()) {
    for (std::string& name : Names(*o)) names.push_back(std::move(name));
  }
  return names;
}

std::string Header(std::string_view comment) {
  std::string out;
  out += std::string(comment) + " Generated by tolvane_tablegen (tools/tablegen) from\n";
  out += std::string(comment) + " " + std::string(kSources) + ".\n";
  out += std::string(comment) +
         " Do not edit: change the tables, then run `ctest -R generated_lists` with\n";
  out += std::string(comment) + " TOLVANE_UPDATE_EXPECTED=1 to write this file again.\n";
  return out;
}

// ---------------------------------------------------------------------------------------------
// bash

std::string Bash() {
  std::ostringstream out;
  out << Header("#");
  out << R"(# bash completion for tolvane                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/tolvane; needs nothing beyond bash itself.

# Adds to COMPREPLY each word of the list (one word a line) that begins with $2; with $3 = i,
# in any letter case. Each candidate stays one word: nothing is split or globbed.
_tolvane_words() {
  local word prefix=$2
  [[ $3 == i ]] && prefix=${prefix,,}
  while IFS= read -r word; do
    [[ -n $word ]] || continue
    if [[ $3 == i ]]; then
      [[ ${word,,} == "$prefix"* ]] && COMPREPLY+=("$word")
    else
      [[ $word == "$prefix"* ]] && COMPREPLY+=("$word")
    fi
  done <<<"$1"
}

# The text a word on the command line stands for, as the shell will read it: a quote the user
# opened (and closed) is taken off, and so is each backslash that escapes the character after
# it ("my\ d" is "my d"). Nothing in the word is expanded or run.
_tolvane_dequote() {
  local word=$1 out="" c i quote=""
  case $word in
    \'*) word=${word#\'}; printf '%s' "${word%\'}"; return ;;
    \"*) quote=1; word=${word#\"}; word=${word%\"} ;;
  esac
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    if [[ $c == \\ ]] && ((i + 1 < ${#word})); then
      # Inside double quotes a backslash escapes only $ ` " \ and stays before anything else.
      if [[ -z $quote || ${word:i+1:1} == [\$\`\"\\] ]]; then
        ((i++))
        c=${word:i:1}
      fi
    fi
    out+=$c
  done
  printf '%s' "$out"
}

# Adds the files (with $2 = d, the folders) whose names begin with the text of the word $1. The
# glob keeps every name whole, a blank, a line break or a "*" in it included; a leading "~" goes
# through compgen, which knows the home folders.
_tolvane_files() {
  local name typed
  typed=$(_tolvane_dequote "$1"; printf x)
  typed=${typed%x}
  compopt -o filenames 2>/dev/null
  if [[ $typed == \~* ]]; then
    local -a found
    if [[ $2 == d ]]; then mapfile -t found < <(compgen -d -- "$typed"); else mapfile -t found < <(compgen -f -- "$typed"); fi
    COMPREPLY+=("${found[@]}")
    return
  fi
  # The caller's glob settings stay the caller's: no match gives nothing, never an error.
  local settings
  settings=$(shopt -p nullglob failglob)
  shopt -s nullglob
  shopt -u failglob
  for name in "$typed"*; do
    [[ $2 == d && ! -d $name ]] && continue
    COMPREPLY+=("$name")
  done
  eval "$settings"
}

_tolvane() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" equals=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # bash splits "-w=finish" at "=" (COMP_WORDBREAKS): the option then stands two words back.
  if [[ $cur == "=" ]]; then
    equals=1
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    equals=1
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

)";
  out << "  local verbs=\"" << Join(VerbNames(), "\n") << "\"\n";
  out << "  local shows=\"" << Join(ShowNames(), "\n") << "\"\n";
  out << "  local options=\"" << Join(AllOptionNames(), "\n") << "\"\n";
  out << "\n  COMPREPLY=()\n  case $prev in\n";
  for (const TLauncherOption* o : ShownOptions()) {
    if (o->ValueKind == vkNone) continue;
    out << "    " << Join(Names(*o), " | ") << ")\n";
    std::string action;
    switch (o->ValueKind) {
      case vkVerb: action = "_tolvane_words \"$verbs\" \"$cur\" i"; break;
      case vkShowCmd: action = "_tolvane_words \"$shows\" \"$cur\" i"; break;
      case vkChoice:
      case vkTime:
        action = "_tolvane_words \"" + Join(ValueNames(*o), "\n") + "\" \"$cur\" i";
        break;
      case vkDirectory: action = "_tolvane_files \"$cur\" d"; break;
      case vkText:
      case vkNone: break;
    }
    if (o->ValueRequirement == rkl::vrOptional) {
      out << "      # The value is optional: after a bare " << Names(*o).front()
          << " the next word may be an option as well.\n";
      if (!action.empty()) out << "      " << action << "\n";
      out << "      [[ $equals ]] || _tolvane_words \"$options\" \"$cur\"\n      return ;;\n";
    } else if (action.empty()) {
      out << "      return ;;\n";
    } else {
      out << "      " << action << "; return ;;\n";
    }
  }
  out << R"(  esac
  if [[ $cur == -* ]]; then
    _tolvane_words "$options" "$cur"
    return
  fi
  _tolvane_files "$cur"
}
complete -F _tolvane tolvane tolvane.exe
)";
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// zsh

std::string ZshQuoted(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Within _arguments' single quotes, brackets and colons are its own syntax.
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    if (c == '\'') {
      out += "'\\''";
      continue;
    }
    out += c;
  }
  return out;
}

std::string Zsh() {
  std::ostringstream out;
  out << "#compdef tolvane tolvane.exe\n" << Header("#");
  out << R"(# zsh completion for tolvane; installed as share/zsh/vendor-completions/_tolvane (Debian's
# package) or share/zsh/site-functions/_tolvane (any other prefix).

local -a verbs shows
)";
  out << "verbs=(" << Join(VerbNames(), " ") << ")\n";
  out << "shows=(" << Wrapped(ShowNames(), 7, 99, "", "  ") << ")\n";
  out << R"(
# The program reads verbs and show commands in any letter case: the match ignores it too.
_tolvane_verbs() { compadd "$@" -M 'm:{a-zA-Z}={A-Za-z}' -a verbs }
_tolvane_shows() { compadd "$@" -M 'm:{a-zA-Z}={A-Za-z}' -a shows }

# An optional value (that of -w) may be left out, but a plain word right after the bare option is
# taken as its value: after it only the values are offered (or an option, once a "-" is typed),
# never files.
_arguments -S \
)";
  for (const TLauncherOption* o : ShownOptions()) {
    const std::vector<std::string> names = Names(*o);
    const bool value = o->ValueKind != vkNone;
    const std::string exclusion = o->Use == ouInformation ? "(- *)" : "(" + Join(names, " ") + ")";
    std::string spelled;
    if (names.size() == 1) {
      spelled = names.front() + (value ? "=" : "");
    } else {
      spelled = "'{" + Join(names, value ? "=," : ",") + (value ? "=" : "") + "}'";
    }
    out << "  '" << exclusion << spelled << "[" << ZshQuoted(Ascii(o->Summary)) << "]";
    if (value) {
      out << ":" << ZshQuoted(Ascii(o->ValueName)) << ":";
      switch (o->ValueKind) {
        case vkVerb: out << "_tolvane_verbs"; break;
        case vkShowCmd: out << "_tolvane_shows"; break;
        case vkChoice:
        case vkTime: out << "(" << Join(ValueNames(*o), " ") << ")"; break;
        case vkDirectory: out << "_files -/"; break;
        case vkText:
        case vkNone: out << " "; break;
      }
    }
    out << "' \\\n";
  }
  out << "  '1:file, folder or URL:_files'\n";
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// fish

std::string FishQuoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Fish() {
  std::ostringstream out;
  out << Header("#");
  out << "# fish completion for tolvane; installed as "
         "share/fish/vendor_completions.d/tolvane.fish.\n\n";
  out << "set -l tolvane_verbs " << Join(VerbNames(), " ") << "\n";
  out << "set -l tolvane_shows " << Wrapped(ShowNames(), 21, 99, " \\", "    ") << "\n";
  out << R"(
# The value in the same word after "=": fish completes the long forms (--operation=edit) by
# itself; for a short one (-o=edit) it completes the text after the option letter, "=edit",
# which these offer as well.
function __tolvane_values --argument-names option
    printf '%s\n' $argv[2..-1]
    if test -n "$option"; and string match -q -- "-$option=*" (commandline -ct)
        printf '=%s\n' $argv[2..-1]
    end
end
function __tolvane_directories --argument-names option
    set -l word (commandline -ct)
    if test -n "$option"; and string match -q -- "-$option=*" $word
        __fish_complete_directories (string sub -s (math (string length -- $option) + 3) -- $word) | string replace -r -- '^' '='
    else
        __fish_complete_directories
    end
end

)";
  for (const TLauncherOption* o : ShownOptions()) {
    const std::string shortName = Ascii(o->ShortName);
    out << "complete -c tolvane";
    if (!shortName.empty()) out << (shortName.size() == 1 ? " -s " : " -o ") << shortName;
    if (!o->LongName.empty()) out << " -l " << Ascii(o->LongName);
    if (o->ValueKind != vkNone) out << " -x";
    std::string values;
    switch (o->ValueKind) {
      case vkVerb: values = "(__tolvane_values " + shortName + " $tolvane_verbs)"; break;
      case vkShowCmd: values = "(__tolvane_values " + shortName + " $tolvane_shows)"; break;
      case vkChoice:
      case vkTime:
        values = "(__tolvane_values " + shortName + " " + Join(ValueNames(*o), " ") + ")";
        break;
      case vkDirectory: values = "(__tolvane_directories " + shortName + ")"; break;
      case vkText:
      case vkNone: break;
    }
    if (!values.empty()) out << " -a \"" << values << "\"";
    out << " -d " << FishQuoted(Ascii(o->Summary)) << "\n";
  }
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// PowerShell

// The items in single quotes, separated by commas; with `start`, the column the list begins at,
// broken into lines of at most 100 characters (a line that ends in a comma goes on).
std::string PsList(const std::vector<std::string>& items, std::size_t start = 0) {
  std::vector<std::string> quoted;
  for (std::size_t i = 0; i < items.size(); ++i) {
    quoted.push_back("'" + items[i] + "'" + (i + 1 < items.size() ? "," : ""));
  }
  if (start == 0) return Join(quoted, " ");
  return Wrapped(quoted, start, 99, "", "        ");
}

// The option's names as PowerShell may hand them over: a short one also with "/".
std::vector<std::string> PsNames(const TLauncherOption& o) {
  std::vector<std::string> names;
  if (!o.ShortName.empty()) {
    names.push_back("-" + Ascii(o.ShortName));
    names.push_back("/" + Ascii(o.ShortName));
  }
  if (!o.LongName.empty()) names.push_back("--" + Ascii(o.LongName));
  return names;
}

std::string PowerShell() {
  std::ostringstream out;
  out << Header("#");
  out << R"(# PowerShell argument completer for tolvane. Load it in a session, or from $PROFILE:
#   . "C:\path\to\tolvane\tolvane.ps1"
# It completes the options, the -o verbs, the -s names and numbers (in any letter case), the -w
# values, "infinite" for -t, folders for -d and files for FILE. A value is always completed as an
# argument of its own: "-o=e" becomes "-o edit" (PowerShell splits a word such as "-d=my.dir" at
# its dot). Windows PowerShell 5.1 does not call a native command's completer for a word that
# begins with "-", so options complete there only in PowerShell 7.

Register-ArgumentCompleter -Native -CommandName tolvane, tolvane.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

)";
  out << "    $verbs = " << PsList(VerbNames(), 13) << "\n";
  out << "    $shows = @(" << PsList(ShowNames(), 15) << ")\n";
  out << "    $options = " << PsList(AllOptionNames(), 15) << "\n";
  out << R"(
    # A text as one PowerShell argument: as it is when it holds nothing PowerShell reads
    # specially, else in single quotes with every single quote (PowerShell also takes the
    # typographic ones for quotes) doubled. Characters: blanks, quotes, $ ` ( ) { } [ ] ; , & |
    # @ # < > and a leading dash-like character; "--%" (which would end PowerShell's parsing of
    # the line) is quoted wherever it stands. With -Quoted the text is quoted in any case.
    function Format-TolvaneArgument([string]$text, [switch]$Quoted) {
        if ($Quoted -or $text -cmatch '[\s''"`$(){}\[\];,&|@#<>\u2018-\u201E]' -or
            $text -cmatch '^[\u2013-\u2015]' -or $text.Contains('--%') -or $text -eq '') {
            return "'" + ($text -replace '([''\u2018-\u201B])', '$1$1') + "'"
        }
        return $text
    }

    # The files (or with -Directory the folders) whose names begin with the typed text, written
    # as typed: relative to the current folder when the text is relative, with its folder part
    # kept as it stands. No wildcards: a name holding [ ] * ? is matched as it is written. A name
    # of the current folder that begins with a dash gets ".\" before it, so that neither
    # PowerShell nor tolvane reads it as an option.
    function Get-TolvanePath([string]$typed, [switch]$Directory) {
        $folder = ''
        if ($typed -match '^(.*[\\/])') { $folder = $Matches[1] }
        $leaf = $typed.Substring($folder.Length)
        $where = if ($folder) { $folder } else { '.' }
        Get-ChildItem -LiteralPath $where -Force -Directory:$Directory -ErrorAction SilentlyContinue |
            Where-Object { $_.Name.StartsWith($leaf, [System.StringComparison]::OrdinalIgnoreCase) } |
            ForEach-Object {
                if (-not $folder -and $_.Name -cmatch '^[-\u2013-\u2015]') { '.\' + $_.Name } else { $folder + $_.Name }
            }
    }

    # The values of an option, or $null for an option without a list (its value is free text).
    # The comma keeps an empty or one-item list a list.
    function Get-TolvaneValues([string]$option, [string]$typed) {
)";
  std::vector<std::string> freeText;
  std::vector<std::string> optional;
  for (const TLauncherOption* o : ShownOptions()) {
    const std::string names = PsList(PsNames(*o));
    switch (o->ValueKind) {
      case vkVerb: out << "        if ($option -cin " << names << ") { return , $verbs }\n"; break;
      case vkShowCmd:
        out << "        if ($option -cin " << names << ") { return , $shows }\n";
        break;
      case vkChoice:
      case vkTime:
        out << "        if ($option -cin " << names << ") { return , @(" << PsList(ValueNames(*o))
            << ") }\n";
        break;
      case vkDirectory:
        out << "        if ($option -cin " << names
            << ") { return , @(Get-TolvanePath $typed -Directory) }\n";
        break;
      case vkText:
        for (std::string& name : PsNames(*o)) freeText.push_back(std::move(name));
        break;
      case vkNone: break;
    }
    if (o->ValueRequirement == rkl::vrOptional) {
      for (std::string& name : PsNames(*o)) optional.push_back(std::move(name));
    }
  }
  out << "        return $null\n    }\n";
  out << "    # Options whose value is free text (nothing to offer), and those whose value may be left "
         "out.\n";
  out << "    $freeText = " << PsList(freeText) << "\n";
  out << "    $optionalValue = " << PsList(optional) << "\n";
  out << R"(
    # A word the user opened with a quote: its text without the quote (and without the closing
    # one, if typed), completed as a quoted argument.
    function Split-TolvaneQuote([string]$word) {
        if ($word -cmatch '^[''"\u2018-\u201E]') {
            $text = $word.Substring(1)
            if ($text.Length -gt 0 -and $text[-1] -ceq $word[0]) { $text = $text.Substring(0, $text.Length - 1) }
            return $true, $text
        }
        return $false, $word
    }

    # The words that end before the cursor: the last of them is the one before the word being
    # completed (which ends at the cursor, or is empty after a blank).
    $words = @($commandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.Extent.Text })
    $previous = if ($words.Count -gt 1) { $words[-1] } else { '' }

    $results = @()
    if ($wordToComplete -cmatch '^(--?[A-Za-z?][\w-]*|/[A-Za-z?]\w*)=(.*)$') {
        # -o=VALUE, --operation=VALUE: the option and its value as two arguments.
        $option = $Matches[1]
        $quoted, $typed = Split-TolvaneQuote $Matches[2]
        $values = Get-TolvaneValues $option $typed
        foreach ($value in @($values)) {
            if ($null -ne $value -and $value.StartsWith($typed, [System.StringComparison]::OrdinalIgnoreCase)) {
                $results += , @(($option + ' ' + (Format-TolvaneArgument $value -Quoted:$quoted)), $value, 'ParameterValue')
            }
        }
    } else {
        $quoted, $typed = Split-TolvaneQuote $wordToComplete
        $values = Get-TolvaneValues $previous $typed
        # An optional value: an option may follow as well.
        $isOptional = $previous -cin $optionalValue
        foreach ($value in @($values)) {
            if ($null -ne $value -and $value.StartsWith($typed, [System.StringComparison]::OrdinalIgnoreCase)) {
                $results += , @((Format-TolvaneArgument $value -Quoted:$quoted), $value, 'ParameterValue')
            }
        }
        if ($previous -cin $freeText) {
            # Free text: nothing to offer.
        } elseif (-not $quoted -and ($isOptional -or ($null -eq $values -and $typed.StartsWith('-')))) {
            foreach ($option in $options) {
                if ($option.StartsWith($typed, [System.StringComparison]::Ordinal)) {
                    $results += , @($option, $option, 'ParameterName')
                }
            }
        } elseif ($null -eq $values) {
            foreach ($path in @(Get-TolvanePath $typed)) {
                $results += , @((Format-TolvaneArgument $path -Quoted:$quoted), $path, 'ParameterValue')
            }
        }
    }
    foreach ($r in $results) {
        [System.Management.Automation.CompletionResult]::new($r[0], $r[1], $r[2], $r[1])
    }
}
)";
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// The manual page's lists

std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

std::string ManSynopsis() {
  std::ostringstream out;
  out << ".SY tolvane\n.I FILE\n";
  std::vector<std::string> information;
  for (const TLauncherOption* o : ShownOptions()) {
    const std::string name = Roff(Names(*o).front());
    if (o->Use == ouInformation) {
      information.push_back(name);
      continue;
    }
    if (o->ValueKind == vkNone) {
      out << ".OP " << name << "\n";
    } else if (o->ValueRequirement == rkl::vrOptional) {
      out << ".RB [ " << name << "\n";
      if (o->ValueKind == vkChoice) {
        out << ".RB [ " << Join(ValueNames(*o), " | ") << " ]]\n";
      } else {
        out << ".RI [ " << Roff(Ascii(o->ValueName)) << " ]]\n";
      }
    } else {
      out << ".OP " << name << " " << Roff(Ascii(o->ValueName)) << "\n";
    }
  }
  out << ".YS\n.SY tolvane\n.RB [ " << Join(information, " | ") << " ]\n.YS\n";
  return out.str();
}

std::string ManOptions() {
  std::ostringstream out;
  for (const TLauncherOption* o : ShownOptions()) {
    const std::vector<std::string> names = Names(*o);
    const std::string value = Roff(Ascii(o->ValueName));
    out << ".TP\n";
    if (o->ValueKind == vkNone) {
      if (names.size() == 1) {
        out << ".B " << Roff(names[0]) << "\n";
      } else {
        out << ".BR " << Roff(names[0]) << " \", \" " << Roff(names[1]) << "\n";
      }
    } else if (o->ValueRequirement == rkl::vrOptional) {
      out << ".BR " << Roff(names[0]);
      if (names.size() > 1) out << " \", \" " << Roff(names[1]);
      out << " [ =\\c\n.IR " << value << " ]\n";
    } else if (names.size() == 1) {
      out << ".BI " << Roff(names[0]) << " \" " << value << "\"\n";
    } else {
      out << ".BI " << Roff(names[0]) << " \" " << value << "\\fR, \\fP\" " << Roff(names[1])
          << "= " << value << "\n";
    }
    out << Ascii(o->Manual) << "\n";
  }
  return out.str();
}

std::string ManVerbs() {
  std::ostringstream out;
  for (const Verb& verb : Verbs()) out << ".TP\n.B " << verb.Name << "\n" << verb.Manual << "\n";
  return out.str();
}

std::string ManShowCommands() {
  std::ostringstream out;
  out << ".TS\nl l.\n";
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    const std::span<const std::u16string_view> row = ShowCmdNames(value);
    std::vector<std::string> names;
    for (const std::u16string_view name : row.subspan(1)) names.push_back(Ascii(name));
    out << Ascii(row.front()) << "\t" << Join(names, ", ") << "\n";
  }
  out << ".TE\n";
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// The README's usage lines and option table

// An option as the usage line writes it, without colours: "[-o Operation]", "[-w [finish|idle]]".
std::string UsageItem(const TLauncherOption& o) {
  std::string item = "[" + Names(o).front();
  if (o.ValueKind != vkNone) {
    const std::string value = o.ValueKind == vkChoice ? Join(ValueNames(o), "|")
                                                      : Ascii(o.UsageValue);
    item += o.ValueRequirement == rkl::vrOptional ? " [" + value + "]" : " " + value;
  }
  return item + "]";
}

std::string ReadmeUsage() {
  std::vector<std::string> launch;
  std::vector<std::string> information;
  for (const TLauncherOption* o : ShownOptions()) {
    if (o->Use == ouInformation) {
      information.push_back(Names(*o).front());
    } else {
      launch.push_back(UsageItem(*o));
    }
  }
  launch.insert(launch.begin(), "FILE");
  std::string out = "    tolvane " + Wrapped(launch, 12, 96, "", "            ") + "\n";
  out += "    tolvane " + Join(information, " | ") + "\n";
  return out;
}

std::string ReadmeOptions() {
  std::vector<std::string> verbs;
  for (const std::string& verb : VerbNames()) verbs.push_back("`" + verb + "`");
  std::string out = "| option | value |\n|---|---|\n";
  for (const TLauncherOption* o : ShownOptions()) {
    if (o->Use != ouLaunch) continue;
    std::vector<std::string> names;
    for (const std::string& name : Names(*o)) names.push_back("`" + name + "`");
    std::string text = Ascii(o->Readme);
    if (const std::size_t at = text.find("{verbs}"); at != std::string::npos) {
      text.replace(at, 7, Join(verbs, ", "));
    }
    out += "| " + Join(names, ", ") + " | " + text + " |\n";
  }
  return out;
}

// The README's table of what the verbs need on Linux: a row for one or more verbs the POSIX shell
// carries out. A verb it carries out needs its row here, and a row names only such verbs.
struct VerbNeeds {
  std::vector<std::string_view> Verbs;
  std::string_view Term;
  std::string_view Needs;
  std::string_view Package;
};

std::string ReadmeLinuxVerbs() {
  const VerbNeeds rows[] = {
      {{"open", "explore"},
       "open, explore (documents, folders, URLs)",
       "`xdg-open`, the desktop opener",
       "`xdg-utils` (recommended by the .deb)"},
      {{"edit"}, "edit", "`$VISUAL` or `$EDITOR`; without either, the opener", "your editor"},
      {{"print"}, "print", "`lp`", "`cups-client` (suggested)"},
      {{"runas"}, "runas", "`pkexec`", "`pkexec` (suggested)"},
  };
  const auto fail = [](const std::string& what) {
    std::cerr << "tolvane_tablegen: " << what
              << " (ReadmeLinuxVerbs in tools/tablegen/TableGen.cpp)\n";
    std::exit(2);
  };
  const std::span<const rkl::platform::ShellVerb> verbs = rkl::platform::ShellVerbs();
  for (const rkl::platform::ShellVerb& verb : verbs) {
    if (!verb.CarriedOut) continue;
    int found = 0;
    for (const VerbNeeds& row : rows) {
      for (const std::string_view name : row.Verbs) found += name == Ascii(verb.Verb) ? 1 : 0;
    }
    if (found != 1) fail("the verb " + Ascii(verb.Verb) + " needs one row in the README's table");
  }
  std::string out = "| verb | needs | Debian package |\n|---|---|---|\n";
  for (const VerbNeeds& row : rows) {
    for (const std::string_view name : row.Verbs) {
      bool carriedOut = false;
      for (const rkl::platform::ShellVerb& verb : verbs) {
        carriedOut = carriedOut || (verb.CarriedOut && Ascii(verb.Verb) == name);
      }
      if (!carriedOut) fail("the README's table names " + std::string(name) + ", not carried out");
    }
    out += "| " + std::string(row.Term) + " | " + std::string(row.Needs) + " | " +
           std::string(row.Package) + " |\n";
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

// The text with each marked block filled in; the rest as it stands. A block begins with the line
// `begin` + its name and ends with the line `end` + its name, each followed by `close`.
bool FillBlocks(const std::string& file, const std::string& page,
                std::span<const std::pair<std::string_view, std::string>> blocks,
                std::string_view beginMark, std::string_view endMark, std::string_view close,
                std::string& filled) {
  filled = page;
  for (const auto& [name, text] : blocks) {
    const std::string begin = std::string(beginMark) + std::string(name) + std::string(close) +
                              "\n";
    const std::string end = std::string(endMark) + std::string(name) + std::string(close) + "\n";
    const std::size_t at = filled.find(begin);
    const std::size_t stop = at == std::string::npos ? at : filled.find(end, at);
    if (stop == std::string::npos) {
      std::cerr << "tolvane_tablegen: " << file << " has no block \"" << name << "\" (the lines "
                << begin.substr(0, begin.size() - 1) << " and " << end.substr(0, end.size() - 1)
                << ")\n";
      return false;
    }
    filled.replace(at + begin.size(), stop - at - begin.size(), text);
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The first line where the two texts differ, for the report.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected);
  std::istringstream b(actual);
  std::string lineA;
  std::string lineB;
  for (int number = 1;; ++number) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "line endings";
    if (!moreA || !moreB || lineA != lineB) {
      return "line " + std::to_string(number) + ": generated \"" + (moreA ? lineA : "(end)") +
             "\", committed \"" + (moreB ? lineB : "(end)") + "\"";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--update")) {
    std::cerr << "usage: tolvane_tablegen SOURCE_DIR [--update]\n";
    return 2;
  }
  const std::string source = argv[1];
  const char* updateEnv = std::getenv("TOLVANE_UPDATE_EXPECTED");
  const bool update = argc == 3 || (updateEnv != nullptr && std::string_view(updateEnv) == "1");

  // The files of which only marked blocks are generated.
  std::string page;
  std::string readme;
  if (!ReadFile(source + "/packaging/tolvane.1.in", page) ||
      !ReadFile(source + "/README.md", readme)) {
    std::cerr << "tolvane_tablegen: cannot read packaging/tolvane.1.in or README.md under "
              << source << "\n";
    return 2;
  }
  const std::pair<std::string_view, std::string> manBlocks[] = {
      {"synopsis", ManSynopsis()},
      {"options", ManOptions()},
      {"verbs", ManVerbs()},
      {"show-commands", ManShowCommands()},
  };
  const std::pair<std::string_view, std::string> readmeBlocks[] = {
      {"usage", ReadmeUsage()},
      {"options", ReadmeOptions()},
      {"linux-verbs", ReadmeLinuxVerbs()},
  };
  std::string filledPage;
  std::string filledReadme;
  if (!FillBlocks("packaging/tolvane.1.in", page, manBlocks, ".\\\" generated: ", ".\\\" end: ", "",
                  filledPage) ||
      !FillBlocks("README.md", readme, readmeBlocks, "<!-- generated: ", "<!-- end: ", " -->",
                  filledReadme)) {
    return 1;
  }

  const std::pair<std::string, std::string> files[] = {
      {"packaging/completions/tolvane.bash", Bash()},
      {"packaging/completions/_tolvane", Zsh()},
      {"packaging/completions/tolvane.fish", Fish()},
      {"packaging/completions/tolvane.ps1", PowerShell()},
      {"packaging/tolvane.1.in", filledPage},
      {"README.md", filledReadme},
  };
  int differences = 0;
  for (const auto& [name, text] : files) {
    const std::string path = source + "/" + name;
    std::string committed;
    const bool present = ReadFile(path, committed);
    if (present && committed == text) {
      std::cout << name << ": up to date\n";
      continue;
    }
    if (update) {
      if (!WriteFile(path, text)) {
        std::cerr << "tolvane_tablegen: cannot write " << path << "\n";
        return 2;
      }
      std::cout << name << ": written\n";
      continue;
    }
    ++differences;
    std::cout << "FAILED: " << name << " differs from the tables ("
              << (present ? FirstDifference(text, committed) : "missing") << ")\n";
  }
  if (differences > 0) {
    std::cout << "Write them again with TOLVANE_UPDATE_EXPECTED=1 ctest -R generated_lists (or "
                 "tolvane_tablegen SOURCE_DIR --update) and review the difference.\n";
    return 1;
  }
  return 0;
}
