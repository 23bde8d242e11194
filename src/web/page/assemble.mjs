// Builds krovane.html: the page's template with its style, its script, the
// worker's script, the module's glue and the module itself (base64) put in
// place, so that the page needs nothing beside it.
//   node assemble.mjs PAGE_SOURCES MODULE_JS MODULE_WASM VERSION OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sources, moduleJs, moduleWasm, version, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: assemble.mjs PAGE_SOURCES MODULE_JS MODULE_WASM VERSION OUTPUT');
  process.exit(2);
}

// The largest page this build may make.
const MAX_BYTES = 2 * 1024 * 1024;

const read = (name) => readFileSync(join(sources, name), 'utf8');

// Text inside a <script> or <style> element ends at the first "</script" or
// "</style", and "<!--" there changes how the rest is read: such text could
// not be inlined as it stands.
function inlined(text, what) {
  for (const bad of ['</script', '</style', '<!--']) {
    if (text.toLowerCase().includes(bad)) {
      throw new Error(`${what} holds "${bad}" and cannot be inlined`);
    }
  }
  return text;
}

const parts = {
  VERSION: version,
  STYLE: inlined(read('page.css'), 'page.css'),
  PAGE_SCRIPT: inlined(read('page.js'), 'page.js'),
  WORKER_SCRIPT: inlined(read('worker.js'), 'worker.js'),
  MODULE_SCRIPT: inlined(readFileSync(moduleJs, 'utf8'), moduleJs),
  MODULE_BASE64: readFileSync(moduleWasm).toString('base64'),
};

// One pass over the template's marks, so that nothing put in is read again.
const used = new Set();
const page = read('krovane.html').replace(/\{\{([A-Z0-9_]+)\}\}/g, (mark, name) => {
  if (!(name in parts)) throw new Error(`krovane.html has ${mark}, which nothing fills`);
  used.add(name);
  return parts[name];
});
for (const name of Object.keys(parts)) {
  if (!used.has(name)) throw new Error(`krovane.html lacks {{${name}}}`);
}

const bytes = Buffer.byteLength(page);
if (bytes > MAX_BYTES) throw new Error(`krovane.html is ${bytes} bytes, more than ${MAX_BYTES}`);
writeFileSync(output, page);
console.log(`krovane.html: ${bytes} bytes`);
