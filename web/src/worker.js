// The converter's Worker: reads each File as a stream, sends it through the
// core compiled to WebAssembly, and hands back the converted copy as a Blob.
// Jobs run one after the other, in the order they arrive.
'use strict';

const SLICE = 4 * 1024 * 1024;        // at most this many bytes go through the core at a time
const PREVIEW = 64 * 1024;            // bytes of a file the preview shows

let core = null;
let input = 0;          // SLICE bytes in the core's memory
let cancelled = new Set();
const FILES = '/files';        // where a job's file and the memo files beside it are mounted
const COPIES = '/copies';      // where a table's converted copies are written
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
  core.FS.mkdir(FILES);
  core.FS.mkdir(COPIES);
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
  return { name, message: String(error && error.message ? error.message : error), file: error && error.file };
}

function heap() { return core.HEAPU8; }   // taken afresh: memory growth replaces it

// ---- files mounted for the core ------------------------------------------
// The job's File and the memo files picked beside it (job.companions) are
// mounted for the job, so that the document layer reads them as the command
// line reads files on disk: a piece at a time, straight from the browser's
// file, a table's memo file found beside it.
function mounted(job, work) {
  const files = [job.file, ...(job.companions || [])];
  core.FS.mount(core.WORKERFS, { files }, FILES);
  try {
    return work(`${FILES}/${job.file.name}`);
  } catch (error) {
    // The browser could not read one of the files: say which.
    if (error && (error.name === 'NotReadableError' || error.name === 'NotFoundError') && !error.file) {
      const unreadable = files.find((f) => { try { readSlice(f, 0, 1); return false; } catch { return true; } });
      error.file = (unreadable || job.file).name;
    }
    throw error;
  } finally {
    core.FS.unmount(FILES);
  }
}

// Calls Fn with each string as a NUL-terminated copy in the core's memory.
function withStrings(strings, fn) {
  const encoder = new TextEncoder();
  const pointers = strings.map((text) => {
    const bytes = encoder.encode(text);
    const p = core._zl_alloc(bytes.length + 1);
    heap().set(bytes, p);
    heap()[p + bytes.length] = 0;
    return p;
  });
  try { return fn(...pointers); } finally { pointers.forEach((p) => core._zl_free(p)); }
}

// The copy's name for the job's file: the one the page asked for (a name in
// a ZIP archive), or the core's name for a converted copy of the file.
function copyName(job) {
  if (job.name) return job.name;
  return withStrings([job.file.name], (leaf) => core.UTF8ToString(core._zl_copy_name(leaf)));
}

// A file's page as the command line names it: a table by its text (with
// the memo file picked beside it), any other file by its first MiB.
function detect(job) {
  const found = mounted(job, (path) => withStrings([path], (name) => {
    const page = core._zl_detect(name);
    if (page < 0) throw Object.assign(new Error('unreadable'), { name: 'NotReadableError' });
    const table = core._zl_detect_table();
    return { page, confidence: core._zl_detect_confidence(), table: table > 0, memoFields: table === 2,
             memo: core.UTF8ToString(core._zl_detect_memo()), hasNul: core._zl_detect_has_nul() === 1 };
  }));
  postMessage({ type: 'detected', id: job.id, ...found, copy: copyName(job) });
}

// The start of a file's text (a table's fields and memos) in UTF-8.
function preview(job) {
  const bytes = mounted(job, (path) => withStrings([path], (name) => {
    const p = core._zl_sample(name, PREVIEW);
    return heap().slice(p, p + core._zl_sample_size());
  }));
  core._zl_convert_begin(job.page, 1, 0);
  heap().set(bytes, input);
  const n = core._zl_convert(input, bytes.length);
  const out = heap().slice(core._zl_output(), core._zl_output() + n);
  core._zl_convert_end();
  const whole = job.table ? bytes.length < PREVIEW : bytes.length === job.file.size;
  postMessage({ type: 'preview', id: job.id, text: out, whole }, [out.buffer]);
}

// A copy written into the core's memory, as a Blob (with its ZIP checksum
// when asked), and gone from there.
function takeCopy(path, crc) {
  const bytes = core.FS.readFile(path);
  core.FS.unlink(path);
  let checksum = 0;
  for (let at = 0; crc && at < bytes.length; at += SLICE) {
    const part = bytes.subarray(at, at + SLICE);
    heap().set(part, input);
    checksum = core._zl_crc32(checksum, input, part.length);
  }
  return { blob: new Blob([bytes]), size: bytes.length, crc: checksum >>> 0 };
}

const TABLE_FAILURES = {
  1: () => Object.assign(new Error('no single-byte page'), { name: 'TableWidth' }),
  2: (file) => Object.assign(new Error('unreadable'), { name: 'NotReadableError', file }),
  3: () => new Error('the copy could not be written in the browser\'s memory'),
};

// Converts a table with its structure kept, and its memo file when it was
// picked with it, into Windows-1256, as the window's Save As does: the copy
// named Job.name or the core's name for it, the memo copy named after it.
function convertTable(job) {
  const name = copyName(job);
  const dest = `${COPIES}/${name}`;
  postMessage({ type: 'progress', id: job.id, done: 0, total: job.file.size });
  const result = mounted(job, (path) => withStrings([path, dest], (source, copy) => {
    const status = core._zl_copy_table(source, copy, job.page);
    const memoName = core.UTF8ToString(core._zl_copy_memo());
    if (status !== 0) {
      for (const f of core.FS.readdir(COPIES)) if (f !== '.' && f !== '..') core.FS.unlink(`${COPIES}/${f}`);
      throw TABLE_FAILURES[status](core.UTF8ToString(core._zl_copy_failed()));
    }
    return {
      table: takeCopy(dest, job.crc),
      memo: memoName ? { name: memoName, ...takeCopy(`${COPIES}/${memoName}`, job.crc) } : null,
      memoMissing: core._zl_copy_memo_missing() === 1,
      kept: [0, 1, 2, 3].map((what) => core._zl_table_kept(what)),
      unrepresentable: core._zl_copy_unrepresentable(),
    };
  }));
  postMessage({ type: 'progress', id: job.id, done: job.file.size, total: job.file.size });
  postMessage({ type: 'converted', id: job.id, name, ...result.table, memo: result.memo, memoMissing: result.memoMissing,
                kept: result.kept, unrepresentable: result.unrepresentable });
}

// ---- text ------------------------------------------------------------------

// Converts File through the core as the browser reads it: each piece the
// file's stream gives goes through the core, and the browser gathers the
// converted pieces into a Blob itself (keeping a large one on disk), so
// memory here stays a few pieces whatever the file's size. The copy is
// named as convertTable names it.
async function convert(job) {
  const { file, page, utf8, crc } = job;
  const name = copyName(job);
  if (!core._zl_convert_begin(page, utf8 ? 1 : 0, crc ? 1 : 0)) throw new Error('unknown code page ' + page);
  let size = 0;
  let read = 0;
  let lastReport = 0;
  let stopped = null;   // why the conversion stopped, when it did on its own
  const through = new TransformStream({
    transform(piece, controller) {
      if (cancelled.has(job.id)) throw (stopped = Object.assign(new Error('cancelled'), { name: 'AbortError' }));
      // The converted bytes take the place of the piece's own (already in
      // the core): the piece is passed on, and only output longer than its
      // input (UTF-8) needs a new buffer for the rest. Fresh buffers cost
      // the browser more than the conversion itself.
      let from = 0;   // the start of the piece's converted bytes not yet passed on
      for (let used = 0; used < piece.length; used += SLICE) {
        const part = piece.subarray(used, Math.min(piece.length, used + SLICE));
        heap().set(part, input);
        const n = core._zl_convert(input, part.length);
        const at = core._zl_output();
        const k = Math.min(n, part.length);
        part.set(heap().subarray(at, at + k));
        size += n;
        if (n === part.length) continue;   // the next part's output follows on in the piece
        if (used + k > from) controller.enqueue(piece.subarray(from, used + k));
        if (n > k) controller.enqueue(heap().slice(at + k, at + n));
        from = used + part.length;
      }
      if (from < piece.length) controller.enqueue(from ? piece.subarray(from) : piece);
      read += piece.length;
      const now = performance.now();
      if (now - lastReport > 100) {
        lastReport = now;
        postMessage({ type: 'progress', id: job.id, done: read, total: file.size });
      }
    },
    flush(controller) {
      const n = core._zl_convert_end();
      size += n;
      if (n) controller.enqueue(heap().slice(core._zl_output(), core._zl_output() + n));
    },
  });
  let blob = null;
  try {
    if (job.stream) {
      // The page hands the converted stream to its download as it comes.
      const done = file.stream().pipeTo(through.writable);
      postMessage({ type: 'stream', id: job.id, stream: through.readable }, [through.readable]);
      await done;
    } else if (job.handle) {
      await saveInto(job.handle, file.stream().pipeThrough(through));
    } else {
      blob = await new Response(file.stream().pipeThrough(through)).blob();
    }
  } catch (error) {
    core._zl_convert_end();
    // Stopped here, or the file could not be read (removed, changed since it
    // was picked, no permission); else the copy found no room: the browser
    // keeps a Blob in memory (all of it in a private window), or the disk
    // is full.
    if (stopped) throw stopped;
    if (!stillReadable(file)) throw Object.assign(new Error(String(error && error.message || error)), { name: 'NotReadableError' });
    if (job.handle) throw Object.assign(new Error(String(error && error.message || error)), { name: 'SaveFailed' });
    if (job.stream) throw Object.assign(new Error(String(error && error.message || error)), { name: 'DownloadFailed' });
    throw Object.assign(new Error(String(error && error.message || error)), { name: 'NoRoom', size });
  }
  const unrepresentable = core._zl_unrepresentable();
  const checksum = core._zl_output_crc32() >>> 0;
  postMessage({ type: 'progress', id: job.id, done: read, total: file.size });
  postMessage({ type: 'converted', id: job.id, name, blob, size, crc: checksum, unrepresentable });
}

// True when the browser can still read File: a file it cannot read, having
// read it at first, was removed or changed since it was picked.
function stillReadable(file) {
  try { readSlice(file, 0, Math.min(1, file.size)); return true; } catch { return false; }
}

// Writes Stream into the file the user chose (Handle): the browser writes
// it beside the file and puts it in place when the stream ends whole; a
// stream that fails leaves the chosen file as it was.
async function saveInto(handle, stream) {
  let writable;
  try {
    writable = await handle.createWritable();
  } catch (error) {
    stream.cancel(error).catch(() => {});
    throw error;
  }
  await stream.pipeTo(writable);
}

const handlers = { detect, preview, convert, convertTable };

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
