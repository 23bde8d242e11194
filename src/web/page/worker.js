// The page's worker: loads the module once, from the bytes the page hands
// it, and runs each request on it, posting progress while a search runs
// and the result at the end. It follows the module's glue in one script,
// which defines createKrovane.
'use strict';

let krovane = null;

// The module, made from `wasm` (an ArrayBuffer) without any fetch.
function load(wasm) {
  krovane = createKrovane({
    wasmBinary: new Uint8Array(wasm),
    print: () => {},
    printErr: (line) => self.postMessage({ type: 'log', line }),
  });
}

// One request: {id, mode, options, library, submission}, the files as
// {name, bytes}.
async function run(request) {
  const module = await krovane;
  const started = performance.now();
  const progress = (done, all, found) =>
    self.postMessage({ type: 'progress', id: request.id, done, all, found });
  const result = module.run(request.mode, request.options, request.library, request.submission,
                            progress);
  const milliseconds = performance.now() - started;
  const buffers = [result.text.buffer, result.json.buffer, result.page.buffer];
  self.postMessage({ type: 'result', id: request.id, result, milliseconds }, buffers);
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'load') {
    load(message.wasm);
    krovane.then(
      (module) => self.postMessage({ type: 'ready', version: module.version() }),
      (error) => self.postMessage({ type: 'failed', message: String(error) }));
  } else if (message.type === 'run') {
    run(message).catch((error) =>
      self.postMessage({ type: 'failed', id: message.id, message: String(error) }));
  }
};
