// The program's Windows resources (Tovrand.rc), linked into this test and read back from its own
// file: the icon MAINICON, the version resource and the manifest.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WindowsResources.h"

namespace {

// The bytes of this program's resource NAME of kind TYPE; empty when there is none.
std::string OwnResource(const wchar_t* name, const wchar_t* type) {
  return testsupport::ResourceBytes(nullptr, name, type);
}

// MAINICON holds the six images 16, 20 and 24 pixels square, each in 16 and in 256 colours.
TEST(TovrandResources, MainIconHasItsSixImages) {
  const testsupport::TIconGroup icon = testsupport::IconGroupOf(nullptr, L"MAINICON");
  ASSERT_TRUE(icon.wellFormed);
  EXPECT_TRUE(icon.badImageIds.empty());
  const std::set<testsupport::TIconImage> expected = {{16, 16, 4}, {20, 20, 4}, {24, 24, 4},
                                                      {16, 16, 8}, {20, 20, 8}, {24, 24, 8}};
  EXPECT_EQ(icon.count, 6);
  EXPECT_EQ(icon.images, expected);
}

// This program's version resource, as the system reads it from the file.
std::vector<char> OwnVersionInfo() {
  wchar_t self[MAX_PATH];
  return testsupport::VersionInfoOf(
      std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH)));
}

// The text VALUE of the version resource's string table; "(none)" when it has no such entry.
std::wstring VersionText(std::vector<char>& info, const std::wstring& value) {
  return testsupport::VersionTextOf(info, L"040904E4", value);
}

// File and product version 1.0.0.0, English (United States) with Windows Latin-1, and no text
// entries besides the two versions.
TEST(TovrandResources, VersionResourceIsOnePointZero) {
  std::vector<char> info = OwnVersionInfo();
  ASSERT_FALSE(info.empty());

  const VS_FIXEDFILEINFO* fixed = testsupport::FixedVersionOf(info);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

  const std::pair<WORD, WORD> english = {0x0409, 1252};
  EXPECT_EQ(testsupport::TranslationOf(info), english);

  EXPECT_EQ(VersionText(info, L"FileVersion"), L"1.0.0.0");
  EXPECT_EQ(VersionText(info, L"ProductVersion"), L"1.0.0.0");
  for (const wchar_t* other :
       {L"CompanyName", L"FileDescription", L"InternalName", L"LegalCopyright", L"OriginalFilename",
        L"ProductName", L"Comments", L"LegalTrademarks"}) {
    EXPECT_EQ(VersionText(info, other), L"(none)")
        << "entry " << std::string(other, other + wcslen(other));
  }
}

// The manifest asks for the common controls 6.0.0.0 and for no elevation.
TEST(TovrandResources, ManifestAsksForCommonControlsSixAsInvoker) {
  const std::string manifest = OwnResource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  for (const char* part :
       {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"", "level=\"asInvoker\"", "uiAccess=\"false\""}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

// The system takes the manifest: the process's activation context sends comctl32.dll to the
// common controls assembly 6.0 in place of the system's own copy.
TEST(TovrandResources, ManifestRedirectsTheCommonControls) {
  ACTCTX_SECTION_KEYED_DATA found = {};
  found.cbSize = sizeof found;
  ASSERT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &found));
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH];
  const std::wstring loaded(path, GetModuleFileNameW(controls, path, MAX_PATH));
  EXPECT_NE(loaded.find(L"\\winsxs\\"), std::wstring::npos)
      << std::string(loaded.begin(), loaded.end());
}

}  // namespace
