// The page: the inputs, the worker that runs the module, and the report.
// The module's glue and the worker's script are inert text in the page;
// they become the worker's one script through a Blob URL, and the module's
// bytes (base64 in the page) are handed to it, so that nothing is fetched.
'use strict';
(() => {
  // What "Review" runs: krovane-inspect --review against the library; the
  // module hands back the review's text, JSON and page, and each level's
  // verdict.
  const REVIEW = { mode: 'review', options: {}, title: 'Review', file: 'review',
    progress: ['library files read', 'relation', 'relations'] };
  const GROUPS = { mode: 'groups', options: {}, title: 'Library groups', file: 'groups',
    progress: ['files read', 'group', 'groups'] };
  const PASTED = 'pasted.hsb';
  // What the frame's copy of the review's page leaves out: its contents,
  // which the report shows above it, and the link to them.
  // (Its end tag is split: this script is inlined in the page.)
  const FRAME_STYLE = '<style>#contents,.to-contents{display:none}<' + '/style>';

  const $ = (id) => document.getElementById(id);
  const decoder = new TextDecoder('utf-8');
  const state = {
    library: [],     // {name, file}: name is the path in the chosen folder
    submission: [],  // {name, file}
    worker: null,
    ready: null,     // a promise of the worker's module
    pending: null,   // {id, resolve, reject} of the request in flight
    nextId: 1,
    urls: [],        // the report's Blob URLs, revoked with it
    running: null,   // the spec of the run in flight, for its progress's words
  };

  // The worker

  function wasmBytes() {
    const text = atob($('krovane-wasm').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function startWorker() {
    const script = [$('krovane-module').textContent, '\n;\n', $('krovane-worker').textContent];
    const url = URL.createObjectURL(new Blob(script, { type: 'text/javascript' }));
    const worker = new Worker(url);
    state.worker = worker;
    state.ready = new Promise((resolve, reject) => {
      worker.onmessage = (event) => onWorkerMessage(event.data, resolve, reject, url);
      worker.onerror = (event) => {
        event.preventDefault();
        fail(new Error(event.message || 'the worker stopped'));
        reject(new Error(event.message || 'the worker stopped'));
      };
    });
    const wasm = wasmBytes();
    worker.postMessage({ type: 'load', wasm: wasm.buffer }, [wasm.buffer]);
  }

  function onWorkerMessage(message, resolve, reject, url) {
    if (message.type === 'ready') {
      URL.revokeObjectURL(url);
      resolve(message.version);
    } else if (message.type === 'progress') {
      showProgress(message.done, message.all, message.found);
    } else if (message.type === 'result' && state.pending && state.pending.id === message.id) {
      const pending = state.pending;
      state.pending = null;
      pending.resolve(message);
    } else if (message.type === 'failed') {
      const error = new Error(message.message);
      if (state.pending) {
        const pending = state.pending;
        state.pending = null;
        pending.reject(error);
      } else {
        reject(error);
      }
    } else if (message.type === 'log') {
      console.warn(message.line);
    }
  }

  function fail(error) {
    if (!state.pending) return;
    const pending = state.pending;
    state.pending = null;
    pending.reject(error);
  }

  // Runs one request on the worker; resolves with its result message.
  async function request(spec, library, submission) {
    await state.ready;
    const id = state.nextId++;
    const transfer = [...library, ...submission].map((file) => file.bytes.buffer);
    return new Promise((resolve, reject) => {
      state.pending = { id, resolve, reject };
      state.worker.postMessage(
        { type: 'run', id, mode: spec.mode, options: spec.options, library, submission },
        transfer);
    });
  }

  // The inputs

  // The files under a dropped entry, each with its path from the drop.
  async function collectEntry(entry, out) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      out.push({ name: entry.fullPath.replace(/^\/+/, ''), file });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await collectEntry(child, out);
      }
    }
  }

  // What a drop holds: its entries (folders walked), or its plain files.
  async function droppedFiles(transfer) {
    const entries = [...transfer.items]
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter(Boolean);
    if (entries.length === 0) return [...transfer.files].map((file) => ({ name: file.name, file }));
    const out = [];
    for (const entry of entries) await collectEntry(entry, out);
    return out;
  }

  function duration(seconds) {
    return seconds < 1 ? `${Math.max(1, Math.round(seconds * 1000))} ms` : `${seconds.toFixed(2)} s`;
  }

  function plural(count, one, many) {
    return `${count} ${count === 1 ? one : many}`;
  }

  function describeLibrary() {
    const tops = [...new Set(state.library.map((file) => file.name.split('/')[0]))];
    $('library-chosen').textContent = state.library.length === 0 ? 'No library chosen.'
      : `${tops.join(', ')}: ${plural(state.library.length, 'file', 'files')}.`;
  }

  function describeSubmission() {
    const names = state.submission.map((file) => file.name);
    $('levels-chosen').textContent = names.length === 0 ? 'No files chosen.'
      : names.length <= 3 ? names.join(', ') : `${names.length} files: ${names[0]}, ...`;
  }

  function setLibrary(files) {
    state.library = files;
    describeLibrary();
  }

  function setSubmission(files) {
    state.submission = files;
    describeSubmission();
  }

  function watchDrops(zone, take) {
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      droppedFiles(event.dataTransfer).then(take, (error) => say(`Cannot read the drop: ${error}`));
    });
  }

  async function bytesOf(files) {
    return Promise.all(files.map(async ({ name, file }) =>
      ({ name, bytes: new Uint8Array(await file.arrayBuffer()) })));
  }

  // The submission's files, the pasted levels last under a name of their own.
  async function submissionBytes() {
    const files = await bytesOf(state.submission);
    const pasted = $('paste').value;
    if (pasted.trim() !== '') {
      const taken = new Set([...files, ...state.library].map((file) => file.name));
      let name = PASTED;
      for (let n = 2; taken.has(name); ++n) name = `pasted-${n}.hsb`;
      files.push({ name, bytes: new TextEncoder().encode(pasted) });
    }
    return files;
  }

  // A run

  function say(text) {
    $('status').textContent = text;
  }

  function setBusy(busy) {
    for (const id of ['review', 'groups']) $(id).disabled = busy;
    $('stop').hidden = !busy;
    $('progress-box').hidden = !busy;
    if (busy) {
      $('progress').removeAttribute('value');
      $('progress-text').textContent = 'Reading the levels...';
    }
  }

  function showProgress(done, all, found) {
    const bar = $('progress');
    bar.max = Math.max(all, 1);
    bar.value = done;
    const [what, one, many] = (state.running || REVIEW).progress;
    $('progress-text').textContent = `${done} of ${all} ${what}, ${plural(found, one, many)} found`;
  }

  async function run(spec, withSubmission) {
    if (state.pending) return;
    if (spec === GROUPS && state.library.length === 0) {
      say('Choose a library folder first.');
      return;
    }
    setBusy(true);
    state.running = spec;
    say(`${spec.title}: working...`);
    try {
      const library = await bytesOf(state.library);
      const submission = withSubmission ? await submissionBytes() : [];
      if (withSubmission && submission.length === 0) {
        say('Choose the files to review, or paste levels.');
        return;
      }
      const started = performance.now();
      const reply = await request(spec, library, submission);
      const seconds = (performance.now() - started) / 1000;
      showReport(spec, reply.result, seconds);
      say(`${spec.title}: done in ${duration(seconds)}.`);
    } catch (error) {
      say(error.message === 'stopped' ? `${spec.title} stopped.`
        : `${spec.title} failed: ${error.message}`);
    } finally {
      setBusy(false);
    }
  }

  function stop() {
    if (!state.pending) return;
    state.worker.terminate();
    fail(new Error('stopped'));
    startWorker();
  }

  // The report

  function element(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    node.append(...children);
    return node;
  }

  function download(label, bytes, type, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    state.urls.push(url);
    return element('a', { href: url, download: name, class: 'download' }, label);
  }

  function summaryLine(text) {
    const lines = decoder.decode(text).trimEnd().split('\n');
    return lines[lines.length - 1] || '';
  }

  // The review's own table of contents, taken from its page: a row per
  // submitted level (its name, lines, title, verdict, warnings), each
  // carrying the level's hooks, its link showing the level's section in the
  // frame below.
  function contents(page, levels, frame) {
    const table = new DOMParser().parseFromString(decoder.decode(page), 'text/html')
      .querySelector('#contents table');
    if (!table) return null;
    const shown = document.importNode(table, true);
    shown.classList.add('verdicts');
    const labels = [...shown.querySelectorAll('thead th')].map((th) => th.textContent);
    const rows = shown.querySelectorAll('tbody tr');
    rows.forEach((row, i) => {
      const level = levels[i];
      if (level) {
        Object.assign(row.dataset, { level: String(level.level), file: level.file,
          verdict: level.verdict });
      }
      row.classList.add('level');
      [...row.cells].forEach((cell, j) => { cell.dataset.label = labels[j] || ''; });
    });
    shown.addEventListener('click', (event) => {
      const link = event.target.closest('a[href^="#"]');
      const inner = frame.contentDocument;
      const target = link && inner && inner.getElementById(link.getAttribute('href').slice(1));
      if (!target) return;
      event.preventDefault();
      target.scrollIntoView({ block: 'start' });
    });
    return shown;
  }

  // The report's own page, in a frame without scripts, as tall as its
  // contents once they are laid out.
  function drawings(page, withContents) {
    const frame = element('iframe', { title: 'The report', sandbox: 'allow-same-origin' });
    frame.addEventListener('load', () => {
      const inner = frame.contentDocument;
      if (inner) frame.style.height = `${inner.documentElement.scrollHeight + 16}px`;
    });
    const text = decoder.decode(page);
    frame.srcdoc = withContents ? text : text.replace('</head>', `${FRAME_STYLE}</head>`);
    return frame;
  }

  function showReport(spec, result, seconds) {
    for (const url of state.urls) URL.revokeObjectURL(url);
    state.urls = [];
    const report = $('report');
    const heading = element('h2', { tabindex: '-1' }, spec.title);
    const parts = [heading, element('p', { class: 'summary' }, summaryLine(result.text)),
      element('p', { class: 'timing' }, `${duration(seconds)} in this browser`)];
    if (result.messages) parts.push(element('pre', { class: 'messages' }, result.messages));
    parts.push(element('p', { class: 'downloads' }, 'Download: ',
      download('text', result.text, 'text/plain;charset=utf-8', `krovane-${spec.file}.txt`), ' ',
      download('JSON', result.json, 'application/json', `krovane-${spec.file}.json`), ' ',
      download('page', result.page, 'text/html;charset=utf-8', `krovane-${spec.file}.html`)));
    const frame = drawings(result.page, result.levels.length === 0);
    const table = result.levels.length > 0 ? contents(result.page, result.levels, frame) : null;
    if (table) parts.push(table);
    parts.push(frame);
    parts.push(element('details', {}, element('summary', {}, 'The text report'),
      element('pre', { class: 'text' }, decoder.decode(result.text))));
    report.replaceChildren(...parts);
    report.dataset.mode = spec.mode;
    heading.focus();
  }

  // Wiring

  $('library').addEventListener('change', (event) => setLibrary([...event.target.files].map(
    (file) => ({ name: file.webkitRelativePath || file.name, file }))));
  $('levels').addEventListener('change', (event) => setSubmission([...event.target.files].map(
    (file) => ({ name: file.name, file }))));
  watchDrops($('library-drop'), setLibrary);
  watchDrops($('levels-drop'), setSubmission);
  $('inputs').addEventListener('submit', (event) => {
    event.preventDefault();
    run(REVIEW, true);
  });
  $('groups').addEventListener('click', () => run(GROUPS, false));
  $('stop').addEventListener('click', stop);
  startWorker();
  state.ready.then((version) => { document.body.dataset.ready = version; },
    (error) => say(`The module did not load: ${error.message}`));
})();
