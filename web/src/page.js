// The page: files in, detection shown, conversion through the Worker, the
// preview, and the downloads. Nothing leaves the browser.
'use strict';

(function (Zelmora) {
  const { i18n, makeZip, uniqueNames } = Zelmora;
  const { save, streams, streamedDownload } = Zelmora.saving;
  const t = i18n.text;
  const $ = (id) => document.getElementById(id);

  const PREVIEW_BYTES = 64 * 1024;
  const LANGUAGE_KEY = 'zelmora.language';

  // A file name inside a sentence keeps its own reading order (first strong
  // isolate ... pop directional isolate).
  const isolate = (name) => `\u2068${name}\u2069`;

  const state = {
    files: [],            // { id, file, path, page, detected, confidence, kind, done, memo, memoFields, tableOf }
    pages: [],            // page names by index
    selected: null,       // the id of the file in the preview
    busy: false,
    converting: 0,        // the Worker's job id of the conversion under way
    cancelling: false,
    nextId: 1,
  };

  // ---- the Worker ------------------------------------------------------

  let worker = null;
  const waiting = new Map();   // job id -> { resolve, reject, progress }
  let jobId = 1;
  let workerReady;

  function startWorker() {
    const source = new Blob([self.zelmoraWorkerSource], { type: 'text/javascript' });
    const url = URL.createObjectURL(source);
    worker = new Worker(url);
    workerReady = new Promise((resolve, reject) => {
      // A Worker that fails outright answers no job: each one waiting is told.
      worker.onerror = (event) => {
        const error = new Error(event.message || 'the converter stopped');
        reject(error);
        for (const job of waiting.values()) job.reject(error);
        waiting.clear();
      };
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.type === 'broken') {
          reject(new Error(m.error.message));
          return;
        }
        if (m.type === 'ready') {
          URL.revokeObjectURL(url);
          state.pages = m.pages;
          resolve();
          return;
        }
        const job = waiting.get(m.id);
        if (!job) return;
        if (m.type === 'progress') { if (job.progress) job.progress(m.done, m.total); return; }
        if (m.type === 'stream') { if (job.stream) job.stream(m.stream); return; }
        waiting.delete(m.id);
        if (m.type === 'failed') job.reject(Object.assign(new Error(m.error.message), { name: m.error.name, file: m.error.file }));
        else job.resolve(m);
      };
    });
  }

  async function call(type, fields, progress, stream) {
    await workerReady;
    const id = jobId++;
    if (type === 'convert') state.converting = id;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject, progress, stream });
      worker.postMessage({ type, id, ...fields });
    });
  }

  // ---- messages and progress ------------------------------------------

  // Messages are kept as [key, fields] so that a language switch says them again.
  let shownMessage = [];
  let shownStatus = null;
  const say = ([key, fields]) => t(key, fields);

  function showMessage(...parts) {
    shownMessage = parts.filter(Boolean);
    const box = $('message');
    box.textContent = shownMessage.map(say).join(' ');
    box.hidden = shownMessage.length === 0;
  }

  function setStatus(part) {
    shownStatus = part || null;
    $('status').textContent = shownStatus ? say(shownStatus) : '';
  }

  function showProgress(done, total) {
    $('progress-row').hidden = false;
    $('progress').max = Math.max(total, 1);
    $('progress').value = done;
  }

  function hideProgress() { $('progress-row').hidden = true; }

  // ---- files in ---------------------------------------------------------

  const folderOf = (path) => path.slice(0, path.lastIndexOf('/') + 1);
  const stemOf = (path) => { const name = baseName(path); const dot = name.lastIndexOf('.'); return dot > 0 ? name.slice(0, dot) : name; };
  const isMemoName = (path) => /\.(dbt|fpt)$/i.test(path);

  // The memo files (.dbt, .fpt) picked from the same folder as Item under
  // its name, in any letter case: the core takes the one its table uses.
  function companionsOf(item) {
    const folder = folderOf(item.path);
    const stem = stemOf(item.path).toLowerCase();
    return state.files.filter((f) => f !== item && isMemoName(f.path) && folderOf(f.path) === folder
      && stemOf(f.path).toLowerCase() === stem && f.file.name !== item.file.name);
  }
  const companionFiles = (item) => companionsOf(item).map((f) => f.file);

  // Detects Item's page; a dBASE table by its text, with the memo file
  // picked beside it. Returns the problem to show, if any.
  async function detectItem(item) {
    if (item.file.size === 0) { item.kind = 'empty'; return ['emptyFile', { name: isolate(item.path) }]; }
    try {
      const found = await call('detect', { file: item.file, companions: companionFiles(item) });
      item.detected = found.page;
      item.page = found.page;
      item.confidence = found.confidence;
      item.copy = found.copy;
      if (found.table) {
        item.kind = 'table';
        item.memo = found.memo;
        item.memoFields = found.memoFields;
        return null;
      }
      const utf16 = state.pages[found.page] === 'UTF-16';
      item.kind = found.hasNul && !utf16 ? 'binary' : 'text';
      return item.kind === 'binary' ? ['binaryFile', { name: isolate(item.path) }] : null;
    } catch (error) {
      item.kind = 'unreadable';
      return ['unreadablePicked', { name: isolate(item.path) }];
    }
  }

  async function addFiles(entries) {
    showMessage();
    const added = [];
    for (const { file, path } of entries) {
      const item = { id: state.nextId++, file, path: path || file.name, page: 0, detected: null, confidence: 0, kind: 'pending', done: false };
      state.files.push(item);
      added.push(item);
    }
    render();
    // Memo files last: one that goes with a table (picked now or before)
    // is listed as its table's, never converted on its own.
    const problems = new Map();
    const detect = async (item) => {
      const problem = await detectItem(item);
      if (problem) problems.set(item, problem);
      renderRow(item);
      if (state.selected === null && convertible(item)) selectFile(item.id);
    };
    for (const item of added.filter((f) => !isMemoName(f.path))) await detect(item);
    // A table picked before its memo file reads its text again with it.
    for (const table of state.files) {
      if (table.kind === 'table' && !added.includes(table) && companionsOf(table).some((f) => added.includes(f))) await detectItem(table);
    }
    for (const table of state.files) {
      if (table.kind !== 'table' || !table.memo) continue;
      const memo = companionsOf(table).find((f) => f.file.name === table.memo && added.includes(f));
      if (!memo) continue;
      memo.kind = 'memo';
      memo.tableOf = table.path;
    }
    for (const item of added.filter((f) => f.kind === 'pending')) await detect(item);
    render();
    showMessage(...problems.values());
  }

  // Every file under a dropped folder, with its path from the folder.
  async function walkEntry(entry, prefix, out) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      out.push({ file, path: prefix + file.name });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await walkEntry(child, `${prefix}${entry.name}/`, out);
      }
    }
  }

  async function dropped(dataTransfer) {
    const roots = [...dataTransfer.items].filter((i) => i.kind === 'file').map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
    if (roots.length && roots.every(Boolean)) {
      const out = [];
      for (const root of roots) await walkEntry(root, '', out);
      return addFiles(out);
    }
    return addFiles([...dataTransfer.files].map((file) => ({ file })));
  }

  // ---- the table --------------------------------------------------------

  const convertible = (item) => item.kind === 'text' || item.kind === 'table';

  function statusOf(item) {
    switch (item.kind) {
      case 'pending': return t('detecting');
      case 'empty': return t('statusEmpty');
      case 'binary': return t('statusBinary');
      case 'memo': return t('statusMemo', { name: item.tableOf });
      case 'table': return item.done ? t('statusDone') : t('statusTable');
      case 'unreadable': return t('statusUnreadable');
      default: return item.done ? t('statusDone') : t('ready');
    }
  }

  function button(text, label, onClick) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    if (label) b.setAttribute('aria-label', label);
    b.addEventListener('click', onClick);
    return b;
  }

  // What the Detected column says: the page and how sure detection is,
  // or that there is no text to name a page for.
  function detectedText(item) {
    if (item.kind === 'binary') return t('notText');
    if (item.kind === 'pending' || item.kind === 'memo') return '';
    if (item.kind === 'empty' || item.kind === 'unreadable' || item.detected === null) return t('notDetected');
    return t('confidence', { page: state.pages[item.detected], value: item.confidence.toFixed(2) });
  }

  // The column headings, also shown beside each value when a narrow screen
  // lays each file out as a block.
  const COLUMNS = ['colFile', 'colSize', 'colDetected', 'colPage', 'colStatus', 'colActions'];

  function renderRow(item) {
    let row = document.querySelector(`tr[data-id="${item.id}"]`);
    if (!row) {
      row = document.createElement('tr');
      row.dataset.id = item.id;
      $('file-rows').append(row);
    }
    row.replaceChildren();
    row.classList.toggle('selected', state.selected === item.id);
    const cell = (content) => {
      const td = document.createElement('td');
      if (content instanceof Node) td.append(content); else td.textContent = content;
      row.append(td);
      return td;
    };
    const name = document.createElement('bdi');
    name.textContent = item.path;
    cell(name).className = 'name';
    cell(i18n.size(item.file.size)).className = 'number';
    cell(detectedText(item));

    const select = document.createElement('select');
    select.setAttribute('aria-label', t('pageOf', { name: item.path }));
    select.dataset.key = `page-${item.id}`;
    state.pages.forEach((page, index) => select.add(new Option(page, index)));
    select.value = item.page;
    select.disabled = !convertible(item) || state.busy;
    select.addEventListener('change', () => {
      item.page = Number(select.value);
      item.done = false;
      if (state.selected === item.id) showPreview(item);
    });
    cell(select);
    cell(statusOf(item));
    const actions = document.createElement('div');
    actions.className = 'row-actions';
    cell(actions);
    const look = button(t('previewFile'), t('previewFileLabel', { name: item.path }), () => selectFile(item.id));
    look.setAttribute('aria-pressed', String(state.selected === item.id));
    look.dataset.key = `preview-${item.id}`;
    look.disabled = !convertible(item);
    const save = button(t('download'), t('downloadLabel', { name: item.path }), () => downloadOne(item));
    save.disabled = !convertible(item) || state.busy;
    save.className = 'download';
    save.dataset.key = `download-${item.id}`;
    actions.append(look, save);
    for (const [index, td] of [...row.children].entries()) td.dataset.label = t(COLUMNS[index]);
  }

  function render() {
    const focused = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.key : undefined;
    const any = state.files.length > 0;
    $('file-table').hidden = !any;
    $('no-files').hidden = any;
    const rows = $('file-rows');
    for (const row of [...rows.children]) if (!state.files.some((f) => String(f.id) === row.dataset.id)) row.remove();
    state.files.forEach(renderRow);
    $('download-all').disabled = state.busy || !state.files.some(convertible);
    $('remove-all').disabled = state.busy || !any;
    $('pick-files').disabled = state.busy;
    $('pick-folder').disabled = state.busy;
    // The target is fixed while a conversion runs.
    for (const radio of document.querySelectorAll('input[name="target"]')) radio.disabled = state.busy;
    if (focused) {
      const again = document.querySelector(`[data-key="${focused}"]`);
      if (again && again !== document.activeElement && !again.disabled) again.focus();
    }
  }

  // ---- preview ----------------------------------------------------------

  function selectFile(id) {
    state.selected = id;
    render();
    const item = state.files.find((f) => f.id === id);
    if (item) showPreview(item);
  }

  async function showPreview(item) {
    const page = item.page;
    try {
      const table = item.kind === 'table';
      const result = await call('preview', { file: item.file, page, table, companions: table ? companionFiles(item) : [] });
      if (state.selected !== item.id || item.page !== page) return;
      const caption = result.whole ? 'previewOf' : 'previewPart';
      $('preview-caption').textContent = t(caption, { name: isolate(item.path), page: state.pages[page], size: i18n.size(PREVIEW_BYTES) });
      // The part may end inside a character: the decoder leaves it out.
      $('preview').textContent = new TextDecoder('utf-8').decode(result.text, { stream: !result.whole });
    } catch (error) {
      $('preview').textContent = '';
      showMessage(['unreadablePicked', { name: isolate(item.path) }]);
    }
  }

  function clearPreview() {
    state.selected = null;
    $('preview-caption').textContent = t('previewEmpty');
    $('preview').textContent = '';
  }

  // ---- downloads ---------------------------------------------------------

  const utf8Target = () => document.querySelector('input[name="target"]:checked').value === 'utf8';
  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

  // A text file at least this large is written straight into the file the
  // user chooses, where the browser offers a save picker: no size limit,
  // and no copy of it in the browser's memory.
  state.pickerFrom = 64 * 1024 * 1024;
  const picks = (item) => item.kind === 'text' && typeof self.showSaveFilePicker === 'function' && item.file.size >= state.pickerFrom;

  // True when the browser can still read File (its first byte).
  async function readable(file) {
    try { await file.slice(0, 1).arrayBuffer(); return true; } catch { return false; }
  }

  async function failure(item, error) {
    const name = isolate(item.path);
    if (error && error.name === 'AbortError') return ['cancelled'];
    if (error && error.name === 'TableWidth') return ['tableWidth', { name, page: state.pages[item.page] }];
    if (error && error.name === 'NoRoom') return ['noRoom', { name, size: i18n.size(error.size || item.file.size) }];
    if (error && error.name === 'SaveFailed') return ['saveFailed', { name, reason: error.message }];
    if (error && error.name === 'DownloadFailed') return ['downloadFailed', { name, reason: error.message }];
    if (error && (error.name === 'NotReadableError' || error.name === 'NotFoundError')) {
      const memo = error.file && error.file !== item.file.name ? companionsOf(item).find((f) => f.file.name === error.file) : null;
      if (memo) return ['unreadable', { name: isolate(memo.path) }];
      // Left convertible while the browser can still read it: a later try may work.
      if (!(await readable(item.file))) item.kind = 'unreadable';
      return ['unreadable', { name }];
    }
    return ['failed', { name, reason: error.message || error.name }];
  }

  // Stops the conversion under way; what it made so far is dropped.
  function cancel() {
    state.cancelling = true;
    if (state.converting) worker.postMessage({ type: 'cancel', id: state.converting });
  }

  // Runs Work with the page busy: the controls that would change it off,
  // the keyboard on Cancel meanwhile, and afterwards on the control keyed
  // ReturnTo (the button that started it).
  async function busy(returnTo, work) {
    state.busy = true;
    state.cancelling = false;
    showProgress(0, 1);
    render();
    const lost = () => !document.activeElement || document.activeElement === document.body || document.activeElement.disabled
      || document.activeElement.closest('[hidden]');
    if (lost()) $('cancel').focus();
    try { await work(); } finally {
      state.busy = false;
      state.converting = 0;
      const onCancel = document.activeElement === $('cancel');
      hideProgress();
      render();
      const back = document.querySelector(`[data-key="${returnTo}"]`);
      if ((onCancel || lost()) && back && !back.disabled) back.focus();
    }
  }

  // Converts Item: a text through the stream (into Handle, a file the user
  // chose, when given; with Streamed, as a download that takes the stream
  // as it comes), a table with its structure. The result names the copy
  // (Name, when given, else the core's copy name for the file) and a
  // table's memo copy after it.
  function convertItem(item, { crc, progress, name, utf8, handle, streamed }) {
    if (item.kind === 'table') return call('convertTable', { file: item.file, companions: companionFiles(item), page: item.page, crc, name }, progress);
    const download = streamed ? streamedDownload(item.copy) : null;
    const job = call('convert', { file: item.file, page: item.page, utf8, crc, name, handle, stream: Boolean(download) }, progress,
      download && download.start);
    return download ? job.finally(download.end) : job;
  }

  // What a table's conversion adds to say: its memo file not picked, the
  // target it was written in, what was kept as it was.
  function tableNotes(item, result, utf8) {
    const name = isolate(item.path);
    const notes = [];
    if (result.memoMissing) notes.push(['tableMemoMissing', { name }]);
    if (utf8) notes.push(['tableInCp1256', { name }]);
    const [missing, partial, trailing, badMemo] = result.kept;
    if (missing) notes.push(['tableShort', { name, count: missing, bytes: partial }]);
    if (trailing) notes.push(['tableTrailing', { name, count: trailing }]);
    if (badMemo) notes.push(['tableBadMemo', { name, count: badMemo }]);
    if (result.unrepresentable) notes.push(['convertedLost', { name, count: result.unrepresentable }]);
    return notes;
  }

  async function downloadOne(item) {
    showMessage();
    // The target as it was clicked: it stays fixed for the run.
    const utf8 = utf8Target();
    await busy(`download-${item.id}`, async () => {
      let handle = null;
      const large = item.kind === 'text' && item.file.size >= state.pickerFrom;
      if (picks(item)) {
        // Asked at once, while the click still lets the page open a dialog.
        try {
          handle = await self.showSaveFilePicker({ suggestedName: item.copy });
        } catch (error) {
          if (error && error.name === 'AbortError') return;   // the user chose no file
          handle = null;                                       // no picker after all: a download
        }
      }
      setStatus(['converting', { name: isolate(item.path) }]);
      try {
        const streamed = large && !handle && streams();
        const result = await convertItem(item, { crc: false, progress: (done, total) => showProgress(done, total), utf8, handle, streamed });
        const { name } = result;
        if (!handle && !streamed) save(result.blob, name);
        item.done = true;
        if (item.kind === 'table') {
          const memo = result.memo ? result.memo.name : null;
          if (memo) save(result.memo.blob, memo);
          setStatus(memo ? ['tableWithMemo', { name: isolate(name), memo: isolate(memo) }] : ['tableConverted', { name: isolate(name) }]);
          showMessage(...tableNotes(item, result, utf8));
          return;
        }
        const saved = { name: isolate(handle ? handle.name : name), count: result.unrepresentable };
        if (handle) setStatus([result.unrepresentable ? 'savedToLost' : 'savedTo', saved]);
        else setStatus([result.unrepresentable ? 'convertedLost' : 'converted', saved]);
      } catch (error) {
        setStatus();
        showMessage(await failure(item, error));
      }
    });
  }

  async function downloadAll() {
    showMessage();
    const items = state.files.filter(convertible);
    if (items.length === 0) { showMessage(['nothingToZip']); return; }
    const utf8 = utf8Target();
    await busy('download-all', async () => {
      const total = items.reduce((sum, item) => sum + item.file.size, 0);
      let before = 0;
      let entries = [];
      const notes = [];
      const names = uniqueNames(items.map((item) => item.path));
      setStatus(['zipping', { count: items.length }]);
      for (const [index, item] of items.entries()) {
        try {
          const result = await convertItem(item, { crc: true, progress: (done) => showProgress(before + done, total), name: baseName(names[index]), utf8 });
          entries.push({ name: names[index], blob: result.blob, size: result.size, crc: result.crc });
          if (result.memo) entries.push({ ...result.memo, name: folderOf(names[index]) + result.memo.name });
          if (item.kind === 'table') notes.push(...tableNotes(item, result, utf8));
        } catch (error) {
          setStatus();
          showMessage(await failure(item, error));
          return;
        }
        before += item.file.size;
        if (state.cancelling) { setStatus(); showMessage(['cancelled']); return; }
      }
      const zip = makeZip(entries);
      const count = entries.length;
      entries = null;   // the archive holds the copies now
      if (!zip) { setStatus(); showMessage(['zipTooLarge']); return; }
      const name = 'zelmora-converted.zip';
      save(zip, name);
      items.forEach((item) => { item.done = true; });
      setStatus(['zipped', { name: isolate(name), count }]);
      showMessage(...notes);
    });
  }

  // ---- language -----------------------------------------------------------

  function applyLanguage(language) {
    i18n.language = language;
    document.documentElement.lang = language;
    document.documentElement.dir = language === 'ar' ? 'rtl' : 'ltr';
    for (const node of document.querySelectorAll('[data-text]')) node.textContent = t(node.dataset.text);
    const sw = $('language');
    sw.textContent = t('switchLanguage');
    sw.lang = language === 'ar' ? 'en' : 'ar';
    sw.title = t('switchLanguageLabel');
    showMessage(...shownMessage);
    setStatus(shownStatus);
    if (state.selected === null) $('preview-caption').textContent = t('previewEmpty');
    else { const item = state.files.find((f) => f.id === state.selected); if (item) showPreview(item); }
    render();
  }

  function storedLanguage() {
    try { return localStorage.getItem(LANGUAGE_KEY); } catch { return null; }
  }

  // ---- start ---------------------------------------------------------------

  // Served over the web, the page keeps its own files through its service
  // worker, so that it opens and converts offline after the first visit
  // (and the browser offers to install it). From disk it needs none.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => { /* online only, as before */ });
  }

  function start() {
    applyLanguage(storedLanguage() || i18n.preferredLanguage(navigator.languages || [navigator.language]));
    $('language').addEventListener('click', () => {
      const next = i18n.language === 'ar' ? 'en' : 'ar';
      try { localStorage.setItem(LANGUAGE_KEY, next); } catch { /* the choice lasts for this visit */ }
      applyLanguage(next);
    });
    $('pick-files').addEventListener('click', () => $('files-input').click());
    $('pick-folder').addEventListener('click', () => $('folder-input').click());
    for (const id of ['files-input', 'folder-input']) {
      $(id).addEventListener('change', (event) => {
        const picked = [...event.target.files].map((file) => ({ file, path: file.webkitRelativePath || file.name }));
        event.target.value = '';
        addFiles(picked);
      });
    }
    const drop = $('drop');
    drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (event) => { event.preventDefault(); drop.classList.remove('over'); if (!state.busy) dropped(event.dataTransfer); });
    // A file dropped beside the zone would make the browser open it.
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => event.preventDefault());
    $('download-all').addEventListener('click', downloadAll);
    $('cancel').addEventListener('click', cancel);
    $('remove-all').addEventListener('click', () => {
      state.files = [];
      clearPreview();
      showMessage();
      setStatus();
      render();
      $('pick-files').focus();   // the button itself is now off
    });
    for (const radio of document.querySelectorAll('input[name="target"]')) radio.addEventListener('change', () => state.files.forEach((f) => { f.done = false; }));

    try {
      startWorker();
    } catch (error) {
      workerReady = Promise.reject(error);
    }
    workerReady.then(() => { document.body.dataset.ready = 'true'; render(); keepForOffline(); },
      (error) => showMessage(['loadFailed', { reason: error.message }]));
  }

  Zelmora.page = { state };
  start();
})(self.Zelmora = self.Zelmora || {});
