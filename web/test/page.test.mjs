// The page in Debian's chromium, headless, served from 127.0.0.1 under a path of its own: the
// window's lookup, a file of 100 000 lines checked with progress and downloaded with the bytes of
// tovrand-lookup, no request off the page's origin, a reload with the server gone, every control
// reached by the keyboard, the words of the browser's language; screenshots at a desktop's and a
// phone's width. VESKARO_SITE names the built page, TOVRAND_LOOKUP the command-line tool,
// VESKARO_SCREENSHOTS where the screenshots go, CHROMIUM the browser (/usr/bin/chromium).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const site = resolve(process.env.VESKARO_SITE);
const lookupTool = process.env.TOVRAND_LOOKUP;
const screenshots = process.env.VESKARO_SCREENSHOTS;
const work = mkdtempSync(join(tmpdir(), 'veskaro-page-'));
const base = '/some/static/path/';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// A plain static server of the site under base, as any static host serves files.
function serve() {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (!path.startsWith(base)) return response.writeHead(404).end();
    let file = normalize(join(site, path.slice(base.length)));
    if (!file.startsWith(site)) return response.writeHead(404).end();
    if (path.endsWith('/')) file = join(file, 'index.html');
    if (!existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  server.listen(0, '127.0.0.1');
  return server;
}

let server;
let browser;
let origin;
const offOrigin = [];

before(async () => {
  server = serve();
  await once(server, 'listening');
  origin = `http://127.0.0.1:${server.address().port}`;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--lang=zh-CN'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: join(work, 'profile'),
    args,
    ignoreDefaultArgs: ['--enable-automation'],
  });
  // Every request of every page, worker and service worker: none may leave the origin.
  const watch = async (target) => {
    if (!['page', 'worker', 'shared_worker', 'service_worker'].includes(target.type())) return;
    if (target.url().startsWith('chrome')) return;
    const session = await target.createCDPSession().catch(() => null);
    if (!session) return;
    session.on('Network.requestWillBeSent', ({ request }) => {
      if (!request.url.startsWith(origin) && !/^(blob|data):/.test(request.url)) offOrigin.push(request.url);
    });
    await session.send('Network.enable').catch(() => {});
  };
  browser.on('targetcreated', watch);
  for (const target of browser.targets()) await watch(target);
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

async function openPage(languages = ['zh-CN', 'zh']) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(origin) || /^(blob|data):/.test(url)) return request.continue();
    offOrigin.push(url);
    return request.abort();
  });
  await page.evaluateOnNewDocument((list) => Object.defineProperty(navigator, 'languages', { get: () => list }), languages);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(origin + base);
  await page.waitForSelector('body[data-ready]');
  return { page, errors };
}

// The tool's standard output, whatever its status (a line that is no text makes it 1).
const batchOutput = (args) => spawnSync(lookupTool, args, { maxBuffer: 1 << 28 }).stdout;
const toolLines = (text) => execFileSync(lookupTool, ['--', text]).toString().replace(/\n$/, '');

test('the lookup shows the lines of the window, by Enter and by the query button', async () => {
  const { page, errors } = await openPage();
  assert.equal(await page.$eval('label[for=lookup-text]', (e) => e.textContent), '输入查询的身份证号码:');
  await page.type('#lookup-text', '11010519491231002X');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('lookup-result').textContent !== '');
  assert.equal(await page.$eval('#lookup-result', (e) => e.textContent), toolLines('11010519491231002X'));
  await page.$eval('#lookup-text', (e) => { e.value = ''; });
  await page.type('#lookup-text', '3401');
  await page.click('#lookup-button');
  await page.waitForFunction((lines) => document.getElementById('lookup-result').textContent === lines, {}, toolLines('3401'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('English words where the browser prefers another language than Chinese', async () => {
  const { page } = await openPage(['en-US', 'en']);
  assert.equal(await page.$eval('#lookup-button', (e) => e.textContent), 'Query');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  await page.close();
});

test('a file of 100 000 lines is checked with progress, and its downloads are the batch output', async () => {
  const numbers = execFileSync(lookupTool, ['--generate', '99990', '--born', '1950-01-01..2010-12-31', '--seed', '9'], { maxBuffer: 1 << 26 }).toString();
  const odd = ['', '110105194912310021', '1101', '１１０１０５', 'x'.repeat(80), 'a\tb', '"q",=1', '\uFEFFlast', '110101000101120', 'end'];
  const file = join(work, 'numbers.txt');
  writeFileSync(file, Buffer.concat([Buffer.from(`\uFEFF${odd.join('\r\n')}\n${numbers}`), Buffer.from([0xff, 0x0a])]));
  const downloads = join(work, 'downloads');
  mkdirSync(downloads);
  const { page, errors } = await openPage();
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const input = await page.$('#many-file');
  await input.uploadFile(file);
  await page.waitForSelector('body[data-checked]', { timeout: 120000 });
  assert.equal(await page.$eval('body', (b) => b.dataset.checked), '100001');
  assert.ok(Number(await page.$eval('body', (b) => b.dataset.progressShown)) >= 2, 'progress shown on the way');

  // The filters: invalid only, then one reason.
  await page.click('#filter-invalid');
  const invalidCells = await page.$$eval('#records tbody tr', (rows) => rows.map((r) => r.cells[1].textContent));
  assert.ok(invalidCells.length > 0 && invalidCells.every((cell) => cell === 'false'));
  await page.select('#filter-reason', 'length');
  const reasons = await page.$$eval('#records tbody tr', (rows) => rows.map((r) => r.cells[11].textContent));
  assert.ok(reasons.length > 0 && reasons.every((cell) => cell === 'length'));

  const download = async (format, name) => {
    const done = new Promise((resolve) => session.on('Browser.downloadProgress', (e) => e.state === 'completed' && resolve()));
    await page.click(`#download-${format}`);
    await done;
    return readFileSync(join(downloads, name));
  };
  const tsv = await download('tsv', 'numbers.tsv');
  assert.ok(tsv.equals(batchOutput(['--batch', file])), 'TSV bytes');
  const json = await download('json', 'numbers.jsonl');
  assert.ok(json.equals(batchOutput(['--batch', '--json', file])), 'JSON bytes');
  const csv = (await download('csv', 'numbers.csv')).toString().split('\r\n');
  assert.equal(csv[0], tsv.toString().split('\n')[0].replaceAll('\t', ','));
  assert.equal(csv.length, 100001 + 2);
  assert.ok(csv.includes('a\\tb,false,,,,,,,,,,length,,,,'));
  assert.ok(csv.some((line) => line.startsWith('"""q"",=1",false')));

  // The phone's width too, while there are records to show.
  if (screenshots) {
    await page.$eval('#lookup-text', (e) => { e.value = '11010519491231002X'; });
    await page.click('#lookup-button');
    await page.screenshot({ path: join(screenshots, 'web-page.png') });
    await page.setViewport({ width: 390, height: 844, isMobile: true, deviceScaleFactor: 2 });
    await page.screenshot({ path: join(screenshots, 'web-page-phone.png') });
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('cancel stops a check, and the next check runs', async () => {
  const { page } = await openPage();
  await (await page.$('#many-file')).uploadFile(join(work, 'numbers.txt'));
  await page.click('#cancel');
  assert.equal(await page.$eval('#summary', (e) => e.textContent), '已取消.');
  assert.equal(await page.$eval('#progress-row', (e) => e.hidden), true);
  await page.type('#many-text', '11010519491231002X');
  await page.click('#many-check');
  await page.waitForSelector('body[data-checked="1"]');
  assert.equal(await page.$eval('body', (b) => b.dataset.checked), '1');
  await page.close();
});

test('a CSV column is checked as the lines of that column', async () => {
  const file = join(work, 'people.csv');
  writeFileSync(file, 'name,"id, number"\r\n"Li, Na",11010519491231002X\r\nWang,1101\r\n');
  const { page } = await openPage();
  await (await page.$('#many-file')).uploadFile(file);
  await page.waitForSelector('#csv-options:not([hidden])');
  assert.deepEqual(await page.$$eval('#csv-column option', (o) => o.map((e) => e.textContent)), ['1: name', '2: id, number']);
  await page.select('#csv-column', '1');
  await page.click('#csv-check');
  await page.waitForSelector('body[data-checked]');
  const texts = await page.$$eval('#records tbody tr', (rows) => rows.map((r) => r.cells[0].textContent));
  assert.deepEqual(texts, ['11010519491231002X', '1101']);
  await page.close();
});

test('history and test numbers answer as --history and --generate', async () => {
  const { page } = await openPage();
  await page.type('#history-code', '220602');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#history-result table');
  const rows = await page.$$eval('#history-result tbody tr', (r) => r.map((tr) => [...tr.cells].map((c) => c.textContent).join('\t')));
  assert.deepEqual(rows, execFileSync(lookupTool, ['--history', '220602']).toString().trim().split('\n'));
  await page.$eval('#generate-count', (e) => { e.value = '5'; });
  await page.type('#generate-born', '1990-01-01..1999-12-31');
  await page.type('#generate-seed', '42');
  await page.click('#generate-button');
  await page.waitForFunction(() => document.getElementById('generate-result').textContent !== '');
  const expected = execFileSync(lookupTool, ['--generate', '5', '--born', '1990-01-01..1999-12-31', '--seed', '42']).toString().trim();
  assert.equal(await page.$eval('#generate-result', (e) => e.textContent), expected);
  await page.close();
});

test('the keyboard alone reaches every control, in the order of the page', async () => {
  const { page } = await openPage();
  await page.type('#many-text', '11010519491231002X\n1101');
  await page.click('#many-check');
  await page.waitForSelector('body[data-checked]');
  const controls = await page.$$eval('input, button, select, textarea, a[href], [tabindex="0"]', (elements) =>
    elements.filter((e) => e.offsetParent !== null && !e.disabled).map((e) => e.id || e.outerHTML.slice(0, 60)));
  // Tabbing starts from the top of the page.
  await page.evaluate(() => {
    const start = document.createElement('span');
    start.tabIndex = -1;
    document.body.prepend(start);
    start.focus();
    start.remove();
  });
  const reached = [];
  for (let i = 0; i < controls.length + 3; i++) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.outerHTML.slice(0, 60)));
  }
  assert.deepEqual(reached.slice(0, controls.length), controls);
  await page.close();
});

test('a reload with the server gone still works, from the service worker', async () => {
  const { page } = await openPage();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  await page.type('#lookup-text', '110101');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('lookup-result').textContent !== '');
  assert.equal(await page.$eval('#lookup-result', (e) => e.textContent), toolLines('110101'));
  await page.close();
});

test('no request left the page\'s origin', () => {
  assert.deepEqual(offOrigin, []);
});
