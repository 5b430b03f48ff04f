/*
 * Checks the region history that embed_region_history compiled in, both against the data files it
 * came from and against the rules the lookup relies on. The first test reads the TSV files back
 * and compares every row field by field, rebuilding each name from its stored parts. The other
 * tests check order, ranges, the prefix index, the labels and the name characters over the
 * embedded arrays alone. The last compares the rows in force at 199812 with the built-in 1998
 * table.
 */
#include "region_history.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TsvRows.h"
#include "region_table.h"
#include "utf8.h"

using regionhistory::JoinedName;
using regionhistory::kDatedRowCount;
using regionhistory::kDatedRows;
using regionhistory::kListCount;
using regionhistory::kListMonths;
using regionhistory::kUndatedRowCount;
using regionhistory::kUndatedRows;
using regionhistory::LabelOfMonth;
using regionhistory::PlaceNameOf;
using regionhistory::TDatedRow;

namespace {

// The lines of a data file after its header, split at TAB.
std::vector<std::vector<std::string>> DataRows(const std::string& fileName) {
  return testsupport::TsvRows(std::string(TOVRAND_DATA_DIR) + "/" + fileName, true);
}

std::string Label(regionhistory::TMonth month) { return std::to_string(LabelOfMonth(month)); }

// The label as the history file writes it: the newest list as "current".
std::string LastLabel(regionhistory::TMonth month) {
  // The generator turns "current" into the newest list, so the round trip writes it back the same
  // way. A row that wrote the newest list's YYYYMM instead of "current" would fail the comparison.
  return month == kListMonths[kListCount - 1] ? "current" : Label(month);
}

TEST(RegionHistory, HoldsEveryRowOfTheFilesAsWritten) {
  const auto dated = DataRows("region-history.tsv");
  // The counts are pinned, so any change to a data file needs them updated. The ASSERT also stops
  // the loop before dated[i] could run past the file's rows.
  ASSERT_EQ(dated.size(), 7534u);
  ASSERT_EQ(kDatedRowCount, dated.size());
  for (std::size_t i = 0; i < kDatedRowCount; ++i) {
    const TDatedRow& row = kDatedRows[i];
    SCOPED_TRACE("row " + std::to_string(i + 2) + ": " + dated[i][0]);
    EXPECT_EQ(std::to_string(row.code), dated[i][0]);
    // Rejoining the parent parts checks that the split into a parent row and its own part loses
    // nothing.
    EXPECT_EQ(JoinedName(PlaceNameOf(row.name)), dated[i][1]);
    EXPECT_EQ(Label(row.first), dated[i][2]);
    EXPECT_EQ(LastLabel(row.last), dated[i][3]);
  }
  const auto undated = DataRows("region-undated.tsv");
  ASSERT_EQ(undated.size(), 308u);
  ASSERT_EQ(kUndatedRowCount, undated.size());
  for (std::size_t i = 0; i < kUndatedRowCount; ++i) {
    EXPECT_EQ(std::to_string(kUndatedRows[i].code), undated[i][0]);
    EXPECT_EQ(JoinedName(PlaceNameOf(kUndatedRows[i].name)), undated[i][1]);
  }
}

TEST(RegionHistory, TimelineRunsFrom198012To202604) {
  ASSERT_EQ(kListCount, 92u);
  EXPECT_EQ(LabelOfMonth(kListMonths[0]), 198012);
  EXPECT_EQ(LabelOfMonth(kListMonths[kListCount - 1]), 202604);
  for (std::size_t i = 1; i < kListCount; ++i) EXPECT_LT(kListMonths[i - 1], kListMonths[i]);
}

TEST(RegionHistory, CodesAreSixDigitsAndSpansOfOneCodeFollowEachOther) {
  for (std::size_t i = 0; i < kDatedRowCount; ++i) {
    const TDatedRow& row = kDatedRows[i];
    SCOPED_TRACE(std::to_string(row.code));
    EXPECT_GE(row.code, 100000u);
    EXPECT_LE(row.code, 999999u);
    EXPECT_LE(row.first, row.last);
    if (i == 0) continue;
    const TDatedRow& before = kDatedRows[i - 1];
    EXPECT_LE(before.code, row.code) << "rows by code";
    if (before.code == row.code) {
      // This is stricter than the embedder, which only requires the first lists of one code to
      // rise. Here the spans of one code must not share any list.
      EXPECT_LT(before.last, row.first) << "spans overlap";
    }
  }
  for (std::size_t i = 0; i < kUndatedRowCount; ++i) {
    EXPECT_GE(kUndatedRows[i].code, 100000u);
    EXPECT_LE(kUndatedRows[i].code, 999999u);
    if (i > 0) {
      EXPECT_LT(kUndatedRows[i - 1].code, kUndatedRows[i].code);
    }
  }
}

TEST(RegionHistory, PrefixIndexHoldsTheRowsOfEachPrefix) {
  using regionhistory::kFirstRowOfPrefix;
  EXPECT_EQ(kFirstRowOfPrefix[0], 0u);
  // The final entry equals the row count, so entry prefix + 1 bounds the rows of every prefix,
  // including 9999.
  EXPECT_EQ(kFirstRowOfPrefix[regionhistory::kPrefixCount], kDatedRowCount);
  for (std::size_t prefix = 0; prefix < regionhistory::kPrefixCount; ++prefix) {
    ASSERT_LE(kFirstRowOfPrefix[prefix], kFirstRowOfPrefix[prefix + 1]);
    for (std::size_t i = kFirstRowOfPrefix[prefix]; i < kFirstRowOfPrefix[prefix + 1]; ++i) {
      // Dividing by 100 keeps the first four digits: 110115 / 100 == 1101.
      EXPECT_EQ(kDatedRows[i].code / 100, prefix) << kDatedRows[i].code;
    }
  }
}

TEST(RegionHistory, LabelsAreListsOfTheTimelineOrOfTheStatisticsBureau) {
  std::set<int> known(kListMonths, kListMonths + kListCount);
  // The embedder accepts any month up to the newest list. This test narrows the labels to the
  // timeline plus these three lists.
  for (int statisticsList : {200306, 201110, 201210}) {
    known.insert(regionhistory::MonthOfLabel(statisticsList));
  }
  for (std::size_t i = 0; i < kDatedRowCount; ++i) {
    SCOPED_TRACE(std::to_string(kDatedRows[i].code));
    EXPECT_EQ(known.count(kDatedRows[i].first), 1u) << Label(kDatedRows[i].first);
    EXPECT_EQ(known.count(kDatedRows[i].last), 1u) << Label(kDatedRows[i].last);
  }
}

TEST(RegionHistory, NamesAreNonEmptyUtf8OfHanAndParentheses) {
  const auto check = [](std::uint32_t code, const regionhistory::TStoredName& stored) {
    const std::string name = JoinedName(PlaceNameOf(stored));
    SCOPED_TRACE(std::to_string(code) + " " + name);
    std::u16string text;
    ASSERT_EQ(unicode::DecodeUtf8(name, text), unicode::kDecodedWhole);
    ASSERT_FALSE(text.empty());
    // The check runs per UTF-16 code unit, so every unit from 0x3000 up passes, surrogates
    // included. Only ASCII parentheses are allowed below that.
    for (char16_t c : text) EXPECT_TRUE(c >= 0x3000 || c == u'(' || c == u')') << int(c);
  };
  for (std::size_t i = 0; i < kDatedRowCount; ++i) check(kDatedRows[i].code, kDatedRows[i].name);
  for (std::size_t i = 0; i < kUndatedRowCount; ++i) {
    check(kUndatedRows[i].code, kUndatedRows[i].name);
  }
}

TEST(RegionHistory, UndatedCodesAreNotInTheDatedHistory) {
  std::set<std::uint32_t> datedCodes;
  for (std::size_t i = 0; i < kDatedRowCount; ++i) datedCodes.insert(kDatedRows[i].code);
  // The 7534 rows hold 6994 distinct codes, so 540 rows are later spans of a code already listed.
  EXPECT_EQ(datedCodes.size(), 6994u);
  for (std::size_t i = 0; i < kUndatedRowCount; ++i) {
    EXPECT_EQ(datedCodes.count(kUndatedRows[i].code), 0u) << kUndatedRows[i].code;
  }
}

// Read as at the list 199812, the history gives the lines of the built-in 1998 table but 28:
// five characters the 1998 table writes in GB 2312 substitutes, two older written forms, its three
// extra rows and the grouping row 500300, and 17 units numbered as the statistics bureau did.
TEST(RegionHistory, AgreesWithThe1998TableButForKnownDifferences) {
  const auto list199812 = regionhistory::MonthOfLabel(199812);
  std::set<std::string> linesAt199812;
  for (std::size_t i = 0; i < kDatedRowCount; ++i) {
    const TDatedRow& row = kDatedRows[i];
    // Both ends are included, matching TDatedRow's first and last.
    if (row.first <= list199812 && list199812 <= row.last) {
      linesAt199812.insert(std::to_string(row.code) + "\t" + JoinedName(PlaceNameOf(row.name)));
    }
  }
  std::size_t same = 0;
  for (std::size_t i = 0; i < regiontable::LineCount(); ++i) {
    // The table line is encoded to UTF-8 to compare it with the set. The set holds each line once,
    // so each table line adds 0 or 1.
    same += linesAt199812.count(unicode::EncodeUtf8(regiontable::LineAt(i)));
  }
  EXPECT_EQ(same, regiontable::LineCount() - 28);
}

}  // namespace
