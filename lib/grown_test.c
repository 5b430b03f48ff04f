/* A program built against this header, run against a library whose structs each have one member
 * more at their end (as a later libveskaro1 may have): every call answers as before and writes
 * nothing past the program's own structs, which are followed by guard bytes here. */
#include <stdio.h>
#include <string.h>

#include "veskaro.h"

static int failures = 0;

#define EXPECT(condition)                                            \
  do {                                                               \
    if (!(condition)) {                                              \
      ++failures;                                                    \
      printf("grown_test.c:%d: failed: %s\n", __LINE__, #condition); \
    }                                                                \
  } while (0)

/* A struct of the program's header followed by bytes that the library must leave alone. The
 * guard is as big as any member a later header may add, so that a library that took the struct
 * for its own would write into it. */
#define GUARD_SIZE 64
#define GUARDED(type)                \
  struct {                           \
    type value;                      \
    unsigned char guard[GUARD_SIZE]; \
  }

static void FillGuard(unsigned char* guard) { memset(guard, 0x5A, GUARD_SIZE); }

static int GuardKept(const unsigned char* guard) {
  int i;
  for (i = 0; i < GUARD_SIZE; ++i) {
    if (guard[i] != 0x5A) return 0;
  }
  return 1;
}

static void TestRecord(void) {
  GUARDED(veskaro_record) record;
  char date[11];
  FillGuard(record.guard);
  record.value.size = sizeof record.value;
  EXPECT(veskaro_check("11010519491231002X", 18, &record.value) == VESKARO_OK);
  EXPECT(GuardKept(record.guard));
  EXPECT(record.value.size == sizeof record.value);
  EXPECT(record.value.valid == 1 && record.value.region_code == 110105);
  EXPECT(record.value.region_now.size == strlen("北京市朝阳区"));
  EXPECT(veskaro_format_birth_date(&record.value, date) == VESKARO_OK);
  EXPECT(strcmp(date, "1949-12-31") == 0);
}

static void TestColumns(void) {
  /* The guard bytes are no NULL pointers: a library that read them as arrays would write there. */
  GUARDED(veskaro_columns) columns;
  const char* texts[2] = {"11010519491231002X", "1"};
  const size_t sizes[2] = {18, 1};
  uint8_t valid[2] = {9, 9};
  veskaro_string region_now[2];
  memset(&columns.value, 0, sizeof columns.value);
  FillGuard(columns.guard);
  columns.value.size = sizeof columns.value;
  columns.value.valid = valid;
  columns.value.region_now = region_now;
  EXPECT(veskaro_check_texts(texts, sizes, 2, &columns.value) == VESKARO_OK);
  EXPECT(valid[0] == 1 && valid[1] == 0);
  EXPECT(region_now[0].size == strlen("北京市朝阳区") && region_now[1].data == NULL);
  EXPECT(GuardKept(columns.guard));
}

static void TestFieldList(void) {
  GUARDED(veskaro_field_list) fields;
  FillGuard(fields.guard);
  fields.value.size = sizeof fields.value;
  EXPECT(veskaro_parse_fields("region_now,text", 15, &fields.value) == VESKARO_OK);
  EXPECT(fields.value.count == 2 && fields.value.fields[0] == VESKARO_FIELD_REGION_NOW);
  EXPECT(GuardKept(fields.guard));
}

static void TestHistory(void) {
  struct {
    veskaro_history_row value[2];
    unsigned char guard[GUARD_SIZE];
  } rows;
  size_t count = 0;
  FillGuard(rows.guard);
  EXPECT(veskaro_history(220602, rows.value, sizeof rows.value[0], 2, &count) ==
         VESKARO_ERROR_TOO_SMALL);
  EXPECT(count >= 2 && rows.value[0].code == 220602 && rows.value[1].code == 220602);
  EXPECT(GuardKept(rows.guard));
}

static void TestGenerate(void) {
  GUARDED(veskaro_generate_request) request;
  char numbers[18 * 2];
  char error[100];
  memset(&request.value, 0, sizeof request.value);
  FillGuard(request.guard);
  request.value.size = sizeof request.value;
  request.value.region = 110105;
  request.value.region_digits = 6;
  request.value.born_from = veskaro_day_of_date(1990, 1, 1);
  request.value.born_to = veskaro_day_of_date(1990, 12, 31);
  request.value.seed = 7;
  EXPECT(veskaro_generate(&request.value, numbers, 2, error, sizeof error) == VESKARO_OK);
  EXPECT(memcmp(numbers, "1101051990", 10) == 0 && memcmp(numbers + 18, "1101051990", 10) == 0);
}

int main(void) {
  TestRecord();
  TestColumns();
  TestFieldList();
  TestHistory();
  TestGenerate();
  if (failures == 0) printf("grown_test: all checks passed\n");
  return failures;
}
