// The page's words in English and Arabic. {name}-style fields are filled in
// by text(); file names and page names are inserted as they are.
'use strict';

(function (Zelmora) {
  const strings = {
    en: {
      title: 'Zelmora: Arabic code page converter',
      heading: 'Zelmora',
      tagline: 'Converts Arabic text files from legacy code pages (NAFITHA, SAKHR, ADOS, IBM, APTEC, ASMO406, AWORD) and the standard ones to Windows-1256 or UTF-8.',
      privacy: 'Everything happens in this browser: your files are not uploaded anywhere.',
      switchLanguage: 'العربية',
      switchLanguageLabel: 'Show the page in Arabic',
      dropHint: 'Drop files or a folder here, or',
      pickFiles: 'Choose files…',
      pickFolder: 'Choose a folder…',
      output: 'Convert to',
      cp1256: 'Windows-1256',
      utf8: 'UTF-8',
      files: 'Files',
      noFiles: 'No files yet.',
      colFile: 'File',
      colSize: 'Size',
      colDetected: 'Detected',
      colPage: 'Code page',
      colStatus: 'Status',
      colActions: 'Actions',
      pageOf: 'Code page of {name}',
      previewFile: 'Preview',
      previewFileLabel: 'Preview {name}',
      download: 'Download',
      downloadLabel: 'Download {name} converted',
      downloadAll: 'Download all as ZIP',
      removeAll: 'Remove all',
      preview: 'Preview',
      previewEmpty: 'Choose a file to see its converted text.',
      previewOf: '{name}, read as {page}',
      previewPart: '{name}, read as {page} (its first {size})',
      confidence: '{page}, confidence {value}',
      detecting: 'Detecting…',
      ready: 'Ready',
      converting: 'Converting {name}…',
      converted: 'Downloaded {name}.',
      convertedLost: 'Downloaded {name}. Characters written as “?” because Windows-1256 has no place for them: {count}.',
      zipped: { one: 'Downloaded {name} with 1 file.', other: 'Downloaded {name} with {count} files.' },
      zipping: { one: 'Converting 1 file for the ZIP…', other: 'Converting {count} files for the ZIP…' },
      emptyFile: '{name} is empty: there is nothing to convert.',
      binaryFile: '{name} is not a text file (it holds zero bytes) and is left out.',
      tableConverted: 'Downloaded {name}: the dBASE table with its structure kept.',
      tableWithMemo: 'Downloaded {name} and its memo file {memo}: the dBASE table with its structure kept.',
      tableMemoMissing: '{name} has memo fields, but no memo file (.dbt or .fpt) was picked with it: the table alone was converted. Pick both to convert its memos too.',
      tableInCp1256: '{name} is written in Windows-1256: a dBASE table keeps the widths of its fields.',
      tableWidth: '{name} is a dBASE table: it keeps the widths of its fields, so it converts only from a single-byte code page, not from {page}. Nothing was downloaded.',
      tableShort: '{name} ends short: {count} records the header counts are missing; the whole records were converted, {bytes} bytes of a cut-off record kept as they were.',
      tableTrailing: { one: '{name}: 1 byte after the records kept as it was.', other: '{name}: {count} bytes after the records kept as they were.' },
      tableBadMemo: { one: '{name}: 1 memo pointer points outside the memo file or past its end; left as it was.',
                      other: '{name}: {count} memo pointers point outside the memo file or past its end; left as they were.' },
      unreadable: 'Cannot read {name}: the browser could not read it (it may have been moved, changed or be locked). Nothing was downloaded.',
      noRoom: 'The browser ran out of room for the converted copy of {name} ({size}): nothing was downloaded, and {name} itself is fine. Choose where to save it (a browser that offers it asks), free disk space, or use a normal rather than a private window.',
      saveFailed: 'The converted copy of {name} could not be written where you chose: {reason}. The file you chose is left as it was.',
      downloadFailed: 'The download of the converted copy of {name} stopped before its end ({reason}): the browser keeps no part of it.',
      unreadablePicked: 'Cannot read {name}: the browser could not read it (it may be a folder, or have been moved, changed or be locked).',
      failed: 'Converting {name} failed: {reason}. Nothing was downloaded.',
      zipTooLarge: 'These files together pass 4 GiB, more than a ZIP archive can hold: download them one by one.',
      nothingToZip: 'There is no file to convert.',
      statusEmpty: 'Empty',
      statusBinary: 'Left out',
      notText: 'Not text (it holds zero bytes)',
      notDetected: 'Nothing to detect',
      fileList: 'The files and what to do with each',
      savedTo: 'Saved {name} where you chose.',
      savedToLost: 'Saved {name} where you chose. Characters written as “?” because Windows-1256 has no place for them: {count}.',
      statusTable: 'dBASE table',
      statusMemo: 'Memo file of {name}',
      statusUnreadable: 'Unreadable',
      statusDone: 'Downloaded',
      progress: 'Progress',
      cancel: 'Cancel',
      cancelled: 'Cancelled: nothing was downloaded.',
      loadFailed: 'The converter could not start in this browser: {reason}',
      bytes: '{n} B', kib: '{n} KiB', mib: '{n} MiB', gib: '{n} GiB',
    },
    ar: {
      title: 'زلمورة: محوّل صفحات الترميز العربية',
      heading: 'زلمورة',
      tagline: 'يحوّل ملفات النصوص العربية من صفحات الترميز القديمة والقياسية إلى Windows-1256 أو UTF-8. الصفحات القديمة: NAFITHA، SAKHR، ADOS، IBM، APTEC، ASMO406، AWORD.',
      privacy: 'يجري كل شيء في هذا المتصفح: لا تُرفع ملفاتك إلى أي مكان.',
      switchLanguage: 'English',
      switchLanguageLabel: 'اعرض الصفحة بالإنجليزية',
      dropHint: 'أفلت الملفات أو مجلدًا هنا، أو',
      pickFiles: 'اختر ملفات…',
      pickFolder: 'اختر مجلدًا…',
      output: 'التحويل إلى',
      cp1256: 'Windows-1256',
      utf8: 'UTF-8',
      files: 'الملفات',
      noFiles: 'لا ملفات بعد.',
      colFile: 'الملف',
      colSize: 'الحجم',
      colDetected: 'المكتشف',
      colPage: 'صفحة الترميز',
      colStatus: 'الحالة',
      colActions: 'الإجراءات',
      pageOf: 'صفحة ترميز {name}',
      previewFile: 'معاينة',
      previewFileLabel: 'معاينة {name}',
      download: 'تنزيل',
      downloadLabel: 'تنزيل {name} محوّلًا',
      downloadAll: 'تنزيل الكل في ملف ZIP',
      removeAll: 'إزالة الكل',
      preview: 'المعاينة',
      previewEmpty: 'اختر ملفًا لترى نصه المحوّل.',
      previewOf: '{name}، مقروءًا بترميز {page}',
      previewPart: '{name}، مقروءًا بترميز {page} (أول {size} منه)',
      confidence: '{page}، الثقة {value}',
      detecting: 'جارٍ الاكتشاف…',
      ready: 'جاهز',
      converting: 'جارٍ تحويل {name}…',
      converted: 'نُزِّل {name}.',
      convertedLost: 'نُزِّل {name}. أحرف كُتبت «?» لأنه لا مكان لها في Windows-1256: {count}.',
      zipped: { one: 'نُزِّل {name} وفيه ملف واحد.', two: 'نُزِّل {name} وفيه ملفان.', few: 'نُزِّل {name} وفيه {count} ملفات.',
                many: 'نُزِّل {name} وفيه {count} ملفًا.', other: 'نُزِّل {name} وفيه {count} ملف.' },
      zipping: { one: 'جارٍ تحويل ملف واحد لملف ZIP…', two: 'جارٍ تحويل ملفين لملف ZIP…', few: 'جارٍ تحويل {count} ملفات لملف ZIP…',
                 many: 'جارٍ تحويل {count} ملفًا لملف ZIP…', other: 'جارٍ تحويل {count} ملف لملف ZIP…' },
      emptyFile: '{name} فارغ: لا شيء فيه لتحويله.',
      binaryFile: '{name} ليس ملفًا نصيًا (فيه بايتات صفرية) فتُرك.',
      tableConverted: 'نُزِّل {name}: جدول dBASE ببنيته كما هي.',
      tableWithMemo: 'نُزِّل {name} وملف مذكراته {memo}: جدول dBASE ببنيته كما هي.',
      tableMemoMissing: 'في {name} حقول مذكرات، لكن لم يُختر معه ملف مذكراته (‎.dbt أو ‎.fpt): حُوِّل الجدول وحده. اختر الملفين معًا لتُحوَّل المذكرات أيضًا.',
      tableInCp1256: 'كُتب {name} بترميز Windows-1256: جدول dBASE يحفظ عرض حقوله.',
      tableWidth: '{name} جدول dBASE يحفظ عرض حقوله، فلا يُحوَّل إلا من صفحة ترميز أحادية البايت، لا من {page}. لم يُنزَّل شيء.',
      tableShort: 'ينتهي {name} قبل أوانه: تنقصه {count} من السجلات التي يعدّها رأسه؛ حُوِّلت السجلات الكاملة، وبقيت {bytes} من بايتات سجل مقطوع كما هي.',
      tableTrailing: '{name}: بقيت {count} من البايتات بعد السجلات كما هي.',
      tableBadMemo: '{name}: {count} من مؤشرات المذكرات تشير إلى خارج ملف المذكرات أو بعد نهايته، فتُركت كما هي.',
      unreadable: 'تعذّرت قراءة {name}: لم يستطع المتصفح قراءته (لعله نُقل أو تغيّر أو أنه مقفل). لم يُنزَّل شيء.',
      noRoom: 'نفدت مساحة المتصفح للنسخة المحوّلة من {name} ({size}): لم يُنزَّل شيء، و{name} نفسه سليم. اختر مكان حفظها (يسألك المتصفح الذي يتيح ذلك)، أو أفرغ مساحة على القرص، أو استعمل نافذة عادية لا خاصة.',
      saveFailed: 'تعذّرت كتابة النسخة المحوّلة من {name} حيث اخترت: {reason}. وبقي الملف الذي اخترته كما كان.',
      downloadFailed: 'توقف تنزيل النسخة المحوّلة من {name} قبل نهايته ({reason}): لا يحتفظ المتصفح بشيء منه.',
      unreadablePicked: 'تعذّرت قراءة {name}: لم يستطع المتصفح قراءته (لعله مجلد، أو نُقل أو تغيّر أو أنه مقفل).',
      failed: 'فشل تحويل {name}: {reason}. لم يُنزَّل شيء.',
      zipTooLarge: 'تتجاوز هذه الملفات معًا 4 غيغابايت، وهو أكثر مما يتسع له ملف ZIP: نزّلها واحدًا واحدًا.',
      nothingToZip: 'لا ملف لتحويله.',
      statusEmpty: 'فارغ',
      statusBinary: 'متروك',
      notText: 'ليس نصًا (فيه بايتات صفرية)',
      notDetected: 'لا شيء لاكتشافه',
      fileList: 'الملفات وما يُفعل بكل منها',
      savedTo: 'حُفظ {name} حيث اخترت.',
      savedToLost: 'حُفظ {name} حيث اخترت. أحرف كُتبت «?» لأنه لا مكان لها في Windows-1256: {count}.',
      statusTable: 'جدول dBASE',
      statusMemo: 'ملف مذكرات {name}',
      statusUnreadable: 'تعذّرت قراءته',
      statusDone: 'نُزِّل',
      progress: 'التقدّم',
      cancel: 'إلغاء',
      cancelled: 'أُلغي: لم يُنزَّل شيء.',
      loadFailed: 'تعذّر تشغيل المحوّل في هذا المتصفح: {reason}',
      bytes: '{n} بايت', kib: '{n} ك.بايت', mib: '{n} م.بايت', gib: '{n} غ.بايت',
    },
  };

  // The interface language the browser asks for: Arabic when it comes
  // before English among the reader's languages.
  function preferredLanguage(languages) {
    for (const tag of languages || []) {
      const base = String(tag).toLowerCase().split('-')[0];
      if (base === 'ar' || base === 'en') return base;
    }
    return 'en';
  }

  let language = 'en';

  // A message with a count may have a form for each plural category of
  // the language (one, two, few, many, other): the one for fields.count.
  function text(key, fields = {}) {
    let template = strings[language][key] ?? strings.en[key] ?? key;
    if (typeof template === 'object') {
      const form = new Intl.PluralRules(language).select(Number(fields.count));
      template = template[form] ?? template.other;
    }
    return template.replace(/\{(\w+)\}/g, (_, name) => (name in fields ? String(fields[name]) : `{${name}}`));
  }

  // A size in bytes for people: 512 B, 3.4 KiB, 50 MiB.
  function size(bytes) {
    const units = [['bytes', 1], ['kib', 1024], ['mib', 1024 ** 2], ['gib', 1024 ** 3]];
    let [key, unit] = units[0];
    for (const [k, u] of units) if (bytes >= u) [key, unit] = [k, u];
    const value = bytes / unit;
    return text(key, { n: unit === 1 || value >= 100 ? Math.round(value) : value.toFixed(1) });
  }

  Zelmora.i18n = {
    strings,
    preferredLanguage,
    text,
    size,
    get language() { return language; },
    set language(value) { language = strings[value] ? value : 'en'; },
  };
})(self.Zelmora = self.Zelmora || {});
