#include "Types.h"

#include <iterator>

#include <rkl/text/Strings.h>

using namespace rkl;

void InitAppParams(TAppParams& params) { params = TAppParams{}; }

namespace {

std::u16string_view ShellErrorText(std::int32_t code) {
  using platform::ShellError;
  switch (static_cast<ShellError>(code)) {
    case ShellError::FileNotFound: return u"File not found";
    case ShellError::PathNotFound: return u"Path not found";
    case ShellError::AccessDenied: return u"Access denied";
    case ShellError::OutOfMemory: return u"Out of memory";
    case ShellError::Share: return u"Cannot share an open file";
    case ShellError::AssociationIncomplete: return u"File association information not complete";
    case ShellError::DdeTimeout: return u"DDE operation timed out";
    case ShellError::DdeFail: return u"DDE operation failed";
    case ShellError::DdeBusy: return u"DDE operation is busy";
    case ShellError::NoAssociation: return u"File association not available";
    case ShellError::DllNotFound: return u"Dynamic-link library not found";
  }
  return {};
}

}  // namespace

std::u16string ShellErrorStr(std::int32_t code) { return std::u16string(ShellErrorText(code)); }

bool IsShellError(std::int32_t code) { return !ShellErrorText(code).empty(); }

namespace {

// One row of the table as constants: up to five names, the unused ones empty.
struct ShowCmdRow {
  std::u16string_view Names[5];
  std::u16string_view Description;

  std::size_t NameCount() const {
    std::size_t n = 0;
    while (n < std::size(Names) && !Names[n].empty()) ++n;
    return n;
  }
};

constexpr ShowCmdRow kRows[kShowCmdCount] = {
    {{u"0", u"SW_HIDE", u"Hide"}, u"Hides the window and activates another window."},
    {{u"1", u"SW_SHOWNORMAL", u"ShowNormal", u"SW_NORMAL", u"Normal"},
     u"Activates and displays a window. If the window is minimized or maximized, the system "
     u"restores it to its original size and position. An application should specify this flag "
     u"when displaying the window for the first time."},
    {{u"2", u"SW_SHOWMINIMIZED", u"ShowMinimized", u"Minimized"},
     u"Activates the window and displays it as a minimized window."},
    {{u"3", u"SW_SHOWMAXIMIZED", u"ShowMaximized", u"Maximized", u"Maximize"},
     u"Activates the window and displays it as a maximized window."},
    {{u"4", u"SW_SHOWNOACTIVATE", u"ShowNoActivate", u"NoActivate"},
     u"Displays a window in its most recent size and position. This value is similar to "
     u"SW_SHOWNORMAL, except that the window is not activated."},
    {{u"5", u"SW_SHOW", u"Show"},
     u"Activates the window and displays it in its current size and position."},
    {{u"6", u"SW_MINIMIZE", u"Minimize"},
     u"Minimizes the specified window and activates the next top-level window in the Z order."},
    {{u"7", u"SW_SHOWMINNOACTIVE", u"ShowMinNoActive", u"MinNoActive"},
     u"Displays the window as a minimized window. This value is similar to SW_SHOWMINIMIZED, "
     u"except the window is not activated."},
    {{u"8", u"SW_SHOWNA", u"ShowNA"},
     u"Displays the window in its current size and position. This value is similar to SW_SHOW, "
     u"except that the window is not activated."},
    {{u"9", u"SW_RESTORE", u"Restore"},
     u"Activates and displays the window. If the window is minimized or maximized, the system "
     u"restores it to its original size and position. An application should specify this flag "
     u"when restoring a minimized window."},
    {{u"10", u"SW_SHOWDEFAULT", u"ShowDefault"},
     u"Sets the show state based on the SW_ value specified in the STARTUPINFO structure passed "
     u"to the CreateProcess function by the program that started the application."},
    {{u"11", u"SW_FORCEMINIMIZE", u"ForceMinimize"},
     u"Minimizes a window, even if the thread that owns the window is not responding. This flag "
     u"should only be used when minimizing windows from a different thread."},
};

}  // namespace

std::span<const std::u16string_view> ShowCmdNames(std::int32_t value) {
  if (value < 0 || value >= kShowCmdCount) return {};
  const ShowCmdRow& row = kRows[value];
  return std::span<const std::u16string_view>(row.Names, row.NameCount());
}

std::u16string_view ShowCmdDescription(std::int32_t value) {
  if (value < 0 || value >= kShowCmdCount) return {};
  return kRows[value].Description;
}

void GetShowCmd(TShowCmd& showCmd, std::int32_t value) {
  showCmd.Value = value;
  if (value < 0 || value >= kShowCmdCount) return;
  const std::span<const std::u16string_view> names = ShowCmdNames(value);
  showCmd.Names.assign(names.begin(), names.end());
  showCmd.Description = kRows[value].Description;
}

bool TryGetShowCmd(std::u16string_view name, bool ignoreCase, TShowCmd& showCmd) {
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    for (const std::u16string_view rowName : ShowCmdNames(value)) {
      if (ignoreCase ? EqualIgnoringAsciiCase(rowName, name) : rowName == name) {
        GetShowCmd(showCmd, value);
        return true;
      }
    }
  }
  return false;
}
