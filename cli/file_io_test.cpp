#include "file_io.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the last part of a path is a pattern: a long path's "\\?\" prefix and a folder's name are
// not.
TEST(FileIo, HasWildcardsLooksAtTheLastPartOnly) {
  const struct {
    std::u16string path;
    bool pattern;
  } cases[] = {
      {u"\u8EAB\u4EFD*.txt", true},
      {u"data\\\u8EAB\u4EFD?.txt", true},
      {u"C:*", true},
      {u"a/b/*", true},
      {u"\\\\?\\C:\\data\\*.txt", true},
      {u"\\\\?\\C:\\data\\a.txt", false},
      {u"d*r\\a.txt", false},
      {u"plain.txt", false},
      {u"-", false},
      {u"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::HasWildcards(c.path), c.pattern) << c.pattern;
}

}  // namespace
