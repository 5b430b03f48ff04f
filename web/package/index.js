// The check of PRC resident identity-card numbers in JavaScript: the core of tovrand-lookup
// compiled to WebAssembly, with the batch's answers. `const veskaro = await load()`; after that
// every call is synchronous. Nothing here touches the network: the module's bytes come from the
// file beside this one (node), from the caller, or from the URL the caller names.

// The value of an Int32Array element that the record lacks: birth_day of an invalid number.
export const MISSING_INT = -2147483648;

// The core's lookup::TFieldKind and the binding's TStorage, by their values.
const KINDS = ['text', 'word', 'integer', 'date', 'boolean'];
const STORAGES = ['none', 'byte', 'int32', 'string', 'date', 'chars18', 'errorByte', 'character'];
// The bytes of one element of an array of veskaro_columns, by storage.
const ELEMENT_BYTES = { byte: 1, int32: 4, string: 8, date: 4, chars18: 18, errorByte: 8, character: 1 };

// No text longer than this many UTF-16 code units can be a number: 18 code units at most.
// Such a text is never copied into the module.
const LONGEST_NUMBER_UNITS = 54;
// The texts of checkMany go into the module this many at a time, so that its memory stays small.
const ROWS_AT_ONCE = 65536;
// The most test numbers one call makes.
export const MOST_TEST_NUMBERS = 10000000;

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');
const UNPAIRED_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

// What a value is, in the words of an error: "number", "null", "array", "object".
function kindOf(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  return typeof value;
}

// The error of a text that is not a string, or that holds an unpaired surrogate (which no UTF-8
// can carry); null for any other string.
function textFault(text) {
  if (typeof text !== 'string') return `not a string: ${kindOf(text)}`;
  const found = UNPAIRED_SURROGATE.exec(text);
  return found ? `invalid UTF-16 at code unit ${found.index + 1}` : null;
}

async function moduleBytes(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return source;
  if (typeof Response !== 'undefined' && source instanceof Response) {
    return source.arrayBuffer();
  }
  const url = source === undefined ? new URL('./veskaro.wasm', import.meta.url) : new URL(source);
  if (url.protocol === 'file:') {
    // Named so that bundlers for browsers leave node's module out.
    const { readFile } = await import(['node', 'fs/promises'].join(':'));
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  return response.arrayBuffer();
}

/**
 * Loads the module and gives the checker. source: the module's bytes (ArrayBuffer, typed array),
 * a WebAssembly.Module, a Response, or the URL of veskaro.wasm; by default the file beside this
 * one.
 */
export async function load(source) {
  const bytes = await moduleBytes(source);
  const batch = { read: null, write: null };
  let exports;
  const imports = {
    env: {
      // The caller's input and output of runBatch.
      web_input_read(pointer, size) {
        return batch.read(new Uint8Array(exports.memory.buffer, pointer, size));
      },
      web_output_write(stream, pointer, size) {
        batch.write(stream, new Uint8Array(exports.memory.buffer, pointer, size));
        return 0;
      },
      emscripten_notify_memory_growth() {},
    },
    wasi_snapshot_preview1: {
      clock_time_get(clock, precision, out) {
        const nanoseconds = BigInt(Math.round(performance.now() * 1e6));
        new DataView(exports.memory.buffer).setBigUint64(out, nanoseconds, true);
        return 0;
      },
      proc_exit(code) {
        throw new Error(`the module stopped (status ${code})`);
      },
    },
  };
  const instance =
    bytes instanceof WebAssembly.Module
      ? await WebAssembly.instantiate(bytes, imports)
      : (await WebAssembly.instantiate(bytes, imports)).instance;
  exports = instance.exports;
  exports._initialize();
  return new Veskaro(exports, batch);
}

class Veskaro {
  #x;
  #batch;
  #fields = [];
  #byName;
  #reasonEncoding;
  #columnsSize;
  #names = new Map();
  #dates = new Map();
  #codes = new Map();
  #fieldNames = [];
  #scratch;
  #scratchSize = 4096;
  #results;
  #longRecord;
  #recordFields;
  #validMember;
  #bytes = new Uint8Array(0);
  #words = new Int32Array(0);

  constructor(exports, batch) {
    this.#x = exports;
    this.#batch = batch;
    this.#scratch = exports.web_alloc(this.#scratchSize);
    this.#results = exports.web_alloc(16);
    // The record's fields as the core's table has them: name, kind, words, and where the
    // library's columns hold them.
    const fieldCount = exports.web_field_count();
    this.#withResults((out) => {
      for (let field = 0; field < fieldCount; field++) {
        exports.web_field_row(field, out);
        const [kind, nullWhenMissing, wordCount, storage, member, recordMember] = new Uint32Array(exports.memory.buffer, out, 6);
        const wordOf = (value) => {
          const pointer = exports.web_field_word(field, value, out + 32);
          const size = new Uint32Array(exports.memory.buffer, out + 32, 1)[0];
          return decoder.decode(this.#memory().subarray(pointer, pointer + size));
        };
        const words = [null];
        for (let value = 1; value <= wordCount; value++) words.push(wordOf(value));
        this.#fields.push({
          field,
          name: wordOf(0),
          kind: KINDS[kind],
          nullWhenMissing: nullWhenMissing === 1,
          words,
          storage: STORAGES[storage],
          member,
          recordMember,
        });
      }
    });
    this.#fieldNames = this.#fields.map((row) => row.name);
    this.#byName = new Map(this.#fields.map((row) => [row.name, row]));
    this.#reasonEncoding = this.#byName.get('reason').words[1];
    this.#columnsSize = exports.web_columns_size();
    this.#recordFields = this.#fields.filter((row) => row.storage !== 'none');
    this.#validMember = this.#byName.get('valid').recordMember;
    this.version = this.#cString(exports.veskaro_version());
    const longText = '0'.repeat(LONGEST_NUMBER_UNITS + 1);
    this.#longRecord = this.#recordOfBytes(encoder.encode(longText), longText);
  }

  /** The batch's column names in their order: text, valid, type, region_code, ... */
  get fields() {
    return [...this.#fieldNames];
  }

  // The module's memory as bytes, made again only after it has grown.
  #memory() {
    if (this.#bytes.buffer !== this.#x.memory.buffer) {
      this.#bytes = new Uint8Array(this.#x.memory.buffer);
      this.#words = new Int32Array(this.#x.memory.buffer);
    }
    return this.#bytes;
  }

  #cString(pointer) {
    if (pointer === 0) return null;
    const memory = this.#memory();
    const end = memory.indexOf(0, pointer);
    return decoder.decode(memory.subarray(pointer, end));
  }

  // Scratch memory of at least size bytes in the module, kept for the next call.
  #scratchOf(size) {
    if (size > this.#scratchSize) {
      this.#x.web_free(this.#scratch);
      this.#scratchSize = Math.max(size, 2 * this.#scratchSize);
      this.#scratch = this.#x.web_alloc(this.#scratchSize);
      if (this.#scratch === 0) throw new RangeError('out of memory');
    }
    return this.#scratch;
  }

  // Calls answer(out) with room for two 32-bit results in the module's stack; gives its result.
  #withResults(answer) {
    const x = this.#x;
    const saved = x.stackSave();
    try {
      const out = x.stackAlloc(64);
      return answer(out);
    } finally {
      x.stackRestore(saved);
    }
  }

  #recordOfBytes(bytes, text) {
    const at = this.#scratchOf(bytes.length + 1);
    this.#memory().set(bytes, at);
    return this.#recordAt(at, bytes.length, text);
  }

  // The record of the size bytes at `at` in the module, whose text is text, as the batch's JSON
  // record has it: the members in the fields' order, a member for each field the record has, null
  // for a valid number's field that has none where JSON writes null.
  #recordAt(at, size, text) {
    const base = this.#x.web_check(at, size);
    const memory = this.#memory();
    const words = this.#words;
    const valid = memory[base + this.#validMember] === 1;
    const record = { text };
    for (const row of this.#recordFields) {
      const place = base + row.recordMember;
      let value = null;
      switch (row.storage) {
        case 'byte':
          value = row.kind === 'boolean' ? memory[place] === 1 : row.words[memory[place]] ?? null;
          break;
        case 'int32': {
          const number = words[place >> 2];
          if (number !== MISSING_INT) value = row.kind === 'integer' ? number : this.#code(number);
          break;
        }
        case 'string':
          value = this.#name(words[place >> 2] >>> 0, words[(place >> 2) + 1] >>> 0);
          break;
        case 'date':
          if (words[place >> 2] !== MISSING_INT) value = this.#date(words[place >> 2], words[(place >> 2) + 1], words[(place >> 2) + 2]);
          break;
        case 'chars18':
        case 'errorByte':
          // NUL-terminated text in the record: the upgraded number, the error.
          if (memory[place] !== 0) value = decoder.decode(memory.subarray(place, memory.indexOf(0, place)));
          break;
        case 'character':
          if (memory[place] !== 0) value = String.fromCharCode(memory[place]);
          break;
        default:
          throw new Error(`the binding cannot read a field held as ${row.storage}`);
      }
      if (value !== null) record[row.name] = value;
      else if (valid && row.nullWhenMissing) record[row.name] = null;
    }
    return record;
  }

  // A region code as six digits, leading zeros included, made once for each code.
  #code(number) {
    let code = this.#codes.get(number);
    if (code === undefined) {
      code = String(number).padStart(6, '0');
      this.#codes.set(number, code);
    }
    return code;
  }

  // YYYY-MM-DD, made once for each date.
  #date(year, month, day) {
    const key = year * 10000 + month * 100 + day;
    let date = this.#dates.get(key);
    if (date === undefined) {
      date = `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
      this.#dates.set(key, date);
    }
    return date;
  }

  /**
   * The record of `tovrand-lookup --batch --json` for text: every member it has there, with the
   * same values. A value that is not a string, or a string with an unpaired surrogate, gets valid
   * false, reason "encoding" and an error that says why ("not a string: number", "invalid UTF-16
   * at code unit 3"), with text null for a value that is not a string.
   */
  check(text) {
    const fault = textFault(text);
    if (fault !== null) {
      return {
        text: typeof text === 'string' ? text : null,
        valid: false,
        error: fault,
        reason: this.#reasonEncoding,
      };
    }
    if (text.length > LONGEST_NUMBER_UNITS) return { ...this.#longRecord, text };
    const at = this.#scratchOf(3 * text.length + 1);
    return this.#recordAt(at, writeUtf8(text, this.#memory(), at) - at, text);
  }

  /** Whether text is a valid number: check(text).valid, without the record. */
  isValid(text) {
    if (typeof text !== 'string' || text.length > LONGEST_NUMBER_UNITS) return false;
    // The scratch memory has room for the longest text it takes, so it is never made again here.
    const memory = this.#memory();
    const at = this.#scratch;
    for (let i = 0; i < text.length; i++) {
      const unit = text.charCodeAt(i);
      if (unit >= 0x80) {
        if (hasSurrogate(text) && textFault(text) !== null) return false;
        return this.#x.web_is_valid(at, writeUtf8(text, memory, at) - at) === 1;
      }
      memory[at + i] = unit;
    }
    return this.#x.web_is_valid(at, text.length) === 1;
  }

  #fieldList(fields) {
    if (fields === undefined) return this.#fieldNames;
    let list = fields;
    if (Array.isArray(fields)) {
      for (const name of fields) {
        if (typeof name !== 'string') {
          throw new TypeError(`checkMany: fields holds a ${kindOf(name)}, not a field name`);
        }
      }
      list = fields.join(',');
    } else if (typeof fields !== 'string') {
      throw new TypeError(`checkMany: fields must be an array of field names or a comma-separated string, not a ${kindOf(fields)}`);
    }
    const bytes = encoder.encode(list);
    const x = this.#x;
    const text = this.#scratchOf(bytes.length + 64 + this.#fieldNames.length);
    this.#memory().set(bytes, text);
    const fieldsAt = text + bytes.length;
    return this.#withResults((out) => {
      const status = x.web_read_fields(text, bytes.length, fieldsAt, out, out + 4, out + 8);
      if (status !== 0) {
        const [pointer, size] = new Uint32Array(x.memory.buffer, out + 4, 2);
        throw new RangeError(`checkMany: ${decoder.decode(this.#memory().subarray(pointer, pointer + size))}`);
      }
      const count = new Uint32Array(x.memory.buffer, out, 1)[0];
      return Array.from(this.#memory().subarray(fieldsAt, fieldsAt + count), (field) => this.#fieldNames[field]);
    });
  }

  /**
   * The records of texts as columns, one for each field of fields (all by default), by the
   * batch's column names: valid as a Uint8Array, birth_day as an Int32Array (MISSING_INT where
   * missing), text as the texts given, every other field as an array of strings, null where the
   * record lacks it.
   */
  checkMany(texts, options = {}) {
    if (!Array.isArray(texts)) {
      throw new TypeError(`checkMany: texts must be an array, not a ${kindOf(texts)}`);
    }
    if (options === null || typeof options !== 'object') {
      throw new TypeError(`checkMany: options must be an object, not a ${kindOf(options)}`);
    }
    const fields = this.#fieldList(options.fields);
    const count = texts.length;
    const columns = {};
    for (const name of fields) {
      const { kind, storage } = this.#byName.get(name);
      if (storage === 'none') columns[name] = texts;
      else if (kind === 'boolean') columns[name] = new Uint8Array(count);
      else if (kind === 'integer') columns[name] = new Int32Array(count);
      else columns[name] = new Array(count);
    }
    const faults = [];
    for (let first = 0; first < count; first += ROWS_AT_ONCE) {
      const rows = Math.min(ROWS_AT_ONCE, count - first);
      this.#checkRows(texts, first, rows, fields, columns, faults);
    }
    // A text that is no string, or has an unpaired surrogate, was checked as a byte that is no
    // UTF-8: its record says why in its own words.
    if ('error' in columns) {
      for (const [row, fault] of faults) columns.error[row] = fault;
    }
    return columns;
  }

  #checkRows(texts, first, rows, fields, columns, faults) {
    const x = this.#x;
    // The texts one after the other, their 32-bit offsets, then the arrays.
    let bytes = 0;
    const encoded = new Array(rows);
    for (let i = 0; i < rows; i++) {
      const text = texts[first + i];
      if (typeof text === 'string' && text.length <= LONGEST_NUMBER_UNITS) {
        const fault = hasSurrogate(text) ? textFault(text) : null;
        if (fault === null) {
          encoded[i] = text;
          bytes += 3 * text.length;
          continue;
        }
      }
      const fault = textFault(text);
      if (fault !== null) {
        faults.push([first + i, fault]);
        encoded[i] = null; // one byte that is no UTF-8
        bytes += 1;
      } else {
        encoded[i] = undefined; // longer than any number: as many zeros
        bytes += LONGEST_NUMBER_UNITS + 1;
      }
    }
    const align = (n) => (n + 7) & ~7;
    const rowsOf = fields.map((name) => this.#byName.get(name)).filter((row) => row.storage !== 'none');
    let size = align(bytes) + align(4 * (rows + 1)) + align(this.#columnsSize);
    for (const row of rowsOf) size += align(ELEMENT_BYTES[row.storage] * rows) * (row.storage === 'date' ? 3 : 1);
    const base = this.#scratchOf(size + 8);
    const start = (base + 7) & ~7;
    let memory = this.#memory();
    const offsetsAt = start + align(bytes);
    const offsets = new Int32Array(x.memory.buffer, offsetsAt, rows + 1);
    let at = 0;
    for (let i = 0; i < rows; i++) {
      offsets[i] = at;
      const text = encoded[i];
      if (text === null) {
        memory[start + at] = 0xff;
        at += 1;
      } else if (text === undefined) {
        memory.fill(0x30, start + at, start + at + LONGEST_NUMBER_UNITS + 1);
        at += LONGEST_NUMBER_UNITS + 1;
      } else {
        at = writeUtf8(text, memory, start + at) - start;
      }
    }
    offsets[rows] = at;
    // The library's columns: its size, then a pointer for each array asked for.
    const struct = offsetsAt + align(4 * (rows + 1));
    memory.fill(0, struct, struct + this.#columnsSize);
    const words32 = new Uint32Array(x.memory.buffer, struct, this.#columnsSize / 4);
    words32[0] = this.#columnsSize;
    let array = struct + align(this.#columnsSize);
    const places = new Map();
    for (const row of rowsOf) {
      const list = [];
      for (let part = 0; part < (row.storage === 'date' ? 3 : 1); part++) {
        words32[row.member / 4 + part] = array;
        list.push(array);
        array += align(ELEMENT_BYTES[row.storage] * rows);
      }
      places.set(row, list);
    }
    const status = x.veskaro_check_buffer32(start, offsetsAt, rows, struct);
    if (status !== 0) throw new Error(`checkMany: ${this.#cString(x.veskaro_status_message(status))}`);
    memory = this.#memory();
    const buffer = x.memory.buffer;
    for (const row of rowsOf) {
      const [place, month, day] = places.get(row);
      const column = columns[row.name];
      switch (row.storage) {
        case 'byte': {
          if (row.kind === 'boolean') {
            column.set(memory.subarray(place, place + rows), first);
            break;
          }
          const { words } = row;
          for (let i = 0; i < rows; i++) column[first + i] = words[memory[place + i]] ?? null;
          break;
        }
        case 'int32': {
          const values = new Int32Array(buffer, place, rows);
          if (row.kind === 'integer') {
            column.set(values, first);
            break;
          }
          // A code held as a number and written as text: six digits, leading zeros included.
          for (let i = 0; i < rows; i++) column[first + i] = values[i] === MISSING_INT ? null : this.#code(values[i]);
          break;
        }
        case 'string': {
          const strings = new Uint32Array(buffer, place, 2 * rows);
          for (let i = 0; i < rows; i++) column[first + i] = this.#name(strings[2 * i], strings[2 * i + 1]);
          break;
        }
        case 'date': {
          const years = new Int32Array(buffer, place, rows);
          const months = new Int32Array(buffer, month, rows);
          const days = new Int32Array(buffer, day, rows);
          for (let i = 0; i < rows; i++) {
            if (years[i] === MISSING_INT) {
              column[first + i] = null;
              continue;
            }
            column[first + i] = this.#date(years[i], months[i], days[i]);
          }
          break;
        }
        case 'chars18':
          for (let i = 0; i < rows; i++) {
            const at18 = place + 18 * i;
            column[first + i] = memory[at18] === 0 ? null : String.fromCharCode(...memory.subarray(at18, at18 + 18));
          }
          break;
        case 'errorByte': {
          const halves = new Int32Array(buffer, place, 2 * rows);
          for (let i = 0; i < rows; i++) {
            column[first + i] =
              halves[2 * i] === 0 && halves[2 * i + 1] === 0 ? null : this.#errorText(new BigInt64Array(buffer, place + 8 * i, 1)[0]);
          }
          break;
        }
        case 'character':
          for (let i = 0; i < rows; i++) {
            column[first + i] = memory[place + i] === 0 ? null : String.fromCharCode(memory[place + i]);
          }
          break;
        default:
          throw new Error(`the binding cannot read a field held as ${row.storage}`);
      }
    }
  }

  // A name of the module's tables, decoded once.
  #name(pointer, size) {
    if (pointer === 0) return null;
    let name = this.#names.get(pointer);
    if (name === undefined) {
      name = decoder.decode(this.#memory().subarray(pointer, pointer + size));
      this.#names.set(pointer, name);
    }
    return name;
  }

  #errorText(errorByte) {
    const x = this.#x;
    return this.#withResults((out) => {
      const size = x.veskaro_error_message(errorByte, out, 64);
      return decoder.decode(this.#memory().subarray(out, out + Math.min(size, 63)));
    });
  }

  // Copies text into the module as UTF-16 and calls answer(pointer, units).
  #withUtf16(text, answer) {
    const at = this.#scratchOf(2 * text.length + 2);
    const units = new Uint16Array(this.#x.memory.buffer, at, text.length);
    for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
    return answer(at, text.length);
  }

  /**
   * The window's result lines for text, as the window shows them after the query: the region
   * lines, the validity line and, when no region line matched, the not-found line.
   */
  lookUp(text) {
    if (typeof text !== 'string') throw new TypeError(`lookUp: text must be a string, not a ${kindOf(text)}`);
    const x = this.#x;
    return this.#withUtf16(text, (at, units) =>
      this.#withResults((out) => {
        const pointer = x.web_look_up(at, units, out);
        const size = new Uint32Array(x.memory.buffer, out, 1)[0];
        const lines = new Uint16Array(x.memory.buffer, pointer, size);
        let joined = '';
        for (let i = 0; i < size; i += 8192) joined += String.fromCharCode(...lines.subarray(i, i + 8192));
        return joined.split('\n').slice(0, -1);
      }),
    );
  }

  /**
   * The names code has had, as the lines of `tovrand-lookup --history CODE`: one row each,
   * {code, name, lists} with lists as "201012..current" or "undated"; no row for a code in no
   * list. code: six digits or an identity number of 15 or 18 characters.
   */
  history(code) {
    if (typeof code !== 'string') throw new TypeError(`history: code must be a string, not a ${kindOf(code)}`);
    const x = this.#x;
    const text = this.#withUtf16(code, (at, units) =>
      this.#withResults((out) => {
        const pointer = x.web_history(at, units, out, out + 4);
        const [known, size] = new Int32Array(x.memory.buffer, out, 2);
        if (known < 0) return null;
        return known ? decoder.decode(this.#memory().subarray(pointer, pointer + size)) : '';
      }),
    );
    if (text === null) {
      throw new RangeError(`history: '${code}' is neither six digits nor an identity number of 15 or 18 characters`);
    }
    return text
      .split('\n')
      .slice(0, -1)
      .map((line) => {
        const [rowCode, name, lists] = line.split('\t');
        return { code: rowCode, name, lists };
      });
  }

  /**
   * count valid test numbers as `tovrand-lookup --generate count` makes them with the same
   * options: region (6, 4 or 2 digits), born ("DATE", "FROM..TO", "FROM.." or "..TO"), sex
   * ("male" or "female"), seed (a whole number, as a number, bigint or digits). The same request
   * and seed give the same numbers.
   */
  generate(options) {
    if (options === null || typeof options !== 'object') {
      throw new TypeError(`generate: options must be an object, not a ${kindOf(options)}`);
    }
    const { count, region, born, sex, seed } = options;
    if (!Number.isInteger(count)) throw new TypeError(`generate: count must be a whole number, not ${kindOf(count) === 'number' ? count : `a ${kindOf(count)}`}`);
    if (count < 0 || count > MOST_TEST_NUMBERS) throw new RangeError(`generate: count must be from 0 to ${MOST_TEST_NUMBERS}, not ${count}`);
    const texts = [String(count)];
    for (const [name, value] of [['region', region], ['born', born], ['sex', sex]]) {
      if (value !== undefined && typeof value !== 'string') {
        throw new TypeError(`generate: ${name} must be a string, not a ${kindOf(value)}`);
      }
      texts.push(value ?? '');
    }
    if (seed === undefined) texts.push('');
    else if (typeof seed === 'bigint' || (typeof seed === 'number' && Number.isSafeInteger(seed) && seed >= 0)) texts.push(String(seed));
    else if (typeof seed === 'string') texts.push(seed);
    else throw new TypeError(`generate: seed must be a whole number of 0 or more (number, bigint or string), not ${typeof seed === 'number' ? seed : `a ${kindOf(seed)}`}`);
    const encodedTexts = texts.map((t) => encoder.encode(t));
    const x = this.#x;
    const total = encodedTexts.reduce((sum, t) => sum + t.length, 0);
    const at = this.#scratchOf(total + 1);
    const places = [];
    let offset = at;
    for (const t of encodedTexts) {
      this.#memory().set(t, offset);
      places.push(offset, t.length);
      offset += t.length;
    }
    const now = new Date();
    const today = Math.round((Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) - Date.UTC(1899, 11, 30)) / 86400000);
    const random = crypto.getRandomValues(new Uint32Array(2));
    const [status, text] = this.#withResults((out) => {
      const pointer = x.web_generate(...places, today, random[0], random[1], out, out + 4);
      const [failed, size] = new Int32Array(x.memory.buffer, out, 2);
      return [failed, decoder.decode(this.#memory().subarray(pointer, pointer + size))];
    });
    if (status !== 0) throw new RangeError(`generate: ${text}`);
    return text.split('\n').slice(0, -1);
  }

  /**
   * One run of `tovrand-lookup --batch` over an input read in pieces: read(buffer) fills some of
   * the Uint8Array buffer and gives the count (0 at the end); write(stream, bytes) takes the
   * output (stream 1) and the messages (stream 2), each view valid during the call only. Options:
   * json, header (TSV, true by default), fields (a comma-separated list). Gives the exit status
   * the command line would give.
   */
  runBatch(read, write, options = {}) {
    if (typeof read !== 'function' || typeof write !== 'function') {
      throw new TypeError('runBatch: read and write must be functions');
    }
    const { json = false, header = true, fields = '' } = options;
    if (typeof fields !== 'string') throw new TypeError(`runBatch: fields must be a comma-separated string, not a ${kindOf(fields)}`);
    const list = encoder.encode(fields);
    const at = this.#x.web_alloc(list.length + 1);
    this.#memory().set(list, at);
    this.#batch.read = read;
    this.#batch.write = write;
    try {
      return this.#x.web_batch(json ? 1 : 0, header ? 1 : 0, at, list.length);
    } finally {
      this.#batch.read = null;
      this.#batch.write = null;
      this.#x.web_free(at);
    }
  }

  /** The bytes of the module's memory: flat over many calls of the same size. */
  get memoryBytes() {
    return this.#x.memory.buffer.byteLength;
  }
}

// Whether text has a surrogate at all: only then can it have an unpaired one.
function hasSurrogate(text) {
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdfff) return true;
  }
  return false;
}

// Writes text, which has no unpaired surrogate, as UTF-8 into memory at `at`, which has room for
// three bytes a code unit; gives where it ends. ASCII is copied unit by unit, the rest encoded.
function writeUtf8(text, memory, at) {
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0x80) return at - i + encoder.encodeInto(text, memory.subarray(at - i, at - i + 3 * text.length)).written;
    memory[at++] = unit;
  }
  return at;
}
