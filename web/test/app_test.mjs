// The page as an app, in headless chromium: installable, offline after the
// first visit, a copy streamed into a file the user chose (in a private
// context), the target fixed while a conversion runs, the layout of a
// phone in both languages, and where the keyboard's focus goes. Run from
// web_test.mjs, which hands over its helpers.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve, openPage, pickFiles, waitIdle } from './harness.mjs';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

export async function appChecks(t) {
  const { check, assert, browser, buildWeb, work, fixtures, tables, downloads, shots, cliConvert, freshPage, axeScan, sameBytes } = t;
  const here = new URL('..', import.meta.url).pathname;

  // A page whose service worker is in charge: the page's own folder served
  // anew (so that the worker can be taken away with the server).
  async function appPage(root, shared = false) {
    const site = await serve(root);
    const tab = await openPage(browser, { allowedOrigin: site.origin, downloads, intercept: false, shared });
    await tab.page.goto(`${site.origin}/`, { waitUntil: 'load' });
    await tab.page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    await tab.page.waitForFunction(async () => (await navigator.serviceWorker.ready).active && navigator.serviceWorker.controller !== null,
      { timeout: 30000, polling: 100 });
    return { ...site, ...tab };
  }
  const kept = (page) => page.evaluate(async () => {
    const names = await caches.keys();
    const urls = [];
    for (const name of names) for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
    return { names, urls: urls.sort() };
  });

  await check('installable, and after the first visit it opens and converts with the network gone', async () => {
    const app = await appPage(buildWeb, true);   // a private window offers no installing
    const cdp = await app.page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
    const { names, urls } = await kept(app.page);
    const own = ['/engine.js', '/i18n.js', '/icons/zelmora-128.png', '/icons/zelmora-256.png', '/icons/zelmora-48.png',
                 '/index.html', '/manifest.webmanifest', '/page.js', '/save.js', '/style.css', '/zip.js'];
    assert(names.length === 1 && JSON.stringify(urls) === JSON.stringify(own), `kept: ${names} ${urls}`);
    app.server.closeAllConnections();
    await new Promise((ok) => app.server.close(ok));
    await app.page.reload({ waitUntil: 'load' });
    await app.page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    const path = join(fixtures, 'sakhr.txt');
    await pickFiles(app.page, [path]);
    await app.page.click('input[name="target"][value="utf8"]');
    await app.page.click('button.download');
    sameBytes(readFileSync(await app.nextDownload(0)), cliConvert(path, 'SAKHR', 'utf-8'), 'offline');
    await app.page.close();
  });

  await check('a changed page is a new version: its files kept anew, the old ones dropped', async () => {
    const copy = join(work, 'page-copy');
    rmSync(copy, { recursive: true, force: true });
    cpSync(buildWeb, copy, { recursive: true });
    const app = await appPage(copy);
    const before = (await kept(app.page)).names;
    writeFileSync(join(copy, 'style.css'), readFileSync(join(copy, 'style.css'), 'utf8') + '\n/* changed */\n');
    execFileSync('node', [join(here, 'pack_offline.mjs'), join(here, 'src', 'sw.js'), copy]);
    await app.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await app.page.waitForFunction(async (old) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] !== old;
    }, { timeout: 30000, polling: 200 }, before[0]);
    await app.page.reload({ waitUntil: 'load' });
    const css = await app.page.evaluate(async () => (await (await caches.match(new URL('style.css', location.href).href)).text()));
    assert(css.endsWith('/* changed */\n'), 'the changed file is not the one kept');
    app.server.close();
    await app.context.close();
  });

  await check('a 50 MiB file in a private context streamed into the file chosen in the save picker', async () => {
    const tab = await freshPage();
    // The picker's dialog is the browser's own; here it hands over a file of
    // the origin's private file system, a real file the copy streams into.
    await tab.page.evaluate(() => {
      self.showSaveFilePicker = async ({ suggestedName }) => (await navigator.storage.getDirectory()).getFileHandle(suggestedName, { create: true });
      Zelmora.page.state.pickerFrom = 1 << 20;
    });
    const path = join(fixtures, 'big-50mib.txt');
    await pickFiles(tab.page, [path]);
    const page = await tab.page.evaluate(() => Zelmora.page.state.pages[Zelmora.page.state.files[0].page]);
    await tab.page.click('input[name="target"][value="utf8"]');
    await tab.page.click('button.download');
    await waitIdle(tab.page);
    const [status, digest] = await tab.page.evaluate(async () => {
      const file = await (await (await navigator.storage.getDirectory()).getFileHandle('w_big-50mib.txt')).getFile();
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', await file.arrayBuffer()));
      return [document.getElementById('status').textContent, [...hash].map((b) => b.toString(16).padStart(2, '0')).join('')];
    });
    assert(/Saved .*w_big-50mib\.txt.* where you chose/.test(status), `status: ${status}`);
    assert(digest === sha256(cliConvert(path, page, 'utf-8')), 'the file chosen differs from the command line\'s output');
    assert(tab.downloadCount() === 0, 'a download was made besides');
    await tab.context.close();
  });

  await check('a 50 MiB file in a private context, no save picker: a download the service worker streams as it converts', async () => {
    const tab = await openPage(browser, { allowedOrigin: t.origin, downloads, intercept: false });
    await tab.page.goto(`${t.origin}/`, { waitUntil: 'load' });
    await tab.page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    await tab.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000, polling: 100 });
    await tab.page.evaluate(() => {
      self.showSaveFilePicker = undefined;   // a browser that offers none
      Zelmora.page.state.pickerFrom = 1 << 20;
    });
    const path = join(fixtures, 'big-50mib.txt');
    await pickFiles(tab.page, [path]);
    const page = await tab.page.evaluate(() => Zelmora.page.state.pages[Zelmora.page.state.files[0].page]);
    await tab.page.click('input[name="target"][value="utf8"]');
    await tab.page.click('button.download');
    const out = readFileSync(await tab.nextDownload(0, 300000));
    await waitIdle(tab.page);
    sameBytes(out, cliConvert(path, page, 'utf-8'), 'the streamed download');
    assert(tab.requests.some((u) => new URL(u).pathname.startsWith('/download/')), 'the download was no stream of the service worker');
    const status = await tab.page.$eval('#status', (e) => e.textContent);
    assert(/Downloaded .*w_big-50mib\.txt/.test(status), `status: ${status}`);
    await tab.context.close();
  });

  await check('the target is fixed while a conversion runs: the copy is the target clicked', async () => {
    const tab = await freshPage();
    const path = join(fixtures, 'big-50mib.txt');
    await pickFiles(tab.page, [path]);
    const page = await tab.page.evaluate(() => Zelmora.page.state.pages[Zelmora.page.state.files[0].page]);
    const during = await tab.page.evaluate(() => new Promise((ok) => {
      document.querySelector('button.download').click();
      const utf8 = document.querySelector('input[name="target"][value="utf8"]');
      utf8.click();   // a click on a control that is off changes nothing
      ok({ disabled: utf8.disabled, checked: utf8.checked, focus: document.activeElement.id });
    }));
    assert(during.disabled && !during.checked, `during the run the UTF-8 target is ${JSON.stringify(during)}`);
    assert(during.focus === 'cancel', `the focus is on ${during.focus} during the run`);
    const out = readFileSync(await tab.nextDownload(0, 300000));
    await waitIdle(tab.page);
    sameBytes(out, cliConvert(path, page, 'cp1256'), 'the copy');
    await tab.context.close();
  });

  await check('the focus after Download, Download all and Remove all stays where the keyboard can go on', async () => {
    const tab = await freshPage();
    await pickFiles(tab.page, [join(fixtures, 'aptec.txt'), join(fixtures, 'ibm.txt')]);
    const focused = () => tab.page.evaluate(() => document.activeElement.dataset.key || document.activeElement.id || document.activeElement.tagName);
    await tab.page.focus('tr[data-id="2"] button.download');
    await tab.page.keyboard.press('Enter');
    await tab.nextDownload(0);
    await waitIdle(tab.page);
    assert(await focused() === 'download-2', `after Download: ${await focused()}`);
    await tab.downloadSlot();
    await tab.page.focus('#download-all');
    await tab.page.keyboard.press('Enter');
    await tab.nextDownload(1);
    await waitIdle(tab.page);
    assert(await focused() === 'download-all', `after Download all: ${await focused()}`);
    const status = await tab.page.$eval('#status', (e) => e.textContent);
    assert(/with 2 files\./.test(status), `status: ${status}`);
    await tab.page.focus('#remove-all');
    await tab.page.keyboard.press('Enter');
    assert(await focused() === 'pick-files', `after Remove all: ${await focused()}`);
    await tab.context.close();
  });

  await check('a ZIP of one file says "1 file"; a binary file\'s row says it is not text', async () => {
    const tab = await freshPage();
    await pickFiles(tab.page, [join(fixtures, 'nafitha.txt'), join(fixtures, 'binary.bin')]);
    const row = await tab.page.$eval('tr[data-id="2"]', (r) => r.textContent);
    assert(/Not text/.test(row) && !/confidence/.test(row), `the binary file's row: ${row}`);
    await tab.page.click('#download-all');
    await tab.nextDownload(0);
    await waitIdle(tab.page);
    const status = await tab.page.$eval('#status', (e) => e.textContent);
    assert(/with 1 file\./.test(status), `status: ${status}`);
    await tab.page.click('#language');
    const arabic = await tab.page.$eval('#status', (e) => e.textContent);
    assert(arabic.includes('ملف واحد'), `Arabic status: ${arabic}`);
    await tab.context.close();
  });

  for (const language of ['en', 'ar']) {
    await check(`on a 390 px phone in ${language === 'en' ? 'English' : 'Arabic'} each file is a block and every control is on screen`, async () => {
      const tab = await freshPage({ languages: [language] });
      await tab.page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
      await pickFiles(tab.page, [join(fixtures, 'nafitha.txt'), join(fixtures, 'binary.bin'), join(tables, 'letters.dbf'),
                                 join(tables, 'letters.dbt')]);
      const [width, outside] = await tab.page.evaluate(() => {
        const out = [];
        for (const e of document.querySelectorAll('button, select, input:not([type="file"]), pre, h1, p, td')) {
          const r = e.getBoundingClientRect();
          if (r.width === 0 && r.height === 0) continue;
          if (r.left < -0.5 || r.right > innerWidth + 0.5) out.push(`${e.tagName}#${e.id || e.dataset.key || ''} ${Math.round(r.left)}..${Math.round(r.right)}`);
        }
        return [document.documentElement.scrollWidth, out];
      });
      assert(width <= 390, `the page is ${width} px wide`);
      assert(outside.length === 0, `outside the screen: ${outside.join(', ')}`);
      const blocks = await tab.page.$$eval('tr[data-id]', (rows) => rows.map((r) => getComputedStyle(r).display));
      assert(blocks.every((d) => d === 'block'), `rows laid out as ${blocks}`);
      await tab.page.screenshot({ path: join(shots, `phone-${language}.png`), fullPage: true });
      await axeScan(tab.page, `phone, ${language}`);
      await tab.context.close();
    });
  }

  await check('axe finds no violation on the empty page, during a conversion, and with a message shown', async () => {
    const tab = await freshPage();
    await axeScan(tab.page, 'no files');
    await pickFiles(tab.page, [join(fixtures, 'big-50mib.txt'), join(fixtures, 'empty.txt')]);
    await axeScan(tab.page, 'a message');
    await tab.page.evaluate(() => document.querySelector('button.download').click());
    await tab.page.waitForFunction(() => Zelmora.page.state.busy);
    await axeScan(tab.page, 'converting');
    await tab.page.screenshot({ path: join(shots, 'converting.png') });
    await tab.page.evaluate(() => document.getElementById('cancel').click());
    await waitIdle(tab.page);
    await tab.context.close();
  });
}
