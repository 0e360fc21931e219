/*
 * Keeps a UTF-8 copy of each error's UTF-16 message and reports the exception being handled as
 * kind and text.
 */
#include <rkl/text/Errors.h>

#include <new>

#include "Utf.h"

namespace rkl {

ERKLError::ERKLError(std::u16string_view kindName, std::u16string message)
    : KindName_(kindName), Message_(std::move(message)), What_(platform::ToUtf8(Message_)) {}

ErrorReport DescribeCurrentException() {
  try {
    // Needs an exception in flight, so call it only while handling one; otherwise std::terminate
    // runs.
    throw;
  } catch (const ERKLError& e) {
    return {e.KindName(), e.Message()};
  } catch (const std::bad_alloc&) {
    // Caught ahead of its base std::exception, which would otherwise take it.
    return {u"EOutOfMemory", u"Out of memory"};
  } catch (const std::exception& e) {
    return {u"EUnexpectedError", platform::FromUtf8(e.what())};
  } catch (...) {
    return {u"EUnexpectedError", u"Unknown error"};
  }
}

}  // namespace rkl
