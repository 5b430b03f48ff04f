#pragma once
// Test helper: whether a Windows build runs under wine rather than on Windows itself.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// True under wine, whose ntdll exports wine_get_version.
inline bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#else
inline bool RunningUnderWine() { return false; }
#endif
