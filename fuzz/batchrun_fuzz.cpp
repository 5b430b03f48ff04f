// Fuzzes the batch run as a whole: the file's bytes come through an input that hands them out in
// pieces of fuzz-chosen sizes, into a small fuzz-chosen read buffer, so that lines longer than the
// buffer are streamed and cut at every place. What the run writes must equal, byte for byte, the
// records made the plain way: the byte-order mark skipped, every line split off whole, judged
// whole and written whole, the TSV header first. Its messages must be those of its lines, and its
// exit status 1 exactly when some line is not UTF-8. With an input that fails after N bytes, the
// records are those of the complete lines before the fault, plus, for a line long enough to have
// been streamed already, its record closed with the bytes read; and the status is 2.
//
// The input: 9 bytes of settings, then the file.
//   0: bit 0 JSON, bit 1 no header, bit 2 the read fails after N bytes, bit 3 a second input
//   follows
//      (the same bytes, read to their end), so that nothing is carried from one input to the next;
//      bits 4 and 5 the fields written, one of kFieldLists; bit 6 on three threads, in chunks of
//      half the read buffer, which must change no byte
//   1: the read buffer's size - 1     2 to 4: the sizes - 1 of the pieces that reads give, in turn
//   5: whether the input would wait, one bit for each call in turn     6, 7: N, little-endian
//   8: the output chunk's size, in steps of 16 bytes
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "batch_run.h"
#include "fuzz_support.h"
#include "judge_line.h"
#include "lines.h"
#include "lookup.h"

namespace {

// The built-in table's names, made once as a batch run makes them.
const lookup::TRegionNames kBuiltInNames(lookup::BuiltInTable());

// The field lists of --fields that a run may have: every field; the text among others; error and
// reason, which need the whole line, before the text; no text.
constexpr std::string_view kFieldLists[] = {
    "text,valid,type,region_code,region,birth_date,birth_day,sex,checksum,upgraded,error,reason,"
    "expected_check,region_at_birth,region_dated,region_now",
    "valid,region_now,text,expected_check", "reason,sex,text,error", "error,birth_day"};

// The writer of the plain way for the form and the list of kFieldLists.
const cli::TRecordWriter& WriterOf(bool json, std::size_t list) {
  static const auto make = [](bool json, std::size_t list) {
    return std::make_unique<cli::TRecordWriter>(kBuiltInNames, json,
                                                cli::ReadFieldList(kFieldLists[list]).fields);
  };
  static const std::unique_ptr<cli::TRecordWriter> writers[2][4] = {
      {make(false, 0), make(false, 1), make(false, 2), make(false, 3)},
      {make(true, 0), make(true, 1), make(true, 2), make(true, 3)}};
  return *writers[json][list];
}

using fuzz::Expect;

constexpr std::size_t kSettingsSize = 9;

struct TSettings {
  bool json = false;
  bool header = true;
  bool fails = false;
  bool twice = false;
  bool threads = false;
  std::size_t fieldList = 0;  // in kFieldLists
  std::size_t readSize = 1;
  std::size_t pieces[3] = {1, 1, 1};
  std::uint8_t waits = 0;
  std::size_t failAfter = 0;
  std::size_t outputChunk = 1;
};

TSettings SettingsOf(std::string_view bytes) {
  const auto byte = [&](std::size_t i) -> std::size_t {
    return static_cast<unsigned char>(bytes[i]);
  };
  TSettings settings;
  settings.json = byte(0) & 1;
  settings.header = !(byte(0) & 2);
  settings.fails = byte(0) & 4;
  settings.twice = byte(0) & 8;
  settings.fieldList = byte(0) >> 4 & 3;
  settings.threads = byte(0) & 64;
  settings.readSize = byte(1) + 1;
  for (std::size_t i = 0; i < 3; ++i) settings.pieces[i] = byte(2 + i) + 1;
  settings.waits = static_cast<std::uint8_t>(byte(5));
  settings.failAfter = byte(6) | byte(7) << 8;
  settings.outputChunk = byte(8) * 16 + 1;
  return settings;
}

// Hands out bytes in the settings' pieces, then ends, or, when it fails, gives EIO from byte
// failAfter on (or at the end, if that comes first) and keeps giving it.
class TPiecewiseInput : public cli::TInput {
 public:
  TPiecewiseInput(std::string_view bytes, const TSettings& settings, bool fails)
      : bytes_(fails ? bytes.substr(0, settings.failAfter) : bytes),
        settings_(settings),
        fails_(fails) {}

  cli::TReadResult Read(char* buffer, std::size_t size) override {
    Expect(size > 0, "the run asks for at least one byte");
    if (at_ == bytes_.size()) return {0, fails_ ? EIO : 0};
    const std::size_t piece = settings_.pieces[reads_++ % 3];
    const std::size_t count = std::min({size, piece, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return {count, 0};
  }
  bool WouldWait() override { return settings_.waits >> (waitCalls_++ % 8) & 1; }

 private:
  std::string_view bytes_;
  const TSettings& settings_;
  bool fails_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
  std::size_t waitCalls_ = 0;
};

class TStringSink : public cli::TSink {
 public:
  int Write(std::string_view bytes) override {
    written += bytes;
    return 0;
  }
  std::string written;
};

// What a run should give.
struct TExpected {
  std::string out;
  std::string err;
  int status = cli::kExitOk;
};

// The message line of the run about text.
std::string Message(std::string_view text) {
  return std::string(cli::kProgramName) + ": " + std::string(text) + "\n";
}

// Adds the record of line, judged whole, and the message of a line that is no text.
void AddRecord(TExpected& expected, std::string_view line, const std::string& name,
               std::size_t lineNumber, const TSettings& settings, bool cutShort) {
  lookup::TLineRecord record;
  lookup::JudgeLine(line, kBuiltInNames, record);
  if (!record.error.empty()) {
    expected.err += Message(name + ":" + std::to_string(lineNumber) + ": " + record.error);
    expected.status = std::max(expected.status, cli::kExitBadText);
  } else if (cutShort) {
    record.error = "cut short by a read error";
  }
  WriterOf(settings.json, settings.fieldList).Append(expected.out, record);
}

// Adds what checking one input should give: all of bytes, or, when it fails, what comes before
// byte failAfter.
void AddInput(TExpected& expected, std::string_view bytes, const std::string& name,
              const TSettings& settings, bool fails) {
  const std::string_view read = fails ? bytes.substr(0, settings.failAfter) : bytes;
  const std::string_view afterMark = read.substr(cli::ByteOrderMarkLength(read));
  std::size_t lineNumber = 0;
  const std::size_t used = cli::ForEachLine(afterMark, !fails, [&](std::string_view line) {
    AddRecord(expected, line, name, ++lineNumber, settings, false);
  });
  if (!fails) return;
  // A line that filled the read buffer has its record begun; the fault closes it.
  const std::string_view partial = afterMark.substr(used);
  if (partial.size() >= std::max(settings.readSize, lookup::kLongestPossibleNumber + 2)) {
    AddRecord(expected, partial, name, ++lineNumber, settings, true);
  }
  expected.err += Message("cannot read " + name + ": " + std::strerror(EIO));
  expected.status = std::max(expected.status, cli::kExitUsageOrRead);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::BytesOf(data, size);
  if (input.size() < kSettingsSize) return -1;  // not worth keeping in the corpus
  const TSettings settings = SettingsOf(input);
  const std::string_view file = input.substr(kSettingsSize);

  cli::TBatchOptions options;
  options.json = settings.json;
  options.header = settings.header;
  options.readSize = settings.readSize;
  options.outputChunk = settings.outputChunk;
  options.fields = cli::ReadFieldList(kFieldLists[settings.fieldList]).fields;
  options.jobs = settings.threads ? 3 : 1;
  options.chunkSize = settings.readSize / 2 + 1;
  TStringSink out;
  TStringSink err;
  cli::TBatchRun run(options, lookup::BuiltInTable(), out, err);
  TExpected expected;
  if (!settings.json && settings.header) expected.out += cli::TsvHeader(options.fields);

  TPiecewiseInput first(file, settings, settings.fails);
  run.Check(first, "first.txt");
  AddInput(expected, file, "first.txt", settings, settings.fails);
  if (settings.twice) {
    TPiecewiseInput second(file, settings, false);
    run.Check(second, "second.txt");
    AddInput(expected, file, "second.txt", settings, false);
  }
  const int status = run.Finish();

  Expect(out.written == expected.out, "the output is the records of the lines, each judged whole");
  Expect(err.written == expected.err, "the messages are those of the lines and the read error");
  Expect(status == expected.status,
         "the status is 2 after a read error, else 1 exactly for a line not UTF-8");
  return 0;
}
