// How big the package is and how fast it checks in node, beside the npm peers id-validator and
// idcard (bench/web/package-lock.json; `make web-bench` installs them for this alone).
// Usage: node check-many.mjs PACKAGE_DIR [COUNT]; prints one line a measurement.
import { createRequire } from 'node:module';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';

const [packageDir, countText = '1000000'] = process.argv.slice(2);
const count = Number(countText);
const require = createRequire(import.meta.url);
// Bytes after `gzip -9`, as a web server's gzip sends them.
const gz = (path) => execFileSync('gzip', ['-9c', path], { maxBuffer: 1 << 26 }).length;
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;

const wasm = gz(join(packageDir, 'veskaro.wasm'));
const script = gz(join(packageDir, 'index.js'));
console.log(`size gzipped: veskaro.wasm ${kb(wasm)} + index.js ${kb(script)} = ${kb(wasm + script)}; inline.js ${kb(gz(join(packageDir, 'inline.js')))}`);
// A peer's JavaScript as it ships: every .js file of the package but its tests and command line.
function peerScripts(peer) {
  const root = dirname(require.resolve(`${peer}/package.json`));
  const files = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory() && !['test', 'bin', 'node_modules'].includes(entry.name)) walk(path);
      else if (entry.isFile() && entry.name.endsWith('.js') && !entry.name.endsWith('.min.js')) files.push(path);
    }
  };
  walk(root);
  return files;
}
for (const peer of ['id-validator', 'idcard']) {
  const files = peerScripts(peer);
  const bytes = files.reduce((sum, file) => sum + gz(file), 0);
  console.log(`size gzipped: ${peer} ${kb(bytes)} (${files.length} files)`);
}

const { load } = await import(pathToFileURL(join(packageDir, 'index.js')));
const veskaro = await load();
// Numbers as a form gets them: most valid, some with a wrong check character or date.
const texts = veskaro.generate({ count, born: '1950-01-01..2010-12-31', seed: 1 });
for (let i = 0; i < count; i += 10) texts[i] = texts[i].slice(0, 17) + (texts[i][17] === '0' ? '1' : '0');
for (let i = 5; i < count; i += 50) texts[i] = `${texts[i].slice(0, 10)}0231${texts[i].slice(14)}`;

function time(name, run, items = count) {
  run(Math.min(items, 10000)); // warm up
  const started = process.hrtime.bigint();
  run(items);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  console.log(`${name}: ${(seconds * 1000).toFixed(0)} ms for ${items}, ${((seconds / items) * 1e9).toFixed(0)} ns each`);
  return seconds / items;
}

let sink = 0;
const ours = {
  columns: time('veskaro checkMany, every field', (n) => { sink += veskaro.checkMany(texts.slice(0, n)).valid[0]; }),
  valid: time('veskaro checkMany, valid only', (n) => { sink += veskaro.checkMany(texts.slice(0, n), { fields: ['valid'] }).valid[0]; }),
  check: time('veskaro check, one at a time', (n) => { for (let i = 0; i < n; i++) sink += veskaro.check(texts[i]).valid ? 1 : 0; }),
  isValid: time('veskaro isValid, one at a time', (n) => { for (let i = 0; i < n; i++) sink += veskaro.isValid(texts[i]) ? 1 : 0; }),
};

const peers = {};
try {
  const IDValidator = require('id-validator');
  const validator = new IDValidator(require('id-validator/src/GB2260'));
  peers['id-validator getInfo'] = time('id-validator getInfo', (n) => { for (let i = 0; i < n; i++) sink += validator.getInfo(texts[i]) ? 1 : 0; });
  peers['id-validator isValid'] = time('id-validator isValid', (n) => { for (let i = 0; i < n; i++) sink += validator.isValid(texts[i]) ? 1 : 0; });
} catch (error) {
  console.log(`id-validator not measured: ${error.message}`);
}
try {
  const idcard = require('idcard');
  peers['idcard info'] = time('idcard info', (n) => { for (let i = 0; i < n; i++) sink += idcard.info(texts[i]).valid ? 1 : 0; });
  peers['idcard verify'] = time('idcard verify', (n) => { for (let i = 0; i < n; i++) sink += idcard.verify(texts[i]) ? 1 : 0; });
} catch (error) {
  console.log(`idcard not measured: ${error.message}`);
}
for (const [peer, seconds] of Object.entries(peers)) {
  const against = peer.endsWith('isValid') || peer.endsWith('verify') ? ours.valid : ours.columns;
  console.log(`${peer} / veskaro checkMany: ${(seconds / against).toFixed(1)}x; / veskaro check: ${(seconds / ours.check).toFixed(1)}x`);
}
console.log(`memory of the module: ${veskaro.memoryBytes} bytes (${sink > 0 ? 'checked' : ''})`);
