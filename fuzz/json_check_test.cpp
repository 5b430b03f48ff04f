/*
 * Tests ReadJsonObject two ways. A table of documents must each be refused, along with an embedded
 * NUL and an over-deep case. One document covering every value kind, every simple escape, a
 * surrogate pair and raw UTF-8 is then checked member by member against its name, kind and value.
 */
#include "json_check.h"

#include <gtest/gtest.h>

namespace {

using fuzz::ReadJsonObject;
using fuzz::TJsonKind;

// Documents the reader must refuse, each for one rule of the grammar.
const char* const kRefused[] = {
    "",
    "[]",
    "\"a\"",
    "{",
    "{}}",
    "{} {}",
    "{\"a\"}",
    "{\"a\":}",
    "{\"a\":1,}",
    "{,}",
    "{a:1}",
    "{\"a\":1 \"b\":2}",
    "{\"a\":1,\"a\":2}",
    "{\"a\":{\"b\":1,\"b\":1}}",
    "{\"a\":01}",
    "{\"a\":1.}",
    "{\"a\":.5}",
    "{\"a\":+1}",
    "{\"a\":1e}",
    "{\"a\":-}",
    "{\"a\":0x1}",
    "{\"a\":tru}",
    "{\"a\":True}",
    "{\"a\":nul}",
    "{\"a\":\"\t\"}",
    "{\"a\":\"\\x41\"}",
    "{\"a\":\"\\u12\"}",
    "{\"a\":\"\\uDC00\"}",
    "{\"a\":\"\\uD800\"}",
    "{\"a\":\"\\uD800\\u0041\"}",
    "{\"a\":\"\xFF\"}",
    "{\"a\":\"\xC0\x80\"}",
    "{\"a\":\"\xED\xA0\x80\"}",
    "{\"a\":\"\xE4\xB8\"}",
    "{\"a\":\"x}",
    "{\"a\":[1,]}",
    "{\"a\":[1 2]}",
    "\v{}",
};

TEST(JsonCheckTest, RefusesWhatIsNotOneObject) {
  for (const char* json : kRefused) {
    EXPECT_FALSE(ReadJsonObject(json).has_value()) << json;
  }
  // The length 8 keeps the NUL byte in the input. NUL is not whitespace, so the reader is not at
  // the end after the object.
  EXPECT_FALSE(ReadJsonObject(std::string_view("{\"a\":1}\0", 8)).has_value());
  // The first '[' is at depth 1, so the 33rd exceeds the limit and is refused before the missing
  // closing brackets matter.
  EXPECT_FALSE(ReadJsonObject(std::string(40, '[').insert(0, "{\"a\":")).has_value()) << "too deep";
}

TEST(JsonCheckTest, ReadsMembersInOrder) {
  const auto members = ReadJsonObject(
      " {\"t\":\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u4E2D\\uD83D\\uDE00\xE4\xB8\xAD\", "
      "\"n\":-0.5E+3,"
      "\"z\":0,\"b\":false,\"v\":true,\"x\":null,\"o\":{\"a\":[1,{},[]]},\"\":\"\"}\r\n");
  ASSERT_TRUE(members.has_value());
  // There are eight members, the last with an empty name. The leading space and the trailing \r\n
  // are allowed whitespace.
  ASSERT_EQ(members->size(), 8u);
  const struct {
    const char* name;
    TJsonKind kind;
    const char* value;
  } kExpected[] = {
      {"t", TJsonKind::string, "q\"\\/\b\f\n\r\t\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xE4\xB8\xAD"},
      {"n", TJsonKind::number, "-0.5E+3"},
      {"z", TJsonKind::number, "0"},
      {"b", TJsonKind::boolean, "false"},
      {"v", TJsonKind::boolean, "true"},
      {"x", TJsonKind::null, "null"},
      {"o", TJsonKind::composite, "{\"a\":[1,{},[]]}"},
      {"", TJsonKind::string, ""},
  };
  // The ASSERT_EQ above guarantees that this index stays inside kExpected.
  for (std::size_t i = 0; i < members->size(); ++i) {
    EXPECT_EQ((*members)[i].name, kExpected[i].name);
    EXPECT_EQ((*members)[i].kind, kExpected[i].kind) << kExpected[i].name;
    EXPECT_EQ((*members)[i].value, kExpected[i].value) << kExpected[i].name;
  }
}

}  // namespace
