// Win32 only: loading system DLLs on first use (see SystemLibrary-win32.h).
#include "SystemLibrary-win32.h"

#include <windows.h>

namespace rkl::platform::win32 {

GenericProc SystemProc(const wchar_t* library, const char* procName) {
  // The program is single-threaded; a DLL loaded twice is only counted twice by the loader.
  // LOAD_LIBRARY_SEARCH_SYSTEM32 keeps a DLL of the same name beside the program or in the
  // working directory from being picked up.
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Systems without the search flags refuse it; the DLLs asked for here are known DLLs, which
  // the loader takes from the system folder anyway.
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
    module = LoadLibraryW(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<GenericProc>(GetProcAddress(module, procName));
}

}  // namespace rkl::platform::win32
