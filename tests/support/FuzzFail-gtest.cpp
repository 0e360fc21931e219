// The failure report of a fuzz property called from a unit test: the broken check becomes a test
// failure with its message, and the exception ends the property (and the test) there.
#include <gtest/gtest.h>

#include "FuzzSupport.h"

void FuzzFail(const std::string& message) {
  ADD_FAILURE() << message;
  throw FuzzCheckFailure{message};
}
