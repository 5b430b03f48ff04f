// The lookup command: lists the region-table lines that contain the start of the typed text,
// each with that start replaced by the whole text, then says whether the text is a valid number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lookup {

// What the lookup asks of the table's holder: how many lines, and the line at an index.
// A returned view stays valid until the next call of LineAt on the same holder.
class TLineHolder {
 public:
  virtual ~TLineHolder() = default;
  virtual std::size_t LineCount() const = 0;
  virtual std::u16string_view LineAt(std::size_t index) const = 0;
};

inline constexpr std::u16string_view kValidLine = u"有效性:有效";
inline constexpr std::u16string_view kInvalidLine = u"有效性:无效";
inline constexpr std::u16string_view kNotFoundLine = u"对不起,没有查到您要的信息.";

// The built-in region table as a holder; its views live as long as the program.
const TLineHolder& BuiltInTable() noexcept;

// The result lines for typedText over table: every matching line (first six code units of the
// text, ASCII letters compared upper-cased) with each exact occurrence of those six replaced by
// the whole text, then the validity line, then the not-found line when nothing matched.
// LookUp(u"110101", BuiltInTable()) == {u"110101\t北京市东城区", u"有效性:无效"}.
// Visits every line of table on every call; any text, however long or odd, gives a result.
std::vector<std::u16string> LookUp(std::u16string_view typedText, const TLineHolder& table);

// The place name of the table line whose code is exactly code, or nothing when there is none.
// RegionNameOf(u"110101", BuiltInTable()) == u"北京市东城区". A binary search: the lines must
// stand in ascending order of their codes, as the built-in table does. The view points into the
// holder's line, so it stays valid as long as that line does.
std::optional<std::u16string_view> RegionNameOf(std::u16string_view code, const TLineHolder& table);

}  // namespace lookup
