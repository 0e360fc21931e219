// The program's entry: hands the arguments to the platform layer, runs the launcher and ends
// the process with its exit status.
#include "App.h"
#include <rkl/platform/Platform.h>

using namespace rkl;

int main(int argc, char** argv) {
  platform::Initialize(argc, argv);
  return platform::ToProcessExitStatus(RunApplication());
}
