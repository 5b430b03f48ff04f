/*
 * Answers --history for region codes. HistoryCode turns each argument into a code, and all are
 * checked before any output is written. AppendHistory then writes each code's dated rows from the
 * embedded history, one line each. When a code has no dated rows, the undated name is used if
 * there is one, and otherwise the line says "never listed". The lines are written through the
 * buffered output, and the exit status combines "found" with how the writing went.
 */
#include "history.h"

#include <algorithm>

#include "history_lookup.h"
#include "utf8.h"

namespace cli {
namespace {

using regionhistory::LabelOfMonth;
using regionhistory::TMonth;

constexpr std::size_t kCodeLength = 6;

// The span of a row as --history shows it: the labels YYYYMM of its first and last list, the
// last as "current" when it is the newest. RowSpan(first 200112, last newest) == "200112..current".
std::string RowSpan(TMonth first, TMonth last) {
  // The list that lookup::IsCurrentList accepts is shown as "current", not as a label.
  const std::string lastName =
      lookup::IsCurrentList(last) ? "current" : std::to_string(LabelOfMonth(last));
  return std::to_string(LabelOfMonth(first)) + ".." + lastName;
}

// A code as six digits, with its leading zeros: CodeText(12345) == "012345".
std::string CodeText(std::uint32_t code) {
  std::string text = std::to_string(code);
  // std::min keeps the count of zeros from wrapping around for a code longer than six digits.
  // 12345 gets one '0' and becomes "012345".
  return std::string(kCodeLength - std::min(kCodeLength, text.size()), '0') + text;
}

// A list as --version shows it: 2026-04.
std::string ListDate(TMonth list) {
  const std::string label = std::to_string(LabelOfMonth(list));
  // The six-digit label YYYYMM is split after its fourth digit into YYYY-MM.
  return label.substr(0, 4) + "-" + label.substr(4);
}

void AppendLine(std::string& out, std::uint32_t code, const regionhistory::TPlaceName* name,
                std::string_view span) {
  out += CodeText(code);
  out += '\t';
  // With no name, the two TABs stay adjacent and the name field is empty.
  if (name != nullptr) regionhistory::AppendPlaceName(out, *name);
  out += '\t';
  out += span;
  out += '\n';
}

}  // namespace

std::optional<std::uint32_t> HistoryCode(std::u16string_view text) noexcept {
  // Only the length of a longer identity number is checked. Its first six characters alone must be
  // ASCII digits; the rest may hold anything.
  if (text.size() != kCodeLength && text.size() != 15 && text.size() != 18) return std::nullopt;
  return lookup::RegionCodeValue(text.substr(0, kCodeLength));
}

bool AppendHistory(std::string& out, std::uint32_t code) {
  const lookup::TDatedRows rows = lookup::DatedRowsOf(code);
  for (const regionhistory::TDatedRow* row = rows.begin; row != rows.end; ++row) {
    const regionhistory::TPlaceName name = regionhistory::PlaceNameOf(row->name);
    AppendLine(out, code, &name, RowSpan(row->first, row->last));
  }
  // Dated rows take precedence. The undated name is used only for a code that has no dated rows.
  if (!rows.empty()) return true;
  if (const auto undated = lookup::UndatedNameOf(code)) {
    AppendLine(out, code, &*undated, "undated");
    return true;
  }
  AppendLine(out, code, nullptr, "never listed");
  return false;
}

std::string HistoryVersionLine() {
  using regionhistory::kListMonths;
  return "Region history: GB/T 2260 lists from " + ListDate(kListMonths[0]) + " to " +
         ListDate(kListMonths[regionhistory::kListCount - 1]) + ".\n";
}

int RunHistory(const std::vector<std::string>& codes, TSink& out, TSink& err) {
  TMessages messages(err);
  std::vector<std::uint32_t> values;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::u16string text;
    // Only an argument that decodes as UTF-8 in full is read as text. Any other argument is
    // neither parsed nor echoed in the message.
    const bool isText = unicode::DecodeUtf8(codes[i], text) == unicode::kDecodedWhole;
    const auto value = isText ? HistoryCode(text) : std::nullopt;
    if (value) {
      values.push_back(*value);
      continue;
    }
    // CODEs are counted from 1 in the message, and every bad one is reported before the run gives
    // up.
    const std::string shown = isText ? " ('" + codes[i] + "')" : "";
    messages.WriteMessage(
        "CODE " + std::to_string(i + 1) + shown +
        " is not a region code: give six digits, or a number of 15 or 18 characters");
  }
  // One bad CODE means no history at all is printed.
  if (values.size() != codes.size()) return kExitUsageOrRead;

  TBufferedOutput output(out, messages);
  bool found = false;
  for (std::uint32_t value : values) {
    // AppendHistory comes first so that it runs for every code. Written after ||, it would be
    // skipped once found is true.
    found = AppendHistory(output.Buffer(), value) || found;
    output.WriteWhenFull();
  }
  output.Write();
  // Of the lookup's status and the output's status, the larger number is returned.
  return std::max(found ? kExitOk : kExitNothingFound, output.ExitStatus());
}

}  // namespace cli
