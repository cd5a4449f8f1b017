// The web page's speed and size in headless chromium, beside the command line:
//   node bench/web_page.mjs CLI BUILD_WEB WORKDIR [MIB]
// (bench/web_page.sh builds what is missing and runs it.)
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync, readFileSync, writeFileSync, mkdirSync, existsSync } from 'node:fs';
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
  console.log(`first contentful paint: ${best(renders).toFixed(0)} ms; page ready to convert: ${best(readies)} ms (goal <= 1000 ms)`);
}

const tab = await openPage(browser, { allowedOrigin: origin, downloads });
await tab.page.goto(`${origin}/`, { waitUntil: 'load' });
await tab.page.waitForSelector('body[data-ready="true"]');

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

// Converting the large file: from the click to the converted copy ready to download.
await pickFiles(tab.page, [big]);
const page = await tab.page.evaluate(() => Zelmora.page.state.pages[Zelmora.page.state.files[0].detected]);
// The browser's own floor on the same file: reading it whole, and copying it
// into a Blob with no conversion at all, in a Worker.
let floor;
{
  floor = await tab.page.evaluate(async () => {
    const file = Zelmora.page.state.files[0].file;
    const source = `onmessage = async (e) => {
      const f = e.data; const out = { read: Infinity, copy: Infinity };
      for (let i = 0; i < 3; i++) {
        let t0 = performance.now();
        const reader = f.stream().getReader();
        for (;;) { const { done } = await reader.read(); if (done) break; }
        out.read = Math.min(out.read, performance.now() - t0);
        t0 = performance.now();
        await new Response(f.stream()).blob();
        out.copy = Math.min(out.copy, performance.now() - t0);
      }
      postMessage(out);
    }`;
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    const result = await new Promise((ok) => { worker.onmessage = (e) => ok(e.data); worker.postMessage(file); });
    worker.terminate();
    return result;
  });
  console.log(`the browser alone on ${mib} MiB: reading it ${floor.read.toFixed(0)} ms, copying it into a Blob ${floor.copy.toFixed(0)} ms`);
}

const rootPid = browser.process().pid;
const before = memoryOf(rootPid);
for (const [target, to] of [['cp1256', 'cp1256'], ['utf8', 'utf-8']]) {
  await tab.page.click(`input[name="target"][value="${target}"]`);
  const stop = sampleMemory(rootPid);
  const runs = [];
  for (let i = 0; i < (mib > 200 ? 1 : 3); i++) {
    const count = tab.downloadCount();
    const t0 = Date.now();
    await tab.page.click('button.download');
    await waitIdle(tab.page);
    runs.push(Date.now() - t0);
    await tab.nextDownload(count, 300000);
  }
  const peak = stop();
  console.log(`  memory: renderers (page and Worker) ${before.renderers.toFixed(0)} MiB before, at most ${peak.renderers.toFixed(0)} MiB converting; ` +
    `browser process ${before.browser.toFixed(0)} MiB before, at most ${peak.browser.toFixed(0)} MiB (it keeps the converted copies)`);
  const cliMs = timeCli(page, to);
  const pageMs = best(runs);
  console.log(`${mib} MiB ${page} to ${to}: page ${pageMs} ms (${(mib / pageMs * 1000).toFixed(0)} MiB/s), ` +
    `command line ${cliMs.toFixed(0)} ms: ${(pageMs / cliMs).toFixed(2)}x (goal <= 2x); ` +
    `${(pageMs / floor.copy).toFixed(2)}x the browser's own copy into a Blob`);
}
await browser.close();
server.close();
