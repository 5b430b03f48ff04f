// Runs the built tovrand-lookup as a user would: bytes in through files and standard input,
// and checks the exact standard output, what standard error says and the exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace std::string_literals;

struct TRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// A file name of this test process's own, so that test runs side by side do not collide.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "tovrand_lookup_test_" + std::to_string(getpid()) + "_" + name;
}

// A temporary file with the given bytes, removed again at the end of its scope.
class TTempFile {
 public:
  TTempFile(const std::string& name, const std::string& bytes) : path_(TempPath(name)) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TTempFile() { unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool with the given arguments, standard input from stdinPath and standard output to
// stdoutPath (a temporary file when empty, whose contents the result then holds).
TRun RunTool(const std::vector<std::string>& arguments, const std::string& stdinPath = "/dev/null",
             const std::string& stdoutPath = "") {
  const std::string outPath = stdoutPath.empty() ? TempPath("stdout") : stdoutPath;
  const std::string errPath = TempPath("stderr");
  std::vector<std::string> words = {TOVRAND_LOOKUP_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  TRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (stdoutPath.empty()) {
    run.out = ReadFile(outPath);
    unlink(outPath.c_str());
  }
  run.err = ReadFile(errPath);
  unlink(errPath.c_str());
  return run;
}

// CRLF and LF ends, a line with bad bytes, an empty line, blanks and a TAB, NUL, no final LF.
const std::string kInput =
    "110101000101120\r\n"
    "11010519491231002X\n"
    "1\xFF" "2\r\n"
    "\r\n"
    " 1\t2 \n"
    "a\0b\n"s
    "000000200002291232";

const std::string kInputJson =
    "{\"text\":\"110101000101120\",\"valid\":true,\"type\":\"idnum15\",\"region_code\":\"110101\","
    "\"region\":\"北京市东城区\",\"birth_date\":\"1900-01-01\",\"birth_day\":2,\"sex\":\"female\","
    "\"checksum\":\"none\",\"upgraded\":\"110101190001011201\"}\n"
    "{\"text\":\"11010519491231002X\",\"valid\":true,\"type\":\"idnum18\",\"region_code\":\"110105\","
    "\"region\":\"北京市朝阳区\",\"birth_date\":\"1949-12-31\",\"birth_day\":18263,\"sex\":\"female\","
    "\"checksum\":\"correct\"}\n"
    "{\"text\":\"1\xEF\xBF\xBD" "2\",\"valid\":false,\"error\":\"invalid UTF-8 at byte 2\",\"reason\":\"encoding\"}\n"
    "{\"text\":\"\",\"valid\":false,\"reason\":\"length\"}\n"
    "{\"text\":\" 1\\t2 \",\"valid\":false,\"reason\":\"length\"}\n"
    "{\"text\":\"a\\u0000b\",\"valid\":false,\"reason\":\"length\"}\n"
    "{\"text\":\"000000200002291232\",\"valid\":true,\"type\":\"idnum18\",\"region_code\":\"000000\","
    "\"region\":null,\"birth_date\":\"2000-02-29\",\"birth_day\":36585,\"sex\":\"male\","
    "\"checksum\":\"correct\"}\n";

const std::string kInputTsv =
    "text\tvalid\ttype\tregion_code\tregion\tbirth_date\tbirth_day\tsex\tchecksum\tupgraded\terror\treason\texpected_check\n"
    "110101000101120\ttrue\tidnum15\t110101\t北京市东城区\t1900-01-01\t2\tfemale\tnone\t110101190001011201\t\t\t\n"
    "11010519491231002X\ttrue\tidnum18\t110105\t北京市朝阳区\t1949-12-31\t18263\tfemale\tcorrect\t\t\t\t\n"
    "1\\xFF2\tfalse\t\t\t\t\t\t\t\t\tinvalid UTF-8 at byte 2\tencoding\t\n"
    "\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\n"
    " 1\\t2 \tfalse\t\t\t\t\t\t\t\t\t\tlength\t\n"
    "a\\x00b\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\n"
    "000000200002291232\ttrue\tidnum18\t000000\t\t2000-02-29\t36585\tmale\tcorrect\t\t\t\t\n";

TEST(TovrandLookupBatch, JudgesEveryLineAndReportsBadBytesAndUnreadableFiles) {
  const TTempFile inputFile("input.txt", kInput);
  const TTempFile secondFile("second.txt", "440106900307441\n");
  const std::string& input = inputFile.Path();
  const std::string& second = secondFile.Path();
  const std::string missing = TempPath("missing.txt");

  // TSV from standard input: one bad line gives exit status 1 and names its line.
  TRun run = RunTool({"--batch"}, input);
  EXPECT_EQ(run.out, kInputTsv);
  EXPECT_EQ(run.err, "tovrand-lookup: <stdin>:3: invalid UTF-8 at byte 2\n");
  EXPECT_EQ(run.exitStatus, 1);

  // JSON from files: the unreadable one is named and skipped, the rest still read; status 2 wins.
  run = RunTool({"--batch", "--json", input, missing, second});
  EXPECT_EQ(run.out, kInputJson +
                         "{\"text\":\"440106900307441\",\"valid\":true,\"type\":\"idnum15\","
                         "\"region_code\":\"440106\",\"region\":\"广东省广州市天河区\",\"birth_date\":"
                         "\"1990-03-07\",\"birth_day\":32939,\"sex\":\"male\",\"checksum\":\"none\","
                         "\"upgraded\":\"440106199003074416\"}\n");
  EXPECT_NE(run.err.find(input + ":3: invalid UTF-8 at byte 2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot open " + missing), std::string::npos) << run.err;
  EXPECT_EQ(run.exitStatus, 2);

  // All good: status 0, nothing on standard error.
  run = RunTool({"--batch", "--json", second});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitStatus, 0);

  // A directory opens but cannot be read.
  run = RunTool({"--batch", testing::TempDir()});
  EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
  EXPECT_EQ(run.exitStatus, 2);
}

TEST(TovrandLookupBatch, SkipsAByteOrderMarkAtTheStartOfEachInputOnly) {
  const std::string valid = "110101000101120";
  const TTempFile file("bom.txt", "\xEF\xBB\xBF" + valid + "\n\xEF\xBB\xBF" + valid + "\n");
  const std::string records =
      "{\"text\":\"" + valid + "\",\"valid\":true,\"type\":\"idnum15\",\"region_code\":\"110101\","
      "\"region\":\"北京市东城区\",\"birth_date\":\"1900-01-01\",\"birth_day\":2,\"sex\":\"female\","
      "\"checksum\":\"none\",\"upgraded\":\"110101190001011201\"}\n"
      "{\"text\":\"\xEF\xBB\xBF" + valid + "\",\"valid\":false,\"reason\":\"length\"}\n";
  const TRun run = RunTool({"--batch", "--json", file.Path(), "-"}, file.Path());
  EXPECT_EQ(run.out, records + records);
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(TovrandLookupBatch, LongLinesAndManyLinesPassWhole) {
  // A line far longer than the read buffer, then enough lines to fill several output chunks.
  std::string input = std::string(3'000'000, '7') + "\n";
  for (int i = 0; i < 200'000; ++i) input += "110101000101120\n";
  const TTempFile file("long.txt", input);
  const TRun run = RunTool({"--batch", "--json", file.Path()});
  EXPECT_EQ(run.exitStatus, 0);
  const std::string first = "{\"text\":\"" + std::string(3'000'000, '7') + "\",\"valid\":false,\"reason\":\"length\"}\n";
  ASSERT_EQ(run.out.compare(0, first.size(), first), 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 200'001);
}

TEST(TovrandLookupBatch, AWriteErrorEndsWithAMessageAndStatus3) {
  std::string input;
  for (int i = 0; i < 100'000; ++i) input += "110101000101120\n";
  const TTempFile file("many.txt", input);
  const TRun run = RunTool({"--batch", "--json", file.Path()}, "/dev/null", "/dev/full");
  EXPECT_NE(run.err.find("cannot write the output"), std::string::npos) << run.err;
  EXPECT_EQ(run.exitStatus, 3);
}

TEST(TovrandLookupText, PrintsTheResultLinesOfEachText) {
  TRun run = RunTool({"110101"});
  EXPECT_EQ(run.out, "110101\t北京市东城区\n有效性:无效\n");
  EXPECT_EQ(run.exitStatus, 0);

  // Blocks in order, an empty line between them; "--" lets a TEXT start with '-'.
  run = RunTool({"--", "11010519491231002X", "", "-1"});
  EXPECT_EQ(run.out,
            "11010519491231002X\t北京市朝阳区\n有效性:有效\n"
            "\n"
            "有效性:无效\n对不起,没有查到您要的信息.\n"
            "\n"
            "有效性:无效\n对不起,没有查到您要的信息.\n");
  EXPECT_EQ(run.exitStatus, 0);

  // A TAB is in every table line: the whole table, then the validity line.
  run = RunTool({"\t"});
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3467);
  EXPECT_EQ(run.out.compare(0, 17, "110000\t北京市\n"), 0);
  EXPECT_EQ(run.out.substr(run.out.size() - 17), "有效性:无效\n");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(TovrandLookupText, CommandLineErrors) {
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string errContains;
  };
  const Case cases[] = {
      {{}, 2, "Usage:"},
      {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
      {{"--json", "x"}, 2, "--json works only with --batch"},
      {{"--"}, 2, "no TEXT given"},
      {{"110101", "1\xC0\x80"}, 1, "TEXT 2 is not valid UTF-8 (byte 2)"},
  };
  for (const Case& c : cases) {
    const TRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.errContains;
    EXPECT_NE(run.err.find(c.errContains), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.errContains;
  }
  const TRun help = RunTool({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("--batch"), std::string::npos);
}

}  // namespace
