// tovrand-lookup.exe's Windows resources, read back from the program beside this test: the
// version resource, the icon and the manifest.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "WindowsResources.h"

namespace {

// The path of tovrand-lookup.exe, which the build puts beside this test.
std::wstring LookupPath() {
  wchar_t self[MAX_PATH];
  const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"tovrand-lookup.exe";
}

// The text as UTF-8, for messages and comparisons with the build's settings.
std::string Utf8Of(const std::wstring& text) {
  std::string bytes(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), int(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

// tovrand-lookup.exe loaded as resources only: nothing of it runs.
class TovrandLookupResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(LookupPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << Utf8Of(LookupPath());
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // The bytes of the resource NAME of kind TYPE; empty when there is none.
  std::string Resource(const wchar_t* name, const wchar_t* type) const {
    return testsupport::ResourceBytes(module_, name, type);
  }

  HMODULE module_ = nullptr;
};

// The icon is the window program's artwork, app/Tovrand.ico: 16, 20 and 24 pixels square in 16
// and 256 colours, every image present.
TEST_F(TovrandLookupResources, IconHasTheImagesOfTheWindowProgramsIcon) {
  const testsupport::TIconGroup icon = testsupport::IconGroupOf(module_, L"MAINICON");
  ASSERT_TRUE(icon.wellFormed);
  EXPECT_TRUE(icon.badImageIds.empty());
  const std::set<testsupport::TIconImage> expected = {{16, 16, 4}, {20, 20, 4}, {24, 24, 4},
                                                      {16, 16, 8}, {20, 20, 8}, {24, 24, 8}};
  EXPECT_EQ(icon.images, expected);
}

// The version resource as the system reads it from the file.
std::vector<char> VersionInfo() { return testsupport::VersionInfoOf(LookupPath()); }

// The text VALUE of the string table of English (United States) in Unicode; "(none)" when there
// is no such entry.
std::string VersionText(std::vector<char>& info, const std::wstring& value) {
  return Utf8Of(testsupport::VersionTextOf(info, L"040904B0", value));
}

// The version is the project's: 1.0.20130320 in the texts, and 1.0.2013.320 as the binary
// version, whose four parts hold 16 bits each (the date's year, then its month and day).
TEST(TovrandLookupVersion, IsTheProjectsVersionWithTheProductAndItsMaker) {
  std::vector<char> info = VersionInfo();
  ASSERT_FALSE(info.empty());

  unsigned major = 0, minor = 0, date = 0;
  ASSERT_EQ(std::sscanf(TOVRAND_VERSION, "%u.%u.%u", &major, &minor, &date), 3);
  const DWORD versionMs = major << 16 | minor;
  const DWORD versionLs = date / 10000 << 16 | date % 10000;
  const VS_FIXEDFILEINFO* fixed = testsupport::FixedVersionOf(info);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, versionMs);
  EXPECT_EQ(fixed->dwFileVersionLS, versionLs);
  EXPECT_EQ(fixed->dwProductVersionMS, versionMs);
  EXPECT_EQ(fixed->dwProductVersionLS, versionLs);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

  const std::pair<WORD, WORD> englishInUnicode = {0x0409, 1200};
  EXPECT_EQ(testsupport::TranslationOf(info), englishInUnicode);

  EXPECT_EQ(VersionText(info, L"FileVersion"), TOVRAND_VERSION);
  EXPECT_EQ(VersionText(info, L"ProductVersion"), TOVRAND_VERSION);
  EXPECT_EQ(VersionText(info, L"ProductName"), "Veskaro");
  EXPECT_EQ(VersionText(info, L"CompanyName"), TOVRAND_PUBLISHER);
  EXPECT_EQ(VersionText(info, L"OriginalFilename"), "tovrand-lookup.exe");
  EXPECT_EQ(VersionText(info, L"LegalCopyright"),
            "Copyright (C) " + std::to_string(date / 10000) + " " TOVRAND_PUBLISHER);
  const std::string description = VersionText(info, L"FileDescription");
  EXPECT_NE(description, "(none)");
  EXPECT_NE(description, "");
}

// The manifest: no elevation, Windows 10 and later, paths longer than MAX_PATH.
TEST_F(TovrandLookupResources, ManifestAsksForNoElevationWindowsTenAndLongPaths) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"",
                           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
                           "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                           "WindowsSettings\">true</longPathAware>"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  // The console's text goes through the wide functions; the ANSI code page stays the system's.
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

}  // namespace
