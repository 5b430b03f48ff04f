/** The value of an Int32Array element that the record lacks (birth_day of an invalid number). */
export const MISSING_INT: -2147483648;
/** The most test numbers one call of generate makes. */
export const MOST_TEST_NUMBERS: number;

/** The batch's column names, in their order. */
export type FieldName =
  | 'text' | 'valid' | 'type' | 'region_code' | 'region' | 'birth_date' | 'birth_day' | 'sex'
  | 'checksum' | 'upgraded' | 'error' | 'reason' | 'expected_check' | 'region_at_birth'
  | 'region_dated' | 'region_now';

export type Reason = 'encoding' | 'length' | 'characters' | 'date' | 'checksum';
export type Dated = 'at_birth' | 'later' | 'earlier' | 'undated';

/** The JSON record of `tovrand-lookup --batch --json`: members that do not apply are absent. */
export interface CheckRecord {
  /** The text given; null for a value that was not a string. */
  text: string | null;
  valid: boolean;
  type?: 'idnum15' | 'idnum18';
  region_code?: string;
  region?: string | null;
  birth_date?: string;
  birth_day?: number;
  sex?: 'male' | 'female';
  checksum?: 'none' | 'correct';
  upgraded?: string;
  error?: string;
  reason?: Reason;
  expected_check?: string;
  region_at_birth?: string | null;
  region_dated?: Dated | null;
  region_now?: string | null;
}

/** The columns of checkMany: one per field asked for. */
export interface Columns {
  text?: unknown[];
  valid?: Uint8Array;
  type?: (string | null)[];
  region_code?: (string | null)[];
  region?: (string | null)[];
  birth_date?: (string | null)[];
  birth_day?: Int32Array;
  sex?: (string | null)[];
  checksum?: (string | null)[];
  upgraded?: (string | null)[];
  error?: (string | null)[];
  reason?: (Reason | null)[];
  expected_check?: (string | null)[];
  region_at_birth?: (string | null)[];
  region_dated?: (Dated | null)[];
  region_now?: (string | null)[];
}

export interface HistoryRow {
  code: string;
  name: string;
  /** "198612..199312", "201012..current" or "undated". */
  lists: string;
}

export interface GenerateRequest {
  count: number;
  /** 6, 4 or 2 digits. */
  region?: string;
  /** "DATE", "FROM..TO", "FROM.." or "..TO", dates as YYYY-MM-DD or YYYYMMDD. */
  born?: string;
  sex?: 'male' | 'female';
  seed?: number | bigint | string;
}

export interface BatchOptions {
  json?: boolean;
  header?: boolean;
  /** A comma-separated list of field names. */
  fields?: string;
}

export interface Veskaro {
  readonly version: string;
  readonly fields: FieldName[];
  check(text: unknown): CheckRecord;
  isValid(text: unknown): boolean;
  checkMany(texts: unknown[], options?: { fields?: FieldName[] | string }): Columns;
  lookUp(text: string): string[];
  history(code: string): HistoryRow[];
  generate(request: GenerateRequest): string[];
  runBatch(
    read: (buffer: Uint8Array) => number,
    write: (stream: 1 | 2, bytes: Uint8Array) => void,
    options?: BatchOptions,
  ): number;
  readonly memoryBytes: number;
}

/** Loads the module: by default veskaro.wasm beside index.js. */
export function load(
  source?: ArrayBuffer | ArrayBufferView | WebAssembly.Module | Response | URL | string,
): Promise<Veskaro>;
