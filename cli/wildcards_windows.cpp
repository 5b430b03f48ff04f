// The wildcard expansion of FILE arguments on Windows, where the shell leaves it to the program;
// built on Windows only.
#include <windows.h>

#include <algorithm>

#include "file_io.h"

namespace cli {
namespace {

// True when LEFT comes before RIGHT in an NTFS folder: by upper-case code units, then by the
// code units themselves, so that the order never depends on what the file system lists first.
bool ComesFirst(const std::u16string& left, const std::u16string& right) {
  const int order = CompareStringOrdinal(reinterpret_cast<const wchar_t*>(left.c_str()), -1,
                                         reinterpret_cast<const wchar_t*>(right.c_str()), -1, TRUE);
  return order == CSTR_LESS_THAN || (order == CSTR_EQUAL && left < right);
}

}  // namespace

std::vector<std::u16string> MatchingPaths(const std::u16string& pattern) {
  std::vector<std::u16string> names;
  if (!HasWildcards(pattern)) return names;
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(reinterpret_cast<const wchar_t*>(pattern.c_str()), FindExInfoBasic, &found,
                       FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), ComesFirst);
  const std::u16string folder = pattern.substr(0, pattern.find_last_of(u"\\/:") + 1);
  for (std::u16string& name : names) name.insert(0, folder);
  return names;
}

}  // namespace cli
