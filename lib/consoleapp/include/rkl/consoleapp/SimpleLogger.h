// An in-memory list of log items, owned by the console application. The program keeps it for
// the lifetime of the application object and adds nothing to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rkl {

// Extra data attached to a log item.
struct TLogTag {
  std::int32_t Number = 0;
  std::u16string Text;
  std::uint64_t Data = 0;
  std::uint8_t Flags = 0;
};

// One log entry. The defaults are the values of a reset item.
struct TLogItem {
  std::int32_t Id = -1;  // -1: not numbered
  std::uint8_t Level = 0;
  std::uint8_t Kind = 0;
  std::uint64_t Time = 0;
  std::u16string Text;
  std::u16string Source;
  std::uint8_t TextColor = 0;
  std::uint8_t BackgroundColor = 0;
  TLogTag Tag;
};

using TLogList = std::vector<TLogItem>;

class TRKSimpleLogger {
 public:
  TRKSimpleLogger() = default;

  TRKSimpleLogger(const TRKSimpleLogger&) = delete;
  TRKSimpleLogger& operator=(const TRKSimpleLogger&) = delete;

  // Removes every item.
  void Clear();

  TLogList Items;
  std::u16string LineBreak = u"\r\n";
};

}  // namespace rkl
