// The page: the window's lookup, the batch of many numbers in a worker, the history of a code and
// test numbers, all over the package's module in this browser. Nothing is sent anywhere.
import { load } from './veskaro/index.js';
import { wasmBytes } from './veskaro/inline.js';
import { readCsv } from './csv.js';
import { wordsFor } from './words.js';

const t = wordsFor(navigator.languages);
const $ = (id) => document.getElementById(id);
document.documentElement.lang = t.lang;
for (const element of document.querySelectorAll('[data-text]')) element.textContent = t[element.dataset.text];

if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});

const veskaro = await load(wasmBytes());
$('version').textContent = veskaro.version;
document.body.dataset.ready = 'true';

// The window's lookup: the query button and Enter alike.
$('lookup-form').addEventListener('submit', (event) => {
  event.preventDefault();
  $('lookup-result').textContent = veskaro.lookUp($('lookup-text').value).join('\n');
});

$('history-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const out = $('history-result');
  out.replaceChildren();
  let rows;
  try {
    rows = veskaro.history($('history-code').value.trim());
  } catch (error) {
    out.append(paragraph(t.failed + error.message, 'error'));
    return;
  }
  if (rows.length === 0) {
    out.append(paragraph(t.neverListed));
    return;
  }
  out.append(table(t.historyHead, rows.map((row) => [row.code, row.name, row.lists])));
});

$('generate-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const request = { count: Number($('generate-count').value) };
  for (const [name, id] of [['region', 'generate-region'], ['born', 'generate-born'], ['sex', 'generate-sex'], ['seed', 'generate-seed']]) {
    const value = $(id).value.trim();
    if (value !== '') request[name] = value;
  }
  try {
    $('generate-result').textContent = veskaro.generate(request).join('\n');
  } catch (error) {
    $('generate-result').textContent = t.failed + error.message;
  }
});

function paragraph(text, className) {
  const p = document.createElement('p');
  p.textContent = text;
  if (className) p.className = className;
  return p;
}

function table(head, rows) {
  const element = document.createElement('table');
  const headRow = element.createTHead().insertRow();
  for (const name of head) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    headRow.append(th);
  }
  const body = element.createTBody();
  for (const row of rows) {
    const tr = body.insertRow();
    for (const cell of row) tr.insertCell().textContent = cell;
  }
  return element;
}

// ---- Many numbers at once, in a worker -------------------------------------------------------

let worker = null;
let last = null; // the last finished check: header, counts, kept rows
let sourceName = 'numbers';
let csvFile = null;

function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.type === 'progress') showProgress(data);
    else if (data.type === 'done') finished(data);
    else if (data.type === 'download') {
      $('progress-row').hidden = true;
      save(data.blob, data.format);
    }
    else if (data.type === 'failed') {
      $('progress-row').hidden = true;
      $('summary').textContent = t.failed + data.message;
    }
  };
}
startWorker();

function showProgress({ done, total }) {
  $('progress-row').hidden = false;
  $('progress').max = Math.max(total, 1);
  $('progress').value = done;
  $('progress-text').textContent = `${Math.floor((100 * done) / Math.max(total, 1))}%`;
  const seen = Number(document.body.dataset.progressShown ?? 0);
  document.body.dataset.progressShown = String(seen + 1);
}

function check(source, csv) {
  $('results').hidden = true;
  $('summary').textContent = '';
  $('progress').value = 0;
  $('progress-text').textContent = '0%';
  $('progress-row').hidden = false;
  delete document.body.dataset.checked;
  worker.postMessage({ type: 'check', source, csv });
}

$('cancel').addEventListener('click', () => {
  worker.terminate();
  startWorker();
  $('progress-row').hidden = true;
  $('summary').textContent = t.cancelled;
});

$('many-check').addEventListener('click', () => {
  sourceName = 'numbers';
  check(new Blob([$('many-text').value]));
});

function takeFile(file) {
  if (!file) return;
  sourceName = file.name.replace(/\.[^.]*$/, '') || 'numbers';
  if (!/\.csv$/i.test(file.name)) {
    $('csv-options').hidden = true;
    check(file);
    return;
  }
  // A CSV: the user picks the column from those of its first row.
  csvFile = file;
  firstCsvRow(file).then((row) => {
    const select = $('csv-column');
    select.replaceChildren(...row.map((name, i) => new Option(`${i + 1}: ${name}`, String(i))));
    $('csv-options').hidden = false;
    select.focus();
  });
}

// The first row of a CSV file, from its first 64 KB.
async function firstCsvRow(file) {
  const text = await file.slice(0, 65536).text();
  return readCsv(text.replace(/\n[^\n]*$/, '\n'))[0] ?? [];
}

$('csv-check').addEventListener('click', () => {
  check(csvFile, { column: Number($('csv-column').value), header: $('csv-header').checked });
});
$('many-file').addEventListener('change', () => takeFile($('many-file').files[0]));
const dropZone = $('drop-zone');
for (const target of [dropZone, document.body]) {
  target.addEventListener('dragover', (event) => {
    event.preventDefault();
    dropZone.classList.add('over');
  });
}
document.body.addEventListener('dragleave', () => dropZone.classList.remove('over'));
document.body.addEventListener('drop', (event) => {
  event.preventDefault();
  dropZone.classList.remove('over');
  takeFile(event.dataTransfer.files[0]);
});

function finished(data) {
  last = data;
  $('progress-row').hidden = true;
  $('summary').textContent = t.summary(data.counts);
  const reasons = $('filter-reason');
  reasons.replaceChildren(new Option(t.anyReason, ''), ...Object.keys(data.counts.reasons).map((r) => new Option(`${r} (${data.counts.reasons[r]})`, r)));
  $('results').hidden = false;
  showRecords();
  document.body.dataset.checked = String(data.counts.all);
  document.body.dataset.seconds = String(data.seconds);
}

function showRecords() {
  const reason = $('filter-reason').value;
  const invalidOnly = $('filter-invalid').checked;
  const key = reason !== '' ? reason : invalidOnly ? 'invalid' : 'all';
  const rows = last.kept[key] ?? [];
  const of = reason !== '' ? last.counts.reasons[reason] : invalidOnly ? last.counts.invalid : last.counts.all;
  const records = $('records');
  $('table-caption').textContent = t.caption(rows.length, of ?? 0);
  const head = table(last.header, []).tHead;
  records.tHead.replaceWith(head);
  const body = document.createElement('tbody');
  const validAt = last.header.indexOf('valid');
  for (const cells of rows) {
    const tr = body.insertRow();
    for (const cell of cells) tr.insertCell().textContent = cell;
    if (cells[validAt] !== 'true') tr.cells[validAt].className = 'bad';
  }
  records.tBodies[0].replaceWith(body);
}
$('filter-reason').addEventListener('change', showRecords);
$('filter-invalid').addEventListener('change', showRecords);

for (const format of ['tsv', 'json', 'csv']) {
  $(`download-${format}`).addEventListener('click', () => worker.postMessage({ type: format }));
}

function save(blob, format) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = `${sourceName}.${format === 'json' ? 'jsonl' : format}`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
