// The converter's Worker: reads each File as a stream, sends it through the
// core compiled to WebAssembly, and hands back the converted copy as a Blob.
// Jobs run one after the other, in the order they arrive.
'use strict';

const SLICE = 4 * 1024 * 1024;        // at most this many bytes go through the core at a time
const PREVIEW = 64 * 1024;            // bytes of a file the preview shows

let core = null;
let input = 0;          // SLICE bytes in the core's memory
let cancelled = new Set();
let queue = Promise.resolve();

// The WebAssembly comes with this source (see web/build.sh): nothing is fetched.
function wasmBytes() {
  const text = atob(zelmoraWasm);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

const ready = ZelmoraCore({ wasmBinary: wasmBytes() }).then((module) => {
  core = module;
  input = core._zl_alloc(SLICE);
  const pages = [];
  for (let i = 0; i < core._zl_page_count(); i++) pages.push(core.UTF8ToString(core._zl_page_name(i)));
  postMessage({ type: 'ready', pages });
}, (error) => {
  postMessage({ type: 'broken', error: describe(error) });
  throw error;
});

// Reads bytes [start, end) of File; a file the browser can no longer read
// (removed, changed since it was picked, no permission) throws NotReadableError.
function readSlice(file, start, end) {
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(start, end)));
}

function describe(error) {
  const name = error && error.name ? error.name : 'Error';
  return { name, message: String(error && error.message ? error.message : error) };
}

function heap() { return core.HEAPU8; }   // taken afresh: memory growth replaces it

function detect(job) {
  const { file } = job;
  const count = Math.min(file.size, core._zl_detect_sample_size());
  const bytes = readSlice(file, 0, count);
  heap().set(bytes, input);   // the sample (1 MiB) fits in the input buffer
  const best = core._zl_detect(input, count);
  const confidence = core._zl_detect_confidence();
  postMessage({ type: 'detected', id: job.id, page: best, confidence, hasNul: bytes.indexOf(0) !== -1 });
}

// Converts one slice already in the core's memory; returns a copy of the output.
function convertSlice(count) {
  const n = core._zl_convert(input, count);
  return heap().slice(core._zl_output(), core._zl_output() + n);
}

function preview(job) {
  const { file } = job;
  const count = Math.min(file.size, PREVIEW);
  const bytes = readSlice(file, 0, count);
  core._zl_convert_begin(job.page, 1, 0);
  heap().set(bytes, input);
  const out = convertSlice(count);
  core._zl_convert_end();
  postMessage({ type: 'preview', id: job.id, text: out, whole: count === file.size }, [out.buffer]);
}

// Converts File through the core as the browser reads it: each piece the
// file's stream gives goes through the core, and the browser gathers the
// converted pieces into a Blob itself (keeping a large one on disk), so
// memory here stays a few pieces whatever the file's size.
async function convert(job) {
  const { file, page, utf8, crc } = job;
  if (!core._zl_convert_begin(page, utf8 ? 1 : 0, crc ? 1 : 0)) throw new Error('unknown code page ' + page);
  let size = 0;
  let read = 0;
  let lastReport = 0;
  let stopped = null;   // why the conversion stopped, when it did on its own
  const converted = (n) => {
    size += n;
    return heap().slice(core._zl_output(), core._zl_output() + n);
  };
  const through = new TransformStream({
    transform(piece, controller) {
      if (cancelled.has(job.id)) throw (stopped = Object.assign(new Error('cancelled'), { name: 'AbortError' }));
      for (let used = 0; used < piece.length; used += SLICE) {
        const part = piece.subarray(used, Math.min(piece.length, used + SLICE));
        heap().set(part, input);
        const n = core._zl_convert(input, part.length);
        if (n) controller.enqueue(converted(n));
      }
      read += piece.length;
      const now = performance.now();
      if (now - lastReport > 100) {
        lastReport = now;
        postMessage({ type: 'progress', id: job.id, done: read, total: file.size });
      }
    },
    flush(controller) {
      const n = core._zl_convert_end();
      if (n) controller.enqueue(converted(n));
    },
  });
  let blob;
  try {
    blob = await new Response(file.stream().pipeThrough(through)).blob();
  } catch (error) {
    core._zl_convert_end();
    // Not stopped here: the browser could not read the file (removed,
    // changed since it was picked, no permission).
    throw stopped || Object.assign(new Error(String(error && error.message || error)), { name: 'NotReadableError' });
  }
  const unrepresentable = core._zl_unrepresentable();
  const checksum = core._zl_output_crc32() >>> 0;
  postMessage({ type: 'progress', id: job.id, done: read, total: file.size });
  postMessage({ type: 'converted', id: job.id, blob, size, crc: checksum, unrepresentable });
}

const handlers = { detect, preview, convert };

onmessage = (event) => {
  const job = event.data;
  if (job.type === 'cancel') { cancelled.add(job.id); return; }
  queue = queue.then(() => ready).then(async () => {
    if (cancelled.has(job.id)) {
      cancelled.delete(job.id);
      postMessage({ type: 'failed', id: job.id, job: job.type, error: { name: 'AbortError', message: 'cancelled' } });
      return;
    }
    try {
      await handlers[job.type](job);
    } catch (error) {
      postMessage({ type: 'failed', id: job.id, job: job.type, error: describe(error) });
    }
    cancelled.delete(job.id);
  });
};
