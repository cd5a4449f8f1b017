// The service worker of the page in PAGE_DIR: web/src/sw.js with the list of
// the page's files (every file in PAGE_DIR and its icons/, but the worker
// itself) and a version that is the digest of their contents, so that any
// change of the page changes the worker.
//   node web/pack_offline.mjs SW_JS PAGE_DIR
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, pageDir] = process.argv.slice(2);
const files = [];
for (const folder of ['', 'icons/']) {
  for (const name of readdirSync(join(pageDir, folder)).sort()) {
    const path = folder + name;
    if (path !== 'sw.js' && statSync(join(pageDir, path)).isFile()) files.push(path);
  }
}
const digest = createHash('sha256');
for (const f of files) digest.update(f).update('\0').update(readFileSync(join(pageDir, f)));
const text = readFileSync(source, 'utf8')
  .replace('@VERSION@', digest.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(files));
writeFileSync(join(pageDir, 'sw.js'), text);
