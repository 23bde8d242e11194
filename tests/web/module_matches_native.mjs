// The module under Node gives what the native krovane-inspect gives, byte
// for byte: the text, the JSON and the page of each mode, its messages and
// status, on the examples and on the public collections when they are
// there; and each reviewed level's verdict as the native review's JSON
// gives it.
//   node module_matches_native.mjs MODULE_JS NATIVE_INSPECT EXAMPLES [COLLECTIONS...]
// Of the COLLECTIONS folders, the first that exists is used; none need.
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';
import { expectedVerdicts, filesBelow, requireBuilt, runNative, scratch, Tally } from './native.mjs';

if (process.argv.length < 5) {
  console.error('usage: module_matches_native.mjs MODULE_JS NATIVE_INSPECT EXAMPLES [COLLECTIONS...]');
  process.exit(2);
}
const [moduleJs, tool, examples, ...collectionCandidates] = process.argv.slice(2).map((a) => resolve(a));
requireBuilt([['the native krovane-inspect', tool]]);

const createKrovane = createRequire(import.meta.url)(moduleJs);
// The bytes handed over, as the page does: no fetch, which emscripten's
// glue would try under a Node that has one.
const krovane = await createKrovane({
  wasmBinary: readFileSync(moduleJs.replace(/\.js$/, '.wasm')),
  print: () => {},
  printErr: (line) => console.error(line),
});

const tally = new Tally();
const check = tally.check.bind(tally);

// Where two byte strings first differ, for the failure's message.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  const around = (bytes) => JSON.stringify(Buffer.from(bytes.subarray(Math.max(0, i - 40), i + 40))
    .toString());
  return `${a.length} and ${b.length} bytes, first apart at ${i}: ${around(a)} / ${around(b)}`;
}

function sameBytes(name, actual, expected) {
  const ok = Buffer.compare(Buffer.from(actual), expected) === 0;
  check(name, ok, ok ? '' : firstDifference(Buffer.from(actual), expected));
}

// The native run of one case: its arguments, with --json or --html added.
function nativeOutputs(where, args) {
  const page = join(scratch('page'), 'page.html');
  const text = runNative(tool, where, args);
  const json = runNative(tool, where, [...args, '--json']);
  const html = runNative(tool, where, [...args, '--html', page]);
  const pageBytes = existsSync(page) ? readFileSync(page) : Buffer.alloc(0);
  rmSync(dirname(page), { recursive: true, force: true });
  return { text, json, html, pageBytes };
}

// One case: a mode on a library folder and submission files in `where`,
// the module given the same files under the same names.
function compareCase(name, where, { mode, options = {}, library, submission }) {
  const libraryFiles = library.flatMap((top) => {
    const path = join(where, top);
    return filesBelow(where, path);
  });
  const submissionFiles = submission.map((file) => ({ name: file, path: join(where, file) }));
  const bytes = (files) => files.map((f) => ({ name: f.name, bytes: readFileSync(f.path) }));
  let progressCalls = 0;
  const result = krovane.run(mode, options, bytes(libraryFiles), bytes(submissionFiles),
                             () => ++progressCalls);
  const limit = options.limit !== undefined ? ['--limit', String(options.limit)] : [];
  const against = library.flatMap((top) => ['--against', top]);
  let args;
  if (mode === 'groups') {
    args = ['--groups', ...library, ...submission];
  } else if (mode === 'review') {
    args = ['--review', ...(options.distance !== undefined ? ['--within', String(options.distance)] : []),
      ...limit, ...submission, ...against];
  } else {
    args = ['--similar', String(options.distance ?? 4), ...limit, ...against, ...submission];
  }
  const native = nativeOutputs(where, args);
  sameBytes(`${name}: text`, result.text, native.text.stdout);
  sameBytes(`${name}: JSON`, result.json, native.json.stdout);
  sameBytes(`${name}: page`, result.page, native.pageBytes);
  check(`${name}: status`, result.status === native.text.status,
        `${result.status}, native ${native.text.status}`);
  check(`${name}: messages`, result.messages === native.text.stderr,
        `${JSON.stringify(result.messages)}, native ${JSON.stringify(native.text.stderr)}`);
  if (mode === 'review') {
    const expected = expectedVerdicts(tool, where, library, submission, options);
    const actual = result.levels.map((l) => ({ file: l.file, level: l.level, verdict: l.verdict }));
    check(`${name}: verdicts`, JSON.stringify(actual) === JSON.stringify(expected),
          `\n  module ${JSON.stringify(actual)}\n  native ${JSON.stringify(expected)}`);
    const kinds = new Set(actual.map((l) => l.verdict));
    console.log(`${name}: ${actual.length} verdicts (${[...kinds].sort().join(', ')}), ` +
                `${progressCalls} progress calls`);
  } else {
    check(`${name}: no verdicts`, result.levels.length === 0, `${result.levels.length}`);
  }
}

const examplesCases = [
  ['examples groups', { mode: 'groups', library: ['Collections'], submission: ['new-levels.hsb', 'variants.hsb'] }],
  ['examples library groups', { mode: 'groups', library: ['Collections'], submission: [] }],
  ['examples similar 4 against', { mode: 'similar', options: { distance: 4 }, library: ['Collections'], submission: ['new-levels.hsb', 'variants.hsb'] }],
  ['examples similar 2 against, limit 2', { mode: 'similar', options: { distance: 2, limit: 2 }, library: ['Collections'], submission: ['variants.hsb'] }],
  ['examples similar 8 without a library', { mode: 'similar', options: { distance: 8 }, library: [], submission: ['new-levels.hsb', 'variants.hsb'] }],
  ['examples review', { mode: 'review', library: ['Collections'], submission: ['new-levels.hsb', 'variants.hsb'] }],
  ['examples review within 1, limit 1', { mode: 'review', options: { distance: 1, limit: 1 }, library: ['Collections'], submission: ['variants.hsb', 'new-levels.hsb'] }],
  // No library: the submitted files against each other (and the native
  // review's Collections dropped, every file of it submitted).
  ['examples review without a library', { mode: 'review', options: { distance: 8 }, library: [], submission: ['Collections/classic/starter.hsb', 'Collections/extra/tricky.hsb', 'new-levels.hsb'] }],
];
for (const [name, request] of examplesCases) compareCase(name, examples, request);

// Refusals come back as krovane-inspect's would.
{
  const bad = krovane.run('similar', { distance: 17 }, [], [{ name: 'a.hsb', bytes: '' }], undefined);
  const native = runNative(tool, examples, ['--similar', '17', 'new-levels.hsb']);
  check('a distance past 16 is refused', bad.status === 2 && native.status === 2 &&
        bad.messages.startsWith(native.stderr.split('\n')[0]), JSON.stringify(bad.messages));
  const far = krovane.run('review', { distance: 17 }, [], [{ name: 'a.hsb', bytes: '' }], undefined);
  const nativeFar = runNative(tool, examples, ['--review', '--within', '17', 'new-levels.hsb']);
  check('a review within more than 16 is refused', far.status === 2 && nativeFar.status === 2 &&
        far.messages === nativeFar.stderr.split('\n')[0] + '\n', JSON.stringify(far.messages));
  const twice = krovane.run('groups', {}, [{ name: 'x/a.hsb', bytes: '' }],
                            [{ name: 'x/a.hsb', bytes: '' }], undefined);
  check('a name given twice is refused', twice.status === 2 && /given twice/.test(twice.messages));
  const outside = krovane.run('groups', {}, [{ name: '../a.hsb', bytes: '' }], [], undefined);
  check('a name out of the folder is refused', outside.status === 2);
  const unknown = krovane.run('nothing', {}, [], [], undefined);
  check('an unknown mode is refused', unknown.status === 2 && /no mode/.test(unknown.messages));
}

const collections = collectionCandidates.find((folder) => existsSync(folder));
if (collections) {
  // The collections as a library folder "collections", beside the
  // examples' submission files, in a scratch folder of the test's own.
  const where = scratch('collections');
  mkdirSync(join(where, 'collections'));
  for (const file of filesBelow(collections, collections)) {
    copyFileSync(file.path, join(where, 'collections', basename(file.path)));
  }
  for (const file of ['new-levels.hsb', 'variants.hsb']) copyFileSync(join(examples, file), join(where, file));
  const all = filesBelow(where, join(where, 'collections')).map((f) => f.name);
  const cases = [
    ['collections groups', { mode: 'groups', library: ['collections'], submission: ['new-levels.hsb', 'variants.hsb'] }],
    ['collections similar 4 against', { mode: 'similar', options: { distance: 4 }, library: ['collections'], submission: ['new-levels.hsb', 'variants.hsb'] }],
    ['collections similar 4 within', { mode: 'similar', options: { distance: 4 }, library: [], submission: all }],
    ['collections review', { mode: 'review', library: ['collections'], submission: ['new-levels.hsb', 'variants.hsb'] }],
    ['collections review within 8', { mode: 'review', options: { distance: 8 }, library: ['collections'], submission: ['variants.hsb', 'new-levels.hsb'] }],
  ];
  for (const [name, request] of cases) compareCase(name, where, request);
  rmSync(where, { recursive: true, force: true });
  console.log(`collections: ${collections}`);
} else {
  console.log('collections: not present, the examples alone');
}

tally.finish();
