#include "region_names.h"

#include <gtest/gtest.h>

#include <optional>

#include "LineTable.h"
#include "escape.h"
#include "history_lookup.h"
#include "utf8.h"

namespace {

// A name's two output forms, as strings that a test can compare.
struct TForms {
  std::string json;
  std::string tsv;
  bool operator==(const TForms& other) const { return json == other.json && tsv == other.tsv; }
};

// The forms of the name that lookup::RegionNameOf finds for code, escaped by the batch's escapers.
std::optional<TForms> FormsByTheLookup(std::u16string_view code, const lookup::TLineHolder& table) {
  const auto name = lookup::RegionNameOf(code, table);
  if (!name) return std::nullopt;
  TForms forms;
  cli::AppendJsonString(forms.json, unicode::EncodeUtf8(*name));
  cli::AppendTsvCell(forms.tsv, unicode::EncodeUtf8(*name));
  return forms;
}

std::optional<TForms> FormsByTheIndex(std::u16string_view code, const lookup::TRegionNames& names) {
  const auto name = names.NameOf(*lookup::RegionCodeValue(code));
  if (!name) return std::nullopt;
  // A plain name is written as it stands.
  if (name->plain) return TForms{"\"" + std::string(name->utf8) + "\"", std::string(name->utf8)};
  TForms forms;
  cli::AppendJsonString(forms.json, name->utf8);
  cli::AppendTsvCell(forms.tsv, name->utf8);
  return forms;
}

TEST(RegionNames, FindEveryCodeOfTheBuiltInTableAsTheLookupDoes) {
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  const lookup::TRegionNames names(table);
  for (std::size_t i = 0; i < table.LineCount(); ++i) {
    const std::u16string code(table.LineAt(i).substr(0, 6));
    ASSERT_EQ(FormsByTheIndex(code, names), FormsByTheLookup(code, table)) << i;
  }
  EXPECT_EQ(FormsByTheIndex(u"000000", names), std::nullopt);
  EXPECT_EQ(FormsByTheIndex(u"999999", names), std::nullopt);
}

TEST(RegionNames, TakeOnlyTheLinesWhoseCodeIsSixDigits) {
  // A line without a name, codes too long or too short, a code that is no number, the first and
  // the last code, and names that the escapers change: a TAB, a quote and a backslash, control
  // characters, a non-BMP character; in the order of the codes (the parts before the TAB), as the
  // lookup's binary search asks.
  const TLineTable table{u"000001\t起",
                         u"11000\ty",
                         u"110000",
                         u"110001\t",
                         u"1100021\tx",
                         u"110004\t北京\t市",
                         u"110005\U0001F600",
                         u"110006\t\"\\\u0001",
                         u"110007\t\u0085\u007F",
                         u"11a003\tz",
                         u"999999\t\U0001F600止"};
  const lookup::TRegionNames names(table);
  for (const std::u16string_view code :
       {u"000001", u"110000", u"110001", u"110002", u"011000", u"110003", u"110004", u"110005",
        u"110006", u"110007", u"999999", u"500000"}) {
    EXPECT_EQ(FormsByTheIndex(code, names), FormsByTheLookup(code, table))
        << unicode::EncodeUtf8(code);
  }
}

}  // namespace
