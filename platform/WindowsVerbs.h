// The verbs of the Windows shell as a help lists them. Compiled on every system: the Windows
// shell gives them as its ShellVerbs(), and the POSIX shell's verb table is checked against them
// when it is compiled, so that every verb a Windows help names has its meaning there too.
#pragma once

#include <rkl/shell/Shell.h>

namespace rkl::platform {

inline constexpr ShellVerb kWindowsShellVerbs[] = {
    {u"open",
     u"Opens the item specified by the FILE parameter. The item can be a file or folder or URL."},
    {u"edit",
     u"Launches an editor and opens the document for editing. If FILE is not a document file, "
     u"the %AppName% will fail."},
    {u"explore", u"Explores a folder specified by FILE."},
    {u"find", u"Initiates a search beginning in the directory specified by -d option."},
    {u"print",
     u"Prints the file specified by FILE. If FILE is not a document file, the program fails."},
    {u"runas",
     u"Launches an application as Administrator. User Account Control (UAC) will prompt the "
     u"user for consent to run the application elevated or enter the credentials of an "
     u"administrator account used to run the application."},
    {u"properties", u"Displays the file or folder's properties."},
};

}  // namespace rkl::platform
