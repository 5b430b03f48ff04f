/*
 * Tests how a comma-separated field list is read and refused, and what the field table answers.
 * ReadFieldList keeps the names in the order given and, on a refusal, records a fault with the
 * byte offset and size of the name at fault. FieldListMessage turns that reading into one message.
 * WordOf gives a word field's words by number, and LookupsOf says which region lookups a set of
 * fields needs.
 */
#include "record_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lookup::TField;
using TFault = lookup::TFieldListReading::TFault;

// Ends every refusal message. The names appear in the same order as AllFields(), which the full
// list read in ReadsNamesInTheirOrder yields.
const std::string kEveryField =
    ": the fields are text, valid, type, region_code, region, birth_date, birth_day, sex, "
    "checksum, upgraded, error, reason, expected_check, region_at_birth, region_dated, "
    "region_now";

TEST(FieldList, ReadsNamesInTheirOrder) {
  // The result follows the list's own order, not the table's order.
  const lookup::TFieldListReading reading = lookup::ReadFieldList("region_now,valid,text");
  EXPECT_EQ(reading.fault, TFault::none);
  EXPECT_EQ(reading.fields, (lookup::TFieldList{TField::regionNow, TField::valid, TField::text}));
  // A reading with no fault gives an empty message.
  EXPECT_EQ(lookup::FieldListMessage("region_now,valid,text", reading), "");
  EXPECT_EQ(lookup::ReadFieldList("text,valid,type,region_code,region,birth_date,birth_day,sex,"
                                  "checksum,upgraded,error,reason,expected_check,"
                                  "region_at_birth,region_dated,region_now")
                .fields,
            lookup::AllFields());
}

// The one message for a refused list, for the command line and the library alike: the name at
// fault quoted only when it is short and printable.
TEST(FieldList, ARefusedListNamesTheFaultAndEveryField) {
  // One byte past the 64-byte name that is still quoted below.
  const std::string longName(65, 'a');
  // badOffset and badSize count bytes, not characters. The second "sex" of "sex,valid,sex" starts
  // at byte 10. The empty name after "valid," sits at offset 6 with size 0. "年龄" is 6 bytes of
  // UTF-8.
  const struct {
    std::string list;
    TFault fault;
    std::size_t badOffset, badSize;
    std::string message;
  } cases[] = {
      {"valid,age", TFault::unknown, 6, 3, "unknown field 'age'"},
      {"sex,valid,sex", TFault::repeated, 10, 3, "field 'sex' given twice"},
      {"valid,,sex", TFault::empty, 6, 0, "empty field name in the list"},
      {"valid,", TFault::empty, 6, 0, "empty field name in the list"},
      {"", TFault::empty, 0, 0, "no field given"},
      {"Valid", TFault::unknown, 0, 5, "unknown field 'Valid'"},
      {"valid ", TFault::unknown, 0, 6, "unknown field 'valid '"},
      {"年龄", TFault::unknown, 0, 6, "unknown field '年龄'"},
      {"a\x01"
       "b",
       TFault::unknown, 0, 3, "unknown field"},
      {"a\xC2\x85", TFault::unknown, 0, 3, "unknown field"},
      {"a\xFF", TFault::unknown, 0, 2, "unknown field"},
      {std::string(64, 'a'), TFault::unknown, 0, 64,
       "unknown field '" + std::string(64, 'a') + "'"},
      {longName, TFault::unknown, 0, 65, "unknown field"},
  };
  for (const auto& c : cases) {
    const lookup::TFieldListReading reading = lookup::ReadFieldList(c.list);
    EXPECT_EQ(reading.fault, c.fault) << c.list;
    EXPECT_EQ(reading.badOffset, c.badOffset) << c.list;
    EXPECT_EQ(reading.badSize, c.badSize) << c.list;
    // Every case expects its own message followed by the same list of every field.
    EXPECT_EQ(lookup::FieldListMessage(c.list, reading), c.message + kEveryField) << c.list;
  }
}

// Each word field's words by number from 1; 0 and numbers past them have none.
TEST(FieldTable, WordsByNumber) {
  EXPECT_EQ(lookup::WordOf(TField::sex, 1), "male");
  EXPECT_EQ(lookup::WordOf(TField::sex, 2), "female");
  EXPECT_EQ(lookup::WordOf(TField::sex, 0), "");
  EXPECT_EQ(lookup::WordOf(TField::sex, 3), "");
  // ReasonWord and DatedWord give the number that WordOf takes for those fields.
  EXPECT_EQ(lookup::WordOf(TField::reason, lookup::ReasonWord(lookup::TReason::encoding)),
            "encoding");
  EXPECT_EQ(lookup::WordOf(TField::reason, lookup::ReasonWord(lookup::TReason::checksum)),
            "checksum");
  EXPECT_EQ(lookup::WordOf(TField::regionDated, lookup::DatedWord(lookup::TRegionDated::undated)),
            "undated");
  // text has no words, so every number gives "".
  EXPECT_EQ(lookup::WordOf(TField::text, 1), "");
}

TEST(FieldTable, LookupsAreThoseTheFieldsNeed) {
  // Reduces LookupsOf to its pair of (tableName, history) flags for comparison.
  const auto lookups = [](const lookup::TFieldList& fields) {
    const lookup::TRegionLookups made = lookup::LookupsOf(fields);
    return std::pair{made.tableName, made.history};
  };
  // Fields that name no region need neither lookup. region needs only the name table, and
  // regionDated needs only the history.
  EXPECT_EQ(lookups({TField::text, TField::valid, TField::sex}), std::pair(false, false));
  EXPECT_EQ(lookups({TField::region}), std::pair(true, false));
  EXPECT_EQ(lookups({TField::regionDated}), std::pair(false, true));
  EXPECT_EQ(lookups(lookup::AllFields()), std::pair(true, true));
}

}  // namespace
