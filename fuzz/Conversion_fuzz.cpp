// The number conversions and the time-interval reader; the properties are in Conversion_fuzz.h.
//
// Input: a byte for the interval's default unit (any code; codes above 4 count as
// milliseconds), eight bytes of a 64-bit value (low byte first; also read as the bits of a
// double), a byte choosing the separators for formatting, then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/Conversion_fuzz.h"
#include "support/FuzzSupport.h"

using namespace rkl;

using namespace conversion_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const auto unit = static_cast<TTimeIntervalUnit>(input.TakeByte());
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(input.TakeByte()) << (8 * i);
  const std::uint8_t selector = input.TakeByte();
  const std::u16string text = input.TakeRestAsText();

  CheckUnsigned(text);
  CheckRoundTrips(v);
  CheckFloat(text);
  CheckInterval(text, unit);
  CheckIntervalValues(v);
  double d = 0;
  std::memcpy(&d, &v, sizeof d);
  CheckFormat(d, selector);
  return 0;
}
