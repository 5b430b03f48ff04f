// Puts the page together in OUT: the page's files from PAGE, the package's from PACKAGE under
// veskaro/, the icons, and sw.js with the list of them all and a version made from their bytes.
// Usage: make-site.mjs PAGE PACKAGE ICON128 ICON256 OUT
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [page, packageDir, icon128, icon256, out] = process.argv.slice(2);
rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'veskaro'), { recursive: true });
const files = [];
const put = (from, to) => {
  copyFileSync(from, join(out, to));
  files.push(to);
};
for (const name of readdirSync(page).sort()) if (name !== 'sw.js') put(join(page, name), name);
for (const name of ['index.js', 'inline.js']) put(join(packageDir, name), `veskaro/${name}`);
put(icon128, 'icon-128.png');
put(icon256, 'icon-256.png');
const hash = createHash('sha256');
for (const name of files) hash.update(name).update(readFileSync(join(out, name)));
const list = ['./', ...files.map((name) => `./${name}`)];
writeFileSync(
  join(out, 'sw.js'),
  readFileSync(join(page, 'sw.js'), 'utf8')
    .replace('@VERSION@', hash.digest('hex').slice(0, 16))
    .replace('@FILES@', JSON.stringify(list)),
);
