/*
 * Tests the records that a TRecordWriter appends for judged lines, in both its JSON and TSV forms.
 * Objects at namespace scope hold a three-line region table, the names built from it and one
 * writer of each form. JsonOf and TsvOf judge a line into the one record that Judged reuses, then
 * write it out. The cases fix the exact output for each kind of line, the last three region
 * fields, the escaping of table names, and output far longer than usual. They also check the TSV
 * column count against the header, and that an upgraded 15-character number reads back as the same
 * person.
 */
#include "record_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LineTable.h"

namespace {

using namespace std::string_view_literals;

// A three-line table: enough to show a listed code, an unlisted one and a name with Han text.
const TLineTable kTable{u"110000\t北京市", u"110101\t北京市东城区", u"110105\t北京市朝阳区"};
// Built from kTable, so it must stay declared after it: objects at namespace scope in one file are
// built in declaration order.
const lookup::TRegionNames kRegionNames(kTable);
// The bool picks the form: true for JSON lines and false for TSV, as the cases below expect.
const cli::TRecordWriter kJsonWriter(kRegionNames, true);
const cli::TRecordWriter kTsvWriter(kRegionNames, false);

// One record reused for every line, as the tool does, so that nothing of a line leaks into the
// next.
lookup::TLineRecord& Judged(std::string_view line) {
  // The returned reference stays valid but is overwritten by the next call, so a caller must use
  // it before judging another line.
  static lookup::TLineRecord record;
  lookup::JudgeLine(line, kRegionNames, record);
  return record;
}

// Judges the line anew and appends its record to an empty string, so the result is exactly one
// record with its LF.
std::string JsonOf(std::string_view line) {
  std::string out;
  kJsonWriter.Append(out, Judged(line));
  return out;
}

std::string TsvOf(std::string_view line) {
  std::string out;
  kTsvWriter.Append(out, Judged(line));
  return out;
}

// One input line and the whole JSON and TSV records expected for it, each ending in LF.
struct RecordCase {
  std::string_view line;
  std::string_view json;
  std::string_view tsv;
};

// Valid 15- and 18-character numbers, a code absent from the table (region null), and one case for
// each reason. An invalid line keeps only text, valid and reason in JSON, plus expected_check for
// a checksum or error for an encoding fault, while TSV leaves the other cells empty. Length counts
// characters: the TAB line of 16+1+2 = 19 characters fails on length, the one of 12+1+5 = 18 fails
// on characters, and the 15 full-width digits fail on characters though they take 45 bytes.
const RecordCase kRecordCases[] = {
    {"110101000101120"sv,
     "{\"text\":\"110101000101120\",\"valid\":true,\"type\":\"idnum15\",\"region_code\":\"110101\","
     "\"region\":\"北京市东城区\",\"birth_date\":\"1900-01-01\",\"birth_day\":2,\"sex\":\"female\","
     "\"checksum\":\"none\",\"upgraded\":\"110101190001011201\",\"region_at_birth\":\"北京市东城区\",\"region_dated\":\"at_birth\",\"region_now\":\"北京市东城区\"}\n"sv,
     "110101000101120\ttrue\tidnum15\t110101\t北京市东城区\t1900-01-01\t2\tfemale\tnone\t110101190001011201\t\t\t\t北京市东城区\tat_birth\t北京市东城区\n"sv},
    {"11010519491231002x"sv,
     "{\"text\":\"11010519491231002x\",\"valid\":true,\"type\":\"idnum18\",\"region_code\":"
     "\"110105\","
     "\"region\":\"北京市朝阳区\",\"birth_date\":\"1949-12-31\",\"birth_day\":18263,\"sex\":"
     "\"female\","
     "\"checksum\":\"correct\",\"region_at_birth\":\"北京市朝阳区\",\"region_dated\":\"at_birth\",\"region_now\":\"北京市朝阳区\"}\n"sv,
     "11010519491231002x\ttrue\tidnum18\t110105\t北京市朝阳区\t1949-12-31\t18263\tfemale\tcorrect\t\t\t\t\t北京市朝阳区\tat_birth\t北京市朝阳区\n"sv},
    {"000000000101010014"sv,
     "{\"text\":\"000000000101010014\",\"valid\":true,\"type\":\"idnum18\",\"region_code\":"
     "\"000000\","
     "\"region\":null,\"birth_date\":\"0001-01-01\",\"birth_day\":-693593,\"sex\":\"male\","
     "\"checksum\":\"correct\",\"region_at_birth\":null,\"region_dated\":null,\"region_now\":null}\n"sv,
     "000000000101010014\ttrue\tidnum18\t000000\t\t0001-01-01\t-693593\tmale\tcorrect\t\t\t\t\t\t\t\n"sv},
    {"11010519491231002X "sv,
     "{\"text\":\"11010519491231002X \",\"valid\":false,\"reason\":\"length\"}\n"sv,
     "11010519491231002X \tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"sv},
    {""sv, "{\"text\":\"\",\"valid\":false,\"reason\":\"length\"}\n"sv,
     "\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"sv},
    {"1101051949123100\t2X"sv,
     "{\"text\":\"1101051949123100\\t2X\",\"valid\":false,\"reason\":\"length\"}\n"sv,
     "1101051949123100\\t2X\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"sv},
    {"110105194912\t1002X"sv,
     "{\"text\":\"110105194912\\t1002X\",\"valid\":false,\"reason\":\"characters\"}\n"sv,
     "110105194912\\t1002X\tfalse\t\t\t\t\t\t\t\t\t\tcharacters\t\t\t\t\n"sv},
    {"11010519490229002X"sv,
     "{\"text\":\"11010519490229002X\",\"valid\":false,\"reason\":\"date\"}\n"sv,
     "11010519490229002X\tfalse\t\t\t\t\t\t\t\t\t\tdate\t\t\t\t\n"sv},
    {"110105194912310021"sv,
     "{\"text\":\"110105194912310021\",\"valid\":false,\"reason\":\"checksum\",\"expected_check\":\"X\"}\n"sv,
     "110105194912310021\tfalse\t\t\t\t\t\t\t\t\t\tchecksum\tX\t\t\t\n"sv},
    {"11010519491231002x "sv,
     "{\"text\":\"11010519491231002x \",\"valid\":false,\"reason\":\"length\"}\n"sv,
     "11010519491231002x \tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"sv},
    {"110101199003074410"sv,
     "{\"text\":\"110101199003074410\",\"valid\":false,\"reason\":\"checksum\",\"expected_check\":\"8\"}\n"sv,
     "110101199003074410\tfalse\t\t\t\t\t\t\t\t\t\tchecksum\t8\t\t\t\n"sv},
    {"１１０１０１８００１０１００１"sv,
     "{\"text\":\"１１０１０１８００１０１００１\",\"valid\":false,\"reason\":\"characters\"}\n"sv,
     "１１０１０１８００１０１００１\tfalse\t\t\t\t\t\t\t\t\t\tcharacters\t\t\t\t\n"sv},
    {"q\"\\/\x01\x1F\x7F\b\f\r\n"sv,
     "{\"text\":\"q\\\"\\\\/\\u0001\\u001F\\u007F\\b\\f\\r\\n\",\"valid\":false,\"reason\":\"length\"}\n"sv,
     "q\"\\\\/\\x01\\x1F\\x7F\\x08\\x0C\\r\\n\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"sv},
    {"\0\xC2\x85\xC2\xA0\xE4\xB8\xAD\xF0\x9F\x98\x80"sv,
     "{\"text\":\"\\u0000\\u0085\xC2\xA0\xE4\xB8\xAD\xF0\x9F\x98\x80\",\"valid\":false,\"reason\":\"length\"}\n"sv,
     "\\x00\\xC2\\x85\xC2\xA0\xE4\xB8\xAD\xF0\x9F\x98\x80\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"sv},
    {"1\xFF\xC0\x80"
     "2"sv,
     "{\"text\":\"1\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
     "2\",\"valid\":false,\"error\":\"invalid UTF-8 at byte 2\","
     "\"reason\":\"encoding\"}\n"sv,
     "1\\xFF\\xC0\\x80"
     "2\tfalse\t\t\t\t\t\t\t\t\tinvalid UTF-8 at byte 2\tencoding\t\t\t\t\n"sv},
    {"11010119800229301\xE6"sv,
     "{\"text\":\"11010119800229301\xEF\xBF\xBD\",\"valid\":false,\"error\":\"invalid UTF-8 at "
     "byte 18\","
     "\"reason\":\"encoding\"}\n"sv,
     "11010119800229301\\xE6\tfalse\t\t\t\t\t\t\t\t\tinvalid UTF-8 at byte 18\tencoding\t\t\t\t\n"sv},
};

TEST(BatchRecord, JsonAndTsvOfEachKindOfLine) {
  for (const RecordCase& c : kRecordCases) {
    // A printable form of the line for failure messages, since many of the lines hold control or
    // invalid bytes.
    const std::string shown = testing::PrintToString(std::string(c.line));
    EXPECT_EQ(JsonOf(c.line), c.json) << shown;
    EXPECT_EQ(TsvOf(c.line), c.tsv) << shown;
  }
}

// The three fields of the region history, whatever the 1998 table says of the code.
TEST(BatchRecord, RegionAsAtTheBirthAndNow) {
  // Each number with its expected last three JSON members and last three TSV cells.
  const struct {
    std::string_view number;
    std::string_view members;  // region_at_birth, region_dated and region_now as in JSON
    std::string_view cells;    // the same as the last three TSV cells
  } cases[] = {
      {"110115199506010019",
       R"("region_at_birth":"北京市大兴区","region_dated":"later","region_now":"北京市大兴区")",
       "北京市大兴区\tlater\t北京市大兴区"},
      {"22060220000101001X",
       R"("region_at_birth":"吉林省白山市八道江区","region_dated":"at_birth","region_now":"吉林省白山市浑江区")",
       "吉林省白山市八道江区\tat_birth\t吉林省白山市浑江区"},
      {"110103201201010012",
       R"("region_at_birth":"北京市崇文区","region_dated":"earlier","region_now":null)",
       "北京市崇文区\tearlier\t"},
      // A 15-character number is of the 1900s: 1990, under the first name of 220602.
      {"220602900101001",
       R"("region_at_birth":"吉林省浑江市八道江区","region_dated":"at_birth","region_now":"吉林省白山市浑江区")",
       "吉林省浑江市八道江区\tat_birth\t吉林省白山市浑江区"},
      {"110203198501010015",
       R"("region_at_birth":"北京市通县","region_dated":"undated","region_now":null)",
       "北京市通县\tundated\t"},
      {"000000000101010014", R"("region_at_birth":null,"region_dated":null,"region_now":null)",
       "\t\t"},
  };
  for (const auto& c : cases) {
    const std::string json = JsonOf(c.number);
    // The leading comma and trailing "}\n" let the members match only as the last three of the
    // object; the TSV check below anchors on TAB and LF in the same way.
    EXPECT_NE(json.find("," + std::string(c.members) + "}\n"), std::string::npos) << json;
    const std::string tsv = TsvOf(c.number);
    EXPECT_NE(tsv.find("\t" + std::string(c.cells) + "\n"), std::string::npos) << tsv;
  }
}

// A name of the table that holds what the escapers change is escaped; the built-in table has none.
TEST(BatchRecord, RegionNamesAreEscapedWhereTheyNeedIt) {
  // One table line whose name holds a quote, a backslash, a TAB and two control characters; only
  // the first TAB parts the code from the name, since the expected name keeps the second.
  const TLineTable table{u"110101\t北\"京\\\t\u0001\u0085"};
  const lookup::TRegionNames regionNames(table);
  lookup::TLineRecord record;
  lookup::JudgeLine("110101000101120", regionNames, record);
  std::string json;
  cli::TRecordWriter(regionNames, true).Append(json, record);
  EXPECT_NE(json.find(R"("region":"北\"京\\\t\u0001\u0085",)"), std::string::npos) << json;
  std::string tsv;
  cli::TRecordWriter(regionNames, false).Append(tsv, record);
  // TSV keeps the quote, doubles the backslash, writes the TAB as the text \t and each control as
  // \x escapes of its UTF-8 bytes.
  EXPECT_NE(tsv.find("\t110101\t北\"京\\\\\\t\\x01\\xC2\\x85\t1900-01-01\t"), std::string::npos)
      << tsv;
}

// The writer's room is measured from what it writes: a name of the table far longer than any of
// the built-in one's still gives the whole record.
TEST(BatchRecord, ALongRegionNameGivesTheWholeRecord) {
  std::u16string longName;
  std::string longNameUtf8;
  // 5000 copies of one character, in UTF-16 for the table and in UTF-8 for the expected output.
  for (std::size_t i = 0; i < 5000; ++i) {
    longName += u'区';
    longNameUtf8 += "区";
  }
  const std::u16string line = u"110101\t" + longName;
  const TLineTable table{line.c_str()};
  const lookup::TRegionNames regionNames(table);
  lookup::TLineRecord record;
  lookup::JudgeLine("110101000101120", regionNames, record);
  const std::string_view tableName = "北京市东城区";
  for (const bool json : {true, false}) {
    std::string out;
    cli::TRecordWriter(regionNames, json).Append(out, record);
    std::string expected = json ? JsonOf("110101000101120") : TsvOf("110101000101120");
    // find replaces only the first occurrence, which is the region member or cell; the test
    // expects region_at_birth and region_now to keep the built-in name, so only region is read
    // from this table.
    expected.replace(expected.find(tableName), tableName.size(), longNameUtf8);
    EXPECT_EQ(out, expected) << json;
  }
}

TEST(BatchRecord, TsvLinesHaveTheHeadersColumnCount) {
  // A line's columns are its TABs plus one; a TAB inside a text is written as the text \t, so it
  // adds no column.
  const auto columnsOf = [](std::string_view line) {
    return std::count(line.begin(), line.end(), '\t') + 1;
  };
  const auto header = cli::TsvHeader();
  // The header must be a whole line, like each record.
  ASSERT_EQ(header.back(), '\n');
  for (const RecordCase& c : kRecordCases) {
    EXPECT_EQ(columnsOf(c.tsv), columnsOf(header)) << c.tsv;
    // Each record is exactly one line: an LF in the text, as in the control-byte case, is written
    // escaped.
    EXPECT_EQ(std::count(c.tsv.begin(), c.tsv.end(), '\n'), 1) << c.tsv;
  }
}

TEST(BatchRecord, UpgradedFifteenCharacterNumbersAreValidEighteenCharacterNumbers) {
  // The upgraded form must pass the parser as the same person: same region, date and sex.
  for (std::string_view number : {"110101800229301"sv, "440106900307441"sv, "000000000228123"sv}) {
    // Held across the Append below with no other Judged call in between, so the static record
    // still belongs to this number.
    const lookup::TLineRecord& record = Judged(number);
    ASSERT_TRUE(record.Valid()) << number;
    std::string json;
    kJsonWriter.Append(json, record);
    // 12 is the length of "upgraded":" with its quotes, so at is where the 18 upgraded characters
    // begin.
    const std::size_t at = json.find("\"upgraded\":\"") + 12;
    const std::string upgraded = json.substr(at, 18);
    // The upgraded number is read again by the parser itself; its region code, birth day count and
    // sex are then compared with the 15-character record's.
    const ascidnum::TIDNumReading reading = ascidnum::ReadIDNum(std::string_view(upgraded));
    ASSERT_EQ(reading.fault, ascidnum::TIDNumFault::nfNone) << upgraded;
    EXPECT_EQ(upgraded.substr(0, 6), record.line.substr(0, 6));
    EXPECT_EQ(ascidnum::DaysSince18991230(reading.year, reading.month, reading.day),
              record.birthDay);
    EXPECT_EQ(reading.sex, record.reading.sex);
  }
}

}  // namespace
