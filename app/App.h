// The launcher's application class, the program-wide application reference and exit status,
// and the main block that runs them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "LauncherOptions.h"
#include "Messages.h"
#include "Types.h"
#include <rkl/consoleapp/ConsoleApp.h>
#include <rkl/consoleapp/DefinitionList.h>

class TApp : public rkl::TRKConsoleApp {
 public:
  TApp();

  TAppParams AppParams;  // the launch request, set to its defaults by Init
  // The three lists of the extra-information section: created by Init, released by Done.
  std::unique_ptr<rkl::TRKDefinitionList> OperationList;
  std::unique_ptr<rkl::TRKDefinitionList> ShowCmdList;
  std::unique_ptr<rkl::TRKDefinitionList> WaitForList;
  // Colour names used when the help texts are built.
  std::u16string OperationColor;
  std::u16string LinkColor;
  std::u16string ShowCmdColor;
  std::u16string WaitForColor;

  // Identity, colours, the launch-request defaults and every help text but the options.
  void Init();
  // RegisterOptions, the parser's Parse, ProcessOptions and, unless the run was terminated
  // meanwhile, PerformShellOperation.
  void Run();
  // Releases the three definition lists; a list that is absent is skipped.
  void Done();

  // Sets up the parser, registers the launcher's options and builds OptionsText.
  void RegisterOptions();
  // Answers an information option, reports a parse error or an invalid value (each ends the run
  // through Terminate with its exit status), or fills AppParams for the launch.
  void ProcessOptions();
  // Hands AppParams to the shell through Shell, waits if asked, closes the process handle and
  // sets ExitCode: 0 on success, else the shell's own error code or the system's last-error code
  // (each with its message), or 1 when there is neither. Does nothing once Terminated.
  void PerformShellOperation();

  // Banner, usage, options, extra information and examples; then ExitCode and Terminate.
  void DisplayHelpAndExit(std::int32_t exitCode);
  // The message (when not empty) as plain text and a line break, the usage and the hint; then
  // ExitCode and Terminate.
  void DisplayShortUsageAndExit(std::u16string_view message, std::int32_t exitCode);
  // The banner; then ExitCode and Terminate.
  void DisplayBannerAndExit(std::int32_t exitCode);

  // The run's messages: the base class's error and warning lines, and a further line of a
  // message with colour markup. A message that standard output cannot take changes nothing:
  // the run goes on and ends with the status it would have had. (The information a user asks
  // for is written by the base class's displays, whose failed write ends the run with status 1.)
  void DisplayError(std::u16string_view message) const;
  void DisplayWarning(std::u16string_view message) const;
  void WriteMessageLine(std::u16string_view text) const;

 private:
  // The three lists and the usage, extra-information, examples and hint texts (HelpTexts.cpp).
  void BuildHelpTexts();
  void DisplayBuildInfo();
  // What the run does with the given option of row Id: an information option's answer (a
  // display or a web page, and the end of the run), or a launch option's value taken into
  // AppParams. False once the run has ended (an answer, or an invalid value reported). One
  // specialization per row of kLauncherOptions (App.cpp); a row without one does not build.
  template <TLauncherOptionId Id>
  bool HandleOption();
  // HandleOption of the row `id`.
  bool HandleGivenOption(TLauncherOptionId id);
  // The given option's value, its enclosing quotes removed.
  std::u16string OptionValue(TLauncherOptionId id) const;
  // Writes the message of kLauncherMessages with `values` in place of its "{}", in order, each
  // part in its style.
  void ShowMessage(TLauncherMessageId id, std::initializer_list<std::u16string_view> values = {});
  void SetExitCodeAndTerminate(std::int32_t exitCode);
};

// The one application object while the program runs, owned by the main block; null before it is
// created and once it is about to be destroyed.
extern TApp* App;
// The process exit status: 0 at start, set by the launcher's operations.
extern std::int32_t ExitCode;
// True once Done has run for the current App, so that the main block runs it at most once.
extern bool AppDoneRun;

// Installed as App's OnTerminate: runs Done at once (the lists are not needed after the run has
// ended) and records that it has run. It never destroys the object: Terminate is called from
// inside the run, which still uses it.
void AppTerminateHandler();

// The main block: creates App, installs AppTerminateHandler, runs Init, Run and (once) Done in
// a guarded region, writes the top-level error report for anything that escapes it (ExitCode
// then 1), and destroys App. Returns ExitCode, which the caller turns into the process exit
// status. `shell` takes the place of the system's shell for the launch and the web pages (tests
// pass a fake); null means the system's.
std::int32_t RunApplication(rkl::platform::Shell* shell = nullptr);
