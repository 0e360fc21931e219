// Win32 only: the bytes that standard output gets when it is not a console. The programs that
// read such output on Windows (a console's type and findstr, a shell that decodes a native
// program's output) read it in the console's output code page, so that is what it is written
// in; a process without any console writes UTF-8. No windows.h here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rkl::platform::win32 {

// The longest run of UTF-16 units converted in one call of the system's conversion, whose
// counts are int. A run never ends between the halves of a surrogate pair.
inline constexpr std::size_t kEncodePieceUnits = std::size_t{1} << 20;

// Replaces `out` with `text` in the console output code page `consoleCodePage` (what
// GetConsoleOutputCP reports; 0 when the process has no console, which gives UTF-8), converted
// by WideCharToMultiByte:
// - a character the code page cannot hold becomes the code page's default character (never a
//   look-alike: no best-fit mapping, which would turn "é" into "e" unseen);
// - in UTF-8 (65001, or no console) an unpaired surrogate becomes U+FFFD;
// - a code page that the system cannot convert to gives UTF-8, so that no character is lost.
// False, with the last-error code set, only when even the UTF-8 conversion fails.
[[nodiscard]] bool EncodeRedirectedOutput(std::u16string_view text, std::uint32_t consoleCodePage,
                                          std::string& out);

}  // namespace rkl::platform::win32
