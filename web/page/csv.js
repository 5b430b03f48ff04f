// CSV as RFC 4180 has it: reading the rows of a file, and writing one row.

// The rows of text: fields split at commas, a field in double quotes may hold commas, quotes
// (doubled) and line breaks; lines end in LF or CRLF. readCsv('a,"b,""c"""\r\n1,2') gives
// [['a', 'b,"c"'], ['1', '2']].
export function readCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  let at = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  for (; at < text.length; at++) {
    const c = text[at];
    if (quoted) {
      if (c === '"' && text[at + 1] === '"') {
        field += '"';
        at++;
      } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"' && field === '') quoted = true;
    else if (c === ',') {
      row.push(field);
      field = '';
    } else if (c === '\n' || (c === '\r' && text[at + 1] === '\n')) {
      if (c === '\r') at++;
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else field += c;
  }
  if (field !== '' || row.length > 0) {
    row.push(field);
    rows.push(row);
  }
  return rows;
}

// One CSV row of cells, without its line end: a cell with a comma, quote or line break goes in
// quotes with its quotes doubled, and one that a spreadsheet would take for a formula (it starts
// with = + - @) gets a leading apostrophe. csvLine(['a', 'b,c', '=1']) == 'a,"b,c",\'=1'.
export function csvLine(cells) {
  return cells
    .map((cell) => {
      const safe = /^[=+\-@]/.test(cell) ? `'${cell}` : cell;
      return /[",\r\n]/.test(safe) ? `"${safe.replaceAll('"', '""')}"` : safe;
    })
    .join(',');
}
