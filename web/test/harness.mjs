// What the browser tests and the benchmark share: a static server for the
// built page, headless Debian chromium driven by puppeteer-core, downloads
// caught into a folder, and every request the page makes.
import { createServer } from 'node:http';
import { createReadStream, existsSync, readdirSync, statSync } from 'node:fs';
import { mkdir, rm } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

// Serves Root on 127.0.0.1 at a free port.
export async function serve(root) {
  const base = resolve(root);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = resolve(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (!(file + sep).startsWith(base + sep) && file !== base || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
    createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

export async function launch() {
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  return puppeteer.launch({
    executablePath,
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--disable-dev-shm-usage', '--no-first-run', '--disable-default-apps'],
  });
}

// A page whose requests are all recorded; any to an origin other than
// Allowed is refused. Downloads land in Folder, under the name the page gave.
// Intercept false leaves the requests alone (recorded still): a service
// worker's answers are then the page's own.
// Shared puts the page in the browser's own (not private) context.
export async function openPage(browser, { allowedOrigin, downloads, languages, intercept = true, shared = false }) {
  const context = shared ? browser.defaultBrowserContext() : await browser.createBrowserContext();
  const page = await context.newPage();
  const requests = [];
  if (intercept) await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (!intercept) { requests.push(request.url()); return; }
    const url = request.url();
    requests.push(url);
    const own = url.startsWith('data:') || url.startsWith('blob:') || (allowedOrigin && url.startsWith(allowedOrigin + '/'))
      || (!allowedOrigin && url.startsWith('file://'));
    if (own) request.continue(); else request.abort();
  });
  if (languages) {
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
  }
  await rm(downloads, { recursive: true, force: true });
  await mkdir(downloads, { recursive: true });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true,
    ...(shared ? {} : { browserContextId: context.id }) });
  const finished = [];
  const waiters = [];
  cdp.on('Browser.downloadWillBegin', (e) => finished.push({ guid: e.guid, name: e.suggestedFilename, state: 'started', began: Date.now() }));
  cdp.on('Browser.downloadProgress', (e) => {
    const d = finished.find((x) => x.guid === e.guid);
    if (d && (e.state === 'completed' || e.state === 'canceled')) {
      d.state = e.state;
      waiters.splice(0).forEach((w) => w());
    }
  });
  // Waits for the download that began after Count others to finish (a
  // table's memo copy may finish before the table's); returns its path.
  async function nextDownload(count, timeoutMs = 120000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const d = finished[count];
      if (d && d.state !== 'started') {
        if (d.state !== 'completed') throw new Error(`download of ${d.name} ${d.state}`);
        return join(downloads, d.name);
      }
      if (Date.now() > deadline) throw new Error('no download came');
      await new Promise((ok) => { waiters.push(ok); setTimeout(ok, 200); });
    }
  }
  // Chromium drops, without a word or an event, a download that a frame
  // starts when ten others began less than a second before: it counts ten,
  // and takes the next only once a second has passed since the first of
  // them. A person never clicks that fast, the tests do. Before a click that
  // downloads (one file, or a table and its memo copy), this waits until
  // at most eight downloads began within the last 1.2 s, so that any eleven
  // in a row span more than a second.
  async function downloadSlot() {
    for (;;) {
      const recent = finished.filter((d) => Date.now() - d.began < 1200);
      if (recent.length <= 8) return;
      await new Promise((ok) => setTimeout(ok, 1200 - (Date.now() - recent[0].began) + 1));
    }
  }
  const downloadCount = () => finished.length;
  const listDownloads = () => readdirSync(downloads);
  return { context, page, requests, nextDownload, downloadSlot, downloadCount, listDownloads };
}

// Picks Paths through the page's file input and waits for their detection.
export async function pickFiles(page, paths) {
  const before = await page.evaluate(() => Zelmora.page.state.files.length);
  const input = await page.$('#files-input');
  await input.uploadFile(...paths);
  await page.waitForFunction((n) => {
    const files = Zelmora.page.state.files;
    return files.length >= n && files.every((f) => f.kind !== 'pending');
  }, { timeout: 60000 }, before + paths.length);
}

export async function waitIdle(page) {
  await page.waitForFunction(() => !Zelmora.page.state.busy, { timeout: 300000, polling: 50 });
}
