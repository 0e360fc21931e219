// Values written by the callers' quoting rules (tests/support/CallerQuoting.h), parsed with the
// launcher's parser set-up and own splitter.
//
// Input: one flag byte (bits 0-2: the rule, taken modulo the number of rules; bit 3: FILE first
// instead of last), then the values, one per run between U+0000 units (at most as many as the
// options that take them; the rest is left out). A value that begins with "-" or "/" gets an "x"
// before it: such a value is an option by the launcher's syntax, however it is quoted.
//
// Property: each value arrives as the own splitter documents it (the value of its option,
// compared with a model of the splitter), or the line is refused with the one error and nothing
// of it is read; no value ever adds an option, loses FILE or cuts another value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/CallerQuotingTrial.h"
#include "support/FuzzSupport.h"

using namespace caller_quoting;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.TakeByte();
  const Rule rule = kRules[(flags & 7U) % kRules.size()];
  std::vector<std::u16string> values = SplitAtNul(input.TakeRestAsText());
  if (values.size() > kMaxValues) values.resize(kMaxValues);
  for (std::u16string& value : values) {
    if (!value.empty() && (value.front() == u'-' || value.front() == u'/')) value.insert(0, u"x");
  }
  const Verdict verdict = Try(rule, values, (flags & 8U) != 0);
  FUZZ_CHECK(verdict.What != Outcome::Broke,
             std::string(RuleName(rule)) + (verdict.OptionsAdded ? ", options added: " : ": ") +
                 verdict.Why);
  return 0;
}
