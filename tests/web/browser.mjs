// krovane.html in a real browser: headless Chromium, driven by
// puppeteer-core, opens the page from a file:// URL, chooses the example
// library and a submission through the page's own inputs, reviews them and
// checks each level's data-verdict against the native krovane-inspect;
// pastes one level and checks its verdict; times the review of the public
// collections against a 20-level file when they are there; saves
// screenshots at a desktop's and a phone's width; and fails if the page
// asked for anything but itself, data: and blob: URLs.
//   node browser.mjs PAGE NATIVE_INSPECT EXAMPLES SHOTS [COLLECTIONS...]
// Chromium is KROVANE_CHROMIUM, or chromium (or chromium-browser) on PATH.
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { expectedVerdicts, filesBelow, requireBuilt, runNative, scratch, Tally } from './native.mjs';

const args = process.argv.slice(2);
if (args.length < 4) {
  console.error('usage: browser.mjs PAGE NATIVE_INSPECT EXAMPLES SHOTS [COLLECTIONS...]');
  process.exit(2);
}
const [page, tool, examples, shots, ...collectionCandidates] = args.map((a) => resolve(a));
const pageUrl = pathToFileURL(page).href;
requireBuilt([['the page', page], ['the native krovane-inspect', tool]]);
const puppeteer = await import('puppeteer-core').then((module) => module.default, () => {
  console.error('puppeteer-core is missing: run npm ci in tests/web');
  process.exit(1);
});

// The review of the public collections against a 20-level file, at most.
const REVIEW_SECONDS = 1;

const tally = new Tally();
const check = tally.check.bind(tally);

function chromium() {
  if (process.env.KROVANE_CHROMIUM) return process.env.KROVANE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`]).stdout.toString().trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH (or set KROVANE_CHROMIUM)');
}

async function launch(profile) {
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-extensions',
    '--disable-default-apps', '--mute-audio'];
  // Chromium refuses to start as root with its sandbox; a user's run keeps it.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium(), headless: true, args: flags,
    userDataDir: profile, protocolTimeout: 120000 });
}

// Every request the page and its workers make, and those that are not the
// page itself, data: or blob: (which are refused, and fail the test).
function watchRequests(tab) {
  const foreign = [];
  const allowed = (url) => url === pageUrl || url.startsWith('data:') || url.startsWith('blob:');
  tab.on('request', (request) => {
    if (allowed(request.url())) {
      request.continue();
    } else {
      foreign.push(request.url());
      request.abort();
    }
  });
  // A worker's own fetches, should it make any, through its own session.
  tab.on('workercreated', (worker) => {
    const session = worker.client;
    session.on('Network.requestWillBeSent', (event) => {
      if (!allowed(event.request.url)) foreign.push(event.request.url);
    });
    session.send('Network.enable').catch(() => {});
  });
  return foreign;
}

// Sets a file input through CDP, as a person's choice would.
async function choose(tab, selector, paths) {
  const input = await tab.$(selector);
  await input.uploadFile(...paths);
}

async function clearChoice(tab, selector) {
  await tab.$eval(selector, (input) => {
    input.value = '';
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

// Starts a run (a click on `button`, or `start` when given) and waits for
// its report; the seconds from the start to the report, as the page's own
// clock tells.
async function runAndWait(tab, button, start = () => tab.click(button)) {
  await tab.evaluate(() => {
    window.krovaneStarted = performance.now();
    document.getElementById('report').removeAttribute('data-mode');
  });
  await start();
  await tab.waitForSelector('#report[data-mode]', { timeout: 60000 });
  return tab.evaluate(() => (performance.now() - window.krovaneStarted) / 1000);
}

// The controls in the order Tab reaches them from the top of the page.
async function tabOrder(tab) {
  await tab.evaluate(() => document.activeElement && document.activeElement.blur());
  const order = [];
  for (let i = 0; i < 8; ++i) {
    await tab.keyboard.press('Tab');
    order.push(await tab.evaluate(() => document.activeElement.id));
  }
  return order;
}

// Files dropped on the submission's box, as a drag from the desktop would
// bring them (a DataTransfer of files).
async function dropSubmission(tab, files) {
  await tab.$eval('#levels-drop', (zone, dropped) => {
    const transfer = new DataTransfer();
    for (const { name, text } of dropped) transfer.items.add(new File([text], name));
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
  await tab.waitForFunction((names) => document.getElementById('levels-chosen').textContent === names,
    { timeout: 10000 }, files.map((file) => file.name).join(', '));
}

async function shownVerdicts(tab) {
  return tab.$$eval('#report [data-verdict]', (rows) => rows.map((row) => ({
    file: row.dataset.file, level: Number(row.dataset.level), verdict: row.dataset.verdict })));
}

function sameVerdicts(name, actual, expected) {
  const ok = JSON.stringify(actual) === JSON.stringify(expected);
  check(name, ok, `\n  page   ${JSON.stringify(actual)}\n  native ${JSON.stringify(expected)}`);
  return ok;
}

async function reviewExamples(tab) {
  await choose(tab, '#library', [join(examples, 'Collections')]);
  const library = await tab.$eval('#library-chosen', (p) => p.textContent);
  check('the library folder is taken whole', /Collections: 2 files/.test(library), library);
  await choose(tab, '#levels', [join(examples, 'new-levels.hsb'), join(examples, 'variants.hsb')]);
  const seconds = await runAndWait(tab, '#review');
  const expected = expectedVerdicts(tool, examples, ['Collections'], ['new-levels.hsb', 'variants.hsb']);
  sameVerdicts('the examples\' verdicts', await shownVerdicts(tab), expected);
  const kinds = new Set(expected.map((level) => level.verdict));
  check('the examples hold every verdict', kinds.size === 4, [...kinds].join(' '));
  // The review's page below its contents: a section per level, the levels
  // drawn, its own contents left to the table above.
  const frame = await tab.$eval('#report iframe', (f) => {
    const inner = f.contentDocument;
    return { sections: inner.querySelectorAll('section[id^="level-"]').length,
      drawings: inner.querySelectorAll('section svg').length,
      contents: getComputedStyle(inner.getElementById('contents')).display };
  });
  check('the review\'s page draws each level', frame.sections === expected.length &&
        frame.drawings > expected.length && frame.contents === 'none', JSON.stringify(frame));
  console.log(`examples: ${expected.length} levels reviewed in ${seconds.toFixed(3)} s`);
}

// One level pasted alone (the library kept): variants.hsb's fourth, its
// lines as the listing gives them and its title line; its verdict as the
// native tool gives it for a file holding just that text.
async function reviewPasted(tab) {
  await clearChoice(tab, '#levels');
  const listing = runNative(tool, examples, ['variants.hsb']).stdout.toString().split('\n');
  const [, , first, last] = listing[3].split(' ').map(Number);
  const lines = readFileSync(join(examples, 'variants.hsb'), 'utf8').split('\n');
  const pasted = `${lines.slice(first - 1, last + 1).join('\n')}\n`;
  const where = scratch('pasted');
  writeFileSync(join(where, 'pasted.hsb'), pasted);
  cpSync(join(examples, 'Collections'), join(where, 'Collections'), { recursive: true });
  const expected = expectedVerdicts(tool, where, ['Collections'], ['pasted.hsb']);
  rmSync(where, { recursive: true, force: true });
  await tab.$eval('#paste', (area, value) => {
    area.value = value;
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }, pasted);
  // By keyboard: Review has the focus, Enter runs it.
  await runAndWait(tab, '#review', async () => {
    await tab.focus('#review');
    await tab.keyboard.press('Enter');
  });
  const shown = await shownVerdicts(tab);
  check('the pasted text is one level', shown.length === 1 && expected.length === 1,
        JSON.stringify(shown));
  sameVerdicts('the pasted level\'s verdict', shown, expected);
  console.log(`pasted: ${pasted.split('\n').length - 1} lines, ${shown.map((l) => l.verdict)}`);
  await tab.$eval('#paste', (area) => { area.value = ''; });
}

async function reviewDropped(tab) {
  await dropSubmission(tab, [{ name: 'new-levels.hsb',
    text: readFileSync(join(examples, 'new-levels.hsb'), 'utf8') }]);
  await runAndWait(tab, '#review');
  sameVerdicts('the dropped file\'s verdicts', await shownVerdicts(tab),
               expectedVerdicts(tool, examples, ['Collections'], ['new-levels.hsb']));
}

async function libraryGroups(tab) {
  await runAndWait(tab, '#groups');
  const summary = await tab.$eval('#report .summary', (p) => p.textContent);
  check('the library groups are shown', /2 files, 6 levels read/.test(summary), summary);
}

async function screenshots(tab) {
  mkdirSync(shots, { recursive: true });
  await tab.setViewport({ width: 1280, height: 900 });
  await tab.screenshot({ path: join(shots, 'desktop.png'), fullPage: true });
  // A phone's width; a mobile viewport would reload the page and lose the
  // report.
  await tab.setViewport({ width: 390, height: 844 });
  await new Promise((done) => setTimeout(done, 300));
  await tab.screenshot({ path: join(shots, 'phone.png'), fullPage: true });
  // And one phone screen from the report's top, at full size.
  const top = await tab.$eval('#report', (report) => report.getBoundingClientRect().top + scrollY);
  await tab.screenshot({ path: join(shots, 'phone-report.png'),
    clip: { x: 0, y: top, width: 390, height: 844 }, captureBeyondViewport: true });
  // And one from the top of the review's page in its frame: the drawings.
  const frameTop = await tab.$eval('#report iframe', (frame) => frame.getBoundingClientRect().top + scrollY);
  await tab.screenshot({ path: join(shots, 'phone-drawings.png'),
    clip: { x: 0, y: frameTop, width: 390, height: 844 }, captureBeyondViewport: true });
  const wide = await tab.evaluate(() => document.documentElement.scrollWidth);
  check('nothing is wider than a phone', wide <= 390, `${wide} px`);
  await tab.setViewport({ width: 1280, height: 900 });
  console.log(`screenshots: ${['desktop', 'phone', 'phone-report', 'phone-drawings'].map((n) => join(shots, `${n}.png`))
    .join(', ')}`);
}

// The public collections as the library, less one 20-level file that is
// reviewed against the rest; timed.
async function reviewCollections(tab, collections) {
  const files = filesBelow(collections, collections);
  const submission = files.find((file) => basename(file.name) === 'heloban.hsb') || files[0];
  const where = scratch('collections');
  mkdirSync(join(where, 'collections'));
  for (const file of files.filter((f) => f !== submission)) {
    copyFileSync(file.path, join(where, 'collections', basename(file.name)));
  }
  copyFileSync(submission.path, join(where, basename(submission.name)));
  const expected = expectedVerdicts(tool, where, ['collections'], [basename(submission.name)]);
  await choose(tab, '#library', [join(where, 'collections')]);
  await choose(tab, '#levels', [join(where, basename(submission.name))]);
  const seconds = await runAndWait(tab, '#review');
  const inModule = await tab.$eval('#report .timing', (p) => p.textContent);
  sameVerdicts('the collections\' verdicts', await shownVerdicts(tab), expected);
  console.log(`review of the public collections (${files.length - 1} files) against ` +
              `${basename(submission.name)} (${expected.length} levels): ${seconds.toFixed(3)} s ` +
              `from the click to the report (${inModule})`);
  check(`the review takes at most ${REVIEW_SECONDS} s`, seconds <= REVIEW_SECONDS, `${seconds} s`);
  rmSync(where, { recursive: true, force: true });
}

const profile = scratch('profile');
const browser = await launch(profile);
try {
  const tab = await browser.newPage();
  await tab.setRequestInterception(true);
  const foreign = watchRequests(tab);
  const errors = [];
  tab.on('pageerror', (error) => errors.push(String(error)));
  // The page's own policy refuses any connection before it is made; what
  // it refused is an attempt all the same, and fails the test too.
  await tab.evaluateOnNewDocument(() => {
    window.krovaneRefused = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.krovaneRefused.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  await tab.setViewport({ width: 1280, height: 900 });
  await tab.goto(pageUrl);
  await tab.waitForSelector('body[data-ready]', { timeout: 60000 });

  const order = (await tabOrder(tab)).filter((id) => id !== '');
  const controls = ['library', 'levels', 'paste', 'review', 'groups'];
  check('Tab reaches every control in order', JSON.stringify(order.slice(0, controls.length)) ===
        JSON.stringify(controls), order.join(' '));

  await reviewExamples(tab);
  await reviewPasted(tab);
  await reviewDropped(tab);
  await libraryGroups(tab);
  await choose(tab, '#levels', [join(examples, 'new-levels.hsb'), join(examples, 'variants.hsb')]);
  await runAndWait(tab, '#review');
  await screenshots(tab);
  const collections = collectionCandidates.find((folder) => existsSync(folder));
  if (collections) {
    await reviewCollections(tab, collections);
  } else {
    console.log('collections: not present, no timing');
  }
  check('the page made no request', foreign.length === 0, foreign.join(' '));
  const refused = await tab.evaluate(() => window.krovaneRefused);
  check('the page tried no request', refused.length === 0, refused.join(' '));
  check('the page raised no error', errors.length === 0, errors.join(' '));
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
tally.finish();
