// Writes inline.js: the module's bytes as base64 in a JavaScript module, for pages whose
// Content-Security-Policy forbids fetching veskaro.wasm. Usage: make-inline.mjs WASM OUT.
import { readFileSync, writeFileSync } from 'node:fs';

const [wasm, out] = process.argv.slice(2);
const base64 = readFileSync(wasm).toString('base64');
writeFileSync(
  out,
  `// The bytes of veskaro.wasm, for load(wasmBytes()) where no fetch is allowed.
const base64 = '${base64}';

/** The bytes of veskaro.wasm. */
export function wasmBytes() {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}
`,
);
