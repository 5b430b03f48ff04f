#include "escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Characters that show nothing or reorder the text around them are escaped in messages byte by
// byte, as C1 controls are; their neighbours in the code charts, and the batch's TSV cells and
// JSON strings, keep them as they are.
TEST(Escape, MessagesEscapeHiddenAndReorderingCharacters) {
  const struct {
    std::string bytes;
    std::string inMessage;
  } cases[] = {
      {"a\u202Etxt.exe", "a\\xE2\\x80\\xAEtxt.exe"},  // right-to-left override
      {"\u200B\u200F", "\\xE2\\x80\\x8B\\xE2\\x80\\x8F"},
      {"\u2066\u2069", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
      {"\u2028\u2029", "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},
      {"\u00AD\u061C\uFEFF", "\\xC2\\xAD\\xD8\\x9C\\xEF\\xBB\\xBF"},
      {"\U000E0041", "\\xF3\\xA0\\x81\\x81"},  // a tag character
      {"\u200A\u2030\u2065\u00A0\u4E2D\U0001F600", "\u200A\u2030\u2065\u00A0\u4E2D\U0001F600"},
      {"\u2064\u206F", "\\xE2\\x81\\xA4\\xE2\\x81\\xAF"},
  };
  for (const auto& c : cases) {
    std::string message, cell, json;
    cli::AppendMessageText(message, c.bytes);
    EXPECT_EQ(message, c.inMessage);
    cli::AppendTsvCell(cell, c.bytes);
    EXPECT_EQ(cell, c.bytes);
    cli::AppendJsonStringPiece(json, c.bytes);
    EXPECT_EQ(json, c.bytes);
  }
}

}  // namespace
