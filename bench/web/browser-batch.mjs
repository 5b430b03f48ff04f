// How long the page takes over a file of COUNT lines in its worker, in Debian's chromium headless,
// beside `tovrand-lookup --batch` over the same file. Usage: node browser-batch.mjs SITE_DIR
// TOVRAND_LOOKUP [COUNT]; puppeteer-core comes from web/node_modules.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { once } from 'node:events';
import { createRequire } from 'node:module';

const [siteArgument, lookupTool, countText = '1000000'] = process.argv.slice(2);
const site = resolve(siteArgument);
const require = createRequire(resolve('web/package.json'));
const { default: puppeteer } = await import(require.resolve('puppeteer-core'));
const work = mkdtempSync(join(tmpdir(), 'veskaro-bench-'));
const file = join(work, 'numbers.txt');
writeFileSync(file, execFileSync(lookupTool, ['--generate', countText, '--born', '1950-01-01..2010-12-31', '--seed', '1'], { maxBuffer: 1 << 30 }));

let started = process.hrtime.bigint();
spawnSync(lookupTool, ['--batch', file], { stdio: ['ignore', 'ignore', 'ignore'] });
const cliSeconds = Number(process.hrtime.bigint() - started) / 1e9;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };
const server = createServer((request, response) => {
  let path = join(site, new URL(request.url, 'http://x').pathname);
  if (path.endsWith('/')) path = join(path, 'index.html');
  if (!path.startsWith(site) || !existsSync(path)) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' }).end(readFileSync(path));
}).listen(0, '127.0.0.1');
await once(server, 'listening');
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', userDataDir: join(work, 'profile'), args });
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForSelector('body[data-ready]');
const input = await page.$('#many-file');
started = process.hrtime.bigint();
await input.uploadFile(file);
await page.waitForSelector('body[data-checked]', { timeout: 600000 });
const pageSeconds = Number(process.hrtime.bigint() - started) / 1e9;
console.log('worker', await page.$eval('body', (b) => b.dataset.seconds));
console.log(`${countText} lines: tovrand-lookup --batch ${cliSeconds.toFixed(2)} s, the page's worker ${pageSeconds.toFixed(2)} s, ${(pageSeconds / cliSeconds).toFixed(1)}x`);
await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });
