// The web page in headless chromium against the command line:
//   node web/test/web_test.mjs CLI BUILD_WEB WORKDIR
// Files in every page are picked through the file input; the page's detection
// and downloads must equal zelmora-convert's. Closes with "web: N passed, M failed".
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, rmSync, mkdirSync, existsSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve, basename, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serve, launch, openPage, pickFiles, waitIdle } from './harness.mjs';
import { appChecks } from './app_test.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [cli, buildWeb, work] = process.argv.slice(2).map((p) => resolve(p));
const fixtures = join(work, 'fixtures');
const downloads = join(work, 'downloads');
const shots = join(work, 'screenshots');
mkdirSync(shots, { recursive: true });

let passed = 0;
let failed = 0;
// WEB_ONLY=REGEX runs only the checks whose names match (while working on them).
const only = process.env.WEB_ONLY ? new RegExp(process.env.WEB_ONLY) : null;
async function check(name, body) {
  if (only && !only.test(name)) return;
  try {
    await body();
    passed++;
    console.log(`ok   ${name}`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${name}\n     ${String(error && error.stack || error).split('\n').slice(0, 4).join('\n     ')}`);
  }
}
function assert(condition, message) { if (!condition) throw new Error(message); }
function sameBytes(actual, expected, what) {
  assert(Buffer.compare(actual, expected) === 0,
    `${what}: ${actual.length} bytes differ from the command line's ${expected.length}`);
}

const cliDetect = (file) => execFileSync(cli, ['--detect', file]).toString().split('\t')[0];
// The command line's output; its exit status 1 only says that some characters
// could not be converted (written as "?"), which the page reports too.
const cliConvert = (file, page, to) => {
  try {
    return execFileSync(cli, ['-f', page, '-t', to, file], { maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    if (error.status === 1 && String(error.stderr).includes('could not be converted')) return error.stdout;
    throw error;
  }
};

console.log('making the test files');
execFileSync('python3', [join(here, 'make_fixtures.py'), cli, fixtures, '50']);
const tables = join(fixtures, 'tables');
execFileSync('python3', [join(here, 'make_tables.py'), cli, tables]);
const textFiles = readdirSync(fixtures).filter((f) => f.endsWith('.txt') && f !== 'empty.txt' && !f.startsWith('big-')).sort();

const { server, origin } = await serve(buildWeb);
const browser = await launch();
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

async function freshPage(options = {}) {
  const tab = await openPage(browser, { allowedOrigin: origin, downloads, ...options });
  await tab.page.goto(`${origin}/`, { waitUntil: 'load' });
  await tab.page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  return tab;
}

async function setTarget(page, target) {
  await page.click(`input[name="target"][value="${target}"]`);
}

// Clicks the download button of the row of File; returns the downloaded bytes.
async function downloadRow(tab, name) {
  const count = tab.downloadCount();
  const row = await tab.page.evaluate((n) => Zelmora.page.state.files.find((f) => f.path === n).id, name);
  await tab.downloadSlot();
  await tab.page.click(`tr[data-id="${row}"] button.download`);
  const path = await tab.nextDownload(count);
  await waitIdle(tab.page);
  return readFileSync(path);
}

// Clicks "Download all", checks the ZIP and unpacks it into a fresh folder
// of that name; returns the folder.
async function downloadAllUnzipped(tab, folder) {
  const count = tab.downloadCount();
  await tab.downloadSlot();
  await tab.page.click('#download-all');
  const zip = await tab.nextDownload(count);
  await waitIdle(tab.page);
  const out = join(work, folder);
  rmSync(out, { recursive: true, force: true });
  execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; z.extractall(sys.argv[2])', zip, out]);
  return out;
}

async function detectedIn(page) {
  return page.evaluate(() => Object.fromEntries(Zelmora.page.state.files.map((f) => [f.path, Zelmora.page.state.pages[f.detected]])));
}

async function axeScan(page, label) {
  // Through the debugger: the page's own policy lets no inline script run.
  await page.evaluate(axeSource);
  const result = await page.evaluate(async () => {
    const r = await axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 3) }));
  });
  assert(result.length === 0, `${label}: ${JSON.stringify(result)}`);
}

// ---- every page, both targets --------------------------------------------------
const main = await freshPage();
await main.page.setViewport({ width: 1100, height: 800 });
await pickFiles(main.page, textFiles.map((f) => join(fixtures, f)));
const detected = await detectedIn(main.page);
for (const file of textFiles) {
  await check(`${file}: detected as the command line does, downloads equal its output for both targets`, async () => {
    const path = join(fixtures, file);
    const expectedPage = cliDetect(path);
    assert(detected[file] === expectedPage, `detected ${detected[file]}, the command line says ${expectedPage}`);
    for (const [target, to] of [['cp1256', 'cp1256'], ['utf8', 'utf-8']]) {
      await setTarget(main.page, target);
      sameBytes(await downloadRow(main, file), cliConvert(path, expectedPage, to), `${file} to ${to}`);
    }
  });
}

await check('a page chosen in the list converts from that page', async () => {
  const file = 'nafitha.txt';
  const row = await main.page.evaluate((n) => Zelmora.page.state.files.find((f) => f.path === n).id, file);
  await main.page.select(`tr[data-id="${row}"] select`, '2');   // SAKHR
  await setTarget(main.page, 'utf8');
  sameBytes(await downloadRow(main, file), cliConvert(join(fixtures, file), 'SAKHR', 'utf-8'), 'nafitha.txt read as SAKHR');
});

await check('the preview shows the chosen file converted, right to left', async () => {
  const row = await main.page.evaluate(() => Zelmora.page.state.files.find((f) => f.path === 'asmo406.txt').id);
  await main.page.click(`tr[data-id="${row}"] td:last-child button:not(.download)`);
  const expected = cliConvert(join(fixtures, 'asmo406.txt'), cliDetect(join(fixtures, 'asmo406.txt')), 'utf-8').toString();
  await main.page.waitForFunction((text) => document.getElementById('preview').textContent === text, { timeout: 10000 }, expected);
  const dir = await main.page.$eval('#preview', (e) => getComputedStyle(e).direction);
  assert(dir === 'rtl', `the preview reads ${dir}`);
});

await check('all files as one ZIP unpack to the command line\'s outputs', async () => {
  await setTarget(main.page, 'utf8');
  const out = await downloadAllUnzipped(main, 'unzipped');
  const names = readdirSync(out).sort();
  assert(JSON.stringify(names) === JSON.stringify(textFiles), `the ZIP holds ${names.join(', ')}`);
  const pages = await main.page.evaluate(() => Object.fromEntries(Zelmora.page.state.files.map((f) => [f.path, Zelmora.page.state.pages[f.page]])));
  for (const file of textFiles) sameBytes(readFileSync(join(out, file)), cliConvert(join(fixtures, file), pages[file], 'utf-8'), `${file} in the ZIP`);
});

await check('a folder picked: its files keep their paths in the ZIP', async () => {
  const folder = join(work, 'folder', 'letters');
  rmSync(join(work, 'folder'), { recursive: true, force: true });
  mkdirSync(join(folder, 'old'), { recursive: true });
  writeFileSync(join(folder, 'nafitha.txt'), readFileSync(join(fixtures, 'nafitha.txt')));
  writeFileSync(join(folder, 'old', 'sakhr.txt'), readFileSync(join(fixtures, 'sakhr.txt')));
  const tab = await freshPage();
  const input = await tab.page.$('#folder-input');
  await input.uploadFile(folder);
  await tab.page.waitForFunction(() => Zelmora.page.state.files.length === 2 && Zelmora.page.state.files.every((f) => f.kind === 'text'), { timeout: 30000 });
  const count = tab.downloadCount();
  await tab.page.click('#download-all');
  const zip = await tab.nextDownload(count);
  const listing = execFileSync('python3', ['-c', 'import sys, zipfile; print("\\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))', zip]).toString().trim();
  assert(listing === 'letters/nafitha.txt\nletters/old/sakhr.txt', `the ZIP holds ${listing}`);
  const out = execFileSync('unzip', ['-p', zip, 'letters/old/sakhr.txt']);
  sameBytes(out, cliConvert(join(fixtures, 'sakhr.txt'), 'SAKHR', 'cp1256'), 'letters/old/sakhr.txt');
  await tab.context.close();
});

await check('a folder and a file dropped on the page: every file, with its path, detected', async () => {
  const tab = await freshPage();
  const box = await (await tab.page.$('#drop')).boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const cdp = await tab.page.createCDPSession();
  const data = { items: [], files: [join(work, 'folder', 'letters'), join(fixtures, 'aword.txt')], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
  await tab.page.waitForFunction(() => Zelmora.page.state.files.length === 3 && Zelmora.page.state.files.every((f) => f.kind !== 'pending'), { timeout: 30000 });
  const found = await detectedIn(tab.page);
  const want = { 'letters/nafitha.txt': cliDetect(join(fixtures, 'nafitha.txt')),
                 'letters/old/sakhr.txt': cliDetect(join(fixtures, 'sakhr.txt')), 'aword.txt': cliDetect(join(fixtures, 'aword.txt')) };
  assert(JSON.stringify(found) === JSON.stringify(want), `dropped: ${JSON.stringify(found)}`);
  await tab.context.close();
});

await check('characters Windows-1256 lacks are counted in the page, as "?" in the file', async () => {
  const path = join(work, 'mixed.txt');
  writeFileSync(path, 'سلام 中文 Ωmega\n');
  const tab = await freshPage();
  await pickFiles(tab.page, [path]);
  await tab.page.select('tr select', '8');   // UTF-8, whatever was detected
  sameBytes(await downloadRow(tab, 'mixed.txt'), cliConvert(path, 'UTF-8', 'cp1256'), 'mixed.txt');
  const status = await tab.page.$eval('#status', (e) => e.textContent);
  assert(/has no place for them: 3\./.test(status), `status: ${status}`);
  await tab.context.close();
});

await check('the ZIP writer refuses an archive past 4 GiB and makes repeated names unique', async () => {
  const [tooLarge, names] = await main.page.evaluate(() => [
    Zelmora.makeZip([{ name: 'a.txt', blob: new Blob([]), size: 2 ** 32, crc: 0 }]) === null,
    Zelmora.uniqueNames(['a.txt', 'A.txt', 'a.txt', 'dir/b', 'dir/b', '.profile', '.profile']),
  ]);
  assert(tooLarge, 'a 4 GiB entry was accepted');
  const want = ['a.txt', 'A (2).txt', 'a (3).txt', 'dir/b', 'dir/b (2)', '.profile', '.profile (2)'];
  assert(JSON.stringify(names) === JSON.stringify(want), `names: ${names}`);
});

await main.page.screenshot({ path: join(shots, 'page-english.png'), fullPage: true });
await check('axe finds no violation in English', () => axeScan(main.page, 'English'));
await main.page.click('#language');
await check('the switch shows the page in Arabic, mirrored', async () => {
  const [lang, dir] = await main.page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]);
  assert(lang === 'ar' && dir === 'rtl', `lang ${lang}, dir ${dir}`);
});
await main.page.screenshot({ path: join(shots, 'page-arabic.png'), fullPage: true });
await check('axe finds no violation in Arabic', () => axeScan(main.page, 'Arabic'));
const mainRequests = main.requests.slice();
await main.context.close();

// ---- a large file ------------------------------------------------------------------
await check('a 50 MiB file detects and converts as the command line does, both targets', async () => {
  const tab = await freshPage();
  const path = join(fixtures, 'big-50mib.txt');
  await pickFiles(tab.page, [path]);
  const page = (await detectedIn(tab.page))['big-50mib.txt'];
  assert(page === cliDetect(path), `detected ${page}`);
  for (const [target, to] of [['cp1256', 'cp1256'], ['utf8', 'utf-8']]) {
    await setTarget(tab.page, target);
    sameBytes(await downloadRow(tab, 'big-50mib.txt'), cliConvert(path, page, to), `50 MiB to ${to}`);
  }
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

// ---- dBASE tables ----------------------------------------------------------------
// The command line's copies of the tables in Tables (-d), each with its memo file.
function cliTableCopies(files) {
  const out = join(work, 'cli-tables');
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out);
  execFileSync(cli, ['-f', 'auto', '-d', out, ...files.map((f) => join(tables, f))], { stdio: ['ignore', 'pipe', 'pipe'] });
  return out;
}
// dbfread's records of Table (its memo file beside it), in Windows-1256.
const dbfRecords = (table) => execFileSync('/usr/bin/python3', ['-c',
  'import sys, json, dbfread; print(json.dumps([dict(r) for r in dbfread.DBF(sys.argv[1], encoding="cp1256", load=True)], ensure_ascii=False))', table]).toString().trim();

await check('dBASE tables picked with a memo file: detected and converted as the command line does, structure kept', async () => {
  const tab = await freshPage();
  await pickFiles(tab.page, ['letters.dbf', 'letters.dbt', 'plain.dbf'].map((f) => join(tables, f)));
  const [kinds, found] = await tab.page.evaluate(() => [Zelmora.page.state.files.map((f) => f.kind), Object.fromEntries(Zelmora.page.state.files.map((f) => [f.path, Zelmora.page.state.pages[f.detected]]))]);
  assert(JSON.stringify(kinds) === '["table","memo","table"]', `kinds: ${kinds}`);
  for (const table of ['letters.dbf', 'plain.dbf']) assert(found[table] === cliDetect(join(tables, table)), `${table} detected ${found[table]}`);
  const message = await tab.page.$eval('#message', (e) => (e.hidden ? '' : e.textContent));
  assert(message === '', `message: ${message}`);
  const expected = cliTableCopies(['letters.dbf', 'plain.dbf']);
  // UTF-8 chosen: a table is still written in Windows-1256, and the page says so.
  await setTarget(tab.page, 'utf8');
  const count = tab.downloadCount();
  sameBytes(await downloadRow(tab, 'letters.dbf'), readFileSync(join(expected, 'letters.dbf')), 'letters.dbf');
  const memo = await tab.nextDownload(count + 1);
  assert(basename(memo) === 'w_letters.dbt', `the memo copy is ${basename(memo)}`);
  sameBytes(readFileSync(memo), readFileSync(join(expected, 'letters.dbt')), 'letters.dbt');
  const note = await tab.page.$eval('#message', (e) => e.textContent);
  assert(/w_letters\.dbf.*and its memo file/.test(await tab.page.$eval('#status', (e) => e.textContent)), 'status names no memo copy');
  assert(/letters\.dbf.*is written in Windows-1256/.test(note), `message: ${note}`);
  const records = JSON.parse(dbfRecords(join(downloads, 'w_letters.dbf')));
  assert(records.length === 2 && records[0].NAME === 'أحمد بن سالم' && records[1].NOTE.startsWith('زرنا المكتبة'), `dbfread: ${JSON.stringify(records)}`);
  await setTarget(tab.page, 'cp1256');
  sameBytes(await downloadRow(tab, 'plain.dbf'), readFileSync(join(expected, 'plain.dbf')), 'plain.dbf');
  // All as one ZIP: each table with its memo copy beside it.
  const out = await downloadAllUnzipped(tab, 'unzipped-tables');
  assert(JSON.stringify(readdirSync(out).sort()) === '["letters.dbf","letters.dbt","plain.dbf"]', `the ZIP holds ${readdirSync(out)}`);
  for (const f of ['letters.dbf', 'letters.dbt', 'plain.dbf']) sameBytes(readFileSync(join(out, f)), readFileSync(join(expected, f)), `${f} in the ZIP`);
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('a table picked without its memo file: the table alone, said so; from UTF-8 it is refused; its memo file picked later joins it', async () => {
  const tab = await freshPage();
  await pickFiles(tab.page, [join(tables, 'letters.dbf')]);
  const page = (await detectedIn(tab.page))['letters.dbf'];
  const alone = execFileSync(cli, ['-f', page, join(tables, 'letters.dbf')], { stdio: ['ignore', 'pipe', 'pipe'] });
  sameBytes(await downloadRow(tab, 'letters.dbf'), alone, 'letters.dbf alone');
  const message = await tab.page.$eval('#message', (e) => e.textContent);
  assert(/letters\.dbf.*has memo fields, but no memo file .*the table alone was converted/.test(message), `message: ${message}`);
  await tab.page.select('tr select', '8');   // UTF-8
  const count = tab.downloadCount();
  await tab.page.click('button.download');
  await waitIdle(tab.page);
  const refused = await tab.page.$eval('#message', (e) => e.textContent);
  assert(/converts only from a single-byte code page, not from UTF-8\. Nothing was downloaded/.test(refused), `message: ${refused}`);
  await new Promise((ok) => setTimeout(ok, 300));
  assert(tab.downloadCount() === count, 'something was downloaded');
  // Its memo file picked afterwards joins it.
  await pickFiles(tab.page, [join(tables, 'letters.dbt')]);
  const kinds = await tab.page.evaluate(() => Zelmora.page.state.files.map((f) => f.kind));
  assert(JSON.stringify(kinds) === '["table","memo"]', `kinds: ${kinds}`);
  await tab.page.select('tr select', String(await tab.page.evaluate(() => Zelmora.page.state.files[0].detected)));
  const expected = cliTableCopies(['letters.dbf']);
  const before = tab.downloadCount();
  sameBytes(await downloadRow(tab, 'letters.dbf'), readFileSync(join(expected, 'letters.dbf')), 'letters.dbf with its memo');
  sameBytes(readFileSync(await tab.nextDownload(before + 1)), readFileSync(join(expected, 'letters.dbt')), 'letters.dbt picked later');
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('a memo file the browser can no longer read: a clear message naming it, nothing downloaded; the next table converts', async () => {
  const folder = join(work, 'changing-table');
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder);
  for (const f of ['letters.dbf', 'letters.dbt']) writeFileSync(join(folder, f), readFileSync(join(tables, f)));
  const tab = await freshPage();
  await pickFiles(tab.page, ['letters.dbf', 'letters.dbt'].map((f) => join(folder, f)));
  writeFileSync(join(folder, 'letters.dbt'), 'changed after it was picked');   // the browser refuses a changed file
  await tab.page.click('tr[data-id="1"] button.download');
  await waitIdle(tab.page);
  const message = await tab.page.$eval('#message', (e) => (e.hidden ? '' : e.textContent));
  assert(/Cannot read .*letters\.dbt.*Nothing was downloaded/.test(message), `message: ${message}`);
  await new Promise((ok) => setTimeout(ok, 300));
  assert(tab.downloadCount() === 0, `downloaded: ${tab.listDownloads()}`);
  // The core goes on with the next table as before.
  await pickFiles(tab.page, [join(tables, 'plain.dbf')]);
  sameBytes(await downloadRow(tab, 'plain.dbf'), execFileSync(cli, ['-f', 'SAKHR', join(tables, 'plain.dbf')]), 'plain.dbf after it');
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

// ---- bad input -------------------------------------------------------------------
await check('an empty file, a binary file, a broken table: a clear message, nothing to download', async () => {
  const tab = await freshPage();
  const table = join(work, 'table.dbf');
  writeFileSync(table, Buffer.from([0x03, 0x7c, 0x01, 0x01, 1, 0, 0, 0, 65, 0, 12, 0]));
  await pickFiles(tab.page, [join(fixtures, 'empty.txt'), join(fixtures, 'binary.bin'), table]);
  const message = await tab.page.$eval('#message', (e) => (e.hidden ? '' : e.textContent));
  assert(/empty\.txt.*is empty/.test(message), `message: ${message}`);
  assert(/binary\.bin.*is not a text file/.test(message), `message: ${message}`);
  assert(/table\.dbf.*is not a text file/.test(message), `message: ${message}`);
  const enabled = await tab.page.$$eval('button.download:not([disabled])', (b) => b.length);
  assert(enabled === 0, `${enabled} download buttons are enabled`);
  assert(await tab.page.$eval('#download-all', (b) => b.disabled), 'Download all is enabled');
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('a file the browser can no longer read: a clear message, nothing downloaded', async () => {
  const tab = await freshPage();
  const path = join(work, 'changing.txt');
  writeFileSync(path, readFileSync(join(fixtures, 'big-50mib.txt')).subarray(0, 8 << 20));
  await pickFiles(tab.page, [path]);
  writeFileSync(path, 'changed after it was picked\n');   // the browser refuses a changed file
  await tab.page.click('button.download');
  await tab.page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
  await waitIdle(tab.page);
  const message = await tab.page.$eval('#message', (e) => e.textContent);
  assert(/Cannot read .*changing\.txt.*Nothing was downloaded/.test(message), `message: ${message}`);
  await new Promise((ok) => setTimeout(ok, 500));
  assert(tab.downloadCount() === 0 && tab.listDownloads().length === 0, `downloaded: ${tab.listDownloads()}`);
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('a conversion cancelled half way: a clear message, nothing downloaded', async () => {
  const tab = await freshPage();
  await pickFiles(tab.page, [join(fixtures, 'big-50mib.txt')]);
  await setTarget(tab.page, 'utf8');
  // Cancel at the first sign of progress, from inside the page, so that a
  // slow test machine cannot let the conversion finish first.
  await tab.page.evaluate(() => new Promise((ok) => {
    document.querySelector('button.download').click();
    const progress = document.getElementById('progress');
    const timer = setInterval(() => {
      if (progress.value > 0) { clearInterval(timer); document.getElementById('cancel').click(); ok(); }
    }, 2);
  }));
  await waitIdle(tab.page);
  const message = await tab.page.$eval('#message', (e) => (e.hidden ? '' : e.textContent));
  assert(/Cancelled: nothing was downloaded/.test(message), `message: ${message}`);
  await new Promise((ok) => setTimeout(ok, 500));
  assert(tab.downloadCount() === 0, `downloaded: ${tab.listDownloads()}`);
  // The Worker goes on with the next file as before.
  await pickFiles(tab.page, [join(fixtures, 'sakhr.txt')]);
  sameBytes(await downloadRow(tab, 'sakhr.txt'), cliConvert(join(fixtures, 'sakhr.txt'), 'SAKHR', 'utf-8'), 'after a cancel');
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('the keyboard reaches every control, and Enter on a button picks and downloads', async () => {
  const tab = await freshPage();
  await pickFiles(tab.page, [join(fixtures, 'aptec.txt')]);
  const reached = [];
  for (let i = 0; i < 20; i++) {
    await tab.page.keyboard.press('Tab');
    reached.push(await tab.page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.getAttribute('aria-label') || e.value || e.tagName;
    }));
  }
  for (const want of ['language', 'pick-files', 'pick-folder', 'cp1256', 'Code page of aptec.txt', 'Preview aptec.txt',
                      'Download aptec.txt converted', 'download-all', 'remove-all', 'preview']) {
    assert(reached.includes(want), `Tab never reaches ${want}: ${reached.join(', ')}`);
  }
  await tab.page.focus('button.download');
  await tab.page.keyboard.press('Enter');
  sameBytes(readFileSync(await tab.nextDownload(0)), cliConvert(join(fixtures, 'aptec.txt'), 'APTEC', 'cp1256'), 'by keyboard');
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('a file the browser cannot read when it is picked (a folder handed over as a file): a clear message', async () => {
  const tab = await freshPage();
  const folder = join(work, 'not-a-file');
  mkdirSync(folder, { recursive: true });
  await pickFiles(tab.page, [folder, join(fixtures, 'ibm.txt')]);
  const [kinds, message] = await tab.page.evaluate(() => [Zelmora.page.state.files.map((f) => f.kind), document.getElementById('message').textContent]);
  assert(JSON.stringify(kinds) === '["unreadable","text"]', `kinds: ${kinds}`);
  assert(/Cannot read .*not-a-file/.test(message), `message: ${message}`);
  assert(await tab.page.$eval('tr[data-id="1"] button.download', (b) => b.disabled), 'the unreadable file can be downloaded');
  await tab.context.close();
});

// ---- language from the browser, and the page from disk ------------------------------
await check('a browser that asks for Arabic gets the Arabic page', async () => {
  const tab = await freshPage({ languages: ['ar-EG', 'en'] });
  const [lang, dir, heading] = await tab.page.evaluate(() => [document.documentElement.lang, document.documentElement.dir, document.querySelector('h1').textContent]);
  assert(lang === 'ar' && dir === 'rtl' && heading === 'زلمورة', `lang ${lang}, dir ${dir}, heading ${heading}`);
  mainRequests.push(...tab.requests);
  await tab.context.close();
});

await check('the page opened from disk (file://) detects and converts', async () => {
  const tab = await openPage(browser, { allowedOrigin: null, downloads });
  await tab.page.goto(pathToFileURL(join(buildWeb, 'index.html')).href, { waitUntil: 'load' });
  await tab.page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  const path = join(fixtures, 'aword.txt');
  await pickFiles(tab.page, [path]);
  const page = (await detectedIn(tab.page))['aword.txt'];
  assert(page === cliDetect(path), `detected ${page}`);
  await setTarget(tab.page, 'utf8');
  sameBytes(await downloadRow(tab, 'aword.txt'), cliConvert(path, page, 'utf-8'), 'from disk');
  const outside = tab.requests.filter((u) => !u.startsWith('file://') && !u.startsWith('blob:') && !u.startsWith('data:'));
  assert(outside.length === 0, `requests: ${outside.join(', ')}`);
  await tab.context.close();
});

await check('no request leaves the page\'s own origin, and none follows its own files', async () => {
  const outside = mainRequests.filter((u) => !u.startsWith(origin + '/') && !u.startsWith('blob:') && !u.startsWith('data:'));
  assert(outside.length === 0, `requests elsewhere: ${outside.join(', ')}`);
  const own = new Set(['/', '/style.css', '/i18n.js', '/zip.js', '/save.js', '/engine.js', '/page.js', '/sw.js', '/manifest.webmanifest', '/icons/zelmora-48.png']);
  const extra = mainRequests.filter((u) => u.startsWith(origin + '/') && !own.has(new URL(u).pathname));
  assert(extra.length === 0, `requests beyond the page's files: ${extra.join(', ')}`);
});

// ---- the page as an app -------------------------------------------------------------
await appChecks({ check, assert, browser, origin, buildWeb, work, fixtures, tables, downloads, shots, cliConvert, freshPage, axeScan, sameBytes });

await browser.close();
server.close();
console.log(`screenshots in ${shots}`);
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
