#include "lib/consoleapp/SimpleLogger.h"

void TRKSimpleLogger::Clear() {
  Items.clear();
}
