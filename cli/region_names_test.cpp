#include "region_names.h"

#include <gtest/gtest.h>

#include "LineTable.h"
#include "history_lookup.h"
#include "utf8.h"

namespace {

// The name that lookup::RegionNameOf finds for code, in UTF-8.
std::optional<std::string> NameByTheLookup(std::u16string_view code,
                                           const lookup::TLineHolder& table) {
  const auto name = lookup::RegionNameOf(code, table);
  if (!name) return std::nullopt;
  return unicode::EncodeUtf8(*name);
}

std::optional<std::string> NameByTheIndex(std::u16string_view code,
                                          const cli::TRegionNames& names) {
  const auto name = names.NameOf(*lookup::RegionCodeValue(code));
  if (!name) return std::nullopt;
  return std::string(*name);
}

TEST(RegionNames, FindEveryCodeOfTheBuiltInTableAsTheLookupDoes) {
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  const cli::TRegionNames names(table);
  for (std::size_t i = 0; i < table.LineCount(); ++i) {
    const std::u16string code(table.LineAt(i).substr(0, 6));
    ASSERT_EQ(NameByTheIndex(code, names), NameByTheLookup(code, table)) << i;
  }
  EXPECT_EQ(NameByTheIndex(u"000000", names), std::nullopt);
  EXPECT_EQ(NameByTheIndex(u"999999", names), std::nullopt);
}

TEST(RegionNames, TakeOnlyTheLinesWhoseCodeIsSixDigits) {
  // A line without a name, codes too long or too short, a code that is no number, the first and
  // the last code, and names with a TAB and with a non-BMP character; in the order of the codes
  // (the parts before the TAB), as the lookup's binary search asks.
  const TLineTable table{u"000001\t起",       u"11000\ty",   u"110000",
                         u"110001\t",         u"1100021\tx", u"110004\t北京\t市",
                         u"110005\U0001F600", u"11a003\tz",  u"999999\t\U0001F600止"};
  const cli::TRegionNames names(table);
  for (const std::u16string_view code : {u"000001", u"110000", u"110001", u"110002", u"011000",
                                         u"110003", u"110004", u"110005", u"999999", u"500000"}) {
    EXPECT_EQ(NameByTheIndex(code, names), NameByTheLookup(code, table))
        << unicode::EncodeUtf8(code);
  }
}

}  // namespace
