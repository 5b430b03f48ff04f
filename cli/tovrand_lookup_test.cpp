// Runs the built tovrand-lookup as a user would: bytes in through files and standard input,
// and checks the exact standard output, what standard error says and the exit status.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChildProcess.h"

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

// Starts the tool with the given arguments, standard input, output and error on the given
// descriptors: its process id, or -1 when it cannot start.
pid_t SpawnTool(const std::vector<std::string>& arguments, int in, int out, int err) {
  std::vector<std::string> command = {TOVRAND_LOOKUP_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t pid = StartProcess(command, {in, out, err});
  if (pid < 0) ADD_FAILURE() << "cannot start " << command[0];
  return pid;
}

// Runs the tool with the given arguments, standard input from stdinPath and standard output to
// stdoutPath (a temporary file when empty, whose contents the result then holds).
TRun RunTool(const std::vector<std::string>& arguments, const std::string& stdinPath = "/dev/null",
             const std::string& stdoutPath = "") {
  const std::string outPath = stdoutPath.empty() ? TempPath("stdout") : stdoutPath;
  const std::string errPath = TempPath("stderr");
  const int in = open(stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  TRun run;
  run.exitStatus = WaitForExit(SpawnTool(arguments, in, out, err));
  close(in);
  close(out);
  close(err);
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
    "1\xFF"
    "2\r\n"
    "\r\n"
    " 1\t2 \n"
    "a\0b\n"s
    "000000200002291232";

const std::string kInputJson =
    "{\"text\":\"110101000101120\",\"valid\":true,\"type\":\"idnum15\",\"region_code\":\"110101\","
    "\"region\":\"北京市东城区\",\"birth_date\":\"1900-01-01\",\"birth_day\":2,\"sex\":\"female\","
    "\"checksum\":\"none\",\"upgraded\":\"110101190001011201\","
    "\"region_at_birth\":\"北京市东城区\",\"region_dated\":\"at_birth\",\"region_now\":"
    "\"北京市东城区\"}\n"
    "{\"text\":\"11010519491231002X\",\"valid\":true,\"type\":\"idnum18\",\"region_code\":"
    "\"110105\","
    "\"region\":\"北京市朝阳区\",\"birth_date\":\"1949-12-31\",\"birth_day\":18263,\"sex\":"
    "\"female\","
    "\"checksum\":\"correct\",\"region_at_birth\":\"北京市朝阳区\",\"region_dated\":\"at_birth\","
    "\"region_now\":\"北京市朝阳区\"}\n"
    "{\"text\":\"1\xEF\xBF\xBD"
    "2\",\"valid\":false,\"error\":\"invalid UTF-8 at byte 2\",\"reason\":\"encoding\"}\n"
    "{\"text\":\"\",\"valid\":false,\"reason\":\"length\"}\n"
    "{\"text\":\" 1\\t2 \",\"valid\":false,\"reason\":\"length\"}\n"
    "{\"text\":\"a\\u0000b\",\"valid\":false,\"reason\":\"length\"}\n"
    "{\"text\":\"000000200002291232\",\"valid\":true,\"type\":\"idnum18\",\"region_code\":"
    "\"000000\","
    "\"region\":null,\"birth_date\":\"2000-02-29\",\"birth_day\":36585,\"sex\":\"male\","
    "\"checksum\":\"correct\",\"region_at_birth\":null,\"region_dated\":null,\"region_now\":null}"
    "\n";

const std::string kInputTsv =
    "text\tvalid\ttype\tregion_code\tregion\tbirth_date\tbirth_"
    "day\tsex\tchecksum\tupgraded\terror\treason\texpected_check\tregion_at_birth\tregion_"
    "dated\tregion_now\n"
    "110101000101120\ttrue\tidnum15\t110101\t北京市东城区\t1900-01-"
    "01\t2\tfemale\tnone\t110101190001011201\t\t\t\t北京市东城区\tat_birth\t北京市东城区\n"
    "11010519491231002X\ttrue\tidnum18\t110105\t北京市朝阳区\t1949-12-"
    "31\t18263\tfemale\tcorrect\t\t\t\t\t北京市朝阳区\tat_birth\t北京市朝阳区\n"
    "1\\xFF2\tfalse\t\t\t\t\t\t\t\t\tinvalid UTF-8 at byte 2\tencoding\t\t\t\t\n"
    "\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"
    " 1\\t2 \tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"
    "a\\x00b\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n"
    "000000200002291232\ttrue\tidnum18\t000000\t\t2000-02-29\t36585\tmale\tcorrect\t\t\t\t\t\t\t\n";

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
  EXPECT_EQ(run.out,
            kInputJson +
                "{\"text\":\"440106900307441\",\"valid\":true,\"type\":\"idnum15\","
                "\"region_code\":\"440106\",\"region\":\"广东省广州市天河区\",\"birth_date\":"
                "\"1990-03-07\",\"birth_day\":32939,\"sex\":\"male\",\"checksum\":\"none\","
                "\"upgraded\":\"440106199003074416\",\"region_at_birth\":\"广东省广州市天河区\","
                "\"region_dated\":\"at_birth\",\"region_now\":\"广东省广州市天河区\"}\n");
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

TEST(TovrandLookupBatch, ThreadsGiveTheBytesOfOneThread) {
  // Several chunks of every kind of line, a mark at the start and a line longer than a chunk.
  std::string many = "\xEF\xBB\xBF";
  for (int i = 0; i < 2000; ++i) {
    many += kInput + "\n";
    if (i == 1000) many += std::string(150'000, '7') + "\xFF\n";
  }
  const TTempFile manyFile("many.txt", many);
  const std::string missing = TempPath("missing.txt");
  const std::vector<std::vector<std::string>> forms = {
      {"--batch"},                                                       // standard input
      {"--batch", "--json", manyFile.Path(), missing, manyFile.Path()},  // several FILEs
      {"--batch", "--no-header", "--fields", "reason,text", manyFile.Path()},
  };
  for (const std::vector<std::string>& form : forms) {
    std::vector<std::string> oneThread = form;
    oneThread.insert(oneThread.begin() + 1, {"--jobs", "1"});
    const TRun one = RunTool(oneThread, manyFile.Path());
    ASSERT_GE(one.exitStatus, 1) << one.err;  // the bad lines are said
    for (const std::vector<std::string>& jobs :
         std::vector<std::vector<std::string>>{{"-j3"}, {}}) {  // three, and one a core
      std::vector<std::string> threads = form;
      threads.insert(threads.begin() + 1, jobs.begin(), jobs.end());
      const TRun run = RunTool(threads, manyFile.Path());
      const std::string shown = testing::PrintToString(threads);
      EXPECT_EQ(run.out, one.out) << shown;
      EXPECT_EQ(run.err, one.err) << shown;
      EXPECT_EQ(run.exitStatus, one.exitStatus) << shown;
    }
  }
}

TEST(TovrandLookupBatch, SkipsAByteOrderMarkAtTheStartOfEachInputOnly) {
  const std::string valid = "110101000101120";
  const TTempFile file("bom.txt", "\xEF\xBB\xBF" + valid + "\n\xEF\xBB\xBF" + valid + "\n");
  const std::string records = "{\"text\":\"" + valid +
                              "\",\"valid\":true,\"type\":\"idnum15\",\"region_code\":\"110101\","
                              "\"region\":\"北京市东城区\",\"birth_date\":\"1900-01-01\",\"birth_"
                              "day\":2,\"sex\":\"female\","
                              "\"checksum\":\"none\",\"upgraded\":\"110101190001011201\","
                              "\"region_at_birth\":\"北京市东城区\",\"region_dated\":\"at_birth\","
                              "\"region_now\":\"北京市东城区\"}\n"
                              "{\"text\":\"\xEF\xBB\xBF" +
                              valid + "\",\"valid\":false,\"reason\":\"length\"}\n";
  const TRun run = RunTool({"--batch", "--json", file.Path(), "-"}, file.Path());
  EXPECT_EQ(run.out, records + records);
  EXPECT_EQ(run.exitStatus, 0);
}

// The cells of each TSV line of tsv, header included.
std::vector<std::vector<std::string>> TsvCells(const std::string& tsv) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(tsv);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == '\t') {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    lines.push_back(cells);
  }
  return lines;
}

TEST(TovrandLookupBatch, FieldsWritesTheNamedColumnsInTheirOrder) {
  const TTempFile file("fields.txt", kInput);
  struct Case {
    std::string fields;
    std::string tsv;
    std::string json;
  };
  const Case cases[] = {
      {"region_code,text,error",
       "region_code\ttext\terror\n"
       "110101\t110101000101120\t\n"
       "110105\t11010519491231002X\t\n"
       "\t1\\xFF2\tinvalid UTF-8 at byte 2\n"
       "\t\t\n"
       "\t 1\\t2 \t\n"
       "\ta\\x00b\t\n"
       "000000\t000000200002291232\t\n",
       "{\"region_code\":\"110101\",\"text\":\"110101000101120\"}\n"
       "{\"region_code\":\"110105\",\"text\":\"11010519491231002X\"}\n"
       "{\"text\":\"1\xEF\xBF\xBD"
       "2\",\"error\":\"invalid UTF-8 at byte 2\"}\n"
       "{\"text\":\"\"}\n"
       "{\"text\":\" 1\\t2 \"}\n"
       "{\"text\":\"a\\u0000b\"}\n"
       "{\"region_code\":\"000000\",\"text\":\"000000200002291232\"}\n"},
      {"upgraded",  // one field, which most records lack: an empty cell, an empty object
       "upgraded\n110101190001011201\n\n\n\n\n\n\n",
       "{\"upgraded\":\"110101190001011201\"}\n{}\n{}\n{}\n{}\n{}\n{}\n"},
      {"text,valid,type,region_code,region,birth_date,birth_day,sex,checksum,upgraded,error,"
       "reason,expected_check,region_at_birth,region_dated,region_now",
       kInputTsv, kInputJson},
  };
  for (const Case& c : cases) {
    const TRun tsv = RunTool({"--batch", "--fields", c.fields, file.Path()});
    EXPECT_EQ(tsv.out, c.tsv) << c.fields;
    const TRun json = RunTool({"--batch", "--json", "--fields=" + c.fields, file.Path()});
    EXPECT_EQ(json.out, c.json) << c.fields;
    // The line that is no text is said and counts, whatever the fields.
    for (const TRun& run : {tsv, json}) {
      EXPECT_EQ(run.exitStatus, 1) << c.fields;
      EXPECT_EQ(run.err, "tovrand-lookup: " + file.Path() + ":3: invalid UTF-8 at byte 2\n");
    }
  }

  // Every column, one at a time and all in reverse, holds what it holds in the whole record.
  const std::vector<std::vector<std::string>> whole = TsvCells(kInputTsv);
  const std::vector<std::string>& names = whole[0];
  std::vector<std::vector<std::string>> lists;  // each a list of names
  for (const std::string& name : names) lists.push_back({name});
  lists.emplace_back(names.rbegin(), names.rend());
  for (const std::vector<std::string>& list : lists) {
    std::string joined;
    for (const std::string& name : list) joined += (joined.empty() ? "" : ",") + name;
    const std::vector<std::vector<std::string>> cells =
        TsvCells(RunTool({"--batch", "--fields", joined, file.Path()}).out);
    ASSERT_EQ(cells.size(), whole.size()) << joined;
    for (std::size_t line = 0; line < whole.size(); ++line) {
      ASSERT_EQ(cells[line].size(), list.size()) << joined;
      for (std::size_t cell = 0; cell < list.size(); ++cell) {
        const auto column = std::find(names.begin(), names.end(), list[cell]) - names.begin();
        EXPECT_EQ(cells[line][cell], whole[line][static_cast<std::size_t>(column)])
            << joined << ", line " << line;
      }
    }
  }
}

TEST(TovrandLookupBatch, AFieldListAtFaultIsAUsageErrorThatNamesTheFields) {
  const std::string fields =
      ": the fields are text, valid, type, region_code, region, birth_date, birth_day, sex, "
      "checksum, upgraded, error, reason, expected_check, region_at_birth, region_dated, "
      "region_now\n";
  const struct {
    std::string list;
    std::string message;
  } cases[] = {
      {"text,age", "unknown field 'age'" + fields},
      {"Text", "unknown field 'Text'" + fields},
      {"text, valid", "unknown field ' valid'" + fields},
      {"valid,sex,valid", "field 'valid' given twice" + fields},
      {"", "no field given" + fields},
      {"text,,valid", "empty field name in the list" + fields},
      {"text,", "empty field name in the list" + fields},
      // A name that is no printable text is left out, as the library leaves it out.
      {"a\x01"
       "b",
       "unknown field" + fields},
  };
  for (const auto& c : cases) {
    const TRun run = RunTool({"--batch", "--fields", c.list});
    EXPECT_EQ(run.exitStatus, 2) << c.list;
    EXPECT_EQ(run.out, "") << c.list;
    EXPECT_EQ(run.err, "tovrand-lookup: " + c.message + "Try 'tovrand-lookup --help'.\n") << c.list;
  }
}

TEST(TovrandLookupBatch, LongLinesAndManyLinesPassWhole) {
  // A line far longer than the read buffer, then enough lines to fill several output chunks.
  std::string input = std::string(3'000'000, '7') + "\n";
  for (int i = 0; i < 200'000; ++i) input += "110101000101120\n";
  const TTempFile file("long.txt", input);
  const TRun run = RunTool({"--batch", "--json", file.Path()});
  EXPECT_EQ(run.exitStatus, 0);
  const std::string first =
      "{\"text\":\"" + std::string(3'000'000, '7') + "\",\"valid\":false,\"reason\":\"length\"}\n";
  ASSERT_EQ(run.out.compare(0, first.size(), first), 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 200'001);
}

TEST(TovrandLookupBatch, EachInvalidLineSaysWhy) {
  struct Case {
    std::string line;
    std::string reason;
    std::string expectedCheck;
  };
  const Case cases[] = {
      {"", "length", ""},
      {"11010519491231002", "length", ""},
      {"11010519491231002X\t", "length", ""},
      {"11010519491231002Y", "characters", ""},
      {"1101051949123100\xEF\xBC\x92X", "characters", ""},  // a full-width 2
      {"1101O5194912310021", "characters", ""},             // a letter O for a zero
      {"110101000229123", "date", ""},                      // 1900 had no 29 February
      {"110105194913310021", "date", ""},
      {"110105194912310021", "checksum", "X"},
      {"110101199003074410", "checksum", "8"},
      {"11010519491231002\xFF", "encoding", ""},
      {std::string(2'000'000, '1'), "length", ""},  // longer than the read buffer
      {std::string(2'000'000, '1') + "\xC0\x80", "encoding", ""},
  };
  std::string input;
  for (const Case& c : cases) input += c.line + "\n";
  const TTempFile file("reasons.txt", input);

  const TRun json = RunTool({"--batch", "--json", file.Path()});
  const TRun tsv = RunTool({"--batch", file.Path()});
  EXPECT_EQ(json.exitStatus, 1);
  std::size_t jsonAt = 0;
  std::size_t tsvAt = tsv.out.find('\n') + 1;  // after the header
  for (const Case& c : cases) {
    const std::size_t jsonEnd = json.out.find('\n', jsonAt);
    const std::size_t tsvEnd = tsv.out.find('\n', tsvAt);
    ASSERT_NE(jsonEnd, std::string::npos);
    ASSERT_NE(tsvEnd, std::string::npos);
    const std::string jsonRecord = json.out.substr(jsonAt, jsonEnd - jsonAt);
    const std::string tsvRecord = tsv.out.substr(tsvAt, tsvEnd - tsvAt);
    jsonAt = jsonEnd + 1;
    tsvAt = tsvEnd + 1;
    const std::string jsonEnding =
        ",\"reason\":\"" + c.reason + "\"" +
        (c.expectedCheck.empty() ? "" : ",\"expected_check\":\"" + c.expectedCheck + "\"") + "}";
    // The reason and expected_check cells, then the empty cells of the region history.
    const std::string tsvEnding = "\t" + c.reason + "\t" + c.expectedCheck + "\t\t\t";
    const std::string shown = c.line.substr(0, 30);
    ASSERT_GE(jsonRecord.size(), jsonEnding.size()) << shown;
    EXPECT_EQ(jsonRecord.substr(jsonRecord.size() - jsonEnding.size()), jsonEnding) << shown;
    EXPECT_EQ(tsvRecord.substr(tsvRecord.size() - tsvEnding.size()), tsvEnding) << shown;
    EXPECT_EQ(jsonRecord.compare(0, 9, "{\"text\":\""), 0) << shown;
  }
  EXPECT_EQ(jsonAt, json.out.size());
  EXPECT_NE(json.err.find(":13: invalid UTF-8 at byte 2000001"), std::string::npos) << json.err;
}

TEST(TovrandLookupBatch, AWriteErrorIsSaidOnceAndEndsTheRunWithStatus3) {
  // Every tenth line is no UTF-8: no such line may be named after the write error.
  std::string input;
  for (int i = 0; i < 100'000; ++i) input += i % 10 == 9 ? "1\xFF\n" : "110101000101120\n";
  const TTempFile file("many.txt", input);
  const std::string message = "tovrand-lookup: cannot write the output: No space left on device\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--batch", "--json", file.Path()},
        std::vector<std::string>{"\t"}}) {
    const TRun run = RunTool(arguments, "/dev/null", "/dev/full");
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(run.exitStatus, 3);
  }
}

TEST(TovrandLookupText, HelpAndVersionFollowTheRulesOfTheOutput) {
  const TTempFile errFile("help.err", "");
  for (const std::string option : {"--help", "-h", "--version", "-V"}) {
    const TRun full = RunTool({option}, "/dev/null", "/dev/full");
    EXPECT_EQ(full.exitStatus, 3) << option;
    EXPECT_EQ(full.err, "tovrand-lookup: cannot write the output: No space left on device\n")
        << option;

    // Into a pipe whose reader has gone already.
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    close(pipeEnds[0]);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = open(errFile.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t pid = SpawnTool({option}, in, pipeEnds[1], err);
    close(in);
    close(err);
    close(pipeEnds[1]);
    EXPECT_EQ(WaitForExit(pid), 141) << option;
    EXPECT_EQ(ReadFile(errFile.Path()), "") << option;
  }
  EXPECT_EQ(RunTool({"-V"}).out, RunTool({"--version"}).out);
}

TEST(TovrandLookupBatch, AClosedPipeEndsTheRunQuietlyWithStatus141) {
  std::string input;
  for (int i = 0; i < 200'000; ++i) input += "11010519491231002X\n";
  const TTempFile file("pipe.txt", input);
  const TTempFile errFile("pipe.err", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"--batch", "--json", file.Path()},
       kInputJson.substr(kInputJson.find('\n') + 1,
                         kInputJson.find('\n', kInputJson.find('\n') + 1) - kInputJson.find('\n'))},
      {{"--batch", file.Path()}, kInputTsv.substr(0, kInputTsv.find('\n') + 1)},
      {{"\t"}, "110000\t北京市\n"},  // the whole table is more than a pipe holds
  };
  for (const Case& c : cases) {
    // As `tovrand-lookup ... | head -1`: the first line is read, then the pipe is closed.
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = open(errFile.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const pid_t pid = SpawnTool(c.arguments, in, pipeEnds[1], err);
    close(in);
    close(err);
    close(pipeEnds[1]);
    std::string first;
    char byte = 0;
    while (read(pipeEnds[0], &byte, 1) == 1) {
      first += byte;
      if (byte == '\n') break;
    }
    close(pipeEnds[0]);
    EXPECT_EQ(WaitForExit(pid), 141) << c.arguments[0];
    EXPECT_EQ(first, c.firstLine);
    EXPECT_EQ(ReadFile(errFile.Path()), "") << c.arguments[0];
  }
}

TEST(TovrandLookupBatch, PartsJoinToTheOutputOfOneRun) {
  // The input cut at line ends into three parts, as a split or a parallel run cuts it; the
  // second part begins with a line that begins with a byte-order mark, as "cat a b" gives when b
  // was saved with one.
  const std::string input = kInput.substr(0, kInput.find('\n') + 1) + "\xEF\xBB\xBF" +
                            kInput.substr(kInput.find('\n') + 1);
  const std::size_t cut1 = input.find('\n') + 1;
  const std::size_t cut2 = input.find('\n', input.find('\n', cut1) + 1) + 1;
  const TTempFile whole("whole.txt", input);
  const TTempFile parts[] = {{"part1.txt", input.substr(0, cut1)},
                             {"part2.txt", input.substr(cut1, cut2 - cut1)},
                             {"part3.txt", input.substr(cut2)}};
  for (const bool json : {false, true}) {
    std::vector<std::string> options = {"--batch"};
    if (json) options.push_back("--json");
    std::vector<std::string> oneRun = options;
    oneRun.push_back(whole.Path());
    std::string joined;
    for (std::size_t part = 0; part < std::size(parts); ++part) {
      std::vector<std::string> partRun = options;
      partRun.push_back("--part");
      partRun.push_back(std::to_string(part + 1));
      joined += RunTool(partRun, parts[part].Path()).out;
    }
    EXPECT_EQ(joined, RunTool(oneRun).out) << "json " << json;
  }
}

TEST(TovrandLookupBatch, PartsWithoutHeadersJoinToOneRunWhereNoPartBeginsWithAMark) {
  const std::size_t cut = kInput.find('\n', kInput.find('\n') + 1) + 1;
  const TTempFile whole("whole.txt", kInput);
  const TTempFile parts[] = {{"part1.txt", kInput.substr(0, cut)},
                             {"part2.txt", kInput.substr(cut)}};
  // The header alone, from an empty input, then each part without it.
  std::string joined = RunTool({"--batch"}).out;
  for (const TTempFile& part : parts)
    joined += RunTool({"--batch", "--no-header", part.Path()}).out;
  EXPECT_EQ(joined, RunTool({"--batch", whole.Path()}).out);
}

// Reads from fd until a line end has come, or for at most ten seconds: what came.
std::string ReadLineFrom(int fd) {
  std::string line;
  pollfd ready{fd, POLLIN, 0};
  char byte = 0;
  while (line.empty() || line.back() != '\n') {
    if (poll(&ready, 1, 10'000) != 1 || read(fd, &byte, 1) != 1) break;
    line += byte;
  }
  return line;
}

TEST(TovrandLookupBatch, EachRecordComesOutBeforeTheToolWaitsForMoreInput) {
  // As `tail -f log | tovrand-lookup --batch`: the input stays open, and each record must come
  // out while the tool waits for the next line.
  int input[2];
  int output[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const int err = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = SpawnTool({"--batch", "--json"}, input[0], output[1], err);
  close(input[0]);
  close(output[1]);
  close(err);
  const std::string records[] = {kInputJson.substr(0, kInputJson.find('\n') + 1),
                                 "{\"text\":\"1\",\"valid\":false,\"reason\":\"length\"}\n"};
  for (const std::string line : {"110101000101120\n", "1\r\n"}) {
    ASSERT_EQ(write(input[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_EQ(ReadLineFrom(output[0]), line == "1\r\n" ? records[1] : records[0]);
  }
  close(input[1]);
  EXPECT_EQ(ReadLineFrom(output[0]), "");
  close(output[0]);
  EXPECT_EQ(WaitForExit(pid), 0);
}

// Runs the tool with standard error on a new pseudo-terminal of the given width (0: none set),
// and standard output there too when outputToo, else to the null device: what the terminal got,
// and the exit status.
TRun RunOnTerminal(const std::vector<std::string>& arguments, const std::string& stdinPath,
                   bool outputToo = false, unsigned short columns = 0) {
  TRun run;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const winsize size{24, columns, 0, 0};
  if (columns != 0) ioctl(terminal, TIOCSWINSZ, &size);
  const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int in = open(stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = outputToo ? side : open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = SpawnTool(arguments, in, out, side);
  close(side);
  close(in);
  if (!outputToo) close(out);
  // Once the tool has ended, the terminal gives what is left and then fails with EIO.
  char buffer[4096];
  pollfd ready{terminal, POLLIN, 0};
  for (;;) {
    if (poll(&ready, 1, 10'000) != 1) break;
    const ssize_t count = read(terminal, buffer, sizeof buffer);
    if (count <= 0) break;
    run.err.append(buffer, static_cast<std::size_t>(count));
  }
  close(terminal);
  run.exitStatus = WaitForExit(pid);
  return run;
}

TEST(TovrandLookupBatch, ShowsProgressOnATerminalForFilesAndErasesIt) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "110101000101120\n";
  const TTempFile file("progress.txt", input);
  struct Case {
    std::vector<std::string> arguments;
    std::string stdinPath;
    bool onTerminal;
    bool shown;
  };
  const Case cases[] = {
      {{"--batch", file.Path()}, "/dev/null", true, true},
      {{"--batch"}, file.Path(), true, true},  // standard input from a file
      {{"--batch", "--no-progress", file.Path()}, "/dev/null", true, false},
      {{"--batch"}, "/dev/null", true, false},  // no regular file: no total to show
      {{"--batch", file.Path()}, "/dev/null", false, false},
      {{"--batch", "--progress", file.Path()}, "/dev/null", false, true},
  };
  for (const Case& c : cases) {
    const TRun run =
        c.onTerminal ? RunOnTerminal(c.arguments, c.stdinPath) : RunTool(c.arguments, c.stdinPath);
    const std::string what = c.arguments.back() + " < " + c.stdinPath +
                             (c.onTerminal ? ", on a terminal" : ", to a file");
    EXPECT_EQ(run.exitStatus, 0) << what;
    if (!c.shown) {
      EXPECT_EQ(run.err, "") << what;
      continue;
    }
    // Each display after a "\r" (a slow run may show more than one), then "\r", as many blanks
    // as the widest display and "\r" again: the display is gone.
    const std::string prefix = "\r15.6 KiB of 15.6 KiB (100 %), ";
    ASSERT_EQ(run.err.compare(0, prefix.size(), prefix), 0) << what << ": " << run.err;
    ASSERT_EQ(run.err.back(), '\r') << what;
    const std::size_t eraseAt = run.err.rfind('\r', run.err.size() - 2);
    std::size_t width = 0;
    for (std::size_t at = 0; at < eraseAt; at = run.err.find('\r', at + 1)) {
      const std::string shown = run.err.substr(at + 1, run.err.find('\r', at + 1) - at - 1);
      EXPECT_NE(shown.find("lines/s"), std::string::npos) << what << ": " << shown;
      width = std::max(width, shown.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(run.err.substr(eraseAt), "\r" + std::string(width, ' ') + "\r") << what;
  }
}

// The lines a terminal shows for bytes written to it: CR goes back to the start of the line, LF
// to the next line, every other byte takes the next column. Blanks at the ends of lines are left
// out.
std::vector<std::string> ScreenLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char byte : bytes) {
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = byte;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(TovrandLookupBatch, ProgressOnATerminalSharedWithTheRecordsLeavesThemWhole) {
  // Enough lines for several writes of the records, and a run long enough for several displays.
  std::string input;
  for (int i = 0; i < 400'000; ++i) input += i % 2 ? "110101000101120\n" : "1\n";
  const TTempFile file("shared.txt", input);
  const TRun plain = RunTool({"--batch", file.Path()});
  const TRun run = RunOnTerminal({"--batch", file.Path()}, "/dev/null", true);
  EXPECT_EQ(run.exitStatus, 0);
  const std::vector<std::string> shown = ScreenLines(run.err);
  std::vector<std::string> records = ScreenLines(plain.out);
  // The terminal shows TABs as they came; the blanks at the ends of lines are gone on both sides.
  ASSERT_EQ(shown.size(), records.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(shown[i], records[i]) << "line " << i + 1;
  }
}

TEST(TovrandLookupBatch, ProgressFitsANarrowTerminal) {
  std::string input;
  for (int i = 0; i < 200'000; ++i) input += "110101000101120\n";
  const TTempFile file("narrow.txt", input);
  const TRun run = RunOnTerminal({"--batch", file.Path()}, "/dev/null", false, 20);
  EXPECT_EQ(run.exitStatus, 0);
  // Every display fits 19 columns, and the last is erased: the screen is empty.
  for (std::size_t at = 0; at < run.err.size(); at = run.err.find('\r', at + 1)) {
    const std::size_t next = run.err.find('\r', at + 1);
    EXPECT_LE((next == std::string::npos ? run.err.size() : next) - at - 1, 19u) << run.err;
  }
  EXPECT_EQ(ScreenLines(run.err), std::vector<std::string>{}) << run.err;
}

TEST(TovrandLookupBatch, MemoryDoesNotGrowWithTheLengthOfALine) {
  // One line through a pipe, written while the tool reads it; once its record is out, the tool
  // waits for more input, and its peak memory is what the line took.
  const auto peakKiB = [](std::size_t lineLength, char byte) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return -1L;
    const int err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = SpawnTool({"--batch", "--json"}, input[0], output[1], err);
    close(input[0]);
    close(output[1]);
    close(err);
    std::thread feeder([&] {
      const std::string block(std::size_t{1} << 20, byte);
      for (std::size_t written = 0; written < lineLength; written += block.size()) {
        const std::size_t size = std::min(block.size(), lineLength - written);
        if (write(input[1], block.data(), size) != static_cast<ssize_t>(size)) return;
      }
      if (write(input[1], "\n", 1) != 1) return;
    });
    char buffer[1 << 16];
    pollfd ready{output[0], POLLIN, 0};
    bool recordOut = false;
    while (!recordOut && poll(&ready, 1, 60'000) == 1) {
      const ssize_t count = read(output[0], buffer, sizeof buffer);
      if (count <= 0) break;
      recordOut = buffer[count - 1] == '\n';
    }
    const long peak = recordOut ? ProcessStatusKiB(pid, "VmHWM") : -1;
    if (!recordOut) kill(pid, SIGKILL);  // a tool that waits for the end of its input
    feeder.join();
    close(input[1]);
    close(output[0]);
    return WaitForExit(pid) == 0 ? peak : -1L;
  };
  std::signal(SIGPIPE, SIG_IGN);  // the feeder may meet a tool that has been stopped
  // A line longer than a chunk of the threads, which is read on the run's own thread as a long line
  // of any length is: the longer lines below may take no more than it.
  const long small = peakKiB(std::size_t{2} << 20, '7');
  ASSERT_GT(small, 0);
  // A control byte takes six bytes in the record: still the record is written out as it grows.
  // The two buffers of 1 MiB each and what a piece of the line adds to the output's: 4 MiB. (The
  // line of control bytes is shorter, as its record takes long under the sanitizers.)
  for (const auto& [byte, mib] : {std::pair{'7', 64}, std::pair{'\x01', 16}}) {
    const long large = peakKiB(std::size_t(mib) << 20, byte);
    ASSERT_GT(large, 0);
    EXPECT_LT(large - small, 4 * 1024) << "KiB at their peak: " << small << " for 2 MiB, " << large
                                       << " for " << mib << " MiB of byte " << int{byte};
  }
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

TEST(TovrandLookupHistory, PrintsTheNamesOfEachCodeWithAStatusAsGrepGives) {
  struct Case {
    std::vector<std::string> codes;
    std::string out;
    int exitStatus;
  };
  const Case cases[] = {
      // A 15- or 18-character TEXT is taken by its first six.
      {{"220602", "110101000101120"},
       "220602\t吉林省浑江市八道江区\t198612..199312\n"
       "220602\t吉林省白山市八道江区\t199412..200912\n"
       "220602\t吉林省白山市浑江区\t201012..current\n"
       "110101\t北京市东城区\t198012..current\n",
       0},
      {{"11010319900307803X", "110203"},
       "110103\t北京市崇文区\t198012..200912\n110203\t北京市通县\tundated\n",
       0},
      {{"999999", "110115"}, "999999\t\tnever listed\n110115\t北京市大兴区\t200112..current\n", 0},
      {{"999999"}, "999999\t\tnever listed\n", 1},
      // The code column holds the six characters as given, so that a join on it keeps them.
      {{"000000", "012345000101120"}, "000000\t\tnever listed\n012345\t\tnever listed\n", 1},
      // A code first listed in the newest list shows that list's label first.
      {{"659013"}, "659013\t新疆维吾尔自治区草湖市\t202604..current\n", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--history"};
    arguments.insert(arguments.end(), c.codes.begin(), c.codes.end());
    const TRun run = RunTool(arguments);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.codes[0];
  }
}

TEST(TovrandLookupHistory, ACodeThatIsNoneIsSaidAndNothingIsPrinted) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errContains;
  };
  const Case cases[] = {
      {{"--history"}, "no CODE given"},
      {{"--history", "110101", "1101"}, "CODE 2 ('1101') is not a region code"},
      {{"--history", "11010\xFF"}, "CODE 1 is not a region code"},
      {{"--history", "--batch", "110101"}, "--history and --batch do not go together"},
      {{"--history", "--json", "110101"}, "--json works only with --batch"},
  };
  for (const Case& c : cases) {
    const TRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitStatus, 2) << c.errContains;
    EXPECT_NE(run.err.find(c.errContains), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.errContains;
  }
}

TEST(TovrandLookupText, MessagesEscapeTheControlCharactersOfNamesAndCodes) {
  // ESC sequences that would clear the screen or set the title, LF and CR that would split or
  // overwrite the line, TAB, DEL, a C1 control and a byte that is no UTF-8: each as in a TSV cell;
  // a right-to-left override and a zero-width space that would make the name read otherwise, byte
  // by byte as a C1 control. Chinese and a backslash stay as they are, so that a name or a Windows
  // path reads as typed.
  const std::string name = "坏\x1B[2J\t\n\x7F\xC2\x9B\r\\\xFF\u200Btxt\u202E.exe";
  const std::string shown =
      "坏\\x1B[2J\\t\\n\\x7F\\xC2\\x9B\\r\\\\xFF\\xE2\\x80\\x8Btxt\\xE2\\x80\\xAE.exe";
  const TTempFile badLine(name, "1\xFF\n");
  const std::string folder = TempPath("");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--batch", badLine.Path()}, folder + shown + ":1: invalid UTF-8 at byte 2\n"},
      {{"--batch", folder + "missing" + name},
       "cannot open " + folder + "missing" + shown + ": No such file or directory\n"},
      {{"--history", "\x1B]0;\a1"},
       "CODE 1 ('\\x1B]0;\\x071') is not a region code: give six digits, or a number of 15 "
       "or 18 characters\n"},
      {{"--\x1B[31mx"}, "unknown option '--\\x1B[31mx'\nTry 'tovrand-lookup --help'.\n"},
      {{"--batch", "--part", "2\n3"},
       "--part needs a whole number from 1 on, not '2\\n3'\nTry 'tovrand-lookup --help'.\n"},
  };
  for (const Case& c : cases) {
    const TRun run = RunTool(c.arguments);
    EXPECT_EQ(run.err, "tovrand-lookup: " + c.err) << c.arguments.back();
  }
}

TEST(TovrandLookupHistory, VersionNamesBothTables) {
  const TRun run = RunTool({"--version"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("end of 1998"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1980-12 to 2026-04"), std::string::npos) << run.out;
}

}  // namespace

namespace {

// The lines of text, each without its LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(TovrandLookupGenerate, PrintsTheSameNumbersForTheSameSeedThatTheBatchFindsAtBirth) {
  const std::vector<std::string> arguments = {
      "--generate",           "2000",  "--region", "2206",   "--born",
      "19900101..1999-12-31", "--sex", "male",     "--seed", "5"};
  const TRun run = RunTool(arguments);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(RunTool(arguments).out, run.out);
  const std::vector<std::string> numbers = LinesOf(run.out);
  ASSERT_EQ(numbers.size(), 2000u);
  EXPECT_EQ(run.out.size(), 2000u * 19) << "18 characters and an LF a line";

  const TTempFile file("generated.txt", run.out);
  const TRun checked = RunTool({"--batch", "--json", file.Path()});
  const std::vector<std::string> records = LinesOf(checked.out);
  ASSERT_EQ(records.size(), numbers.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i]);
    EXPECT_EQ(numbers[i].substr(0, 4), "2206");
    EXPECT_NE(records[i].find("\"valid\":true"), std::string::npos);
    EXPECT_NE(records[i].find("\"sex\":\"male\""), std::string::npos);
    EXPECT_NE(records[i].find("\"region_dated\":\"at_birth\""), std::string::npos);
    const std::string birth = records[i].substr(records[i].find("\"birth_date\":\"") + 14, 10);
    EXPECT_GE(birth, "1990-01-01");
    EXPECT_LE(birth, "1999-12-31");
  }
}

TEST(TovrandLookupGenerate, TheCoresGoldenNumbersNoSeedAndNone) {
  // The golden numbers of the core's test for the same request.
  const TRun golden = RunTool({"--generate=5", "--born=1980-01-01..2020-12-31", "--seed=20261217"});
  EXPECT_EQ(golden.out,
            "411081200409197198\n371703202007160064\n430921199912097442\n341126199802057703\n"
            "320703200207244693\n");
  EXPECT_EQ(golden.exitStatus, 0);

  const TRun first = RunTool({"--generate", "20"});
  EXPECT_EQ(LinesOf(first.out).size(), 20u);
  EXPECT_NE(RunTool({"--generate", "20"}).out, first.out) << "a random seed without --seed";

  const TRun none = RunTool({"--generate", "0", "--region", "110101"});
  EXPECT_EQ(none.exitStatus, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "");
}

TEST(TovrandLookupGenerate, WrongOptionsAreUsageErrorsAndPrintNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--generate", "ten"},
       "--generate needs a count of numbers from 0 to 1000000000, not 'ten'"},
      {{"--generate", "1", "--born", "1990-02-30..1991-01-01"},
       "--born needs dates as YYYY-MM-DD: FROM..TO, FROM.., ..TO or one DATE, not "
       "'1990-02-30..1991-01-01'"},
      {{"--generate", "1", "--born", "1999-01-01..1990-01-01"},
       "the birth dates run backwards: 1999-01-01 comes after 1990-01-01"},
      {{"--generate", "1", "--region", "110103", "--born", "2011-01-01..2020-12-31"},
       "region code 110103 was not in force at any birth date from 2011-01-01 to 2020-12-31"},
      {{"--generate", "1", "--region", "999999"},
       "region code 999999 is in no dated list of region codes"},
      {{"--generate", "1", "--sex", "x"}, "--sex needs male or female, not 'x'"},
      {{"--generate", "1", "110101"}, "--generate takes no TEXT; a region goes with --region"},
      {{"--seed", "1", "110101"}, "--seed works only with --generate"},
  };
  for (const Case& c : cases) {
    const TRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitStatus, 2) << c.err;
    EXPECT_EQ(run.err, "tovrand-lookup: " + c.err + "\nTry 'tovrand-lookup --help'.\n");
    EXPECT_EQ(run.out, "") << c.err;
  }
  const TRun full = RunTool({"--generate", "100000", "--seed", "1"}, "/dev/null", "/dev/full");
  EXPECT_EQ(full.exitStatus, 3);
  EXPECT_EQ(full.err, "tovrand-lookup: cannot write the output: No space left on device\n");
}

}  // namespace
