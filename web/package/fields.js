// The record's fields as this binding reads them from the module: for each column of the batch,
// the veskaro_columns member that holds it (its byte offset in the struct, in 32-bit wasm) and
// how its elements are stored and given out. The names themselves come from the core.
//   flag: one byte 0 or 1, given as a Uint8Array
//   int: int32, given as an Int32Array, MISSING_INT where the record lacks it
//   code: int32, given as six digits as the batch writes them, null where missing
//   word: one byte of an enumeration, given as its word (veskaro_<words>_name), null for 0
//   name: a veskaro_string into the module's tables, given as a string, null where missing
//   date: three int32 columns (year, month, day), given as YYYY-MM-DD, null where missing
//   chars18: 18 bytes, given as a string, null where all are NUL
//   error: int64 byte number, given as the batch's error text, null for 0
//   char: one byte, given as a string of one character, null for 0
export const FIELD_LAYOUT = {
  text: { kind: 'text' },
  valid: { kind: 'flag', member: 0, size: 1 },
  type: { kind: 'word', member: 4, size: 1, words: 'type' },
  region_code: { kind: 'code', member: 8, size: 4 },
  region: { kind: 'name', member: 12, size: 8 },
  birth_date: { kind: 'date', members: [16, 20, 24], size: 4 },
  birth_day: { kind: 'int', member: 28, size: 4 },
  sex: { kind: 'word', member: 32, size: 1, words: 'sex' },
  checksum: { kind: 'word', member: 36, size: 1, words: 'checksum' },
  upgraded: { kind: 'chars18', member: 40, size: 18 },
  error: { kind: 'error', member: 44, size: 8 },
  reason: { kind: 'word', member: 48, size: 1, words: 'reason' },
  expected_check: { kind: 'char', member: 52, size: 1 },
  region_at_birth: { kind: 'name', member: 56, size: 8 },
  region_dated: { kind: 'word', member: 60, size: 1, words: 'dated' },
  region_now: { kind: 'name', member: 64, size: 8 },
};

// The size of veskaro_columns: one pointer for each member.
export const COLUMNS_STRUCT_SIZE = 68;
