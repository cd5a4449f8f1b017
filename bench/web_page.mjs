// The web page's speed and size in headless chromium, beside the command line:
//   node bench/web_page.mjs CLI BUILD_WEB WORKDIR [MIB]
// (bench/web_page.sh builds what is missing and runs it.)
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync, readFileSync, writeFileSync, mkdirSync, existsSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { serve, launch, openPage, pickFiles, waitIdle } from '../web/test/harness.mjs';

const [cli, buildWeb, work] = process.argv.slice(2, 5).map((p) => resolve(p));
const mib = Number(process.argv[5] || 100);
mkdirSync(work, { recursive: true });
const fixtures = join(work, 'fixtures');
const big = join(fixtures, `big-${mib}mib.txt`);
if (!existsSync(big)) execFileSync('python3', [resolve('web/test/make_fixtures.py'), cli, fixtures, String(mib)]);

const pageFiles = readdirSync(buildWeb).filter((f) => statSync(join(buildWeb, f)).isFile());
const pageBytes = pageFiles.reduce((sum, f) => sum + statSync(join(buildWeb, f)).size, 0);
console.log(`page's own files: ${pageFiles.length} files, ${(pageBytes / 1000).toFixed(0)} KB (goal <= 500 KB)`);

const best = (runs) => Math.min(...runs);

// Resident memory of the browser's processes, in MiB: the browser process
// itself (which keeps Blobs) and the renderers (the page and its Worker).
function memoryOf(rootPid) {
  const all = readdirSync('/proc').filter((d) => /^\d+$/.test(d));
  const parent = {};
  const info = {};
  for (const pid of all) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      parent[pid] = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      info[pid] = { rss: Number((/VmRSS:\s+(\d+)/.exec(status) || [0, 0])[1]) / 1024,
                    cmd: readFileSync(`/proc/${pid}/cmdline`, 'utf8') };
    } catch { /* gone */ }
  }
  const inTree = (pid) => { for (let p = Number(pid); p > 1; p = parent[p]) if (p === rootPid) return true; return false; };
  const out = { browser: 0, renderers: 0 };
  for (const pid of Object.keys(info)) {
    if (!inTree(pid)) continue;
    if (Number(pid) === rootPid) out.browser += info[pid].rss;
    else if (info[pid].cmd.includes('--type=renderer')) out.renderers += info[pid].rss;
  }
  return out;
}
function sampleMemory(rootPid) {
  const peak = { browser: 0, renderers: 0 };
  const timer = setInterval(() => {
    const m = memoryOf(rootPid);
    peak.browser = Math.max(peak.browser, m.browser);
    peak.renderers = Math.max(peak.renderers, m.renderers);
  }, 50);
  return () => { clearInterval(timer); return peak; };
}
function timeCli(page, to) {
  const runs = [];
  for (let i = 0; i < 3; i++) {
    const t0 = process.hrtime.bigint();
    execFileSync(cli, ['-f', page, '-t', to, '-o', join(work, 'cli-out'), big]);
    runs.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return best(runs);
}

const { server, origin } = await serve(buildWeb);
const browser = await launch();
const downloads = join(work, 'downloads');

// First render: the first contentful paint, and the converter ready to use.
{
  const renders = [];
  const readies = [];
  for (let i = 0; i < 5; i++) {
    const tab = await openPage(browser, { allowedOrigin: origin, downloads });
    const t0 = Date.now();
    await tab.page.goto(`${origin}/`, { waitUntil: 'load' });
    await tab.page.waitForSelector('body[data-ready="true"]');
    readies.push(Date.now() - t0);
    renders.push(await tab.page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN));
    await tab.context.close();
  }
  console.log(`first contentful paint: ${best(renders).toFixed(0)} ms; page ready to convert (time to interactive): ${best(readies)} ms (goal <= 600 ms)`);
}

// A private tab, as a private window: its requests are left alone, so
// that its service worker answers the streamed downloads.
const tab = await openPage(browser, { allowedOrigin: origin, downloads, intercept: false });
await tab.page.goto(`${origin}/`, { waitUntil: 'load' });
await tab.page.waitForSelector('body[data-ready="true"]');
await tab.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { polling: 100 });
await tab.page.evaluate(() => { self.showSaveFilePicker = undefined; });

// Detection of a 1 KiB file: round trips through a Worker of the page's own source.
{
  const sample = readFileSync(join(fixtures, 'nafitha.txt'));
  const kib = Buffer.alloc(1024);
  for (let i = 0; i < kib.length; i++) kib[i] = sample[i % sample.length];
  const ms = await tab.page.evaluate(async (bytes) => {
    const worker = new Worker(URL.createObjectURL(new Blob([self.zelmoraWorkerSource], { type: 'text/javascript' })));
    const file = new File([new Uint8Array(bytes)], 'sample.txt');
    let next = 1;
    const ask = () => new Promise((ok) => {
      const id = next++;
      worker.onmessage = (e) => { if (e.data.id === id) ok(e.data); };
      worker.postMessage({ type: 'detect', id, file });
    });
    await new Promise((ok) => { worker.onmessage = (e) => { if (e.data.type === 'ready') ok(); }; });
    for (let i = 0; i < 5; i++) await ask();
    const runs = 50;
    const t0 = performance.now();
    for (let i = 0; i < runs; i++) await ask();
    const each = (performance.now() - t0) / runs;
    worker.terminate();
    return each;
  }, [...kib]);
  console.log(`detection of a 1 KiB file: ${ms.toFixed(2)} ms a file, reading and the Worker's round trip included (goal <= 5 ms)`);
  // The core's detection alone, in the Worker's own WebAssembly: code added
  // after the Worker's source reaches its core.
  const core = await tab.page.evaluate(async (bytes) => {
    const probe = `
      ready.then(() => {
        core.FS.writeFile('/sample.txt', new Uint8Array(${JSON.stringify(bytes)}));
        withStrings(['/sample.txt'], (path) => {
          for (let i = 0; i < 20; i++) core._zl_detect(path);
          const runs = 500;
          const t0 = performance.now();
          for (let i = 0; i < runs; i++) core._zl_detect(path);
          postMessage({ type: 'probe', ms: (performance.now() - t0) / runs });
        });
      });`;
    const worker = new Worker(URL.createObjectURL(new Blob([self.zelmoraWorkerSource + probe], { type: 'text/javascript' })));
    const ms = await new Promise((ok) => { worker.onmessage = (e) => { if (e.data.type === 'probe') ok(e.data.ms); }; });
    worker.terminate();
    return ms;
  }, [...kib]);
  console.log(`  of which detection itself, in WebAssembly: ${core.toFixed(3)} ms`);
}

// Converting the large file: from the click to the converted copy handed
// to the browser (a download), or written into the file chosen in the save
// picker, each run beside a run of the browser's own floor on the same
// file: reading it and copying it into a Blob with no conversion at all, in
// a Worker. Medians of RUNS.
const RUNS = Number(process.env.RUNS) || (mib > 200 ? 1 : 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
await pickFiles(tab.page, [big]);
const page = await tab.page.evaluate(() => Zelmora.page.state.pages[Zelmora.page.state.files[0].detected]);

// One run of the floor on the page's file Index: [reading, copying] in ms.
const floorRun = (index) => tab.page.evaluate(async (i) => {
  const file = Zelmora.page.state.files[i].file;
  if (!self.floorWorker) {
    const source = `onmessage = async (e) => {
      const f = e.data;
      let t0 = performance.now();
      const reader = f.stream().getReader();
      for (;;) { const { done } = await reader.read(); if (done) break; }
      const read = performance.now() - t0;
      t0 = performance.now();
      await new Response(f.stream()).blob();
      postMessage([read, performance.now() - t0]);
    }`;
    self.floorWorker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  }
  return new Promise((ok) => { self.floorWorker.onmessage = (e) => ok(e.data); self.floorWorker.postMessage(file); });
}, index);

// A tab in the browser's own (not private) context whose save picker hands
// over a file of the origin's private file system, on disk: the copy is
// streamed into it as into a file the user chose.
const pickerTab = await openPage(browser, { allowedOrigin: origin, downloads, shared: true });
await pickerTab.page.goto(`${origin}/`, { waitUntil: 'load' });
await pickerTab.page.waitForSelector('body[data-ready="true"]');
await pickerTab.page.evaluate(() => {
  self.showSaveFilePicker = async ({ suggestedName }) => (await navigator.storage.getDirectory()).getFileHandle(suggestedName, { create: true });
  Zelmora.page.state.pickerFrom = 0;
});
await pickFiles(pickerTab.page, [big]);

// The browser's own floor for the picker's file: the file written there
// as it is, with no conversion.
const pickerFloorRun = () => pickerTab.page.evaluate(async () => {
  const folder = await navigator.storage.getDirectory();
  const writable = await (await folder.getFileHandle('floor', { create: true })).createWritable();
  const t0 = performance.now();
  await Zelmora.page.state.files[0].file.stream().pipeTo(writable);
  const ms = performance.now() - t0;
  for (let i = 0; i < 50; i++) {
    try { await folder.removeEntry('floor'); break; } catch { await new Promise((ok) => setTimeout(ok, 100)); }
  }
  return ms;
});

const rootPid = browser.process().pid;
// One run of the page: as a download of a Blob ('blob'), as a download
// its service worker streams ('stream'), or into the save picker's file
// ('picker', in pickerTab).
async function pageRun(on, how) {
  const picker = how === 'picker';
  if (!picker) await on.page.evaluate((blob) => { Zelmora.page.state.pickerFrom = blob ? Infinity : 0; }, how === 'blob');
  const count = on.downloadCount();
  const stop = sampleMemory(rootPid);
  const before = memoryOf(rootPid);
  const t0 = Date.now();
  await on.page.click('button.download');
  await waitIdle(on.page);
  const ms = Date.now() - t0;
  const failed = await on.page.$eval('#message', (e) => (e.hidden ? '' : e.textContent));
  if (failed) throw new Error(failed);
  if (!picker) await on.nextDownload(count, 600000);
  const peak = stop();
  // The file chosen is let go of a moment after its stream closed.
  if (picker) {
    await on.page.evaluate(async () => {
      for (let i = 0; i < 50; i++) {
        try { await (await navigator.storage.getDirectory()).removeEntry(Zelmora.page.state.files[0].copy); return; } catch { /* still held */ }
        await new Promise((ok) => setTimeout(ok, 100));
      }
    });
  }
  else for (const f of on.listDownloads()) rmSync(join(downloads, f), { force: true });
  return { ms, renderers: peak.renderers - before.renderers, browser: peak.browser - before.browser };
}

for (const [target, to] of [['cp1256', 'cp1256'], ['utf8', 'utf-8']]) {
  for (const on of [tab, pickerTab]) await on.page.click(`input[name="target"][value="${target}"]`);
  // A file past 1 GiB is never made a Blob: in a private window the browser
  // keeps a Blob in memory, all of it.
  const small = mib <= 1024;
  const floors = [];
  const blobs = [];
  const streamed = [];
  const picks = [];
  const pickFloors = [];
  for (let i = 0; i < RUNS; i++) {
    pickFloors.push(await pickerFloorRun());
    if (small) floors.push(await floorRun(0));
    if (small) blobs.push(await pageRun(tab, 'blob'));
    streamed.push(await pageRun(tab, 'stream'));
    picks.push(await pageRun(pickerTab, 'picker'));
  }
  const cliMs = timeCli(page, to);
  const outMib = statSync(join(work, 'cli-out')).size / 2 ** 20;
  const most = (runs, key) => Math.max(...runs.map((r) => r[key])).toFixed(0);
  const ms = (runs) => median(runs.map((r) => r.ms));
  const floorMs = small ? median(floors.map((f) => f[1])) : NaN;
  const vs = (x) => (small ? ` (${(x / floorMs).toFixed(2)}x the floor)` : '');
  console.log(`${mib} MiB ${page} to ${to} (${outMib.toFixed(0)} MiB out), medians of ${RUNS}, command line ${cliMs.toFixed(0)} ms` +
    (small ? `; the browser's own floor ${floorMs.toFixed(0)} ms (reading ${median(floors.map((f) => f[0])).toFixed(0)} ms)` : ''));
  const line = (label, runs, note) => console.log(`  ${label}: ${ms(runs)} ms${vs(ms(runs))}; memory added at most: ` +
    `renderers (page and Worker) +${most(runs, 'renderers')} MiB, browser process +${most(runs, 'browser')} MiB${note}`);
  if (small) line('page, a Blob downloaded (private tab)', blobs, ' (it keeps the Blob until the download is done)');
  line('page, a download its service worker streams (private tab)', streamed, '');
  line('page, into the save picker\'s file (normal tab)', picks, ` (the browser alone writing the file there: ${median(pickFloors).toFixed(0)} ms; ` +
    `the page is ${(ms(picks) / median(pickFloors)).toFixed(2)}x it)`);
  const blobMs = small ? ms(blobs) : NaN;
  const pickMs = ms(picks);
  if (to === 'utf-8' && mib <= 200) {
    // The floor for a file as large as the UTF-8 copy: the browser's own
    // copying costs by the byte, and UTF-8 Arabic takes about twice the bytes.
    await pickFiles(tab.page, [join(work, 'cli-out')]);
    const outFloor = [];
    for (let i = 0; i < RUNS; i++) outFloor.push((await floorRun(1))[1]);
    console.log(`  the browser's own floor on a file as large as the UTF-8 copy: ${median(outFloor).toFixed(0)} ms; the page is ` +
      `${(blobMs / median(outFloor)).toFixed(2)}x it as a Blob, ${(ms(streamed) / median(outFloor)).toFixed(2)}x streamed, ` +
      `${(pickMs / median(outFloor)).toFixed(2)}x into the picker's file`);
    await tab.page.evaluate(() => { Zelmora.page.state.files.pop(); });
  }
}
await pickerTab.page.close();
await browser.close();
server.close();
