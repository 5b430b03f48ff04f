// Windows resources read back by tests: the bytes of a resource, the images an icon group lists,
// and the parts of a version resource. For Windows-only tests.
#pragma once

#ifndef UNICODE
#define UNICODE  // the resource kinds as wide texts
#endif
#include <windows.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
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

// The version resource of the file at path as the system reads it; empty when it has none.
inline std::vector<char> VersionInfoOf(const std::wstring& path) {
  std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), nullptr));
  if (info.empty() || !GetFileVersionInfoW(path.c_str(), 0, DWORD(info.size()), info.data()))
    info.clear();
  return info;
}

// The fixed part of a version resource (the binary versions and the file type); nullptr when it
// has none of the right size.
inline const VS_FIXEDFILEINFO* FixedVersionOf(std::vector<char>& info) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
      length != sizeof *fixed)
    return nullptr;
  return fixed;
}

// The one language and code page that a version resource lists, as {0x0409, 1200}; {0, 0} when
// it lists not exactly one.
inline std::pair<WORD, WORD> TranslationOf(std::vector<char>& info) {
  WORD* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length != 4)
    return {0, 0};
  return {translation[0], translation[1]};
}

// The text value of the string table block (language and code page as hex, L"040904B0") of a
// version resource; L"(none)" when it has no such entry.
inline std::wstring VersionTextOf(std::vector<char>& info, const std::wstring& block,
                                  const std::wstring& value) {
  void* text = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + value;
  if (!VerQueryValueW(info.data(), path.c_str(), &text, &length) || !text) return L"(none)";
  return static_cast<const wchar_t*>(text);
}

}  // namespace testsupport
