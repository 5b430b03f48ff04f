/*
 * Checks the embedded region table only through LineCount and LineAt: its size and both ends, the
 * shape of every line, the strict order of the codes, the per-province grouping with its row
 * counts, and a set of reference lines. The helpers cut a line at fixed positions: six code units
 * of code, the TAB at index 6, and the name from index 7. The tests share no state. The grouping
 * test walks one index through the whole table, so kProvinceGroups must list the provinces in the
 * table's order.
 */
#include "region_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using regiontable::LineAt;
using regiontable::LineCount;

namespace {

constexpr std::size_t kCodeLength = 6;

std::u16string_view CodeOf(std::u16string_view line) { return line.substr(0, kCodeLength); }
// substr throws std::out_of_range when the line is shorter than seven code units, which is why the
// shape test asserts a minimum length before calling this.
std::u16string_view NameOf(std::u16string_view line) { return line.substr(kCodeLength + 1); }

// The line whose code is code, or an empty string.
std::u16string LineWithCode(std::u16string_view code) {
  // A linear scan where the first matching line wins. An absent code gives an empty string, so
  // comparing it with a non-empty expected line fails rather than crashing.
  for (std::size_t i = 0; i < LineCount(); ++i) {
    if (CodeOf(LineAt(i)) == code) return std::u16string(LineAt(i));
  }
  return {};
}

// The line as GoogleTest shows it, for failure messages: u"110000\t北京市".
std::string Shown(std::u16string_view line) {
  return ::testing::PrintToString(std::u16string(line));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

TEST(RegionTable, HoldsAllLinesFromFirstToLast) {
  // ASSERT, not EXPECT, so a wrong count stops the test before the fixed indices below are
  // trusted.
  ASSERT_EQ(LineCount(), 3466u);
  EXPECT_EQ(std::u16string(LineAt(0)), u"110000\t北京市");
  EXPECT_EQ(std::u16string(LineAt(3465)), u"659001\t新疆维吾尔自治区石河子市");
  // 3466 equals LineCount(), the first index past the end.
  EXPECT_TRUE(LineAt(3466).empty()) << "an index past the end";
}

TEST(RegionTable, EveryLineIsSixDigitsTabAndName) {
  std::size_t totalLength = 0;
  for (std::size_t i = 0; i < LineCount(); ++i) {
    const std::u16string_view line = LineAt(i);
    SCOPED_TRACE("line " + std::to_string(i) + ": " + Shown(line));
    // Ten is six digits, the TAB and a name of at least three characters. Asserting it first keeps
    // line[6] and NameOf in range.
    ASSERT_GE(line.size(), 10u);
    ASSERT_LE(line.size(), 32u);
    totalLength += line.size();
    for (char16_t c : CodeOf(line)) EXPECT_TRUE(IsDigit(c));
    EXPECT_EQ(line[kCodeLength], u'\t');
    for (char16_t c : NameOf(line)) {
      // Han characters of the Basic Multilingual Plane, and only the ASCII parentheses besides.
      const bool asciiAllowed = c == u'(' || c == u')';
      // Requiring c >= 0x80 rejects every ASCII character but the two parentheses. Excluding
      // 0xD800 to 0xDFFF rejects surrogate halves, so any character outside the Basic Multilingual
      // Plane fails.
      EXPECT_TRUE(asciiAllowed || (c >= 0x80 && (c < 0xD800 || c > 0xDFFF)))
          << "U+" << std::hex << c;
    }
  }
  // The total catches an edit to some name that leaves the line count unchanged.
  EXPECT_EQ(totalLength, 59161u);
}

TEST(RegionTable, CodesAscendStrictly) {
  for (std::size_t i = 1; i < LineCount(); ++i) {
    // The view comparison is lexicographic by code unit. For six ASCII digits that matches numeric
    // order, and strictness also rules out duplicate codes.
    EXPECT_LT(CodeOf(LineAt(i - 1)), CodeOf(LineAt(i))) << "line " << i << ": " << Shown(LineAt(i));
  }
}

// lines counts every row of the group, including its province row. For 北京市, 21 = 1 + 2 + 18.
struct ProvinceGroup {
  std::u16string_view digits;  // the first two digits of every code of the group
  std::u16string_view name;
  std::size_t lines;
  std::size_t prefectureRows;
  std::size_t countyRows;
};

const ProvinceGroup kProvinceGroups[] = {
    {u"11", u"北京市", 21, 2, 18},
    {u"12", u"天津市", 21, 2, 18},
    {u"13", u"河北省", 195, 11, 183},
    {u"14", u"山西省", 137, 11, 125},
    {u"15", u"内蒙古自治区", 118, 12, 105},
    {u"21", u"辽宁省", 129, 14, 114},
    {u"22", u"吉林省", 78, 9, 68},
    {u"23", u"黑龙江省", 155, 13, 141},
    {u"31", u"上海市", 23, 2, 20},
    {u"32", u"江苏省", 134, 13, 120},
    {u"33", u"浙江省", 110, 11, 98},
    {u"34", u"安徽省", 134, 16, 117},
    {u"35", u"福建省", 102, 9, 92},
    {u"36", u"江西省", 118, 11, 106},
    {u"37", u"山东省", 172, 17, 154},
    {u"41", u"河南省", 191, 17, 173},
    {u"42", u"湖北省", 125, 13, 111},
    {u"43", u"湖南省", 151, 15, 135},
    {u"44", u"广东省", 166, 21, 144},
    {u"45", u"广西壮族自治区", 134, 14, 119},
    {u"46", u"海南省", 28, 2, 25},
    {u"50", u"重庆市", 44, 3, 40},
    {u"51", u"四川省", 215, 21, 193},
    {u"52", u"贵州省", 98, 9, 88},
    {u"53", u"云南省", 149, 16, 132},
    {u"54", u"西藏自治区", 87, 7, 79},
    {u"61", u"陕西省", 125, 10, 114},
    {u"62", u"甘肃省", 106, 14, 91},
    {u"63", u"青海省", 53, 8, 44},
    {u"64", u"宁夏回族自治区", 32, 4, 27},
    {u"65", u"新疆维吾尔自治区", 115, 16, 98},
};

// The groups stand in order and back to back; each opens with its province row, and every name
// in it begins with that row's name.
TEST(RegionTable, ProvinceGroupsHaveTheirCountsAndNames) {
  // The index is carried from group to group and never reset, which is how the test checks that
  // the groups stand back to back.
  std::size_t index = 0;
  for (const ProvinceGroup& group : kProvinceGroups) {
    SCOPED_TRACE(Shown(group.name));
    ASSERT_LT(index, LineCount());
    EXPECT_EQ(std::u16string(LineAt(index)),
              std::u16string(group.digits) + u"0000\t" + std::u16string(group.name));
    std::size_t lines = 0, prefectureRows = 0, countyRows = 0;
    // The loop stops at the first code with other leading digits, and leaves index there for the
    // next group.
    for (; index < LineCount() && CodeOf(LineAt(index)).substr(0, 2) == group.digits; ++index) {
      const std::u16string_view line = LineAt(index);
      ++lines;
      // For example, 110101 counts as a county row, 110100 as a prefecture row, and 110000 as
      // neither.
      if (line.substr(4, 2) != u"00") {
        ++countyRows;
      } else if (line.substr(2, 2) != u"00") {
        ++prefectureRows;
      }
      EXPECT_EQ(NameOf(line).substr(0, group.name.size()), group.name) << Shown(line);
    }
    EXPECT_EQ(lines, group.lines);
    EXPECT_EQ(prefectureRows, group.prefectureRows);
    EXPECT_EQ(countyRows, group.countyRows);
  }
  // Any line left over after the last group means the table holds a province that kProvinceGroups
  // does not list.
  EXPECT_EQ(index, LineCount()) << "lines after the last group";
}

// Lines that pin the edition, the grouping rows, the extra rows and the five names written
// with the component left after dropping a radical that GB 2312 lacks.
TEST(RegionTable, HoldsTheReferenceLines) {
  const std::u16string_view kReferenceLines[] = {
      u"110000\t北京市",
      u"110100\t北京市市辖区",
      u"110101\t北京市东城区",
      u"110103\t北京市崇文区",
      u"110104\t北京市宣武区",
      u"110113\t北京市顺义区",
      u"110200\t北京市县",
      u"110221\t北京市昌平县",
      u"130101\t河北省石家庄市市辖区",
      u"152300\t内蒙古自治区哲里木盟",
      u"310117\t上海市松江区",
      u"310229\t上海市青浦县",
      u"341302\t安徽省宿州市甬桥区",
      u"410304\t河南省洛阳市廛河回族区",
      u"411502\t河南省信阳市师河区",
      u"420104\t湖北省武汉市乔口区",
      u"420505\t湖北省宜昌市虎亭区",
      u"421200\t湖北省咸宁市",
      u"429000\t湖北省省直辖县级行政单位",
      u"429004\t湖北省仙桃市",
      u"429021\t湖北省神农架林区",
      u"431200\t湖南省怀化市",
      u"432500\t湖南省娄底地区",
      u"433000\t湖南省怀化市",
      u"433001\t湖南省怀化市",
      u"440223\t广东省韶关市南雄市",
      u"440282\t广东省韶关市南雄市",
      u"460037\t海南省西沙群岛",
      u"460039\t海南省中沙群岛的岛礁及其海域",
      u"500000\t重庆市",
      u"500239\t重庆市黔江土家族苗族自治县",
      u"500300\t重庆市(市)",
      u"500381\t重庆市江津市",
      u"511600\t四川省广安市",
      u"513000\t四川省达川地区",
      u"520201\t贵州省六盘水市钟山区",
      u"530113\t云南省昆明市东川区",
      u"530126\t云南省昆明市石林彝族自治县",
      u"533101\t云南省德宏傣族景颇族自治州畹町市",
      u"542134\t西藏自治区昌都地区盐井县",
      u"542135\t西藏自治区昌都地区碧土县",
      u"542136\t西藏自治区昌都地区妥坝县",
      u"542137\t西藏自治区昌都地区生达县",
      u"542528\t西藏自治区阿里地区隆格尔县",
      u"650000\t新疆维吾尔自治区",
      u"654100\t新疆维吾尔自治区伊犁哈萨克自治州伊犁地区",
      u"659000\t新疆维吾尔自治区直辖县级行政单位",
  };
  for (std::u16string_view expected : kReferenceLines) {
    // Each reference line is found by its own code and compared whole, so both its presence and
    // its name are checked.
    EXPECT_EQ(LineWithCode(CodeOf(expected)), expected) << Shown(expected);
  }
}

// The longest line, 32 characters, comes through whole.
TEST(RegionTable, KeepsTheLongestLineWhole) {
  const std::u16string_view longest = u"622927\t甘肃省临夏回族自治州积石山保安族东乡族撒拉族自治县";
  // This checks that the literal itself is 32 code units, the same upper bound the shape test
  // asserts.
  ASSERT_EQ(longest.size(), 32u);
  EXPECT_EQ(LineWithCode(u"622927"), longest);
}

}  // namespace
