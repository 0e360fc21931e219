// The launcher's colours, chosen here once. Init gives TApp's colour fields these names, the help
// texts built at run time take them from there, and the option table's texts (FixedText) are
// made from them when the program is compiled.
#pragma once

#include <string_view>

// Colour names of the console's markup ("<color=" FG "," BG ">" text "</color>").
inline constexpr std::u16string_view kOperationColor = u"cyan";      // the operations (-o)
inline constexpr std::u16string_view kLinkColor = u"lightblue";      // documentation addresses
inline constexpr std::u16string_view kShowCmdColor = u"darkyellow";  // the show commands (-s)
inline constexpr std::u16string_view kWaitForColor = u"lime";        // the wait modes (-w)
inline constexpr std::u16string_view kFileColor = u"yellow";         // the word FILE
// The program's name in the hint and the licence's name above its text.
inline constexpr std::u16string_view kHighlightColor = u"white,black";
