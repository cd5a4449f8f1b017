// A ZIP archive of already converted files, as one Blob: stored entries (no
// compression), their checksums computed while converting, UTF-8 names. The
// headers are small; each entry's data stays the Blob it came as, so the
// archive is never held in memory.
'use strict';

(function (Zelmora) {
  const LIMIT = 0xFFFFFFFF;   // sizes and offsets of a plain (not ZIP64) archive

  // MS-DOS date and time of Date.
  function dosTime(date) {
    const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
    const year = Math.max(1980, date.getFullYear());
    const day = ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
    return { time, day };
  }

  // Entries: [{ name, blob, size, crc }]. Returns the archive, or null when it
  // would pass 4 GiB, which a plain ZIP cannot hold.
  function makeZip(entries, date = new Date()) {
    const encoder = new TextEncoder();
    const { time, day } = dosTime(date);
    const parts = [];
    const central = [];
    let offset = 0;
    for (const entry of entries) {
      const name = encoder.encode(entry.name);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 20, true);          // version needed: 2.0
      local.setUint16(6, 0x0800, true);      // the name is UTF-8
      local.setUint16(8, 0, true);           // stored
      local.setUint16(10, time, true);
      local.setUint16(12, day, true);
      local.setUint32(14, entry.crc >>> 0, true);
      local.setUint32(18, entry.size, true);
      local.setUint32(22, entry.size, true);
      local.setUint16(26, name.length, true);
      local.setUint16(28, 0, true);
      parts.push(local.buffer, name, entry.blob);

      const record = new DataView(new ArrayBuffer(46));
      record.setUint32(0, 0x02014b50, true);
      record.setUint16(4, (3 << 8) | 20, true);   // made by: Unix, 2.0
      record.setUint16(6, 20, true);
      record.setUint16(8, 0x0800, true);
      record.setUint16(10, 0, true);
      record.setUint16(12, time, true);
      record.setUint16(14, day, true);
      record.setUint32(16, entry.crc >>> 0, true);
      record.setUint32(20, entry.size, true);
      record.setUint32(24, entry.size, true);
      record.setUint16(28, name.length, true);
      record.setUint32(38, (0o100644 << 16) >>> 0, true);   // a regular file, rw-r--r--
      record.setUint32(42, offset, true);
      central.push(record.buffer, name);

      offset += 30 + name.length + entry.size;
      if (offset > LIMIT) return null;
    }
    const centralSize = central.reduce((sum, part) => sum + part.byteLength, 0);
    if (offset + centralSize > LIMIT || entries.length > 0xFFFF) return null;
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end.buffer], { type: 'application/zip' });
  }

  // Names unique within the archive: a repeated one gets " (2)", " (3)"...
  // before its extension.
  function uniqueNames(names) {
    const taken = new Set();
    return names.map((name) => {
      let candidate = name;
      for (let n = 2; taken.has(candidate.toLowerCase()); n++) {
        const dot = name.lastIndexOf('.');
        const slash = name.lastIndexOf('/');
        candidate = dot > slash + 1 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
      }
      taken.add(candidate.toLowerCase());
      return candidate;
    });
  }

  Zelmora.makeZip = makeZip;
  Zelmora.uniqueNames = uniqueNames;
})(self.Zelmora = self.Zelmora || {});
