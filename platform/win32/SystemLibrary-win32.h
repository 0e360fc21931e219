// Win32 only: functions of system DLLs that the program loads on first use instead of
// importing them. Importing USER32, SHELL32 or OLE32 makes every start of the program
// slower (about 1.7x under Wine), although most runs never call into them; the executable
// imports only KERNEL32 and the C runtime. No windows.h here, so that the header stays cheap.
#pragma once

namespace rkl::platform::win32 {

using GenericProc = void (*)();

// The exported function `procName` of the system DLL `library` (a file name such as
// L"shell32.dll", loaded from the system folder only), or null when either is missing.
// The DLL stays loaded for the life of the process.
GenericProc SystemProc(const wchar_t* library, const char* procName);

// SystemProc cast to the function's own type. Callers keep the result in a static when they
// call it often.
template <typename Fn>
Fn SystemFunction(const wchar_t* library, const char* procName) {
  return reinterpret_cast<Fn>(SystemProc(library, procName));
}

}  // namespace rkl::platform::win32
