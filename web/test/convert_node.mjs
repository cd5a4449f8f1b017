// The page's converter in node: the Worker's own source from engine.js (the
// core's WebAssembly and worker.js, as the page starts it) run in this
// process, sent the jobs the page sends, and the copies it would download
// written into a folder:
//   node web/test/convert_node.mjs PAGE_DIR OUT_DIR PAGE TARGET FILE [MEMO...]
// PAGE_DIR holds the built page (engine.js); PAGE is a page's name as the
// page lists it (NAFITHA, UTF-8, ...); TARGET is cp1256 or utf-8; MEMO are
// the memo files picked with FILE. As the page, it detects first: a dBASE
// table is converted with its structure kept (always Windows-1256), any
// other file as text. Prints what the page reports as JSON on one line;
// exits 2 on a failed job, 3 for a file the page does not convert (empty,
// or binary).
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

const [pageDir, outDir, pageName, target, file, ...memos] = process.argv.slice(2);
if (!file || !['cp1256', 'utf-8'].includes(target)) {
  console.error('usage: convert_node.mjs PAGE_DIR OUT_DIR PAGE cp1256|utf-8 FILE [MEMO...]');
  process.exit(64);
}

// A picked file: the browser's File, whose slices the Worker (and the core's
// WORKERFS) read synchronously with FileReaderSync.
class PickedFile extends File {
  constructor(bytes, name) {
    super([bytes], name);
    this.bytes = bytes;
  }
  slice(start = 0, end = this.bytes.length) { return new PickedFile(this.bytes.subarray(start, end), this.name); }
}
class FileReaderSync {
  readAsArrayBuffer(blob) {
    const { bytes } = blob;
    return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
  }
}
const pick = (path) => new PickedFile(new Uint8Array(readFileSync(path)), basename(path));

// The Worker's world: its global scope is this one.
const engine = resolve(pageDir, 'engine.js');
const page = {};
vm.runInNewContext(readFileSync(engine, 'utf8'), { self: page });
const waiting = new Map();
let ready;
const started = new Promise((resolve) => { ready = resolve; });
Object.assign(globalThis, {
  self: globalThis,
  location: { href: pathToFileURL(engine).href },
  importScripts: () => { throw new Error('nothing is imported'); },
  FileReaderSync,
  postMessage(message) {
    if (message.type === 'ready') { ready(message.pages); return; }
    if (message.type === 'broken') { console.error('the engine did not start:', message.error.message); process.exit(2); }
    if (message.type === 'progress') return;
    const done = waiting.get(message.id);
    waiting.delete(message.id);
    done(message);
  },
});
vm.runInThisContext(page.zelmoraWorkerSource, { filename: engine });

let jobId = 1;
function call(type, fields) {
  const id = jobId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, (message) => (message.type === 'failed'
      ? reject(Object.assign(new Error(message.error.message), { name: message.error.name, file: message.error.file }))
      : resolve(message)));
    globalThis.onmessage({ data: { type, id, ...fields } });
  });
}

async function save(blob, name) {
  writeFileSync(join(outDir, name), new Uint8Array(await blob.arrayBuffer()));
}

const pages = await started;
const pageIndex = pages.indexOf(pageName.toUpperCase());
if (pageIndex < 0) { console.error(`unknown page ${pageName}: ${pages.join(', ')}`); process.exit(64); }
mkdirSync(outDir, { recursive: true });
const picked = pick(file);
const companions = memos.map(pick);
try {
  if (picked.size === 0) {
    console.log(JSON.stringify({ skipped: 'empty' }));
    process.exit(3);
  }
  const found = await call('detect', { file: picked, companions });
  if (!found.table && found.hasNul && pages[pageIndex] !== 'UTF-16') {
    // The page lists the file as binary: no conversion is offered.
    console.log(JSON.stringify({ skipped: 'binary' }));
    process.exit(3);
  }
  const result = found.table
    ? await call('convertTable', { file: picked, companions, page: pageIndex, crc: false })
    : await call('convert', { file: picked, page: pageIndex, utf8: target === 'utf-8', crc: false });
  await save(result.blob, result.name);
  if (result.memo) await save(result.memo.blob, result.memo.name);
  console.log(JSON.stringify({
    table: Boolean(found.table), name: result.name, memo: result.memo ? result.memo.name : null,
    memoMissing: result.memoMissing, kept: result.kept, unrepresentable: result.unrepresentable,
  }));
} catch (error) {
  console.error(`failed: ${error.name}: ${error.message}${error.file ? ` (${error.file})` : ''}`);
  process.exit(2);
}
