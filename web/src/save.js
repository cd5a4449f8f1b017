// How a converted copy reaches the user's disk, besides the save picker's
// file the Worker writes itself: a Blob handed to the browser as a
// download, or a download the page's service worker answers with the
// converted stream as it comes.
'use strict';

(function (Zelmora) {
  // Hands Blob to the browser as a download named Name, and lets go of it
  // as soon as the download has begun: the download keeps what it needs.
  function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // A download that the page's service worker answers with the converted
  // stream as it comes from the Worker, so that the browser writes it to
  // disk as it goes: no copy of it kept in the browser's memory, in a
  // private window too. Only with the service worker in charge of the page.
  const streams = () => 'serviceWorker' in navigator && navigator.serviceWorker.controller !== null;
  function streamedDownload(name) {
    let frame = null;
    let alive = 0;
    const start = (stream) => {
      const worker = navigator.serviceWorker.controller;
      const path = `download/${Date.now()}-${Math.random().toString(36).slice(2)}/${encodeURIComponent(name)}`;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        frame = document.createElement('iframe');
        frame.hidden = true;
        frame.src = path;
        document.body.append(frame);
      };
      worker.postMessage({ type: 'download', path, name, stream }, [channel.port2, stream]);
      // The service worker stays while the download lasts.
      alive = setInterval(() => worker.postMessage({ type: 'alive' }), 10000);
    };
    const end = () => {
      clearInterval(alive);
      if (frame) setTimeout(() => frame.remove(), 1000);
    };
    return { start, end };
  }

  Zelmora.saving = { save, streams, streamedDownload };
})(self.Zelmora = self.Zelmora || {});
