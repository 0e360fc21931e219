/*
 * Empties the log in place; LineBreak keeps its value for later items.
 */
#include <rkl/consoleapp/SimpleLogger.h>

namespace rkl {

void TRKSimpleLogger::Clear() { Items.clear(); }

}  // namespace rkl
