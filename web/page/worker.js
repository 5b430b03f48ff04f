// Checks a file or a pasted column away from the page: the batch of tovrand-lookup over its bytes,
// read in pieces, with progress; keeps the TSV output for the downloads and the first rows of
// each kind for the table. Messages in: {type: 'check', source, csv}, {type: 'json'},
// {type: 'csv'}. Messages out: progress, done, download, failed.
import { load } from './veskaro/index.js';
import { wasmBytes } from './veskaro/inline.js';
import { readCsv, csvLine } from './csv.js';

const ROWS_KEPT = 500;
const veskaroReady = load(wasmBytes());
let input = null; // what the last check read: a Blob of lines
let tsv = null;

// A reader over a Blob for runBatch, reporting how far it is every so often.
function readerOf(blob, phase) {
  const reader = new FileReaderSync();
  let at = 0;
  let reported = 0;
  return (buffer) => {
    if (at >= blob.size) return 0;
    const piece = new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, at + buffer.length)));
    buffer.set(piece);
    at += piece.length;
    const now = performance.now();
    if (now - reported > 100 || at >= blob.size) {
      reported = now;
      postMessage({ type: 'progress', phase, done: at, total: blob.size });
    }
    return piece.length;
  };
}

// The lines of a CSV's column as a Blob of lines.
function columnOf(file, { column, header }) {
  const rows = readCsv(new FileReaderSync().readAsText(file));
  const lines = (header ? rows.slice(1) : rows).map((row) => row[column] ?? '');
  return new Blob([lines.join('\n'), lines.length > 0 ? '\n' : '']);
}

// The bytes of two arrays one after the other.
function joined(first, second) {
  const both = new Uint8Array(first.length + second.length);
  both.set(first);
  both.set(second, first.length);
  return both;
}

async function check({ source, csv }) {
  const veskaro = await veskaroReady;
  const began = performance.now();
  input = csv ? columnOf(source, csv) : source;
  const chunks = [];
  const decoder = new TextDecoder();
  let header = null;
  const kept = { all: [], invalid: [] };
  const counts = { all: 0, valid: 0, invalid: 0, reasons: {} };
  let validAt = -1;
  let reasonAt = -1;
  // The start of cell `cell` of a TSV line, whose cells never hold a TAB.
  const cellStart = (line, cell) => {
    let at = 0;
    for (let i = 0; i < cell; i++) at = line.indexOf(9, at) + 1;
    return at;
  };
  const cellsOf = (line) => decoder.decode(line).split('\t');
  // One record line of the output, without its LF: counted, and kept when the table shows it.
  const takeLine = (line) => {
    if (header === null) {
      header = cellsOf(line);
      validAt = header.indexOf('valid');
      reasonAt = header.indexOf('reason');
      return;
    }
    counts.all++;
    if (kept.all.length < ROWS_KEPT) kept.all.push(cellsOf(line));
    if (line[cellStart(line, validAt)] === 0x74) {
      counts.valid++;
      return;
    }
    counts.invalid++;
    const start = cellStart(line, reasonAt);
    const end = line.indexOf(9, start);
    const reason = decoder.decode(line.subarray(start, end < 0 ? line.length : end));
    counts.reasons[reason] = (counts.reasons[reason] ?? 0) + 1;
    if (kept.invalid.length < ROWS_KEPT) kept.invalid.push(cellsOf(line));
    kept[reason] ??= [];
    if (kept[reason].length < ROWS_KEPT) kept[reason].push(cellsOf(line));
  };
  let carry = new Uint8Array(0); // the start of a line that the next piece ends
  const scan = (piece) => {
    let start = 0;
    if (carry.length > 0) {
      const end = piece.indexOf(10);
      if (end < 0) {
        carry = joined(carry, piece);
        return;
      }
      takeLine(joined(carry, piece.subarray(0, end)));
      carry = new Uint8Array(0);
      start = end + 1;
    }
    for (let end; (end = piece.indexOf(10, start)) >= 0; start = end + 1) takeLine(piece.subarray(start, end));
    carry = piece.slice(start);
  };
  const status = veskaro.runBatch(
    readerOf(input, 'check'),
    (stream, bytes) => {
      if (stream !== 1) return;
      const piece = bytes.slice();
      chunks.push(piece);
      scan(piece);
    },
    {},
  );
  tsv = new Blob(chunks, { type: 'text/tab-separated-values' });
  postMessage({ type: 'done', status, header, counts, kept, size: tsv.size, seconds: (performance.now() - began) / 1000 });
}

function json() {
  return veskaroReady.then((veskaro) => {
    const chunks = [];
    veskaro.runBatch(readerOf(input, 'json'), (stream, bytes) => stream === 1 && chunks.push(bytes.slice()), { json: true });
    postMessage({ type: 'download', format: 'json', blob: new Blob(chunks, { type: 'application/json' }) });
  });
}

// The CSV: the TSV's cells as they stand, quoted where a comma or quote needs it.
function csv() {
  const text = new FileReaderSync().readAsText(tsv);
  const lines = text.split('\n');
  lines.pop();
  const out = lines.map((line) => csvLine(line.split('\t')));
  postMessage({ type: 'download', format: 'csv', blob: new Blob([out.join('\r\n'), '\r\n'], { type: 'text/csv' }) });
}

onmessage = async ({ data }) => {
  try {
    if (data.type === 'check') await check(data);
    else if (data.type === 'json') await json();
    else if (data.type === 'csv') csv();
    else if (data.type === 'tsv') postMessage({ type: 'download', format: 'tsv', blob: tsv });
  } catch (error) {
    postMessage({ type: 'failed', message: String(error && error.message ? error.message : error) });
  }
};
