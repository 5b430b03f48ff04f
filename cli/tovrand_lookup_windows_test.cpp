// tovrand-lookup.exe started as Windows starts it, with a wide command line, and its output and
// errors redirected to files: the bytes are those the Linux build writes, and a TEXT that is no
// text is refused.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The path of tovrand-lookup.exe, which the build puts beside this test.
std::wstring LookupPath() {
  wchar_t self[MAX_PATH];
  const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"tovrand-lookup.exe";
}

// A temporary file that the child inherits as a standard handle, gone when closed.
HANDLE TemporaryFile() {
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"tvl", 0, name);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// Everything written to the file, which it then closes.
std::string ContentsAndClose(HANDLE file) {
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  if (!bytes.empty()) ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

struct TRun {
  DWORD status = 0;
  std::string out, err;
};

// Runs tovrand-lookup.exe with the arguments (the command line after the program's name),
// standard input from NUL and standard output and error to files.
TRun RunLookup(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = TemporaryFile();
  HANDLE err = TemporaryFile();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring commandLine = L"\"" + LookupPath() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  TRun run;
  run.status = DWORD(-1);
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  run.out = ContentsAndClose(out);
  run.err = ContentsAndClose(err);
  return run;
}

// The bytes of each redirected stream as the Linux build writes them for the same arguments:
// UTF-8 throughout, and every line, records and messages alike, ending in a plain LF. A TEXT
// with an unpaired surrogate is refused as a TEXT that is not UTF-8 is on Linux: status 1, a
// message, no output.
TEST(TovrandLookupOnWindows, RedirectedStreamsHoldTheLinuxBytes) {
  const struct {
    std::wstring arguments;
    DWORD status;
    std::string out, err;
  } cases[] = {
      {L"110101\xD83D\xDE00", 0,
       "110101\xF0\x9F\x98\x80\t\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82\xE4\xB8\x9C\xE5\x9F\x8E\xE5"
       "\x8C\xBA\n\xE6\x9C\x89\xE6\x95\x88\xE6\x80\xA7:\xE6\x97\xA0\xE6\x95\x88\n",
       ""},
      {L"ab\xD800"
       L"c 110101",
       1, "", "tovrand-lookup: TEXT 1 is not valid UTF-16 (code unit 3)\n"},
      {L"110101 \xDC00 \xDE00\xD83D", 1, "",
       "tovrand-lookup: TEXT 2 is not valid UTF-16 (code unit 1)\n"
       "tovrand-lookup: TEXT 3 is not valid UTF-16 (code unit 1)\n"},
      {L"--batch --no-header \x4E0D\x5B58\x5728.txt", 2, "",
       "tovrand-lookup: cannot open \xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8.txt: No such file or "
       "directory\n"},
      {L"--\x5317\x4EAC", 2, "",
       "tovrand-lookup: unknown option '--\xE5\x8C\x97\xE4\xBA\xAC'\n"
       "Try 'tovrand-lookup --help'.\n"},
  };
  for (const auto& c : cases) {
    const TRun run = RunLookup(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.out, c.out) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// TEXT in UTF-8.
std::string Utf8Of(const std::wstring& text) {
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(),
                                   int(bytes.size()), nullptr, nullptr));
  return bytes;
}

// A folder of files with Chinese names, each holding the line that is its content; removed with
// the object.
class TFolderOfFiles {
 public:
  explicit TFolderOfFiles(const std::vector<std::pair<std::wstring, std::string>>& files) {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    path_ = std::wstring(temporary) + L"\x901A\x914D-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path_.c_str(), nullptr);
    for (const auto& [name, line] : files) {
      names_.push_back(path_ + L"\\" + name);
      HANDLE file = CreateFileW(names_.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  ~TFolderOfFiles() {
    for (const std::wstring& name : names_) DeleteFileW(name.c_str());
    RemoveDirectoryW(path_.c_str());
  }
  TFolderOfFiles(const TFolderOfFiles&) = delete;
  TFolderOfFiles& operator=(const TFolderOfFiles&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  std::vector<std::wstring> names_;
};

// The program, not the shell, expands '*' and '?' in a FILE on Windows: each pattern stands for
// the files it matches, in the order of their upper-case names whatever the folder lists first,
// and one that matches nothing is a file that is not there, as an unmatched pattern is on Linux.
TEST(TovrandLookupOnWindows, FilePatternsAreExpanded) {
  // The names' first part; in UTF-8 "\xE8\xBA\xAB\xE4\xBB\xBD".
  const std::wstring card = L"\x8EAB\x4EFD";
  const TFolderOfFiles folder({{card + L"2.txt", "2\n"},
                               {card + L"b.txt", "b\n"},
                               {card + L"1.txt", "1\n"},
                               {card + L"A.txt", "A\n"},
                               {card + L" 10.txt", "10\n"},
                               {L"\x5176\x4ED6.txt", "other\n"}});
  const std::wstring in = L"\"" + folder.path() + L"\\";
  const struct {
    std::wstring files;
    DWORD status;
    std::string out, err;
  } cases[] = {
      {in + card + L"*.txt\"", 0, "10\n1\n2\nA\nb\n", ""},
      {in + card + L"?.txt\" " + in + L"*\x4ED6.txt\"", 0, "1\n2\nA\nb\nother\n", ""},
      {in + card + L"1.txt\" " + in + card + L"*.csv\"", 2, "1\n",
       "tovrand-lookup: cannot open " + Utf8Of(folder.path()) +
           "\\\xE8\xBA\xAB\xE4\xBB\xBD*.csv: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const TRun run = RunLookup(L"--batch --no-header --fields text " + c.files);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
