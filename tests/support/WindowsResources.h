// Windows resources read back by tests: the bytes of a resource, and the images an icon group
// lists. For Windows-only tests.
#pragma once

#ifndef UNICODE
#define UNICODE  // the resource kinds as wide texts
#endif
#include <windows.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport {

// The bytes of the resource name of kind type in module (nullptr: this program's own file); empty
// when there is none.
inline std::string ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

// One image of an icon: width, height and bits a pixel.
using TIconImage = std::tuple<int, int, int>;

// What an icon group resource lists.
struct TIconGroup {
  bool wellFormed = false;        // its header and entries fill the resource exactly
  int count = 0;                  // the images it lists
  std::set<TIconImage> images;    // their sizes and depths
  std::vector<WORD> badImageIds;  // listed images whose RT_ICON is missing or of another size
};

// The icon group name of module, as IconGroupOf(nullptr, L"MAINICON") reads this program's icon.
inline TIconGroup IconGroupOf(HMODULE module, const wchar_t* name) {
#pragma pack(push, 2)
  struct TIconGroupEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD byteCount;
    WORD id;
  };
#pragma pack(pop)
  TIconGroup icon;
  const std::string group = ResourceBytes(module, name, RT_GROUP_ICON);
  if (group.size() < 6) return icon;
  icon.count = *reinterpret_cast<const WORD*>(group.data() + 4);
  icon.wellFormed = group.size() == 6 + icon.count * sizeof(TIconGroupEntry);
  if (!icon.wellFormed) return icon;
  for (int i = 0; i < icon.count; ++i) {
    const auto* entry = reinterpret_cast<const TIconGroupEntry*>(group.data() + 6) + i;
    icon.images.emplace(entry->width, entry->height, entry->bitCount);
    if (ResourceBytes(module, MAKEINTRESOURCEW(entry->id), RT_ICON).size() != entry->byteCount)
      icon.badImageIds.push_back(entry->id);
  }
  return icon;
}

}  // namespace testsupport
