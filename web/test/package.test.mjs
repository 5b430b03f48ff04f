// The package's answers against tovrand-lookup's for the same lines, codes and requests; its
// errors for bad input; its memory over many rounds. VESKARO_PACKAGE names the staged package,
// TOVRAND_LOOKUP the command-line tool.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const packageDir = process.env.VESKARO_PACKAGE;
const lookupTool = process.env.TOVRAND_LOOKUP;
const { load, MISSING_INT } = await import(pathToFileURL(join(packageDir, 'index.js')));
const veskaro = await load();
const work = mkdtempSync(join(tmpdir(), 'veskaro-web-'));
after(() => rmSync(work, { recursive: true, force: true }));

// The tool's run over the bytes of a file: stdout as bytes, stderr as text, the status.
function runTool(args, input) {
  let path = null;
  if (input !== undefined) {
    path = join(work, 'input');
    writeFileSync(path, input);
  }
  const run = spawnSync(lookupTool, path === null ? args : [...args, path], { maxBuffer: 1 << 30 });
  return { out: run.stdout, err: run.stderr.toString(), status: run.status };
}

// The JSON records of the tool for texts, one line each.
function toolRecords(texts) {
  const { out } = runTool(['--batch', '--json'], texts.map((t) => `${t}\n`).join(''));
  return out.toString().split('\n').slice(0, -1).map((line) => JSON.parse(line));
}

// Lines of every kind the batch tells apart; a text starting with a BOM is not the file's first.
const mixOfLines = [
  '11010519491231002X', '11010519491231002x', '110105194912310021', '110101000101120',
  '110101190002291234', '110101200002291230', '11010119900307803X', '659013200001010014',
  '220602198001010015', '110201198001010017', '999999198001010010', '', ' ', '1101',
  '110105 19491231002X', '１１０１０５１９４９１２３１００２Ｘ', '11010519491231002X\u0000',
  'a\u0000b', '1101051949\r1231002X', '\uFEFF11010519491231002X', '1'.repeat(54), '1'.repeat(55),
  '北'.repeat(18), '北'.repeat(19), 'x'.repeat(5000), '\u0085\u2028', '"\\\t\u007f', '😀'.repeat(9),
  // Valid numbers of a code in no table nor list: their lookups found nothing.
  '999999198001010011', '999999800101001',
];
const generated = veskaro.generate({ count: 200, born: '1900-01-01..2020-12-31', seed: 31 });
const lines = [...mixOfLines, ...generated];

test('check gives the JSON record of the batch for every line', () => {
  const expected = toolRecords(lines);
  assert.equal(expected.length, lines.length);
  lines.forEach((line, i) => {
    const record = veskaro.check(line);
    assert.deepEqual(record, expected[i], JSON.stringify(line));
    assert.deepEqual(Object.keys(record), Object.keys(expected[i]), `order of ${JSON.stringify(line)}`);
  });
});

// What a column's element is for a record member: the batch's value, or the column's missing one.
function columnValue(field, record) {
  const value = record[field];
  if (field === 'valid') return value ? 1 : 0;
  if (field === 'birth_day') return value ?? MISSING_INT;
  return value ?? null;
}

test('checkMany gives every field of the batch, all or some, in columns', () => {
  const expected = toolRecords(lines);
  for (const fields of [undefined, ['reason', 'valid'], 'region_now,birth_date,upgraded']) {
    const columns = veskaro.checkMany(lines, { fields });
    const names = fields === undefined ? veskaro.fields : Array.isArray(fields) ? fields : fields.split(',');
    assert.deepEqual(Object.keys(columns).sort(), [...names].sort());
    assert.ok(columns.valid === undefined || columns.valid instanceof Uint8Array);
    assert.ok(columns.birth_day === undefined || columns.birth_day instanceof Int32Array);
    for (const name of names) {
      const got = Array.from(columns[name]);
      assert.deepEqual(got, expected.map((record) => columnValue(name, record)), name);
    }
  }
});

test('isValid agrees with check', () => {
  for (const line of lines) assert.equal(veskaro.isValid(line), veskaro.check(line).valid, line);
});

test('a value that is no text gets reason encoding and an error naming why', () => {
  const cases = [
    [12, null, 'not a string: number'],
    [null, null, 'not a string: null'],
    [undefined, null, 'not a string: undefined'],
    [['11010519491231002X'], null, 'not a string: array'],
    [{}, null, 'not a string: object'],
    [110105n, null, 'not a string: bigint'],
    ['ab\uD800c', 'ab\uD800c', 'invalid UTF-16 at code unit 3'],
    ['\uDC00', '\uDC00', 'invalid UTF-16 at code unit 1'],
    ['1'.repeat(100000) + '\uD83D', '1'.repeat(100000) + '\uD83D', 'invalid UTF-16 at code unit 100001'],
  ];
  const columns = veskaro.checkMany(cases.map(([value]) => value));
  cases.forEach(([value, text, error], i) => {
    assert.deepEqual(veskaro.check(value), { text, valid: false, reason: 'encoding', error });
    assert.equal(veskaro.isValid(value), false);
    assert.equal(columns.valid[i], 0);
    assert.equal(columns.reason[i], 'encoding');
    assert.equal(columns.error[i], error);
    assert.equal(columns.region[i], null);
  });
  // A surrogate pair is text like any other.
  assert.equal(veskaro.check('😀').reason, 'length');
});

test('a megabyte text gets reason length and stays out of the module', () => {
  const before = veskaro.memoryBytes;
  const long = '1'.repeat(1 << 20);
  assert.deepEqual(veskaro.check(long), { text: long, valid: false, reason: 'length' });
  const columns = veskaro.checkMany([long, long, '11010519491231002X']);
  assert.deepEqual(columns.reason, ['length', 'length', null]);
  assert.equal(veskaro.memoryBytes, before);
});

test('wrong arguments are a TypeError or a RangeError that says what is wrong', () => {
  const cases = [
    [() => veskaro.checkMany('110105'), TypeError, /texts must be an array, not a string/],
    [() => veskaro.checkMany([], null), TypeError, /options must be an object/],
    [() => veskaro.checkMany([], { fields: 7 }), TypeError, /fields must be/],
    [() => veskaro.checkMany([], { fields: [1] }), TypeError, /fields holds a number/],
    [() => veskaro.checkMany([], { fields: ['age'] }), RangeError, /unknown field 'age': the fields are text, valid/],
    [() => veskaro.checkMany([], { fields: 'sex,sex' }), RangeError, /field 'sex' given twice/],
    [() => veskaro.checkMany([], { fields: [] }), RangeError, /checkMany: /],
    [() => veskaro.history(110101), TypeError, /code must be a string/],
    [() => veskaro.history('1101'), RangeError, /'1101' is neither six digits/],
    [() => veskaro.lookUp(5), TypeError, /text must be a string/],
    [() => veskaro.generate(), TypeError, /options must be an object/],
    [() => veskaro.generate({ count: 1.5 }), TypeError, /count must be a whole number/],
    [() => veskaro.generate({ count: -1 }), RangeError, /count must be from 0/],
    [() => veskaro.generate({ count: 1, region: 11 }), TypeError, /region must be a string/],
    [() => veskaro.generate({ count: 1, region: '123' }), RangeError, /region: not a code/],
    [() => veskaro.generate({ count: 1, born: '2001-02-29' }), RangeError, /born: not a DATE/],
    [() => veskaro.generate({ count: 1, sex: 'x' }), RangeError, /sex: not male or female/],
    [() => veskaro.generate({ count: 1, seed: -1 }), TypeError, /seed must be a whole number/],
    [() => veskaro.generate({ count: 1, seed: 'a' }), RangeError, /seed: not a whole number/],
    [() => veskaro.runBatch(null, () => {}), TypeError, /read and write must be functions/],
  ];
  for (const [call, type, message] of cases) assert.throws(call, (e) => e instanceof type && message.test(e.message), String(call));
});

test('a request no number can meet is refused as the command line refuses it', () => {
  const request = ['--generate', '2', '--region', '99', '--born', '1990-01-01..1990-12-31'];
  const tool = runTool(request);
  assert.equal(tool.status, 2);
  const message = tool.err.split('\n')[0].replace('tovrand-lookup: ', '');
  assert.throws(() => veskaro.generate({ count: 2, region: '99', born: '1990-01-01..1990-12-31' }), {
    name: 'RangeError',
    message: `generate: ${message}`,
  });
});

test('generate makes the numbers of --generate for the same request and seed', () => {
  const requests = [
    { count: 50, born: '1950-01-01..2010-12-31', seed: 1 },
    { count: 20, region: '110101', born: '1990-06-01..', seed: '18446744073709551615', sex: 'female' },
    { count: 20, region: '4403', born: '..1999-12-31', seed: 5n, sex: 'male' },
    { count: 20, region: '65', born: '20000101', seed: 0 },
    { count: 0, seed: 3 },
  ];
  for (const request of requests) {
    const args = ['--generate', String(request.count)];
    for (const option of ['region', 'born', 'sex', 'seed']) {
      if (request[option] !== undefined) args.push(`--${option}`, String(request[option]));
    }
    const { out, status } = runTool(args);
    assert.equal(status, 0);
    assert.deepEqual(veskaro.generate(request), out.toString().split('\n').slice(0, -1), args.join(' '));
  }
});

test('history gives the rows of --history', () => {
  for (const code of ['220602', '110101', '110201', '659013', '11010519491231002X', '110101000101120']) {
    const { out } = runTool(['--history', code]);
    const rows = out.toString().split('\n').slice(0, -1).map((line) => line.split('\t'));
    assert.deepEqual(veskaro.history(code).map((row) => [row.code, row.name, row.lists]), rows, code);
  }
  assert.deepEqual(veskaro.history('999999'), []);
});

test("lookUp gives the window's result lines, as the command line prints them", () => {
  for (const text of ['110101', '11010519491231002X', '3401', '999999', 'x', '']) {
    const printed = execFileSync(lookupTool, ['--', text]).toString();
    assert.deepEqual(veskaro.lookUp(text), printed.split('\n').slice(0, -1), text);
  }
});

// Runs the package's batch over bytes read in pieces of pieceSize; gives stdout, stderr, status.
function runPackageBatch(bytes, options, pieceSize) {
  let at = 0;
  const out = [];
  const err = [];
  const status = veskaro.runBatch(
    (buffer) => {
      const count = Math.min(buffer.length, pieceSize, bytes.length - at);
      buffer.set(bytes.subarray(at, at + count));
      at += count;
      return count;
    },
    (stream, piece) => (stream === 1 ? out : err).push(Buffer.from(piece)),
    options,
  );
  return { out: Buffer.concat(out), err: Buffer.concat(err).toString(), status };
}

test('runBatch writes the bytes of --batch for the same input', () => {
  const input = Buffer.concat([
    Buffer.from('\uFEFF11010519491231002X\r\n110101000101120\nab\xff'.replace('\xff', ''), 'utf8'),
    Buffer.from([0xff, 0x0a, 0xe5, 0x8c, 0x0a]),
    Buffer.from(`${'7'.repeat(3 << 20)}\n${lines.join('\n')}\n${'x'.repeat(54)}\n${'y'.repeat(55)}\nlast`),
  ]);
  const optionSets = [
    [{}, []],
    [{ json: true }, ['--json']],
    [{ header: false, fields: 'reason,text,valid' }, ['--no-header', '--fields', 'reason,text,valid']],
    [{ json: true, fields: 'error,text' }, ['--json', '--fields', 'error,text']],
  ];
  for (const [options, args] of optionSets) {
    const tool = runTool(['--batch', ...args], input);
    for (const pieceSize of [1 << 20, 4093]) {
      const ours = runPackageBatch(input, options, pieceSize);
      assert.equal(ours.status, tool.status, args.join(' '));
      assert.ok(ours.out.equals(tool.out), `${args.join(' ')} in pieces of ${pieceSize}`);
      assert.equal(ours.err, tool.err.replaceAll(join(work, 'input'), '<input>'));
    }
  }
  const refused = runPackageBatch(Buffer.from(''), { fields: 'age' }, 1);
  assert.equal(refused.status, 2);
  assert.match(refused.err, /^tovrand-lookup: unknown field 'age'/);
});

test('the module keeps no memory from one round of checks to the next', () => {
  const texts = veskaro.generate({ count: 30000, born: '1980-01-01..2000-12-31', seed: 2 });
  texts.push('x'.repeat(100), '\uD800', 7);
  const round = () => {
    veskaro.checkMany(texts);
    for (let i = 0; i < 1000; i++) veskaro.check(texts[i]);
    runPackageBatch(Buffer.from(texts.slice(0, 1000).join('\n')), { json: true }, 1 << 16);
  };
  round();
  const after = veskaro.memoryBytes;
  for (let i = 0; i < 5; i++) round();
  assert.equal(veskaro.memoryBytes, after);
});

test('a small app bundled by esbuild for browsers runs with the same answers', async () => {
  const { build } = await import('esbuild');
  const app = join(work, 'app');
  mkdirSync(join(app, 'node_modules'), { recursive: true });
  symlinkSync(resolve(packageDir), join(app, 'node_modules', 'veskaro'), 'dir');
  writeFileSync(
    join(app, 'main.js'),
    `import { load } from 'veskaro';
import { wasmBytes } from 'veskaro/inline';
export async function run(texts) {
  const veskaro = await load(wasmBytes());
  return texts.map((text) => veskaro.check(text));
}
`,
  );
  const result = await build({
    entryPoints: [join(app, 'main.js')],
    bundle: true,
    format: 'esm',
    platform: 'browser',
    outfile: join(app, 'bundle.js'),
    logLevel: 'silent',
  });
  assert.deepEqual(result.errors, []);
  const { run } = await import(pathToFileURL(join(app, 'bundle.js')));
  const texts = mixOfLines.slice(0, 12);
  assert.deepEqual(await run(texts), toolRecords(texts));
});
