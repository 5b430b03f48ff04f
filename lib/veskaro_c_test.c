/* The C interface used from C, as the C99 compiler sees veskaro.h: a valid and an invalid
 * number, the names of the enumerated values, field lists, the history, and each kind of misuse,
 * which must get its status and never a crash. Prints each failed check; the status is the
 * number of failures. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "veskaro.h"

/* Running count of failed checks, shared by every test function and returned by main as the
   process status. */
static int failures = 0;

/* Counts and prints a failed check. */
static void Expect(int holds, const char* what, int line) {
  /* A passing check prints nothing, so only failures show in the output. */
  if (holds) return;
  ++failures;
  printf("veskaro_c_test.c:%d: failed: %s\n", line, what);
}
/* The condition is stringized, so each failure line shows the exact expression that failed, along
   with the line number of the EXPECT. */
#define EXPECT(condition) Expect((condition) != 0, #condition, __LINE__)

/* True when s holds exactly the NUL-terminated text expected. */
static int StringIs(veskaro_string s, const char* expected) {
  /* Compares by the returned size rather than looking for a terminator, so a string view with NULL
     data never matches, even against an empty expected text. */
  return s.data != NULL && s.size == strlen(expected) && memcmp(s.data, expected, s.size) == 0;
}

/* True when name is the NUL-terminated text expected, NULL both included. */
static int NameIs(const char* name, const char* expected) {
  /* Two NULLs count as equal, which lets the name tables expect NULL for values that have no name. */
  if (name == NULL || expected == NULL) return name == expected;
  return strcmp(name, expected) == 0;
}

static void TestOneNumber(void) {
  /* Every struct given to the library has its size member set to its own size before the first
     call. */
  veskaro_record record = {.size = sizeof record};
  char date[11];
  EXPECT(veskaro_check("11010519491231002X", 18, &record) == VESKARO_OK);
  EXPECT(record.valid == 1);
  EXPECT(record.type == VESKARO_TYPE_IDNUM18);
  EXPECT(record.region_code == 110105);
  EXPECT(StringIs(record.region, "北京市朝阳区"));
  EXPECT(record.birth_year == 1949 && record.birth_month == 12 && record.birth_day_of_month == 31);
  EXPECT(record.birth_day == 18263);
  EXPECT(record.sex == VESKARO_SEX_FEMALE);
  EXPECT(record.checksum == VESKARO_CHECKSUM_CORRECT);
  EXPECT(record.upgraded[0] == '\0' && record.error[0] == '\0' && record.error_byte == 0);
  /* For a valid number the reason is the MISSING value and expected_check is 0; a reason is only
     set when the number fails. */
  EXPECT(record.reason == VESKARO_REASON_MISSING && record.expected_check == 0);
  EXPECT(StringIs(record.region_at_birth, "北京市朝阳区"));
  EXPECT(record.region_dated == VESKARO_DATED_AT_BIRTH);
  EXPECT(StringIs(record.region_now, "北京市朝阳区"));
  /* The date buffer holds 11 bytes: ten for "1949-12-31" plus the NUL. */
  EXPECT(veskaro_format_birth_date(&record, date) == VESKARO_OK && strcmp(date, "1949-12-31") == 0);

  /* The same number with its last character changed from X to 1 fails only on the check character,
     and the record reports the X it should have had. */
  EXPECT(veskaro_check("110105194912310021", 18, &record) == VESKARO_OK);
  EXPECT(record.valid == 0 && record.reason == VESKARO_REASON_CHECKSUM);
  EXPECT(record.expected_check == 'X');
  /* Once the number is invalid, the fields taken from its content are left missing rather than
     holding the values parsed from the digits. */
  EXPECT(record.region_code == VESKARO_MISSING_INT && record.birth_day == VESKARO_MISSING_INT);
  EXPECT(record.region.data == NULL && record.region_now.data == NULL);
  /* On failure the date buffer is still written, as an empty string. */
  EXPECT(veskaro_format_birth_date(&record, date) == VESKARO_ERROR_BAD_ARGUMENT && date[0] == 0);

  /* An encoding fault is still VESKARO_OK for the call itself. The bad byte sits at index 2, and
     both error_byte and the message give 3, so positions count from one. */
  EXPECT(veskaro_check("11\xFF", 3, &record) == VESKARO_OK);
  EXPECT(record.reason == VESKARO_REASON_ENCODING && record.error_byte == 3);
  EXPECT(strcmp(record.error, "invalid UTF-8 at byte 3") == 0);
}

static void TestNames(void) {
  /* Pairs each name the library returned with the text expected, so the whole table can be checked
     in one loop. */
  struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {veskaro_type_name(VESKARO_TYPE_IDNUM15), "idnum15"},
      {veskaro_type_name(VESKARO_TYPE_IDNUM18), "idnum18"},
      {veskaro_type_name(VESKARO_TYPE_MISSING), NULL},
      {veskaro_type_name((veskaro_type)3), NULL},
      {veskaro_sex_name(VESKARO_SEX_MALE), "male"},
      {veskaro_sex_name(VESKARO_SEX_FEMALE), "female"},
      {veskaro_sex_name((veskaro_sex)-1), NULL},
      {veskaro_checksum_name(VESKARO_CHECKSUM_NONE), "none"},
      {veskaro_checksum_name(VESKARO_CHECKSUM_CORRECT), "correct"},
      {veskaro_reason_name(VESKARO_REASON_ENCODING), "encoding"},
      {veskaro_reason_name(VESKARO_REASON_CHECKSUM), "checksum"},
      {veskaro_reason_name(VESKARO_REASON_NO_TEXT), "missing"},
      {veskaro_reason_name(VESKARO_REASON_ROW), "row"},
      {veskaro_reason_name(VESKARO_REASON_MISSING), NULL},
      {veskaro_dated_name(VESKARO_DATED_AT_BIRTH), "at_birth"},
      {veskaro_dated_name(VESKARO_DATED_UNDATED), "undated"},
      {veskaro_dated_name((veskaro_dated)5), NULL},
      {veskaro_field_name(VESKARO_FIELD_TEXT), "text"},
      {veskaro_field_name(VESKARO_FIELD_REGION_NOW), "region_now"},
      {veskaro_field_name((veskaro_field)VESKARO_FIELD_COUNT), NULL},
      {veskaro_status_message((veskaro_status)99), "unknown status"},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Reports failures by their index in the table, because these rows have no line of their own. */
    if (!NameIs(cases[i].name, cases[i].expected)) {
      ++failures;
      printf("veskaro_c_test.c: name case %u: '%s', expected '%s'\n", (unsigned)i,
             cases[i].name ? cases[i].name : "NULL",
             cases[i].expected ? cases[i].expected : "NULL");
    }
  }
  /* Only the major version is pinned. */
  EXPECT(strncmp(veskaro_version(), "1.", 2) == 0);
}

static void TestFieldLists(void) {
  struct {
    const char* list;
    veskaro_status status;
    /* The meaning of the third column depends on the status: an element count on success, and
       otherwise the byte offset of the offending name. */
    size_t count_or_bad_offset; /* the count when the list is taken, else the bad name's offset */
    const char* message_start;
  } cases[] = {
      {"valid,region,birth_date", VESKARO_OK, 3, ""},
      {"region_now", VESKARO_OK, 1, ""},
      {"valid,age,sex", VESKARO_ERROR_UNKNOWN_FIELD, 6,
       "unknown field 'age': the fields are text, valid, type, region_code,"},
      {"valid,Valid", VESKARO_ERROR_UNKNOWN_FIELD, 6, "unknown field 'Valid'"},
      {"valid, sex", VESKARO_ERROR_UNKNOWN_FIELD, 6, "unknown field ' sex'"},
      {"sex,valid,sex", VESKARO_ERROR_REPEATED_FIELD, 10, "field 'sex' given twice"},
      {"valid,,sex", VESKARO_ERROR_EMPTY_FIELD, 6, "empty field name in the list"},
      {"valid,", VESKARO_ERROR_EMPTY_FIELD, 6, "empty field name in the list"},
      {"", VESKARO_ERROR_EMPTY_FIELD, 0, "no field given: the fields are text,"},
      {"va\xFFid", VESKARO_ERROR_UNKNOWN_FIELD, 0, "unknown field: the fields are"},
      {"valid,se\nx", VESKARO_ERROR_UNKNOWN_FIELD, 6, "unknown field: the fields are"},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    veskaro_field_list fields = {.size = sizeof fields};
    char message[512];
    const size_t size = strlen(cases[i].list);
    const veskaro_status status = veskaro_parse_fields(cases[i].list, size, &fields);
    /* Picks the value to compare by status. For example, "valid,age,sex" gives offset 6, where
       "age" begins after the six bytes of "valid,". */
    const size_t count_or_offset = status == VESKARO_OK ? fields.count : fields.bad_offset;
    const size_t needed =
        veskaro_field_list_message(status, cases[i].list, size, &fields, message, sizeof message);
    /* The returned length must equal the length actually written, which holds only while the
       message fits in the 512-byte buffer. */
    if (status != cases[i].status || count_or_offset != cases[i].count_or_bad_offset ||
        strncmp(message, cases[i].message_start, strlen(cases[i].message_start)) != 0 ||
        needed != strlen(message)) {
      ++failures;
      printf("veskaro_c_test.c: field list '%s': status %d, %u, message '%s'\n", cases[i].list,
             (int)status, (unsigned)count_or_offset, message);
    }
  }
  {
    veskaro_field_list fields = {.size = sizeof fields};
    char small[8];
    /* The parsed list keeps the order of the names given, not the order of the field enumeration. */
    EXPECT(veskaro_parse_fields("sex,text", 8, &fields) == VESKARO_OK);
    EXPECT(fields.fields[0] == VESKARO_FIELD_SEX && fields.fields[1] == VESKARO_FIELD_TEXT);
    /* The failed parse leaves fields describing "age", which the message call below reads. */
    EXPECT(veskaro_parse_fields("age", 3, &fields) == VESKARO_ERROR_UNKNOWN_FIELD);
    /* As snprintf: cut to the buffer, NUL-terminated, the whole length returned. */
    EXPECT(veskaro_field_list_message(VESKARO_ERROR_UNKNOWN_FIELD, "age", 3, &fields, small,
                                      sizeof small) > sizeof small);
    /* Eight bytes hold seven characters plus the NUL, so the message is cut to "unknown". */
    EXPECT(strcmp(small, "unknown") == 0);
  }
}

static void TestHistory(void) {
  veskaro_history_row rows[8];
  size_t count = 0;
  /* rows holds eight entries. The row size is passed so the library can step through the caller's
     array. */
  EXPECT(veskaro_history(220602, rows, sizeof rows[0], 8, &count) == VESKARO_OK);
  EXPECT(count >= 2);
  /* The last row is the current entry for the code. */
  EXPECT(rows[count - 1].code == 220602 && StringIs(rows[count - 1].name, "吉林省白山市浑江区"));
  EXPECT(rows[count - 1].first_list == 201012 && rows[count - 1].last_is_current == 1);
  /* With room for one row the call fails, but count still reports how many rows exist. */
  EXPECT(veskaro_history(220602, rows, sizeof rows[0], 1, &count) == VESKARO_ERROR_TOO_SMALL &&
         count >= 2);
  /* A NULL array with capacity 0 asks only for the count. */
  EXPECT(veskaro_history(220602, NULL, sizeof rows[0], 0, &count) == VESKARO_ERROR_TOO_SMALL &&
         count >= 2);
  /* A six-digit code with no history is not an error; it simply yields zero rows. */
  EXPECT(veskaro_history(999999, rows, sizeof rows[0], 8, &count) == VESKARO_OK && count == 0);
}

/* Each kind of misuse, with the status it gets. */
static void TestMisuse(void) {
  veskaro_record record = {.size = sizeof record};
  veskaro_field_list fields = {.size = sizeof fields};
  veskaro_history_row row;
  size_t count = 7;
  /* Both entries hold 9, a value no call writes, so any write to the valid column can be detected. */
  uint8_t valid[2] = {9, 9};
  veskaro_columns columns;
  /* The second text is NULL although its size is 1, which makes the whole batch fail. */
  const char* texts[2] = {"1", NULL};
  size_t sizes[2] = {1, 1};
  const int64_t backwards[3] = {0, 2, 1};
  const int64_t negative[2] = {-1, 0};
  const int32_t backwards32[3] = {0, 2, 1};
  char numbers[18];
  char error[200];
  veskaro_generate_request request;
  const int badSexes[] = {3, 4, -1, 0x7FFFFFFF};
  size_t i;
  memset(&columns, 0, sizeof columns);
  columns.size = sizeof columns;
  memset(&fields, 0, sizeof fields);
  fields.size = sizeof fields;
  columns.valid = valid;
  memset(&request, 0, sizeof request);
  request.size = sizeof request;

  EXPECT(veskaro_check(NULL, 1, &record) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_check("1", 1, NULL) == VESKARO_ERROR_NULL_POINTER);
  /* A NULL text of size 0 is no text at all; an empty one is too short. */
  EXPECT(veskaro_check(NULL, 0, &record) == VESKARO_OK && record.reason == VESKARO_REASON_NO_TEXT);
  EXPECT(veskaro_check("", 0, &record) == VESKARO_OK && record.reason == VESKARO_REASON_LENGTH);
  EXPECT(veskaro_format_birth_date(NULL, numbers) == VESKARO_ERROR_NULL_POINTER);
  /* The NULL text is the second one, yet the first result is not written either: the batch is
     rejected before any row is filled. */
  EXPECT(veskaro_check_texts(texts, sizes, 2, &columns) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(valid[0] == 9); /* nothing written */
  EXPECT(veskaro_check_texts(NULL, sizes, 1, &columns) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_check_texts(texts, NULL, 1, &columns) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_check_texts(texts, sizes, 1, NULL) == VESKARO_ERROR_NULL_POINTER);
  /* An empty batch is accepted even with NULL arrays. */
  EXPECT(veskaro_check_texts(NULL, NULL, 0, &columns) == VESKARO_OK);
  {
    const char* some[2] = {NULL, ""};
    const size_t none[2] = {0, 0};
    uint8_t reasons[2] = {9, 9};
    veskaro_columns reasonColumn;
    /* Only the reason column is set; the zeroed column pointers are accepted by the call. */
    memset(&reasonColumn, 0, sizeof reasonColumn);
    reasonColumn.size = sizeof reasonColumn;
    reasonColumn.reason = reasons;
    EXPECT(veskaro_check_texts(some, none, 2, &reasonColumn) == VESKARO_OK);
    EXPECT(reasons[0] == VESKARO_REASON_NO_TEXT && reasons[1] == VESKARO_REASON_LENGTH);
  }
  /* The offsets count is one more than the text count. {0, 2, 1} goes backwards between the second
     and third offsets. */
  EXPECT(veskaro_check_buffer("123", backwards, 2, &columns) == VESKARO_ERROR_BAD_OFFSETS);
  EXPECT(veskaro_check_buffer("123", negative, 1, &columns) == VESKARO_ERROR_BAD_OFFSETS);
  EXPECT(veskaro_check_buffer32("123", backwards32, 2, &columns) == VESKARO_ERROR_BAD_OFFSETS);
  /* No offset error writes any result. */
  EXPECT(valid[0] == 9 && valid[1] == 9);
  EXPECT(veskaro_check_buffer(NULL, backwards, 1, &columns) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_check_buffer("1", NULL, 1, &columns) == VESKARO_ERROR_NULL_POINTER);
  /* With zero texts only the single offset is read, so a NULL buffer is accepted. */
  EXPECT(veskaro_check_buffer(NULL, negative + 1, 0, &columns) == VESKARO_OK);
  EXPECT(veskaro_parse_fields(NULL, 1, &fields) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_parse_fields("valid", 5, NULL) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_field_list_message(VESKARO_OK, "a", 1, NULL, NULL, 0) == 0);
  EXPECT(veskaro_history(110101, NULL, sizeof row, 1, &count) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_history(110101, &row, sizeof row, 1, NULL) == VESKARO_ERROR_NULL_POINTER);
  /* Codes outside 0 to 999999 are rejected, whether too large or negative. */
  EXPECT(veskaro_history(1000000, &row, sizeof row, 1, &count) == VESKARO_ERROR_BAD_ARGUMENT);
  EXPECT(veskaro_history(-1, &row, sizeof row, 1, &count) == VESKARO_ERROR_BAD_ARGUMENT);
  EXPECT(veskaro_generate(NULL, numbers, 1, NULL, 0) == VESKARO_ERROR_NULL_POINTER);
  EXPECT(veskaro_generate(&request, NULL, 1, NULL, 0) == VESKARO_ERROR_NULL_POINTER);
  /* An enumeration member holding a value it has no name for: C lets a caller store any. */
  request.region = -1;
  request.born_from = veskaro_day_of_date(2000, 1, 1);
  request.born_to = request.born_from;
  /* Each bad sex value, including the largest int, must be refused without touching the output,
     while an error text is still written. */
  for (i = 0; i < sizeof badSexes / sizeof badSexes[0]; ++i) {
    request.sex = (veskaro_sex)badSexes[i];
    numbers[0] = 'n';
    EXPECT(veskaro_generate(&request, numbers, 1, error, sizeof error) ==
           VESKARO_ERROR_BAD_REQUEST);
    EXPECT(numbers[0] == 'n' && error[0] != '\0');
  }
  EXPECT(veskaro_type_name((veskaro_type)3) == NULL && veskaro_sex_name((veskaro_sex)9) == NULL);
  EXPECT(veskaro_checksum_name((veskaro_checksum)-1) == NULL);
  EXPECT(veskaro_reason_name((veskaro_reason)8) == NULL);
  EXPECT(veskaro_dated_name((veskaro_dated)-3) == NULL);
  EXPECT(veskaro_field_name((veskaro_field)VESKARO_FIELD_COUNT) == NULL);
  EXPECT(veskaro_field_name((veskaro_field)-1) == NULL);
  EXPECT(NameIs(veskaro_status_message((veskaro_status)77), "unknown status"));
  EXPECT(NameIs(veskaro_status_message((veskaro_status)-1), "unknown status"));
  /* An unknown status still produces a message, followed by the list of fields. */
  EXPECT(veskaro_field_list_message((veskaro_status)77, "a", 1, &fields, error, sizeof error) > 0);
  /* 37 is the length of the prefix being compared. */
  EXPECT(strncmp(error, "unknown status: the fields are text, ", 37) == 0);
  /* With a NULL buffer of size 0 the call only measures the message, as snprintf does. */
  EXPECT(veskaro_error_message(3, NULL, 0) == strlen("invalid UTF-8 at byte 3"));
  /* The two day numbers checked, 18263 for 1949-12-31 and 36585 here, are 18322 days apart. */
  EXPECT(veskaro_day_of_date(2000, 2, 29) == 36585);
  /* 1900 is not a leap year, so February 29 has no day number; year 10000 is out of range. */
  EXPECT(veskaro_day_of_date(1900, 2, 29) == VESKARO_MISSING_INT);
  EXPECT(veskaro_day_of_date(10000, 1, 1) == VESKARO_MISSING_INT);
}

/* A text far longer than any number: reason length, or encoding at its one bad byte, as the
 * batch gives them. */
static void TestHugeText(void) {
  /* 64 MiB of '1', far longer than any number, to exercise handling of very large sizes. */
  const size_t size = (size_t)64 << 20;
  char* text = (char*)malloc(size);
  veskaro_record record = {.size = sizeof record};
  /* Without memory the test is skipped and reported, but not counted as a failure. */
  if (text == NULL) {
    printf("veskaro_c_test.c: no memory for the huge text: not checked\n");
    return;
  }
  memset(text, '1', size);
  EXPECT(veskaro_check(text, size, &record) == VESKARO_OK);
  EXPECT(record.reason == VESKARO_REASON_LENGTH && record.error_byte == 0);
  /* The record's text points at the caller's own buffer with its full size, not at a copy. */
  EXPECT(record.text.data == text && record.text.size == size);
  /* A lone 0xC3 lead byte with nothing after it is invalid UTF-8, and since positions count from
     one, error_byte equals size. */
  text[size - 1] = '\xC3';
  EXPECT(veskaro_check(text, size, &record) == VESKARO_OK);
  EXPECT(record.reason == VESKARO_REASON_ENCODING && record.error_byte == (int64_t)size);
  free(text);
}

int main(void) {
  TestOneNumber();
  TestNames();
  TestFieldLists();
  TestHistory();
  TestMisuse();
  TestHugeText();
  if (failures == 0) printf("veskaro_c_test: all checks passed\n");
  /* The process exits with the number of failures, so zero means every check passed. */
  return failures;
}
