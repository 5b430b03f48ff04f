// tovrand-lookup --history: the names a region code has had in the lists of 1980-12 to 2026-04,
// one line each in time order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output.h"

namespace cli {

// The region code a --history CODE stands for: six ASCII digits as they stand, or the first six
// of an identity number of 15 or 18 characters; nothing for any other text.
// HistoryCode(u"11010119900307803X") == 110101; HistoryCode(u"1101") == nothing.
std::optional<std::uint32_t> HistoryCode(std::u16string_view text) noexcept;

// Appends the history of code, one TAB-separated line per name with an LF: the code as six
// digits, the name and the labels of the first and last list that has the code under that name,
// a last that is the newest as "current", e.g. "220602\t吉林省白山市浑江区\t201012..current" and
// "659013\t新疆维吾尔自治区草湖市\t202604..current". A code known only without dates gets its name
// and "undated"; a code in no list "999999\t\tnever listed". Returns whether the code is known.
bool AppendHistory(std::string& out, std::uint32_t code);

// The line of --version on the history: "Region history: GB/T 2260 lists from 1980-12 to
// 2026-04.\n", the newest list being that of the embedded history.
std::string HistoryVersionLine();

// Prints the history of each CODE to out, in order; the CODEs are the arguments' bytes. Says on
// err which CODE is none and prints nothing then. The status is as grep's: kExitOk when some
// CODE is known, kExitNothingFound when none is, kExitUsageOrRead for a CODE that is none, or
// that of a failed write.
int RunHistory(const std::vector<std::string>& codes, TSink& out, TSink& err);

}  // namespace cli
