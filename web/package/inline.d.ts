/** The bytes of veskaro.wasm, for `load(wasmBytes())` where the page's policy allows no fetch. */
export function wasmBytes(): Uint8Array;
