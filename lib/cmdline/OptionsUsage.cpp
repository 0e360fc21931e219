// The options section of a help text: TRKCmdLineParser::OptionsUsageStr and its layouts.
#include <algorithm>
#include <cstddef>
#include <vector>

#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/Strings.h>

namespace rkl {

namespace {

// Widths are signed so that they mix with the caller's limits, which may be zero or negative. They
// count UTF-16 code units, not the cells a character fills on screen.
std::int32_t Length(std::u16string_view text) { return static_cast<std::int32_t>(text.size()); }

// The view may point into the option's own string, so it must not outlive the option or a change
// to its placeholder.
std::u16string_view PlaceholderOf(const TClpOption& option) {
  return option.ValuePlaceholder.empty() ? kClpDefaultValuePlaceholder
                                         : std::u16string_view(option.ValuePlaceholder);
}

// "-s", with " VALUE" or " [VALUE]" when the option has no long name; empty without a short name.
std::u16string ShortText(const TClpOption& option) {
  std::u16string text;
  if (option.ShortName.empty()) return text;
  text.append(u"-").append(option.ShortName);
  // The value is shown once, on the long name if there is one: "p" and "port" with a required N
  // give "-p" and "--port=N", while "p" alone gives "-p N".
  if (!option.LongName.empty()) return text;
  if (option.ValueRequirement == vrRequired) {
    text.append(u" ").append(PlaceholderOf(option));
  } else if (option.ValueRequirement == vrOptional) {
    text.append(u" [").append(PlaceholderOf(option)).append(u"]");
  }
  return text;
}

// "--long", with "=VALUE" or "=[VALUE]"; empty without a long name.
std::u16string LongText(const TClpOption& option) {
  std::u16string text;
  if (option.LongName.empty()) return text;
  text.append(kClpLongOptionPrefix).append(option.LongName);
  if (option.ValueRequirement == vrRequired) {
    text.append(u"=").append(PlaceholderOf(option));
  } else if (option.ValueRequirement == vrOptional) {
    text.append(u"=[").append(PlaceholderOf(option)).append(u"]");
  }
  return text;
}

// One listed option with its name texts.
struct ListedOption {
  // Points into the parser's Options_, so it holds only while that vector is not changed; the list
  // lives for a single call of a const method.
  const TClpOption* Option;
  std::u16string Short;
  std::u16string Long;
  std::u16string Combined;  // both names as one text: "-s, --long"
};

ListedOption NamesOf(const TClpOption& option) {
  ListedOption names{&option, ShortText(option), LongText(option), {}};
  names.Combined = names.Short;
  // The separator needs both names; with one name, Combined equals it.
  if (!names.Short.empty() && !names.Long.empty()) names.Combined += u", ";
  names.Combined += names.Long;
  return names;
}

// Pads text on the right with blanks to `width`; a longer text stays as it is.
void PadTo(std::u16string& text, std::int32_t width) {
  // The sign is tested before the cast, since a negative width would become a huge size.
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    text.resize(static_cast<std::size_t>(width), u' ');
  }
}

}  // namespace

// Works in two passes: the first picks the options and measures their names, the second lays each
// one out, because the columns depend on the widest name listed.
std::u16string TRKCmdLineParser::OptionsUsageStr(std::u16string_view indent,
                                                 std::u16string_view category,
                                                 std::int32_t maxLineLength,
                                                 std::u16string_view gap,
                                                 std::int32_t maxNamesWidth) const {
  std::u16string result;
  if (maxNamesWidth >= maxLineLength) {
    maxLineLength = 90;
    maxNamesWidth = 30;
  }

  std::vector<ListedOption> listed;
  listed.reserve(Options_.size());
  for (const TClpOption& option : Options_) {
    if (option.Hidden || (!category.empty() && option.Category != category)) continue;
    listed.push_back(NamesOf(option));
  }
  if (listed.empty()) return result;

  // Only listed options are measured, so a hidden option or one of another category doesn't widen
  // these maxima.
  std::int32_t widestShort = 0;
  std::int32_t widestLong = 0;
  std::int32_t widestCombined = 0;
  for (const ListedOption& names : listed) {
    widestShort = std::max(widestShort, Length(names.Short));
    widestLong = std::max(widestLong, Length(names.Long));
    widestCombined = std::max(widestCombined, Length(names.Combined));
  }

  const std::int32_t indentLength = Length(indent);
  const std::int32_t gapLength = Length(gap);
  // The 2 is room for the ", " after a short name.
  const std::int32_t longColumn = indentLength + widestShort + (ShortOptionCount() > 0 ? 2 : 0);
  // With indent 2, widest short 2 and widest long 10, long names start at column 6 and this is
  // min(16, maxNamesWidth). The cap covers the indent as well as the names.
  const std::int32_t twoColumnsHelpColumn = std::min(
      indentLength + widestShort + widestLong + (LongOptionCount() > 0 ? 2 : 0), maxNamesWidth);
  const std::int32_t oneColumnHelpColumn = std::min(indentLength + widestCombined, maxNamesWidth);

  std::u16string entry;  // one option's line before it is wrapped
  TStringArray extraLines;
  for (const ListedOption& names : listed) {
    const TClpOption& option = *names.Option;
    entry.clear();
    switch (UsageFormat_) {
      case Plain:
        // This layout neither pads nor wraps, so both width limits go unused.
        result.append(indent).append(names.Combined).append(gap).append(option.HelpText);
        break;
      case OneColumn:
        entry.append(indent).append(names.Combined);
        // Names that already pass the column are not cut; their help text just starts further
        // right, after the gap.
        PadTo(entry, oneColumnHelpColumn);
        entry.append(gap).append(option.HelpText);
        AppendWrapTextIndented(result, entry, maxLineLength, oneColumnHelpColumn + gapLength, false,
                               u' ', kClpLineBreak);
        break;
      case TwoColumns:
      default: {
        if (!names.Short.empty()) {
          entry.append(indent).append(names.Short);
          // The comma stays next to the short name and the blanks follow it: with indent 2 and
          // widest short 5, "  -s," is padded from 5 to 9 characters before the long name.
          if (!names.Long.empty()) entry.append(u", ");
          PadTo(entry, indentLength + widestShort);
          if (!names.Long.empty()) {
            PadTo(entry, longColumn);
            entry.append(names.Long);
          }
        } else if (!names.Long.empty()) {
          // The long name alone starts in its column, the indent included in the blanks.
          PadTo(entry, longColumn);
          entry.append(names.Long);
        } else {
          entry.append(indent);
        }
        PadTo(entry, twoColumnsHelpColumn);
        entry.append(gap).append(option.HelpText);
        AppendWrapTextIndented(result, entry, maxLineLength, twoColumnsHelpColumn + gapLength,
                               false, u' ', kClpLineBreak);
        break;
      }
    }

    // An option is looked up only under the names it has: an empty name is no name.
    std::int32_t extra = option.ShortName.empty() ? -1 : FindOptionExtraInfo(option.ShortName);
    // Extra text registered under the short name wins; the long name is tried only when that finds
    // nothing.
    if (extra < 0 && !option.LongName.empty()) extra = FindOptionExtraInfo(option.LongName);
    if (extra >= 0) {
      const TClpOptionExtraInfo& info = OptionExtraInfos_[static_cast<std::size_t>(extra)];
      // Clamped before the cast, as a negative indent would turn into an enormous count of blanks.
      const std::size_t pad = static_cast<std::size_t>(std::max(info.Indent, 0));
      SplitStrToArray(info.Text, extraLines, kClpLineBreak);
      for (const std::u16string& line : extraLines) {
        // Extra lines are not wrapped, and their blanks count from the start of the line, not from
        // `indent`.
        result.append(kClpLineBreak).append(pad, u' ').append(line);
      }
    }

    result.append(kClpLineBreak);
  }
  // The loop puts a break after every option, the last included, so the end has to be trimmed.
  TrimRightInPlace(result);
  return result;
}

}  // namespace rkl
