#include "batch.h"

#include "utf8.h"

namespace cli {
namespace {

// The reason of a record for a text that fails the parser's test fault.
std::string_view ReasonOf(ascidnum::TIDNumFault fault) noexcept {
  switch (fault) {
    case ascidnum::TIDNumFault::nfLength: return kReasonLength;
    case ascidnum::TIDNumFault::nfCharacters: return "characters";
    case ascidnum::TIDNumFault::nfDate: return "date";
    case ascidnum::TIDNumFault::nfChecksum: return "checksum";
    default: return {};
  }
}

}  // namespace

void JudgeLine(std::string_view line, const lookup::TLineHolder& table, TBatchRecord& record) {
  record.line = line;
  record.error.clear();
  record.valid = false;
  record.regionFound = false;
  record.region.clear();
  record.reason = {};
  record.expectedCheck = 0;
  const std::size_t errorAt = unicode::DecodeUtf8(line, record.text);
  if (errorAt != unicode::kDecodedWhole) {
    record.error = InvalidUtf8Error(errorAt);
    record.info = ascidnum::TIDNumInfo{};
    record.reason = kReasonEncoding;
    return;
  }
  record.valid = ascidnum::ParseIDNum(record.text, record.info);
  if (!record.valid) {
    const ascidnum::TIDNumFault fault = ascidnum::IDNumFaultOf(record.text);
    record.reason = ReasonOf(fault);
    // The parser has found characters 1 to 17 to be digits, so CalcCheckCode cannot throw.
    if (fault == ascidnum::TIDNumFault::nfChecksum) {
      record.expectedCheck = static_cast<char>(ascidnum::CalcCheckCode(record.text));
    }
    return;
  }
  if (const auto name = lookup::RegionNameOf(record.info.RegionCode, table)) {
    record.regionFound = true;
    unicode::AppendUtf8(record.region, *name);
  }
}

std::string InvalidUtf8Error(std::size_t offset) {
  return "invalid UTF-8 at byte " + std::to_string(offset + 1);
}

}  // namespace cli
