#include "lib/consoleapp/SimpleLogger.h"

TRKSimpleLogger::~TRKSimpleLogger() { Clear(); }

void TRKSimpleLogger::Clear() {
  Items.clear();
}
