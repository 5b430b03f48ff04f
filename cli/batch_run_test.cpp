#include "batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "LineTable.h"
#include "fake_io.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

const TLineTable kTable{u"110000\t北京市", u"110101\t北京市东城区"};

struct TRunResult {
  std::string out;
  std::string err;
  int status = -1;
};

// Checks bytes as one input named "in.txt", read at most piece bytes at a time.
TRunResult RunOver(const std::string& bytes, cli::TBatchOptions options, std::size_t piece) {
  cli::TFakeSink out;
  cli::TFakeSink err;
  cli::TBatchRun run(options, kTable, out, err);
  cli::TFakeInput in(bytes, piece);
  run.Check(in, "in.txt");
  const int status = run.Finish();
  return {out.written, err.written, status};
}

cli::TBatchOptions Options(bool json, std::size_t readSize = std::size_t{1} << 20,
                           std::string_view fields = "") {
  cli::TBatchOptions options;
  options.json = json;
  options.readSize = readSize;
  if (!fields.empty()) options.fields = cli::ReadFieldList(fields).fields;
  options.outputChunk = 100;  // several writes even for small inputs
  return options;
}

// Long lines whose UTF-8 sequences, CRs and bad bytes fall on every cut of a small read buffer.
std::string LongLinesInput() {
  const std::string sevens(200, '7');
  std::string mixed;
  for (int i = 0; i < 12; ++i)
    mixed +=
        "中\xF0\x9F\x98\x80"
        "a\t\"\\\xC2\x85\x01\r";
  return "\xEF\xBB\xBF" + sevens + "\n" + "110101000101120\r\n" + mixed + "\r\n" + sevens +
         "\xE4\xB8"
         "a" +
         sevens + "\xFF\n" +  // bad bytes far into a long line
         std::string(63, '1') + "\r\r\n" + "11010519491231002X\n" + "\xE4\xB8\xAD" +
         std::string(150, 'x') + "\xE4\xB8\n" +  // cut short at its end
         sevens + "\r";                          // last line, no LF: its CR is part of it
}

TEST(BatchRun, LongLinesGiveTheSameRecordsStreamedAsWhole) {
  const std::string input = LongLinesInput();
  // All fields; the text among others; error and reason, which need the whole line, before it;
  // no text at all.
  for (const std::string_view fields :
       {"", "valid,text,reason", "reason,type,text,error", "error,text", "reason,valid"}) {
    for (const bool json : {true, false}) {
      const TRunResult whole =
          RunOver(input, Options(json, std::size_t{1} << 20, fields), input.size());
      ASSERT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), json ? 8 : 9);
      ASSERT_NE(whole.err.find("in.txt:4: invalid UTF-8 at byte 201"), std::string::npos)
          << whole.err;
      for (const std::size_t readSize : {64, 65, 67, 100, 129}) {
        for (const std::size_t piece : {1, 3, 64, 1000}) {
          const TRunResult streamed = RunOver(input, Options(json, readSize, fields), piece);
          const std::string what = "fields " + std::string(fields) + ", json " +
                                   std::to_string(json) + ", buffer " + std::to_string(readSize) +
                                   ", pieces of " + std::to_string(piece);
          EXPECT_EQ(streamed.out, whole.out) << what;
          EXPECT_EQ(streamed.err, whole.err) << what;
          EXPECT_EQ(streamed.status, 1) << what;
        }
      }
    }
  }
}

// Checks each of inputs in turn, as in1.txt, in2.txt and so on, each read at most piece bytes at
// a time and ending with error; an input "-" cannot be opened.
TRunResult RunOverAll(const std::vector<std::string>& inputs, const cli::TBatchOptions& options,
                      std::size_t piece, int error) {
  cli::TFakeSink out;
  cli::TFakeSink err;
  cli::TBatchRun run(options, kTable, out, err);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string name = "in" + std::to_string(i + 1) + ".txt";
    if (inputs[i] == "-") {
      run.CannotOpen(name, ENOENT);
      continue;
    }
    cli::TFakeInput in(inputs[i], piece, error);
    run.Check(in, name);
  }
  const int status = run.Finish();
  return {out.written, err.written, status};
}

// Short lines of every kind, many of them: valid and invalid numbers, bad bytes, NUL, CR, CRLF,
// blank and empty lines, a mark inside the input, and now and then a line longer than a chunk.
std::string ManyShortLines() {
  const std::string kinds[] = {"110101000101120",
                               "11010519491231002X",
                               "110105194912310021",
                               "1\xFF2",
                               std::string("11010\0", 7),
                               "110101000101120\r",
                               "",
                               " 110101000101120 ",
                               "\xEF\xBB\xBF"
                               "110101000101120",
                               "中文\r\r",
                               "\xE4\xB8"};
  std::string lines;
  for (int i = 0; i < 300; ++i) {
    lines += kinds[i % std::size(kinds)];
    if (i % 97 == 50) lines += std::string(1500, '7') + "\xFF";
    lines += '\n';
  }
  return lines;
}

TEST(BatchRun, ThreadsGiveTheBytesOfOneThread) {
  const std::string many = ManyShortLines();
  const std::vector<std::string> inputs = {
      many, LongLinesInput(), "", "\xEF\xBB\xBF", "\xEF\xBB", "\n\n", "x", "\xEF\xBB\xBF" + many};
  struct Form {
    bool json;
    std::string_view fields;
    std::uint64_t part;
  };
  const Form forms[] = {
      {false, "", 1}, {true, "", 1}, {false, "reason,text,valid", 2}, {true, "valid,region", 1}};
  for (const Form& form : forms) {
    cli::TBatchOptions options = Options(form.json, 300, form.fields);
    options.part = form.part;
    for (const int error : {0, EIO}) {
      // Each input alone, and all of them in one run, one that cannot be opened among them.
      std::vector<std::vector<std::string>> runs;
      for (const std::string& input : inputs) runs.push_back({input});
      runs.push_back(inputs);
      runs.back().insert(runs.back().begin() + 2, "-");
      for (const std::vector<std::string>& run : runs) {
        options.jobs = 1;
        const TRunResult one = RunOverAll(run, options, 1000, error);
        for (const unsigned jobs : {2, 5}) {
          for (const std::size_t chunkSize : {64, 4096}) {
            for (const std::size_t piece : {1, 1000}) {
              options.jobs = jobs;
              options.chunkSize = chunkSize;
              const TRunResult threads = RunOverAll(run, options, piece, error);
              const std::string what =
                  "inputs " + std::to_string(run.size()) + " first of " +
                  std::to_string(run[0].size()) + " bytes, json " + std::to_string(form.json) +
                  ", fields " + std::string(form.fields) + ", read error " + std::to_string(error) +
                  ", jobs " + std::to_string(jobs) + ", chunk " + std::to_string(chunkSize) +
                  ", pieces of " + std::to_string(piece);
              ASSERT_EQ(threads.out, one.out) << what;
              ASSERT_EQ(threads.err, one.err) << what;
              ASSERT_EQ(threads.status, one.status) << what;
            }
          }
        }
      }
    }
  }
}

TEST(BatchRun, ALineOfManyBuffersGivesTheRecordOfTheWholeLine) {
  // Han characters, control and bad bytes across every cut of the read buffer, of the slices in
  // which a long line is escaped and of those in which it is kept when reason comes before text.
  std::string line;
  while (line.size() < 1'200'000) line += "中\x01\xFF" + std::string(line.size() % 7, 'a');
  for (const std::string_view fields : {"", "reason,text,valid"}) {
    for (const bool json : {true, false}) {
      const cli::TBatchOptions options = Options(json, 300'000, fields);
      const lookup::TRegionNames regionNames(kTable);
      lookup::TLineRecord record;
      lookup::JudgeLine(line, regionNames, record);
      std::string expected = json ? "" : cli::TsvHeader(options.fields);
      cli::TRecordWriter(regionNames, json, options.fields).Append(expected, record);
      const TRunResult run = RunOver(line + "\n", options, 100'000);
      EXPECT_EQ(run.out, expected) << "json " << json << ", fields " << fields;
      EXPECT_EQ(run.err, "tovrand-lookup: in.txt:1: invalid UTF-8 at byte 5\n");
    }
  }
}

TEST(BatchRun, AReadErrorJudgesNoPartialLine) {
  cli::TFakeSink out;
  cli::TFakeSink err;
  cli::TBatchRun run(Options(true, 64), kTable, out, err);
  // A short line cut by the fault has no record; a long one ends the record it has begun.
  cli::TFakeInput shortCut("110101000101120\n1101010001", 5, EIO);
  run.Check(shortCut, "short.txt");
  cli::TFakeInput longCut(std::string(100, '7'), 7, EIO);
  run.Check(longCut, "long.txt");
  cli::TFakeInput badCut("\xFF" + std::string(99, '7'), 7, EIO);
  run.Check(badCut, "bad.txt");
  cli::TFakeInput after("110101000101120\n", 100);
  run.Check(after, "after.txt");
  EXPECT_EQ(run.Finish(), cli::kExitUsageOrRead);

  const std::string record15 =
      "{\"text\":\"110101000101120\",\"valid\":true,\"type\":\"idnum15\",\"region_code\":"
      "\"110101\","
      "\"region\":\"北京市东城区\",\"birth_date\":\"1900-01-01\",\"birth_day\":2,\"sex\":"
      "\"female\","
      "\"checksum\":\"none\",\"upgraded\":\"110101190001011201\","
      "\"region_at_birth\":\"北京市东城区\",\"region_dated\":\"at_birth\",\"region_now\":"
      "\"北京市东城区\"}\n";
  EXPECT_EQ(
      out.written,
      record15 + "{\"text\":\"" + std::string(100, '7') +  // what came before the fault
          "\",\"valid\":false,\"error\":\"cut short by a read error\",\"reason\":\"length\"}\n" +
          "{\"text\":\"\xEF\xBF\xBD" + std::string(99, '7') +  // no text already
          "\",\"valid\":false,\"error\":\"invalid UTF-8 at byte 1\",\"reason\":\"encoding\"}\n" +
          record15);
  const std::string readError = std::strerror(EIO);
  EXPECT_EQ(err.written, "tovrand-lookup: cannot read short.txt: " + readError +
                             "\ntovrand-lookup: cannot read long.txt: " + readError +
                             "\ntovrand-lookup: bad.txt:1: invalid UTF-8 at byte 1"
                             "\ntovrand-lookup: cannot read bad.txt: " +
                             readError + "\n");
}

TEST(BatchRun, AFailedWriteStopsTheRunAtOnce) {
  struct Case {
    int error;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {ENOSPC, cli::kExitWriteFailed,
       "tovrand-lookup: cannot write the output: "s + std::strerror(ENOSPC) + "\n"},
      {EPIPE, cli::kExitOutputClosed, ""},  // the reader has gone: quiet, as a filter in a pipe
  };
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "110101000101120\n";
  for (const Case& c : cases) {
    for (const unsigned jobs : {1, 4}) {
      cli::TFakeSink out;
      out.error = c.error;
      cli::TFakeSink err;
      cli::TBatchOptions options = Options(false);
      options.jobs = jobs;
      options.chunkSize = 64;
      cli::TBatchRun run(options, kTable, out, err);
      cli::TFakeInput in(input, 16);
      run.Check(in, "in.txt");
      EXPECT_TRUE(run.Stopped());
      // On threads, no more than the chunks in hand, two a thread of four reads each.
      EXPECT_LT(in.reads, 20 + 8 * static_cast<int>(jobs))
          << "reading went on after the failed write, jobs " << jobs;
      EXPECT_EQ(run.Finish(), c.status);
      EXPECT_EQ(out.writes, 1);
      EXPECT_EQ(err.written, c.err);
    }
  }
}

TEST(BatchRun, ALinesMessageComesOnceItsRecordIsWrittenAndNeverAfterAFailedWrite) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "1\xFF\n";
  std::string screen;
  cli::TFakeSink out;
  out.error = ENOSPC;
  out.failAt = 2;
  out.screen = &screen;
  cli::TFakeSink err;
  err.screen = &screen;
  cli::TBatchRun run(Options(true), kTable, out, err);
  cli::TFakeInput in(input, input.size());
  run.Check(in, "in.txt");
  EXPECT_EQ(run.Finish(), cli::kExitWriteFailed);
  // Each record has 80 bytes or so: two lines fill the first write of 100, two more the failed
  // one, whose lines are never named.
  const std::string record =
      "{\"text\":\"1\xEF\xBF\xBD\",\"valid\":false,\"error\":\"invalid UTF-8 at byte 2\","
      "\"reason\":\"encoding\"}\n";
  EXPECT_EQ(screen, record + record +
                        "tovrand-lookup: in.txt:1: invalid UTF-8 at byte 2\n"
                        "tovrand-lookup: in.txt:2: invalid UTF-8 at byte 2\n"
                        "tovrand-lookup: cannot write the output: "s +
                        std::strerror(ENOSPC) + "\n");
}

TEST(BatchRun, WritesOutWhatItHasBeforeAReadThatWouldWait) {
  for (const bool wouldWait : {true, false}) {
    for (const unsigned jobs : {1, 3}) {
      cli::TFakeSink out;
      cli::TFakeSink err;
      cli::TBatchOptions options = Options(true);
      options.outputChunk = cli::TBufferedOutput::kChunk;
      options.jobs = jobs;
      cli::TBatchRun run(options, kTable, out, err);
      cli::TFakeInput in("110101000101120\n110101000101120\n", 16);
      in.wouldWait = wouldWait;
      // Checks one line per read; the second read finds the first record written only when it would
      // wait.
      run.Check(in, "slow");
      const std::size_t writesBeforeFinish = static_cast<std::size_t>(out.writes);
      EXPECT_EQ(run.Finish(), cli::kExitOk);
      EXPECT_EQ(writesBeforeFinish, wouldWait ? 2u : 0u)
          << "would wait: " << wouldWait << ", jobs " << jobs;
      EXPECT_EQ(std::count(out.written.begin(), out.written.end(), '\n'), 2);
    }
  }
}

TEST(BatchRun, HeaderOnlyWhenAsked) {
  cli::TBatchOptions options = Options(false);
  EXPECT_EQ(RunOver("", options, 10).out, cli::TsvHeader());
  options.header = false;
  EXPECT_EQ(RunOver("", options, 10).out, "");
  EXPECT_EQ(RunOver("x\n", options, 10).out, "x\tfalse\t\t\t\t\t\t\t\t\t\tlength\t\t\t\t\n");
}

TEST(BatchRun, APartAfterTheFirstHasNoHeaderAndKeepsAByteOrderMark) {
  // An input cut at line ends, where a line after the first begins with a mark, as "cat a b" makes
  // when b was saved with one: the parts in order give what the whole input gives.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string whole = mark + "110101000101120\n" + mark + "11010519491231002X\n1\n";
  const std::size_t cut = whole.find('\n') + 1;
  for (const bool json : {false, true}) {
    cli::TBatchOptions options = Options(json);
    const std::string oneRun = RunOver(whole, options, 7).out;
    std::string parts = RunOver(whole.substr(0, cut), options, 7).out;
    options.part = 2;
    parts += RunOver(whole.substr(cut), options, 7).out;
    EXPECT_EQ(parts, oneRun) << "json " << json;
    // The mark inside the input is a character of its line, which is then too long.
    const std::string marked =
        mark + "11010519491231002X" + (json ? "\",\"valid\":false" : "\tfalse");
    EXPECT_NE(oneRun.find(marked), std::string::npos) << "json " << json;
  }
}

TEST(BatchRun, TheProgressDisplayIsErasedBeforeOutputToATerminal) {
  std::string input;
  for (int i = 0; i < 100; ++i) input += "110101000101120\n";
  for (const std::size_t outColumns : {0, 80}) {
    std::string screen;
    cli::TFakeSink out;
    out.screen = &screen;
    out.columns = outColumns;
    cli::TFakeSink err;
    err.screen = &screen;
    err.columns = 12;
    cli::TBatchOptions options = Options(false, 64);
    options.progress = true;
    cli::TBatchRun run(options, kTable, out, err);
    cli::TFakeInput in(input, 64);
    run.Check(in, "in.txt");
    EXPECT_EQ(run.Finish(), cli::kExitOk);
    // The first display comes with the first read, cut to fit 11 columns: "64 B, 12.3 M lines/s"
    // loses its rate. On a terminal, the next records come after it is erased.
    const std::size_t shown = screen.find("\r64 B");
    ASSERT_NE(shown, std::string::npos) << screen;
    EXPECT_EQ(screen.substr(shown + 5, 6), outColumns > 0 ? "\r    \r" : "110101") << screen;
  }
}

TEST(Messages, AMessageErasesTheProgressDisplay) {
  cli::TFakeSink err;
  cli::TMessages messages(err);
  messages.EraseProgress();  // none shown: nothing to erase
  messages.ShowProgress("abc");
  messages.ShowProgress("a");
  messages.WriteMessage("m");
  messages.EraseProgress();
  EXPECT_EQ(err.written,
            "\rabc"
            "\ra  "
            "\r   \r"
            "tovrand-lookup: m\n");
}

}  // namespace

namespace {

cli::TBatchOptions CsvOptions(std::string_view fields, std::string column = "", bool json = false) {
  cli::TBatchOptions options = Options(json, 7, fields);
  options.csv = true;
  options.column = std::move(column);
  options.longestCsvRow = 40;
  return options;
}

TEST(BatchRunCsv, WritesEachRowsCellsAndItsRecordAndNeverShiftsABadRow) {
  struct TCase {
    std::string bytes;
    cli::TBatchOptions options;
    std::string out;
    std::string err;
    int status;
  };
  const std::string input =
      "\xEF\xBB\xBF"
      "name;id\r\n\"Li, \"\"X\"\"\";110101000101120\r\n\r\n"
      "a;110101000101121;extra\r\n\"two\nlines\";\"12\"\n";
  const TCase cases[] = {
      {input,
       [] {
         auto o = CsvOptions("valid,reason,error", "id");
         o.delimiter = ';';
         return o;
       }(),
       "name,id,valid,reason,error\n"
       "\"Li, \"\"X\"\"\",110101000101120,true,,\n"
       ",,false,row,3 cells where the header has 2\n"
       "\"two\nlines\",12,false,length,\n",
       "tovrand-lookup: in.txt: row 4: 3 cells where the header has 2\n", 1},
      {input,
       [] {
         auto o = CsvOptions("text,reason", "2", true);
         o.delimiter = ';';
         return o;
       }(),
       "{\"row\":2,\"text\":\"110101000101120\"}\n"
       "{\"row\":4,\"text\":\"a;110101000101121;extra\",\"reason\":\"row\"}\n"
       "{\"row\":5,\"text\":\"12\",\"reason\":\"length\"}\n",
       "tovrand-lookup: in.txt: row 4: 3 cells where the header has 2\n", 1},
      // An unclosed quote runs to the end of the input; a row too long to keep is read past.
      {"id\n110101000101120\n\"" + std::string(50, '1') + "\"\n\"12\n", CsvOptions("text,error"),
       "id,text,error\n110101000101120,110101000101120,\n"
       ",,a row longer than 40 bytes\n"
       ",\"\"\"12\n\",a quote not closed before the end of the input\n",
       "tovrand-lookup: in.txt: row 3: a row longer than 40 bytes\n"
       "tovrand-lookup: in.txt: row 4: a quote not closed before the end of the input\n",
       1},
      {"a,b\n1,2\n", CsvOptions("valid"), "",
       "tovrand-lookup: in.txt: which column holds the numbers? Name it with --column NAME or "
       "--column N: the columns are a, b\n",
       2},
      {"a,b\n1,2\n", CsvOptions("valid", "c"), "",
       "tovrand-lookup: in.txt: no column 'c': the columns are a, b\n", 2},
      {"a,b\n1,2\n", CsvOptions("valid", "3"), "",
       "tovrand-lookup: in.txt: no column 3: the columns are a, b\n", 2},
  };
  for (const TCase& c : cases) {
    for (const std::size_t piece : {1, 5, 1000}) {
      const TRunResult result = RunOver(c.bytes, c.options, piece);
      EXPECT_EQ(result.out, c.out) << c.bytes << " piece " << piece;
      EXPECT_EQ(result.err, c.err) << c.bytes;
      EXPECT_EQ(result.status, c.status) << c.bytes;
    }
  }
}

TEST(BatchRunCsv, WritesTheHeaderRowOfTheFirstInputOnly) {
  cli::TFakeSink out;
  cli::TFakeSink err;
  cli::TBatchRun run(CsvOptions("valid"), kTable, out, err);
  for (const char* bytes : {"id\n110101000101120\n", "id\n1\n"}) {
    cli::TFakeInput in(bytes, 3);
    run.Check(in, "in.csv");
  }
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_EQ(out.written, "id,valid\n110101000101120,true\n1,false\n");
}

}  // namespace
