// The converter's Worker: reads each File as a stream, sends it through the
// core compiled to WebAssembly, and hands back the converted copy as a Blob.
// Jobs run one after the other, in the order they arrive.
'use strict';

const SLICE = 4 * 1024 * 1024;        // at most this many bytes go through the core at a time
const PREVIEW = 64 * 1024;            // bytes of a file the preview shows

let core = null;
let input = 0;          // SLICE bytes in the core's memory
let cancelled = new Set();
const TABLES = '/tables';      // where a table and the memo files beside it are mounted for a job
const COPIES = '/copies';      // where its converted copies are written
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
  core.FS.mkdir(TABLES);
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

// ---- dBASE tables -------------------------------------------------------
// The table's File and the memo files picked beside it (job.companions) are
// mounted for the job, so that the core reads them as the command line reads
// files on disk: a piece at a time, straight from the browser's file.
function mounted(job, work) {
  const files = [job.file, ...(job.companions || [])];
  core.FS.mount(core.WORKERFS, { files }, TABLES);
  try {
    return work(`${TABLES}/${job.file.name}`);
  } catch (error) {
    // The browser could not read one of the files: say which.
    if (error && (error.name === 'NotReadableError' || error.name === 'NotFoundError') && !error.file) {
      const unreadable = files.find((f) => { try { readSlice(f, 0, 1); return false; } catch { return true; } });
      error.file = (unreadable || job.file).name;
    }
    throw error;
  } finally {
    core.FS.unmount(TABLES);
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

// The table's detection, or null when the file is no dBASE table.
function detectTable(job) {
  return mounted(job, (path) => withStrings([path], (name) => {
    if (!core._zl_table_probe(name)) return null;
    const page = core._zl_table_detect(name);
    return { page, confidence: core._zl_detect_confidence(), memo: core.UTF8ToString(core._zl_table_memo()),
             memoFields: core._zl_table_has_memo_fields() === 1 };
  }));
}

function tableText(job) {
  return mounted(job, (path) => withStrings([path], (name) => {
    if (!core._zl_table_probe(name)) return new Uint8Array(0);
    const p = core._zl_table_text(name, PREVIEW);
    return heap().slice(p, p + core._zl_table_text_size());
  }));
}

// The copy's name for the job's file: the one the page asked for (a name in
// a ZIP archive), or the core's name for a converted copy of the file.
function copyName(job) {
  if (job.name) return job.name;
  return withStrings([job.file.name], (leaf) => core.UTF8ToString(core._zl_copy_name(leaf)));
}

// The memo copy's name beside the table copy TableCopy, for the memo file Memo.
function memoCopyName(tableCopy, memo) {
  return withStrings([tableCopy, memo], (table, leaf) => core.UTF8ToString(core._zl_memo_copy_name(table, leaf)));
}

// A copy written into the core's memory, as a Blob, and gone from there.
function takeCopy(path, crc) {
  const bytes = core.FS.readFile(path);
  const checksum = crc ? withStrings([path], (name) => core._zl_file_crc32(name)) >>> 0 : 0;
  core.FS.unlink(path);
  return { blob: new Blob([bytes]), size: bytes.length, crc: checksum };
}

const TABLE_FAILURES = {
  1: () => Object.assign(new Error('no single-byte page'), { name: 'TableWidth' }),
  2: (job) => Object.assign(new Error('unreadable'), { name: 'NotReadableError', file: job.file.name }),
  3: (job, memo) => Object.assign(new Error('unreadable'), { name: 'NotReadableError', file: memo }),
  4: () => new Error('the copy could not be written in the browser\'s memory'),
};

// Converts a table with its structure kept, and its memo file when it was
// picked with it, into Windows-1256: the copy named Job.name or the core's
// name for it, the memo copy named after it.
function convertTable(job) {
  const name = copyName(job);
  const tableCopy = `${COPIES}/table`;
  const memoCopy = `${COPIES}/memo`;
  postMessage({ type: 'progress', id: job.id, done: 0, total: job.file.size });
  const result = mounted(job, (path) => withStrings([path, tableCopy, memoCopy], (source, table, memo) => {
    if (!core._zl_table_probe(source)) throw new Error('it is no longer a dBASE table');
    const memoName = core.UTF8ToString(core._zl_table_memo());
    const status = core._zl_table_convert(source, job.page, table, memo);
    if (status !== 0) {
      for (const copy of [tableCopy, memoCopy]) { try { core.FS.unlink(copy); } catch { /* not written */ } }
      throw TABLE_FAILURES[status](job, memoName);
    }
    return {
      table: takeCopy(tableCopy, job.crc),
      memo: memoName ? { name: memoCopyName(name, memoName), source: memoName, ...takeCopy(memoCopy, job.crc) } : null,
      memoFields: core._zl_table_has_memo_fields() === 1,
      kept: [0, 1, 2, 3].map((what) => core._zl_table_kept(what)),
      unrepresentable: core._zl_table_unrepresentable(),
    };
  }));
  postMessage({ type: 'progress', id: job.id, done: job.file.size, total: job.file.size });
  postMessage({ type: 'converted', id: job.id, name, ...result.table, memo: result.memo, memoFields: result.memoFields,
                kept: result.kept, unrepresentable: result.unrepresentable });
}

// ---- text ------------------------------------------------------------------

// A table is named by its text; any other file by its first MiB.
function detect(job) {
  const { file } = job;
  const count = Math.min(file.size, core._zl_detect_sample_size());
  const bytes = readSlice(file, 0, count);
  heap().set(bytes, input);   // the sample (1 MiB) fits in the input buffer
  if (count > 0 && core._zl_table_head(input, count, file.size)) {
    const table = detectTable(job);
    if (table) {
      postMessage({ type: 'detected', id: job.id, table: true, hasNul: false, copy: copyName(job), ...table });
      return;
    }
    heap().set(bytes, input);
  }
  const best = core._zl_detect(input, count);
  const confidence = core._zl_detect_confidence();
  postMessage({ type: 'detected', id: job.id, page: best, confidence, hasNul: bytes.indexOf(0) !== -1, copy: copyName(job) });
}

// Converts one slice already in the core's memory; returns a copy of the output.
function convertSlice(count) {
  const n = core._zl_convert(input, count);
  return heap().slice(core._zl_output(), core._zl_output() + n);
}

function preview(job) {
  const { file } = job;
  const bytes = job.table ? tableText(job) : readSlice(file, 0, Math.min(file.size, PREVIEW));
  core._zl_convert_begin(job.page, 1, 0);
  heap().set(bytes, input);
  const out = convertSlice(bytes.length);
  core._zl_convert_end();
  const whole = job.table ? bytes.length < PREVIEW : bytes.length === file.size;
  postMessage({ type: 'preview', id: job.id, text: out, whole }, [out.buffer]);
}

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
  const converted = file.stream().pipeThrough(through);
  let blob = null;
  try {
    if (job.handle) await saveInto(job.handle, converted);
    else blob = await new Response(converted).blob();
  } catch (error) {
    core._zl_convert_end();
    // Stopped here, or the file could not be read (removed, changed since it
    // was picked, no permission); else the copy found no room: the browser
    // keeps a Blob in memory (all of it in a private window), or the disk
    // is full.
    if (stopped) throw stopped;
    if (!stillReadable(file)) throw Object.assign(new Error(String(error && error.message || error)), { name: 'NotReadableError' });
    if (job.handle) throw Object.assign(new Error(String(error && error.message || error)), { name: 'SaveFailed' });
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
