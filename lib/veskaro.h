/* libveskaro: the check of PRC resident identity-card numbers, the names of their region codes
 * and test numbers, as plain C for any language to bind.
 *
 * Every answer is the one `tovrand-lookup --batch` gives for the same text: the record's fields
 * carry the batch record's column names (text, valid, type, region_code, region, birth_date,
 * birth_day, sex, checksum, upgraded, error, reason, expected_check, region_at_birth,
 * region_dated, region_now), and veskaro_*_name() gives each enumerated value in the words the
 * batch writes.
 *
 * Threads: the library keeps no state between calls. Every function may be called from many
 * threads at once, on the same or on different data, as long as no two calls write the same
 * caller memory. The library's tables are made once, at the first call that needs them.
 *
 * Strings: texts in are UTF-8 bytes with their length; they need no NUL and may hold one. Texts
 * out are veskaro_string values: UTF-8 bytes and their length, not NUL-terminated. Those that
 * name regions point into the library's embedded tables and live as long as the library is
 * loaded; never free or change them. Those that name enumerated values are NUL-terminated
 * string literals of static lifetime.
 *
 * Misuse (a NULL pointer where one is needed, a NULL text with a nonzero length, offsets that go
 * backwards) gets a status other than VESKARO_OK and no crash; a call that fails writes nothing
 * into the caller's arrays but what its description says.
 *
 * Growth: a later libveskaro1 may add fields, always at the end of a struct, so that a program
 * built against this header keeps working with it unchanged. Each struct that a call reads or
 * writes therefore begins with its size, which the caller sets to sizeof the struct it was built
 * with (`record.size = sizeof record;`, or in C `veskaro_record record = {.size = sizeof
 * record};`), before anything else is set; the library reads and writes only that
 * many bytes. A library older than the header sets a member it does not know to 0 in what it
 * writes, and refuses one it does not know in what it reads unless that is 0 (NULL). The rows of
 * veskaro_history are given with their size the same way. A size smaller than the struct of the
 * first release, or over 64 KiB (a size left unset), gets VESKARO_ERROR_BAD_SIZE. */
#ifndef VESKARO_H
#define VESKARO_H

/* The header is C, which has typedef and <stdint.h> where C++ would have using and <cstdint>.
 * NOLINTBEGIN(modernize-use-using,modernize-deprecated-headers) */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the library exports. A Windows DLL exports it when it is built (VESKARO_BUILDING) and a
 * program imports it from there; a program that links the library statically defines
 * VESKARO_STATIC. Elsewhere the library hides everything else. */
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VESKARO_STATIC)
#define VESKARO_API
#elif defined(VESKARO_BUILDING)
#define VESKARO_API __declspec(dllexport)
#else
#define VESKARO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VESKARO_API __attribute__((visibility("default")))
#else
#define VESKARO_API
#endif

/* The version of this header: major, minor and the release date YYYYMMDD; veskaro_version() and
 * veskaro_version_number() give that of the loaded library. A program built against one version
 * works with any library of the same major version whose number is at least that version's.
 * VESKARO_VERSION_NUMBER is 1000020130320 for 1.0.20130320: major, minor and date as
 * MAJOR * 10^12 + MINOR * 10^8 + DATE, so that a later version has a greater number. */
#define VESKARO_VERSION_MAJOR 1
#define VESKARO_VERSION_MINOR 0
#define VESKARO_VERSION_PATCH 20130320
#define VESKARO_VERSION_NUMBER                                                                     \
  (VESKARO_VERSION_MAJOR * UINT64_C(1000000000000) + VESKARO_VERSION_MINOR * UINT64_C(100000000) + \
   VESKARO_VERSION_PATCH)

/* The value of an int32_t field that the record lacks: the region code and the birth date of an
 * invalid number. */
#define VESKARO_MISSING_INT INT32_MIN

/* ---- Status ----------------------------------------------------------------------------- */

/* What a call answers. */
typedef enum veskaro_status {
  VESKARO_OK = 0,
  VESKARO_ERROR_NULL_POINTER = 1,   /* a pointer that the call needs is NULL, or a text or array
                                       is NULL while its length is not 0 */
  VESKARO_ERROR_BAD_OFFSETS = 2,    /* offsets that are negative or go backwards */
  VESKARO_ERROR_BAD_ARGUMENT = 3,   /* a value out of its range, e.g. a region code over 999999 */
  VESKARO_ERROR_UNKNOWN_FIELD = 4,  /* a field list names a field the record does not have */
  VESKARO_ERROR_REPEATED_FIELD = 5, /* a field list names a field twice */
  VESKARO_ERROR_EMPTY_FIELD = 6,    /* a field list is empty or has an empty name ("valid,,sex") */
  VESKARO_ERROR_TOO_SMALL = 7,      /* the caller's rows hold fewer than the answer has */
  VESKARO_ERROR_BAD_REQUEST = 8,    /* a test-number request that no number can meet */
  VESKARO_ERROR_OUT_OF_MEMORY = 9,  /* the library could not get the memory it works in */
  VESKARO_ERROR_INTERNAL = 10,      /* a fault of the library itself; please report it */
  VESKARO_ERROR_BAD_SIZE = 11       /* a struct's size member is less than its first release's,
                                       or over 64 KiB */
} veskaro_status;

/* A short English description of status, e.g. "a field list names an unknown field"; "unknown
 * status" for a value that is none of the above. Never NULL. */
VESKARO_API const char* veskaro_status_message(veskaro_status status);

/* ---- Values ----------------------------------------------------------------------------- */

/* UTF-8 bytes and their count, not NUL-terminated; data is NULL (and size 0) for no text, which
 * the batch writes as an empty cell or a JSON null. */
typedef struct veskaro_string {
  const char* data;
  size_t size;
} veskaro_string;

/* Each enumeration's value 0, *_MISSING, is "the record has no such value": an empty TSV cell, a
 * JSON null or no JSON member. veskaro_*_name() gives NULL for it and for values out of range,
 * and else the word the batch writes. */

/* type: the number's form. */
typedef enum veskaro_type {
  VESKARO_TYPE_MISSING = 0,
  VESKARO_TYPE_IDNUM15 = 1, /* "idnum15" */
  VESKARO_TYPE_IDNUM18 = 2  /* "idnum18" */
} veskaro_type;
VESKARO_API const char* veskaro_type_name(veskaro_type type);

/* sex: by the parity of the sex digit. */
typedef enum veskaro_sex {
  VESKARO_SEX_MISSING = 0,
  VESKARO_SEX_MALE = 1,  /* "male": odd */
  VESKARO_SEX_FEMALE = 2 /* "female": even, 0 included */
} veskaro_sex;
VESKARO_API const char* veskaro_sex_name(veskaro_sex sex);

/* checksum: what the check character says of a valid number. */
typedef enum veskaro_checksum {
  VESKARO_CHECKSUM_MISSING = 0,
  VESKARO_CHECKSUM_NONE = 1,   /* "none": the 15-character form has no check character */
  VESKARO_CHECKSUM_CORRECT = 2 /* "correct" */
} veskaro_checksum;
VESKARO_API const char* veskaro_checksum_name(veskaro_checksum checksum);

/* reason: the first test an invalid text fails, in this order; or that there is no text. */
typedef enum veskaro_reason {
  VESKARO_REASON_MISSING = 0,    /* the number is valid */
  VESKARO_REASON_ENCODING = 1,   /* "encoding": the bytes are not UTF-8 */
  VESKARO_REASON_LENGTH = 2,     /* "length": not 15 or 18 characters */
  VESKARO_REASON_CHARACTERS = 3, /* "characters": a non-digit where a digit belongs */
  VESKARO_REASON_DATE = 4,       /* "date": no real calendar date */
  VESKARO_REASON_CHECKSUM = 5,   /* "checksum": the check character does not match */
  VESKARO_REASON_NO_TEXT = 6,    /* "missing": a NULL text, which is no text at all (the batch
                                    never has one) */
  VESKARO_REASON_ROW = 7         /* "row": a CSV row that cannot be read as its header's cells
                                    (the batch's --csv alone has one) */
} veskaro_reason;
VESKARO_API const char* veskaro_reason_name(veskaro_reason reason);

/* region_dated: how the name at birth was found in the dated history of the codes. */
typedef enum veskaro_dated {
  VESKARO_DATED_MISSING = 0,  /* invalid, or a code in no list */
  VESKARO_DATED_AT_BIRTH = 1, /* "at_birth": the code had this name in the list in force */
  VESKARO_DATED_LATER = 2,    /* "later": the code was made, or named so, after the birth */
  VESKARO_DATED_EARLIER = 3,  /* "earlier": the code had ended before the birth */
  VESKARO_DATED_UNDATED = 4   /* "undated": the code is known only without dates */
} veskaro_dated;
VESKARO_API const char* veskaro_dated_name(veskaro_dated dated);

/* ---- One number ------------------------------------------------------------------------- */

/* Everything the batch record says of one text. Integer fields the record lacks hold
 * VESKARO_MISSING_INT, strings the record lacks have data NULL, enumerations their *_MISSING. */
typedef struct veskaro_record {
  size_t size;                    /* sizeof(veskaro_record), set by the caller; kept by the call */
  veskaro_string text;            /* the text given, pointing into the caller's bytes */
  uint8_t valid;                  /* 1 for a well-formed number, else 0 */
  veskaro_type type;              /* valid only */
  int32_t region_code;            /* valid only: characters 1 to 6 as a number, 110101; the batch
                                     writes it with six digits, leading zeros included */
  veskaro_string region;          /* valid only: the name of the code in the 1998 table, or none */
  int32_t birth_year;             /* valid only: 1 to 9999; the batch's birth_date is */
  int32_t birth_month;            /*   birth_year-birth_month-birth_day_of_month as YYYY-MM-DD */
  int32_t birth_day_of_month;     /*   (veskaro_format_birth_date writes it so) */
  int32_t birth_day;              /* valid only: whole days since 1899-12-30, negative before it */
  veskaro_sex sex;                /* valid only */
  veskaro_checksum checksum;      /* valid only */
  char upgraded[19];              /* valid 15-character numbers only: the 18-character form,
                                     NUL-terminated; else "" */
  int64_t error_byte;             /* a text that is not UTF-8: the byte (from 1) where that shows;
                                     else 0 */
  char error[48];                 /* the batch's error, "invalid UTF-8 at byte 3", NUL-terminated;
                                     else "" */
  veskaro_reason reason;          /* invalid only */
  char expected_check;            /* reason checksum only: the check character that would be right,
                                     '0' to '9' or 'X'; else 0 */
  veskaro_string region_at_birth; /* valid only: the code's name in the list in force at the
                                     birth month, or as region_dated says; none for a code in no
                                     list */
  veskaro_dated region_dated;     /* valid only, with region_at_birth */
  veskaro_string region_now;      /* valid only: the code's name in the newest list; none when it
                                     is no longer, or never was, in force */
} veskaro_record;

/* Checks the size bytes at text into *record, overwriting all of it but record->size, which the
 * caller sets (see Growth above). A NULL text (of size 0) is no text at all: reason
 * VESKARO_REASON_NO_TEXT, "missing". Any bytes are a text to check: bytes that are not UTF-8 give
 * reason encoding, long texts reason length, without a copy of the text. Returns
 * VESKARO_ERROR_NULL_POINTER for a NULL record or a NULL text of nonzero size,
 * VESKARO_ERROR_BAD_SIZE for a record->size too small (and leaves *record alone), else VESKARO_OK
 * (or VESKARO_ERROR_OUT_OF_MEMORY). */
VESKARO_API veskaro_status veskaro_check(const char* text, size_t size, veskaro_record* record);

/* Writes the birth date of a valid record as the batch does, YYYY-MM-DD and a NUL, into out, which
 * holds at least 11 bytes: 1949-12-31. Writes "" and returns VESKARO_ERROR_BAD_ARGUMENT for a
 * record without a birth date; VESKARO_ERROR_NULL_POINTER for a NULL record or out. */
VESKARO_API veskaro_status veskaro_format_birth_date(const veskaro_record* record, char out[11]);

/* ---- Fields ----------------------------------------------------------------------------- */

/* The record's fields in the batch's column order. */
typedef enum veskaro_field {
  VESKARO_FIELD_TEXT = 0,
  VESKARO_FIELD_VALID = 1,
  VESKARO_FIELD_TYPE = 2,
  VESKARO_FIELD_REGION_CODE = 3,
  VESKARO_FIELD_REGION = 4,
  VESKARO_FIELD_BIRTH_DATE = 5,
  VESKARO_FIELD_BIRTH_DAY = 6,
  VESKARO_FIELD_SEX = 7,
  VESKARO_FIELD_CHECKSUM = 8,
  VESKARO_FIELD_UPGRADED = 9,
  VESKARO_FIELD_ERROR = 10,
  VESKARO_FIELD_REASON = 11,
  VESKARO_FIELD_EXPECTED_CHECK = 12,
  VESKARO_FIELD_REGION_AT_BIRTH = 13,
  VESKARO_FIELD_REGION_DATED = 14,
  VESKARO_FIELD_REGION_NOW = 15
} veskaro_field;
#define VESKARO_FIELD_COUNT 16

/* The column name of field: "text", "region_code"...; NULL for a value out of range. */
VESKARO_API const char* veskaro_field_name(veskaro_field field);

/* The fields a comma-separated list names, in its order, e.g. "valid,region,birth_date". The
 * array comes last, so that it can grow with the fields: size says how many it holds. */
typedef struct veskaro_field_list {
  size_t size; /* sizeof(veskaro_field_list), set by the caller */
  size_t count;
  /* When the list is refused: where in it the name that is unknown, repeated or empty starts, and
   * its bytes. */
  size_t bad_offset;
  size_t bad_size;
  veskaro_field fields[VESKARO_FIELD_COUNT];
} veskaro_field_list;

/* Reads the comma-separated field names at list (size bytes, no spaces: names are compared as
 * they stand) into *fields. Returns VESKARO_OK, or VESKARO_ERROR_UNKNOWN_FIELD,
 * VESKARO_ERROR_REPEATED_FIELD or VESKARO_ERROR_EMPTY_FIELD with fields->bad_offset and
 * fields->bad_size on the name at fault; VESKARO_ERROR_NULL_POINTER for a NULL fields or a NULL
 * list of nonzero size; VESKARO_ERROR_TOO_SMALL when the list names more fields than fields holds
 * (a list of a later library's fields). */
VESKARO_API veskaro_status veskaro_parse_fields(const char* list, size_t size,
                                                veskaro_field_list* fields);

/* Writes the message for a field list that veskaro_parse_fields refused with status, as
 * snprintf does (at most out_size bytes, NUL included; returns the length the whole message
 * needs): "unknown field 'age': the fields are text, valid, type, ...". The name at fault is
 * quoted as it stands, unless it is long or not printable UTF-8 (a control character, a byte that
 * is no text). out may be NULL when out_size is 0. */
VESKARO_API size_t veskaro_field_list_message(veskaro_status status, const char* list, size_t size,
                                              const veskaro_field_list* fields, char* out,
                                              size_t out_size);

/* ---- A column of numbers ---------------------------------------------------------------- */

/* The answers for a column of count texts, one array per field, each of count elements and owned
 * by the caller. A NULL array is a field not asked for: nothing is written for it, and the region
 * lookups that only region, or only region_at_birth, region_dated and region_now need are not made
 * without them (the rest of each text is judged whole all the same). Element i holds what
 * veskaro_record's member of the same name holds for text i; enumerations as their values in one
 * byte. The text field has no array: the caller has the texts. */
typedef struct veskaro_columns {
  size_t size; /* sizeof(veskaro_columns), set by the caller */
  uint8_t* valid;
  uint8_t* type; /* veskaro_type values */
  int32_t* region_code;
  veskaro_string* region;
  /* birth_date: the three arrays together, each of them optional. */
  int32_t* birth_year;
  int32_t* birth_month;
  int32_t* birth_day_of_month;
  int32_t* birth_day;
  uint8_t* sex;        /* veskaro_sex values */
  uint8_t* checksum;   /* veskaro_checksum values */
  char* upgraded;      /* 18 bytes a text, no NUL: text i's at upgraded + 18 * i, all
                          NUL bytes when it has none */
  int64_t* error_byte; /* error: the byte number of "invalid UTF-8 at byte N", or 0;
                          veskaro_error_message() writes the text */
  uint8_t* reason;     /* veskaro_reason values */
  char* expected_check;
  veskaro_string* region_at_birth;
  uint8_t* region_dated; /* veskaro_dated values */
  veskaro_string* region_now;
} veskaro_columns;

/* Checks the count texts texts[i] of sizes[i] bytes into the arrays of *columns. A NULL text (of
 * size 0) is no text at all, reason VESKARO_REASON_NO_TEXT. Allocates nothing per text. Returns
 * VESKARO_ERROR_NULL_POINTER and writes nothing for a NULL columns, NULL texts or sizes while count
 * is not 0, or a NULL text of nonzero size; VESKARO_ERROR_BAD_SIZE for a columns->size too small,
 * VESKARO_ERROR_UNKNOWN_FIELD for an array of a field this library does not have (columns of a
 * later header); else VESKARO_OK (or VESKARO_ERROR_OUT_OF_MEMORY). */
VESKARO_API veskaro_status veskaro_check_texts(const char* const* texts, const size_t* sizes,
                                               size_t count, const veskaro_columns* columns);

/* The same for texts kept one after the other in one buffer, as Arrow keeps a string array: text
 * i is the bytes data[offsets[i]] to data[offsets[i + 1] - 1], so offsets has count + 1 elements.
 * Returns VESKARO_ERROR_BAD_OFFSETS and writes nothing when an offset is negative or less than the
 * one before it; data may be NULL only when every text is empty. */
VESKARO_API veskaro_status veskaro_check_buffer(const char* data, const int64_t* offsets,
                                                size_t count, const veskaro_columns* columns);

/* veskaro_check_buffer with 32-bit offsets, as Arrow's plain string arrays keep them. */
VESKARO_API veskaro_status veskaro_check_buffer32(const char* data, const int32_t* offsets,
                                                  size_t count, const veskaro_columns* columns);

/* Writes the batch's error for error_byte, "invalid UTF-8 at byte 3", as snprintf does; "" for
 * error_byte 0. Returns the length of the whole text. */
VESKARO_API size_t veskaro_error_message(int64_t error_byte, char* out, size_t out_size);

/* ---- The names of a code over time ------------------------------------------------------ */

/* One name a code has had: what a line of `tovrand-lookup --history CODE` says. */
typedef struct veskaro_history_row {
  int32_t code;        /* 220602 */
  veskaro_string name; /* 吉林省白山市浑江区 */
  /* The first and last list (YYYYMM, e.g. 201012) that has the code under this name, or both 0
   * for a code known only without dates ("undated"). */
  int32_t first_list;
  int32_t last_list;
  uint8_t last_is_current; /* 1 when last_list is the newest list, which --history writes as
                              "current" */
} veskaro_history_row;

/* Writes the names code (0 to 999999) has had, in time order, into rows[0] to rows[capacity - 1],
 * each row_size bytes (sizeof(veskaro_history_row)) after the one before, and their number into
 * *count: 0 for a code in no list (--history's "never listed"), 1 for a code
 * known only without dates. Returns VESKARO_ERROR_TOO_SMALL, with the rows that fit written and
 * *count the number there are, when capacity is less; rows may be NULL when capacity is 0, to
 * learn the count. VESKARO_ERROR_BAD_ARGUMENT for a code outside 0 to 999999,
 * VESKARO_ERROR_BAD_SIZE for a row_size too small. */
VESKARO_API veskaro_status veskaro_history(int32_t code, veskaro_history_row* rows, size_t row_size,
                                           size_t capacity, size_t* count);

/* ---- Test numbers ----------------------------------------------------------------------- */

/* What test numbers to make, as `tovrand-lookup --generate` takes them. */
typedef struct veskaro_generate_request {
  size_t size;       /* sizeof(veskaro_generate_request), set by the caller; a member added
                        later means its default when 0 */
  int32_t region;    /* a region code (0 to 999999), or -1 for any code */
  int32_t born_from; /* the births, inclusive, as days since 1899-12-30 (veskaro_day_of_date) */
  int32_t born_to;
  veskaro_sex sex;       /* VESKARO_SEX_MISSING for either */
  uint8_t region_digits; /* how many leading digits of region a code shares: 6 (or 0) for the
                            code itself, 4 or 2 for the counties of a prefecture or a province
                            (region 110000 with 2: every county code 11xxxx) */
  uint64_t seed;         /* the same request gives the same numbers; last, so that the struct
                            ends without padding, in which a later member could hide */
} veskaro_generate_request;

/* Writes count valid 18-character numbers, 18 bytes each with nothing between, into numbers
 * (18 * count bytes): numbers whose region code was in force at their birth date, born in the
 * range, of the sex asked for. The first n of a request are the same for any count >= n, on every
 * machine. Returns VESKARO_ERROR_BAD_REQUEST and writes no number for a request no number can
 * meet (a range that runs backwards or leaves the years 1 to 9999, a region or sex out of range, a
 * region not in force at any date of the range), with the reason written into error as snprintf
 * writes ("" on success); error may be NULL when error_size is 0. VESKARO_ERROR_BAD_SIZE for a
 * request->size too small; VESKARO_ERROR_BAD_REQUEST, too, for a member this library does not have
 * (a later header's) that is not 0. */
VESKARO_API veskaro_status veskaro_generate(const veskaro_generate_request* request, char* numbers,
                                            size_t count, char* error, size_t error_size);

/* The day of a proleptic-Gregorian date as whole days since 1899-12-30, as birth_day counts:
 * veskaro_day_of_date(2000, 2, 29) == 36585; VESKARO_MISSING_INT for no date of years 1 to
 * 9999. */
VESKARO_API int32_t veskaro_day_of_date(int32_t year, int32_t month, int32_t day);

/* ---- Version ---------------------------------------------------------------------------- */

/* The library's version, "1.0.20130320": major, minor, release date. */
VESKARO_API const char* veskaro_version(void);

/* The library's version as VESKARO_VERSION_NUMBER counts it: 1000020130320 for 1.0.20130320. A
 * program that needs what a later version added checks that this is at least that version's. */
VESKARO_API uint64_t veskaro_version_number(void);

#ifdef __cplusplus
}
#endif

/* NOLINTEND(modernize-use-using,modernize-deprecated-headers) */
#endif /* VESKARO_H */
