/* Launch anchor for Windows: hand one request to ShellExecuteExW, wait for the process it
   gives back and exit with that process's exit code - the whole job of a launch-and-wait
   through the shell and nothing else.
   Built with WITH_COM it first initialises COM on the thread, as the shell asks of callers
   whose verbs may be carried out by shell extensions; that build shows what COM adds.
   Usage: shellexec_wait FILE [PARAMETERS] */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

int main(void) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == NULL || argc < 2) return 2;
#ifdef WITH_COM
  CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
#endif

  SHELLEXECUTEINFOW info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = argv[1];
  info.lpParameters = argc > 2 ? argv[2] : NULL;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return (int)GetLastError();

  DWORD code = 1;
  if (info.hProcess != NULL) {
    WaitForSingleObject(info.hProcess, INFINITE);
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
  }
  return (int)code;
}
