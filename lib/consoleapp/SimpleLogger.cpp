#include <rkl/consoleapp/SimpleLogger.h>

void TRKSimpleLogger::Clear() {
  Items.clear();
}
