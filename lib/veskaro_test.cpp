// libveskaro against the command-line tool it shares its core with: every field of every line of
// a mix as `tovrand-lookup --batch` writes it, the column calls against the one-number call, many
// threads at once, the history against --history and the test numbers against --generate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "VeskaroColumns.h"
#include "ascidnum.h"
#include "escape.h"
#include "veskaro.h"

namespace {

using testsupport::TColumns;

using namespace std::string_literals;

// What a file holds.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// What tovrand-lookup with the arguments writes to its standard output and error, and its status.
struct TRun {
  std::string output;
  std::string errors;
  int status;
};
TRun RunTool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TOVRAND_LOOKUP_PATH);
  char outputPath[] = "/tmp/veskaro_test_out.XXXXXX";
  char errorPath[] = "/tmp/veskaro_test_err.XXXXXX";
  const int output = mkstemp(outputPath);
  const int errors = mkstemp(errorPath);
  const int status = WaitForExit(StartProcess(arguments, {-1, output, errors}));
  close(output);
  close(errors);
  TRun run{FileText(outputPath), FileText(errorPath), status};
  std::remove(outputPath);
  std::remove(errorPath);
  return run;
}

// The lines of text, each without its LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The batch's records of lines, one TSV line each after the header.
std::vector<std::string> BatchRecords(const std::vector<std::string>& lines) {
  char path[] = "/tmp/veskaro_test_in.XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  {
    std::ofstream file(path, std::ios::binary);
    for (const std::string& line : lines) file << line << '\n';
  }
  const TRun run = RunTool({"--batch", "--no-header", "--no-progress", path});
  std::remove(path);
  // 1 says that some lines are not UTF-8, as the mix has them.
  EXPECT_EQ(run.status, 1) << run.errors;
  return LinesOf(run.output);
}

// The first 17 digits with their check character. WithCheck("11010519491231002") ==
// "11010519491231002X".
std::string WithCheck(const std::string& digits17) {
  std::u16string text(digits17.begin(), digits17.end());
  text += u'0';
  return digits17 + static_cast<char>(ascidnum::CalcCheckCode(text));
}

std::string TextOf(veskaro_string text) {
  return text.data == nullptr ? std::string() : std::string(text.data, text.size);
}

std::string TsvCell(std::string_view bytes) {
  std::string cell;
  cli::AppendTsvCell(cell, bytes);
  return cell;
}

std::string NameOrEmpty(const char* name) { return name == nullptr ? "" : name; }

std::string IntegerOrEmpty(std::int32_t value) {
  return value == VESKARO_MISSING_INT ? "" : std::to_string(value);
}

// The record as the batch's TSV line: what a binding makes of the fields.
std::string TsvLine(const veskaro_record& record) {
  char code[16] = "";
  if (record.region_code != VESKARO_MISSING_INT)
    std::snprintf(code, sizeof code, "%06d", record.region_code);
  char date[11] = "";
  veskaro_format_birth_date(&record, date);
  const std::string expected =
      record.expected_check == 0 ? "" : std::string(1, record.expected_check);
  const std::string cells[] = {
      TsvCell(TextOf(record.text)),
      record.valid ? "true" : "false",
      NameOrEmpty(veskaro_type_name(record.type)),
      code,
      TsvCell(TextOf(record.region)),
      date,
      IntegerOrEmpty(record.birth_day),
      NameOrEmpty(veskaro_sex_name(record.sex)),
      NameOrEmpty(veskaro_checksum_name(record.checksum)),
      record.upgraded,
      TsvCell(record.error),
      NameOrEmpty(veskaro_reason_name(record.reason)),
      expected,
      TextOf(record.region_at_birth),
      NameOrEmpty(veskaro_dated_name(record.region_dated)),
      TextOf(record.region_now),
  };
  std::string line = cells[0];
  for (std::size_t i = 1; i < std::size(cells); ++i) line += "\t" + cells[i];
  return line;
}

// Lines that reach every field and every way of being invalid, then a random mix of numbers of
// many region codes and birth dates, valid and not.
std::vector<std::string> MixOfLines() {
  std::vector<std::string> lines = {
      "11010519491231002X",
      "11010519491231002x",
      "110105194912310021",
      "110101000101120",
      "110101000230120",
      "1101011990030780",
      "",
      "   ",
      "11010A199003078031",
      "１１０１０５１９４９１２３１００２X",
      "11\xFF",
      "\xC3",
      "\xE4\xB8",
      "a\tb\\c",
      "1101051949\r1231002X",
      "110105\0"s
      "19491231002X",
      "\xEF\xBB\xBF"
      "11010519491231002X",
      std::string(100, '1'),
      std::string(70, '1') + "\xFF",
      std::string(60, '1') + "\xC3\xA9",
      WithCheck("11011519950601001"),  // a code made after the birth: later
      WithCheck("11010320120101001"),  // a code ended before the birth: earlier
      WithCheck("11020119900101001"),  // a code known only without dates
      WithCheck("99999919900101001"),  // a code in no list
      WithCheck("00000000010101001"),  // the first year
      WithCheck("12345699991231001"),  // the last day
      WithCheck("22060219870101001"),
      WithCheck("22060220150101002"),
  };
  std::string han18;
  for (int i = 0; i < 18; ++i) han18 += "中";
  lines.push_back(han18);  // 54 bytes: 18 characters, none a digit
  lines.push_back(han18 + "1");
  std::string emoji9;
  for (int i = 0; i < 9; ++i) emoji9 += "\xF0\x9F\x98\x80";
  lines.push_back(emoji9);  // 18 UTF-16 code units in 36 bytes

  std::mt19937 random(20130320);
  const auto digits = [&random](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 3000; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%04u%02u%02u", 1900 + static_cast<unsigned>(random() % 126),
                  1 + static_cast<unsigned>(random() % 12),
                  1 + static_cast<unsigned>(random() % 31));
    const std::string code = std::to_string(110000 + random() % 550000);
    std::string number = WithCheck(code + date + digits(3));
    switch (random() % 5) {
      case 0: number[17] = static_cast<char>('0' + random() % 10); break;  // often a wrong check
      case 1: number = code + std::string(date + 2) + digits(3); break;    // 15 characters
      default: break;
    }
    lines.push_back(number);
  }
  return lines;
}

// The lines one after the other, with Arrow's offsets.
struct TBuffer {
  explicit TBuffer(const std::vector<std::string>& lines) : offsets{0} {
    for (const std::string& line : lines) {
      data += line;
      offsets.push_back(static_cast<std::int64_t>(data.size()));
    }
  }
  std::string data;
  std::vector<std::int64_t> offsets;
};

TEST(Libveskaro, EveryFieldIsTheBatchs) {
  const std::vector<std::string> lines = MixOfLines();
  const std::vector<std::string> batch = BatchRecords(lines);
  ASSERT_EQ(batch.size(), lines.size());

  const TBuffer buffer(lines);
  const std::vector<std::int32_t> offsets32(buffer.offsets.begin(), buffer.offsets.end());
  std::vector<const char*> texts;
  std::vector<std::size_t> sizes;
  for (const std::string& line : lines) {
    texts.push_back(line.data());
    sizes.push_back(line.size());
  }
  TColumns fromTexts(lines.size()), fromBuffer(lines.size()), fromBuffer32(lines.size());
  const veskaro_columns textsColumns = fromTexts.Pointers();
  const veskaro_columns bufferColumns = fromBuffer.Pointers();
  const veskaro_columns buffer32Columns = fromBuffer32.Pointers();
  ASSERT_EQ(veskaro_check_texts(texts.data(), sizes.data(), lines.size(), &textsColumns),
            VESKARO_OK);
  ASSERT_EQ(
      veskaro_check_buffer(buffer.data.data(), buffer.offsets.data(), lines.size(), &bufferColumns),
      VESKARO_OK);
  ASSERT_EQ(
      veskaro_check_buffer32(buffer.data.data(), offsets32.data(), lines.size(), &buffer32Columns),
      VESKARO_OK);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    veskaro_record record{};
    record.size = sizeof record;
    ASSERT_EQ(veskaro_check(lines[i].data(), lines[i].size(), &record), VESKARO_OK);
    EXPECT_EQ(TsvLine(record), batch[i]) << "line " << i + 1;
    const veskaro_string text{lines[i].data(), lines[i].size()};
    EXPECT_EQ(TsvLine(fromTexts.Row(i, text)), batch[i]) << "line " << i + 1 << " from texts";
    EXPECT_EQ(TsvLine(fromBuffer.Row(i, text)), batch[i]) << "line " << i + 1 << " from a buffer";
    EXPECT_EQ(TsvLine(fromBuffer32.Row(i, text)), batch[i]) << "line " << i + 1 << " 32-bit";
  }
}

// The batch's column names are the library's field names, in the same order.
TEST(Libveskaro, FieldNamesAreTheBatchColumns) {
  const TRun run = RunTool({"--batch", "--no-progress", "/dev/null"});
  std::string names;
  for (int field = 0; field < VESKARO_FIELD_COUNT; ++field)
    names += (field == 0 ? "" : "\t") +
             std::string(veskaro_field_name(static_cast<veskaro_field>(field)));
  EXPECT_EQ(run.output, names + "\n");
}

// Only the arrays given are written, each as with all of them.
TEST(Libveskaro, OnlyTheFieldsAskedForAreWritten) {
  const std::vector<std::string> lines = {"11010519491231002X", "110101000101120", "11\xFF", "x"};
  const TBuffer buffer(lines);
  TColumns all(lines.size());
  const veskaro_columns allColumns = all.Pointers();
  ASSERT_EQ(
      veskaro_check_buffer(buffer.data.data(), buffer.offsets.data(), lines.size(), &allColumns),
      VESKARO_OK);
  std::vector<std::int32_t> birthDay(lines.size(), 7);
  std::vector<char> upgraded(18 * lines.size(), 'u');
  std::vector<veskaro_string> regionNow(lines.size());
  veskaro_columns some{};
  some.size = sizeof some;
  some.birth_day = birthDay.data();
  some.upgraded = upgraded.data();
  some.region_now = regionNow.data();
  ASSERT_EQ(veskaro_check_buffer(buffer.data.data(), buffer.offsets.data(), lines.size(), &some),
            VESKARO_OK);
  EXPECT_EQ(birthDay, all.birthDay);
  EXPECT_EQ(upgraded, all.upgraded);
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(TextOf(regionNow[i]), TextOf(all.regionNow[i]));
}

// Threads that check the same column at once each get the answer of one thread alone.
TEST(Libveskaro, ManyThreadsAtOnce) {
  std::vector<std::string> lines = MixOfLines();
  const TBuffer buffer(lines);
  TColumns alone(lines.size());
  const veskaro_columns aloneColumns = alone.Pointers();
  ASSERT_EQ(
      veskaro_check_buffer(buffer.data.data(), buffer.offsets.data(), lines.size(), &aloneColumns),
      VESKARO_OK);

  constexpr int kThreads = 8;
  std::vector<TColumns> results(kThreads, TColumns(lines.size()));
  std::vector<veskaro_status> statuses(kThreads, VESKARO_ERROR_INTERNAL);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4 && (round == 0 || statuses[t] == VESKARO_OK); ++round) {
        const veskaro_columns columns = results[t].Pointers();
        statuses[t] =
            veskaro_check_buffer(buffer.data.data(), buffer.offsets.data(), lines.size(), &columns);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(statuses[t], VESKARO_OK);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const veskaro_string text{lines[i].data(), lines[i].size()};
      ASSERT_EQ(TsvLine(results[t].Row(i, text)), TsvLine(alone.Row(i, text))) << "thread " << t;
    }
  }
}

// A code as --history writes it: six digits. CodeText(12345) == "012345".
std::string CodeText(std::int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", code);
  return text;
}

// The rows of veskaro_history as --history prints them.
std::string HistoryLines(std::int32_t code) {
  std::size_t count = 0;
  veskaro_history(code, nullptr, sizeof(veskaro_history_row), 0, &count);
  std::vector<veskaro_history_row> rows(count);
  EXPECT_EQ(veskaro_history(code, rows.data(), sizeof(veskaro_history_row), rows.size(), &count),
            VESKARO_OK);
  std::string lines;
  for (const veskaro_history_row& row : rows) {
    const std::string last = row.last_is_current ? "current" : std::to_string(row.last_list);
    const std::string span =
        row.first_list == 0 ? "undated" : std::to_string(row.first_list) + ".." + last;
    lines += CodeText(row.code) + "\t" + TextOf(row.name) + "\t" + span + "\n";
  }
  if (rows.empty()) lines = CodeText(code) + "\t\tnever listed\n";
  return lines;
}

TEST(Libveskaro, HistoryIsWhatHistoryPrints) {
  // 659013 is first listed in the newest list, whose first list --history writes as its label.
  for (const std::int32_t code : {220602, 110103, 110115, 110201, 110101, 659013, 999999, 0}) {
    const TRun run = RunTool({"--history", CodeText(code)});
    EXPECT_EQ(HistoryLines(code), run.output) << code;
  }
}

// The day of a date given as YYYY-MM-DD.
std::int32_t DayOf(const std::string& date) {
  return veskaro_day_of_date(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)),
                             std::stoi(date.substr(8, 2)));
}

TEST(Libveskaro, TestNumbersAreGeneratesAndPassTheCheck) {
  struct TCase {
    const char* region;  // as --region takes it
    std::int32_t code;
    std::uint8_t digits;
    const char* from;
    const char* to;
    veskaro_sex sex;
    const char* sexOption;
  };
  const TCase cases[] = {
      {"110105", 110105, 6, "1949-01-01", "1960-12-31", VESKARO_SEX_MISSING, nullptr},
      {"1101", 110100, 4, "1990-01-01", "1990-12-31", VESKARO_SEX_MALE, "male"},
      {"22", 220000, 2, "1980-02-29", "2024-02-29", VESKARO_SEX_FEMALE, "female"},
      {nullptr, -1, 6, "0001-01-01", "9999-12-31", VESKARO_SEX_MISSING, nullptr},
  };
  for (const TCase& c : cases) {
    const veskaro_generate_request request{sizeof request, c.code, DayOf(c.from), DayOf(c.to),
                                           c.sex,          42,     c.digits};
    constexpr std::size_t kCount = 200;
    std::vector<char> numbers(18 * kCount);
    char error[200];
    ASSERT_EQ(veskaro_generate(&request, numbers.data(), kCount, error, sizeof error), VESKARO_OK)
        << error;
    std::vector<std::string> arguments = {"--generate", std::to_string(kCount), "--seed", "42",
                                          "--born",     c.from + ".."s + c.to};
    if (c.region) arguments.insert(arguments.end(), {"--region", c.region});
    if (c.sexOption) arguments.insert(arguments.end(), {"--sex", c.sexOption});
    const std::vector<std::string> generated = LinesOf(RunTool(arguments).output);
    ASSERT_EQ(generated.size(), kCount) << c.from;
    for (std::size_t i = 0; i < kCount; ++i) {
      const std::string number(numbers.data() + 18 * i, 18);
      EXPECT_EQ(number, generated[i]);
      veskaro_record record{};
      record.size = sizeof record;
      veskaro_check(number.data(), number.size(), &record);
      EXPECT_TRUE(record.valid) << number;
      EXPECT_EQ(record.region_dated, VESKARO_DATED_AT_BIRTH) << number;
      EXPECT_TRUE(record.birth_day >= request.born_from && record.birth_day <= request.born_to);
      if (c.sex != VESKARO_SEX_MISSING) {
        EXPECT_EQ(record.sex, c.sex) << number;
      }
      if (c.code >= 0) {
        EXPECT_EQ(number.substr(0, c.digits), c.region) << number;
      }
    }
  }
}

TEST(Libveskaro, RequestsNoNumberMeetsAreRefused) {
  const std::int32_t day2011 = veskaro_day_of_date(2011, 1, 1);
  const std::int32_t day2020 = veskaro_day_of_date(2020, 12, 31);
  const veskaro_generate_request requests[] = {
      {sizeof(veskaro_generate_request), 110103, day2011, day2020, VESKARO_SEX_MISSING, 1,
       6},  // ended before the births
      {sizeof(veskaro_generate_request), 110105, day2020, day2011, VESKARO_SEX_MISSING, 1,
       6},  // a range that runs backwards
      {sizeof(veskaro_generate_request), 1000000, day2011, day2020, VESKARO_SEX_MISSING, 1, 6},
      {sizeof(veskaro_generate_request), -2, day2011, day2020, VESKARO_SEX_MISSING, 1, 6},
      {sizeof(veskaro_generate_request), 110105, day2011, day2020, static_cast<veskaro_sex>(3), 1,
       6},
      {sizeof(veskaro_generate_request), 110105, day2011, day2020, VESKARO_SEX_MISSING, 1, 3},
  };
  for (const veskaro_generate_request& request : requests) {
    char numbers[18] = {'n'};
    char error[200] = "";
    EXPECT_EQ(veskaro_generate(&request, numbers, 1, error, sizeof error),
              VESKARO_ERROR_BAD_REQUEST)
        << request.region;
    EXPECT_NE(error[0], '\0') << request.region;
    EXPECT_EQ(numbers[0], 'n') << request.region;
  }
  char error[200];
  veskaro_generate(&requests[0], nullptr, 0, error, sizeof error);
  EXPECT_STREQ(error,
               "region code 110103 was not in force at any birth date from 2011-01-01 to "
               "2020-12-31");
}

}  // namespace

namespace {

// A struct of a later header: this one's, and a member after it.
template <class TStruct, class TLater>
struct TLaterStruct {
  TStruct value;
  TLater later;
};

}  // namespace

// A program built against a later header, with members this library lacks: those it writes are
// set to 0, those it reads are refused unless they are 0; a size below the first release's is
// refused.
TEST(Libveskaro, StructsOfOtherSizes) {
  TLaterStruct<veskaro_record, std::int64_t> record{};
  record.value.size = sizeof record;
  record.later = -1;
  EXPECT_EQ(veskaro_check("11010519491231002X", 18, &record.value), VESKARO_OK);
  EXPECT_EQ(record.value.size, sizeof record);
  EXPECT_EQ(record.value.region_code, 110105);
  EXPECT_EQ(record.later, 0);

  TLaterStruct<veskaro_history_row, std::int64_t> rows[2] = {};
  rows[0].later = rows[1].later = -1;
  std::size_t count = 0;
  EXPECT_EQ(veskaro_history(220602, &rows[0].value, sizeof rows[0], 2, &count),
            VESKARO_ERROR_TOO_SMALL);
  EXPECT_EQ(rows[1].value.code, 220602);
  EXPECT_EQ(rows[0].later, 0);
  EXPECT_EQ(rows[1].later, 0);

  const char* const texts[] = {"11010519491231002X"};
  const std::size_t sizes[] = {18};
  std::uint8_t valid = 9;
  std::int64_t laterColumn = 0;
  TLaterStruct<veskaro_columns, std::int64_t*> columns{};
  columns.value.size = sizeof columns;
  columns.value.valid = &valid;
  EXPECT_EQ(veskaro_check_texts(texts, sizes, 1, &columns.value), VESKARO_OK);
  EXPECT_EQ(valid, 1);
  columns.later = &laterColumn;
  valid = 9;
  EXPECT_EQ(veskaro_check_texts(texts, sizes, 1, &columns.value), VESKARO_ERROR_UNKNOWN_FIELD);
  EXPECT_EQ(valid, 9);

  TLaterStruct<veskaro_generate_request, std::int64_t> request{};
  request.value = {sizeof request, 110105, 32874, 33238, VESKARO_SEX_MISSING, 7, 6};
  char numbers[18];
  char error[100];
  EXPECT_EQ(veskaro_generate(&request.value, numbers, 1, error, sizeof error), VESKARO_OK);
  request.later = 1;
  EXPECT_EQ(veskaro_generate(&request.value, numbers, 1, error, sizeof error),
            VESKARO_ERROR_BAD_REQUEST);
  EXPECT_STREQ(error, "the request has a member this library does not know");

  // Each struct with a size too small, or none set.
  veskaro_record small{};
  small.size = offsetof(veskaro_record, region_now);
  EXPECT_EQ(veskaro_check("1", 1, &small), VESKARO_ERROR_BAD_SIZE);
  EXPECT_EQ(small.reason, VESKARO_REASON_MISSING);
  char date[11];
  EXPECT_EQ(veskaro_format_birth_date(&small, date), VESKARO_ERROR_BAD_SIZE);
  small.size = SIZE_MAX;  // as a size left unset may be
  EXPECT_EQ(veskaro_check("1", 1, &small), VESKARO_ERROR_BAD_SIZE);
  columns.value.size = 0;
  EXPECT_EQ(veskaro_check_texts(texts, sizes, 1, &columns.value), VESKARO_ERROR_BAD_SIZE);
  veskaro_field_list fields{};
  EXPECT_EQ(veskaro_parse_fields("valid", 5, &fields), VESKARO_ERROR_BAD_SIZE);
  EXPECT_EQ(veskaro_history(220602, &rows[0].value, 8, 1, &count), VESKARO_ERROR_BAD_SIZE);
  request.value.size = 8;
  EXPECT_EQ(veskaro_generate(&request.value, numbers, 1, error, sizeof error),
            VESKARO_ERROR_BAD_SIZE);
  EXPECT_STREQ(veskaro_status_message(VESKARO_ERROR_BAD_SIZE),
               "a struct's size is less than its first release's");
}

// The version as a number, as the header counts it, and as text.
TEST(Libveskaro, VersionNumber) {
  EXPECT_EQ(veskaro_version_number(), VESKARO_VERSION_NUMBER);
  const std::string text = std::to_string(VESKARO_VERSION_MAJOR) + "." +
                           std::to_string(VESKARO_VERSION_MINOR) + "." +
                           std::to_string(VESKARO_VERSION_PATCH);
  EXPECT_EQ(veskaro_version(), text);
  EXPECT_EQ(veskaro_version_number() % 100000000, VESKARO_VERSION_PATCH);
}
