// The converter's Worker: reads each File in slices, sends them through the
// core compiled to WebAssembly, and hands back the converted copy as a Blob.
// Memory stays a few slices whatever the file's size: converted slices go
// into Blobs, which the browser keeps outside this page (on disk if need be).
// Jobs run one after the other, in the order they arrive.
'use strict';

const SLICE = 4 * 1024 * 1024;        // bytes converted at a time
const GATHER = 32 * 1024 * 1024;      // converted bytes joined into one Blob part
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
  heap().set(bytes, input);
  const best = core._zl_detect(input, count);
  const confidence = core._zl_detect_confidence();
  let nul = false;
  for (let i = 0; i < bytes.length && !nul; i++) nul = bytes[i] === 0;
  postMessage({ type: 'detected', id: job.id, page: best, confidence, hasNul: nul, sampled: count });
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

// The file's bytes in pieces as the browser hands them; any failure to read
// (removed, changed since it was picked, no permission) is NotReadableError.
async function* pieces(file) {
  const reader = file.stream().getReader();
  for (;;) {
    let next;
    try {
      next = await reader.read();
    } catch (error) {
      throw Object.assign(new Error(String(error && error.message || error)), { name: 'NotReadableError' });
    }
    if (next.done) return;
    yield next.value;
  }
}

async function convert(job) {
  const { file, page, utf8, crc } = job;
  if (!core._zl_convert_begin(page, utf8 ? 1 : 0, crc ? 1 : 0)) throw new Error('unknown code page ' + page);
  // Converted slices are copied into one gathering buffer; each time it is
  // full it becomes one Blob, so only Blob references pile up here.
  const parts = [];
  const gathered = new Uint8Array(GATHER);
  let pendingBytes = 0;
  let size = 0;
  const keep = (n) => {
    const at = core._zl_output();
    for (let used = 0; used < n;) {
      const take = Math.min(n - used, GATHER - pendingBytes);
      gathered.set(heap().subarray(at + used, at + used + take), pendingBytes);
      pendingBytes += take;
      used += take;
      if (pendingBytes === GATHER) {
        parts.push(new Blob([gathered]));
        pendingBytes = 0;
      }
    }
    size += n;
  };
  let filled = 0;     // bytes waiting in the input buffer
  let read = 0;
  let lastReport = 0;
  try {
    for await (const piece of pieces(file)) {
      if (cancelled.has(job.id)) throw Object.assign(new Error('cancelled'), { name: 'AbortError' });
      for (let used = 0; used < piece.length;) {
        const take = Math.min(piece.length - used, SLICE - filled);
        heap().set(piece.subarray(used, used + take), input + filled);
        filled += take;
        used += take;
        if (filled === SLICE) {
          keep(core._zl_convert(input, filled));
          filled = 0;
        }
      }
      read += piece.length;
      const now = performance.now();
      if (now - lastReport > 100) {
        lastReport = now;
        postMessage({ type: 'progress', id: job.id, done: read, total: file.size });
      }
    }
    if (filled) keep(core._zl_convert(input, filled));
  } catch (error) {
    core._zl_convert_end();
    throw error;
  }
  keep(core._zl_convert_end());
  const unrepresentable = core._zl_unrepresentable();
  const checksum = core._zl_output_crc32() >>> 0;
  if (pendingBytes) parts.push(new Blob([gathered.subarray(0, pendingBytes)]));
  postMessage({ type: 'progress', id: job.id, done: read, total: file.size });
  const blob = new Blob(parts, { type: 'application/octet-stream' });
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
