// The gallery page: builds the comparison table, the pixel viewer, the scaling chart and the cards
// from the report embedded in the page. Every field beyond name, group and technique may be absent;
// what is absent is left out or shown as a dash.
(function () {
  'use strict';

  const report = JSON.parse(document.getElementById('report').textContent);
  const pixels = JSON.parse(document.getElementById('pixels').textContent);
  const programs = report.programs || [];
  const params = new URLSearchParams(location.search);

  // ---- small helpers ----
  function num(v) { return typeof v === 'number' && isFinite(v) ? v : null; }
  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === null || v === undefined || v === false) continue;
      if (k === 'class') e.className = v;
      else if (k === 'text') e.textContent = v;
      else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
      else e.setAttribute(k, v);
    }
    for (const c of children) if (c !== null && c !== undefined) e.append(c);
    return e;
  }
  const SVG = 'http://www.w3.org/2000/svg';
  function svg(tag, attrs, text) {
    const e = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function fmt(v, digits) {
    if (v === null) return '–';
    if (digits === undefined) digits = Math.abs(v) >= 100 || Number.isInteger(v) ? 0 : Math.abs(v) >= 10 ? 1 : 2;
    return v.toLocaleString('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits });
  }
  function fmtBytes(v) {
    if (v === null) return '–';
    if (v < 1024) return fmt(v, 0) + ' B';
    if (v < 1024 * 1024) return fmt(v / 1024, 1) + ' KiB';
    return fmt(v / 1048576, 2) + ' MiB';
  }
  function fmtCount(v) {
    if (v === null) return '–';
    if (v >= 1e6) return fmt(v / 1e6, 2) + ' M';
    if (v >= 1e4) return fmt(v / 1e3, 1) + ' k';
    return fmt(v);
  }

  // ---- the figures, read leniently ----
  // CPU time per settled frame: a median, and the interquartile range when the report has one.
  function cost(p) {
    const c = p.frameCostMicroseconds;
    let median = null, lo = null, hi = null, iqr = null;
    if (num(c) !== null) median = c;
    else if (c && typeof c === 'object') {
      median = num(c.median);
      lo = num(c.q1 ?? c.p25 ?? c.low);
      hi = num(c.q3 ?? c.p75 ?? c.high);
      iqr = num(c.iqr ?? c.spread);
    }
    const s = p.frameCostSpreadMicroseconds ?? p.frameCostIqrMicroseconds ?? p.frameCostSpread ?? p.frameCostIqr;
    if (num(s) !== null) iqr = s;
    else if (Array.isArray(s) && s.length === 2) { lo = num(s[0]); hi = num(s[1]); }
    else if (s && typeof s === 'object' && (lo === null || hi === null)) {
      lo = num(s.lowerQuartile ?? s.q1 ?? s.p25 ?? s.low) ?? lo;
      hi = num(s.upperQuartile ?? s.q3 ?? s.p75 ?? s.high) ?? hi;
      iqr = num(s.iqr) ?? iqr;
    }
    if (median !== null && median < 0) median = null;
    if (median === null) return { median: null, lo: null, hi: null, iqr: null };
    if (lo !== null && hi !== null) iqr = hi - lo;
    else if (iqr !== null) { lo = median - iqr / 2; hi = median + iqr / 2; }
    return { median, lo, hi, iqr };
  }
  // A counter per settled frame: the platform's own counters, else the trace's call counts.
  function counter(p, key) {
    const pf = p.perFrame;
    if (pf && typeof pf === 'object' && num(pf[key]) !== null) return pf[key];
    if (key === 'draws' && p.callsPerFrame && num(p.callsPerFrame.draws) !== null) return p.callsPerFrame.draws;
    return null;
  }
  function quality(p, key) { return p.quality && typeof p.quality === 'object' ? num(p.quality[key]) : null; }
  // Memory: the growth of the traced run's peak over the platform's own (a window and a device,
  // nothing drawn); the peak itself where the report has no baseline.
  function memoryMiB(p) { const k = num(p.memoryGrowthKb) ?? null; return k !== null ? k / 1024 : null; }
  function peakMiB(p) { const k = num(p.peakMemoryKb); return k !== null && k > 0 ? k / 1024 : null; }
  // The pixels GDI wrote a settled frame: its fills, shapes and glyph boxes, and its blits.
  function gdiPixels(p) {
    const f = counter(p, 'gdiPixelsFilled'), b = counter(p, 'gdiPixelsBlitted');
    return f === null && b === null ? null : (f || 0) + (b || 0);
  }
  // Why a figure is absent.
  function reason(c, p) {
    if (failed(p)) return 'the program did not run as it should';
    if (c.key === 'coverageError') return p.qualityNote || 'no text compared';
    if (c.key === 'memory') return num(p.peakMemoryKb) === null ? 'the run reported no peak memory' : 'no platform baseline was measured';
    if (c.key === 'cpu') return 'no settled frame was measured';
    return 'the measuring run reported no such counter';
  }
  function failed(p) { return p.ok === false; }
  function crop(p) { return (pixels[p.name] || {}).crop || null; }
  function reference(p) { return (pixels[p.name] || {}).reference || null; }
  function secondReference(p) { return (pixels[p.name] || {}).second || null; }

  const groups = [];
  for (const p of programs) if (!groups.includes(p.group)) groups.push(p.group);

  // ---- the comparison view ----
  // Sort keys; the first two share the first column, the figures have a column each, the text is last.
  const columns = [
    { key: 'technique', title: 'Technique', value: p => groups.indexOf(p.group), text: true, tip: 'the technique family (programs/programs.def)' },
    { key: 'name', title: 'Program', value: p => p.name, text: true, tip: 'program name; the link goes to its card' },
    { key: 'window', title: 'Window', tip: 'the whole window as captured' },
    { key: 'cpu', title: 'CPU µs/frame ↓', value: p => cost(p).median, bar: p => cost(p), format: v => fmt(v),
      tip: 'CPU time of one settled frame in microseconds, median over every settled frame of the pooled measuring runs; lower is better. The whisker and the small figures are the quartiles q1–q3.' },
    { key: 'draws', title: 'Device draws ↓', value: p => counter(p, 'draws'), format: v => fmt(v),
      tip: 'Direct3D Draw*Primitive* calls that drew, per settled frame (the platform\'s counter); lower is better. GDI calls are on the cards.' },
    { key: 'uploadBytes', title: 'Uploaded ↓', value: p => counter(p, 'uploadBytes'), format: fmtBytes,
      tip: 'bytes written into locked textures and buffers and into created textures, per settled frame; lower is better' },
    { key: 'pixelsShaded', title: 'Device px ↓', value: p => counter(p, 'pixelsShaded'), format: fmtCount,
      tip: 'pixels the Direct3D rasterizer covered and shaded, per settled frame; lower is better' },
    { key: 'gdiPixels', title: 'GDI px ↓', value: gdiPixels, format: fmtCount,
      tip: 'pixels GDI wrote per settled frame: fills, shapes and the boxes of the glyphs it blended, and blits (the platform\'s gdiPixelsFilled + gdiPixelsBlitted); lower is better' },
    { key: 'coverageError', title: 'Coverage err. ↓', value: p => quality(p, 'coverageError'), format: v => fmt(v, 3), plain: true,
      tip: 'mean difference from FreeType\'s rendering of the same text calls in the program\'s own quality, as a fraction of the text-to-background contrast, 0 (the same) to 1, over every line; lower is better' },
    { key: 'memory', title: 'Memory MiB ↓', value: memoryMiB, format: v => fmt(v, 1), plain: true,
      tip: 'growth of the traced run\'s peak resident memory over the platform\'s own (a window and a device, nothing drawn), MiB; lower is better' },
    { key: 'text', title: 'Text as drawn', tip: 'the text\'s inked box at one to one, bounded in its cell; click to see every pixel' },
  ];
  // Columns whose figure no program has are left out.
  const shown = columns.filter(c => !c.value || c.text || programs.some(p => c.value(p) !== null));
  const missing = columns.filter(c => !shown.includes(c)).map(c => c.title);
  for (const c of shown) {
    if (!c.value || c.text) continue;
    c.max = Math.max(...programs.map(p => (c.bar ? c.bar(p).hi : null) ?? c.value(p) ?? 0), 0);
  }

  let sortKey = 'technique', sortDown = false, zoom = 1;

  function sortedPrograms() {
    const c = columns.find(x => x.key === sortKey);
    const order = programs.map((p, i) => ({ p, i }));
    order.sort((a, b) => {
      const va = c.value(a.p), vb = c.value(b.p);
      if (va === null && vb !== null) return 1;  // absent figures last, whichever the direction
      if (vb === null && va !== null) return -1;
      let d = 0;
      if (va !== null) d = typeof va === 'string' ? va.localeCompare(vb) : va - vb;
      if (sortDown) d = -d;
      return d || a.i - b.i;
    });
    return order.map(x => x.p);
  }

  function bar(c, p) {
    const v = c.value(p);
    const b = el('div', { class: 'bar' + (v === null ? ' absent' : '') });
    if (v !== null && c.max > 0) {
      b.append(el('div', { class: 'fill', style: 'width:' + (100 * v / c.max).toFixed(2) + '%' }));
      const s = c.bar ? c.bar(p) : null;
      if (s && s.lo !== null && s.hi !== null) {
        const lo = Math.max(0, s.lo), hi = Math.max(lo, s.hi);
        b.append(el('div', { class: 'spread', style: 'left:' + (100 * lo / c.max).toFixed(2) + '%;width:' +
          Math.max(0.5, 100 * (hi - lo) / c.max).toFixed(2) + '%', title: 'quartiles q1–q3 ' + fmt(s.lo) + '–' + fmt(s.hi) }));
      }
    }
    const s = c.bar ? c.bar(p) : null;
    const spread = s && s.lo !== null && s.hi !== null ? fmt(s.lo) + '–' + fmt(s.hi) : null;
    return el('div', { class: 'metric' + (v === null ? ' absent' : ''), title: v === null ? reason(c, p) : null },
      el('span', { class: 'value', text: c.format(v) }), b,
      spread ? el('span', { class: 'spread-text', text: spread }) : null);
  }

  // The width of an embedded PNG, from its header (bytes 16 to 19 of the file), without decoding it.
  function pngWidth(src) {
    const comma = src.indexOf(',');
    if (!src.startsWith('data:image/png;base64,') || comma < 0) return 0;
    const head = atob(src.slice(comma + 1, comma + 1 + 32));
    return ((head.charCodeAt(16) << 24) | (head.charCodeAt(17) << 16) | (head.charCodeAt(18) << 8) | head.charCodeAt(19)) >>> 0;
  }

  function shot(p, which, src) {
    const img = el('img', { class: 'px', src, alt: p.name + (which === 'crop' ? ' text' : ' FreeType reference'),
      'data-program': p.name, 'data-which': which, onclick: () => viewer.open(p.name + '/' + which) });
    // Sized from the PNG's header at once, so a change of zoom lays out before the pictures decode.
    const width = pngWidth(src);
    if (width) img.style.width = width * zoom + 'px';
    const frame = el('div', { class: 'frame' }, img);
    img.addEventListener('load', () => { img.style.width = img.naturalWidth * zoom + 'px'; showFirstLine(p, frame); });
    return el('div', { class: 'shot' }, frame, which === 'reference' ? el('div', { class: 'tag', text: 'FreeType' }) : null);
  }

  // A crop larger than its cell shows the start of its first line of text (the rest is in the viewer).
  function showFirstLine(p, frame) {
    const box = Array.isArray(p.cropBox) ? p.cropBox : null;
    const lines = p.quality && Array.isArray(p.quality.lines) ? p.quality.lines : [];
    const first = lines.length && Array.isArray(lines[0].box) ? lines[0].box : null;
    if (!box || !first) return;
    frame.scrollTop = Math.max(0, (first[1] - box[1]) * zoom - 2);
    frame.scrollLeft = Math.max(0, (first[0] - box[0]) * zoom - 2);
  }

  function sortBy(key) {
    if (sortKey === key) sortDown = !sortDown;
    else { sortKey = key; sortDown = false; }
    renderTable();
  }
  function sortLabel(c) {
    const label = el('span', { class: 'sortable', 'data-key': c.key, text: c.title, title: c.tip || null, onclick: () => sortBy(c.key) });
    if (c.key === sortKey) label.append(el('span', { class: 'arrow', text: sortDown ? ' ▼' : ' ▲' }));
    return label;
  }
  let textMode = programs.some(reference) ? 'both' : 'crop';
  function renderTable() {
    const table = document.getElementById('compare');
    table.textContent = '';
    const head = el('tr');
    const layout = shown.filter(c => c.key !== 'technique');
    for (const c of layout) {
      if (c.key === 'name') head.append(el('th', { class: 'program' }, sortLabel(columns[0]), ' · ', sortLabel(c)));
      else if (c.key === 'text') head.append(el('th', { text: textMode === 'reference' ? 'FreeType reference' : textMode === 'both' ? 'Text as drawn · FreeType reference' : c.title }));
      else head.append(el('th', { title: c.tip || null }, c.value ? sortLabel(c) : c.title));
    }
    table.append(el('thead', {}, head));
    const body = el('tbody');
    let lastGroup = null, previous = null;
    const grouped = sortKey === 'technique';
    for (const p of sortedPrograms()) {
      if (grouped && p.group !== lastGroup) body.append(el('tr', { class: 'group' }, el('td', { colspan: layout.length, text: p.group })));
      const tr = el('tr', { class: 'program', 'data-name': p.name });
      for (const c of layout) {
        let td;
        if (c.key === 'name') {
          td = el('td', { class: 'name' }, el('a', { href: '#card-' + p.name, text: p.name }), failed(p) ? el('span', { class: 'badge', text: 'failed' }) : null);
          if (!grouped) td.append(el('div', { class: 'technique', text: p.group }));
        } else if (c.key === 'window') td = el('td', { class: 'thumb' }, p.picture ? el('a', { href: '#card-' + p.name }, el('img', { src: p.picture, alt: p.name + ' window' })) : '–');
        else if (c.key === 'text') {
          const shots = el('div', { class: 'shots' });
          if (crop(p) && textMode !== 'reference') shots.append(shot(p, 'crop', crop(p)));
          if (reference(p) && textMode !== 'crop') shots.append(shot(p, 'reference', reference(p)));
          // One click: the crop against its reference, in the viewer's difference view.
          if (crop(p) && reference(p))
            shots.append(el('button', { class: 'against', 'data-program': p.name, text: 'against its reference',
              title: 'open the viewer on this crop (A) against its FreeType reference (B), showing the difference',
              onclick: () => viewer.open(p.name + '/crop', p.name + '/reference', 'diff') }));
          td = el('td', { class: 'text' }, shots.childNodes.length ? shots : el('span', { title: p.qualityNote || 'no picture', text: '–' }));
        } else if (c.plain) td = el('td', { class: 'num', text: c.format(c.value(p)), title: c.value(p) === null ? reason(c, p) : null });
        else {
          td = el('td', {}, bar(c, p));
          // Neighbours in CPU order whose spreads overlap are a tie.
          if (c.key === 'cpu' && sortKey === 'cpu' && previous) {
            const a = cost(previous), b = cost(p);
            if (a.lo !== null && b.lo !== null && a.hi >= b.lo && b.hi >= a.lo) td.append(el('div', { class: 'tie', text: '≈ tie with ' + previous.name }));
          }
        }
        tr.append(td);
      }
      body.append(tr);
      lastGroup = p.group;
      previous = p;
    }
    table.append(body);
  }

  // ---- the pixel viewer ----
  // Sources are "<program>/crop", "<program>/reference" and "<program>/second"; their pixels come
  // from the embedded data: URIs, which a canvas may read from a page opened from the file system.
  // Modes: A, B, both side by side (one pan and zoom for the two panes), the difference |A − B|
  // (amplified, with a threshold) and the coverage view (each pixel's distance from the picture's
  // background, as grey). The state lives in the URL (?viewer=A,B,mode,x,y&vzoom=&vpan=x,y&amp=&thr=).
  const viewer = (function () {
    const sources = [];
    for (const p of programs) {
      if (crop(p)) sources.push({ id: p.name + '/crop', label: p.name, src: crop(p) });
      if (reference(p)) sources.push({ id: p.name + '/reference', label: p.name + ' (FreeType' + (p.quality && p.quality.mode ? ', ' + p.quality.mode : '') + ')', src: reference(p) });
      if (secondReference(p)) sources.push({ id: p.name + '/second', label: p.name + ' (FreeType, ' + ((p.quality && p.quality.second && p.quality.second.mode) || 'second mode') + ')', src: secondReference(p) });
    }
    const cache = new Map();
    function load(id) {
      if (!id) return Promise.resolve(null);
      if (cache.has(id)) return cache.get(id);
      const s = sources.find(x => x.id === id);
      const promise = !s ? Promise.resolve(null) : new Promise(resolve => {
        const img = new Image();
        img.onload = () => {
          const c = document.createElement('canvas');
          c.width = img.naturalWidth; c.height = img.naturalHeight;
          const g = c.getContext('2d', { willReadFrequently: true });
          g.drawImage(img, 0, 0);
          resolve({ id, width: c.width, height: c.height, data: g.getImageData(0, 0, c.width, c.height).data, canvas: c });
        };
        img.onerror = () => resolve(null);
        img.src = s.src;
      });
      cache.set(id, promise);
      return promise;
    }

    const root = el('div', { id: 'viewer', role: 'dialog', 'aria-label': 'pixel viewer' });
    const title = el('strong');
    const pickB = el('select', { id: 'viewer-b', title: 'the second picture (B)' });
    pickB.append(el('option', { value: '', text: '— no second picture —' }));
    for (const s of sources) pickB.append(el('option', { value: s.id, text: s.label }));
    const modes = {};
    const modeBox = el('span');
    for (const [m, label, tip] of [['a', 'A', 'the first picture (Space flips)'], ['b', 'B', 'the second picture (Space flips)'],
      ['split', 'A | B', 'side by side, one pan and zoom (S)'], ['diff', '|A − B|', 'the difference, amplified (D)'],
      ['coverage', 'coverage', 'each pixel\'s distance from the background, as grey (C)']]) {
      modes[m] = el('button', { 'data-mode': m, text: label, title: tip, onclick: () => setMode(m) });
      modeBox.append(modes[m], ' ');
    }
    const ampPick = el('select', { id: 'viewer-amp', title: 'how much the difference is amplified' });
    for (const v of [1, 8, 32]) ampPick.append(el('option', { value: v, text: '×' + v }));
    const thrPick = el('input', { id: 'viewer-threshold', type: 'number', min: 0, max: 255, value: 0, style: 'width:4em',
      title: 'differences of at most this much (per channel, 0–255) are shown black' });
    ampPick.addEventListener('change', () => { amp = Number(ampPick.value); draw(); });
    thrPick.addEventListener('input', () => { threshold = Math.max(0, Math.min(255, Number(thrPick.value) || 0)); draw(); });
    const zoomText = el('span', { class: 'dim', id: 'viewer-zoom' });
    const canvas = el('canvas', { class: 'px', id: 'viewer-canvas' });
    const readout = el('div', { class: 'readout', id: 'viewer-readout' });
    root.append(el('div', { class: 'bar-top' }, el('span', {}, 'A: ', title), el('span', {}, 'B: ', pickB), modeBox,
      el('label', {}, 'difference ', ampPick, ' threshold ', thrPick), zoomText,
      el('button', { text: 'Fit', title: 'every pixel of the pictures in the window (F)', onclick: () => { fit(); draw(); } }),
      el('span', { class: 'dim', text: 'drag pans · wheel zooms at the pointer · Space A/B · S side by side · D difference · C coverage · F fit · Esc closes' }),
      el('button', { text: 'Close', onclick: () => close() })), canvas, readout);

    let a = null, b = null, mode = 'a', scale = 8, panX = 0, panY = 0, pointer = null, amp = 1, threshold = 0;
    let lastClient = null, drag = null;
    let pending = Promise.resolve();

    function extent() {
      const ps = [a, b].filter(Boolean);
      return { width: Math.max(1, ...ps.map(p => p.width)), height: Math.max(1, ...ps.map(p => p.height)) };
    }
    function pixel(p, x, y) {
      if (!p || x < 0 || y < 0 || x >= p.width || y >= p.height) return null;
      const i = (y * p.width + x) * 4;
      return [p.data[i], p.data[i + 1], p.data[i + 2], p.data[i + 3]];
    }
    function difference(pa, pb) {
      return pa && pb ? [Math.abs(pa[0] - pb[0]), Math.abs(pa[1] - pb[1]), Math.abs(pa[2] - pb[2]), 255] : null;
    }
    // What the difference view shows for a difference d: black at or below the threshold, else
    // d times the amplification.
    function shownDifference(d) {
      if (!d) return [90, 0, 0, 255];  // only one picture has pixels there: a size mismatch shows
      if (Math.max(d[0], d[1], d[2]) <= threshold) return [0, 0, 0, 255];
      return [Math.min(255, d[0] * amp), Math.min(255, d[1] * amp), Math.min(255, d[2] * amp), 255];
    }
    let diffCanvas = null;
    function diffPicture() {
      const key = a.id + '|' + b.id + '|' + amp + '|' + threshold;
      if (diffCanvas && diffCanvas.key === key) return diffCanvas;
      const { width, height } = extent();
      const c = document.createElement('canvas');
      c.width = width; c.height = height;
      const g = c.getContext('2d');
      const out = g.createImageData(width, height);
      for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) {
        const v = shownDifference(difference(pixel(a, x, y), pixel(b, x, y)));
        out.data.set(v, (y * width + x) * 4);
      }
      g.putImageData(out, 0, 0);
      c.key = key;
      diffCanvas = c;
      return c;
    }
    // Coverage: the distance of each pixel from the picture's commonest colour, over the largest.
    function background(p) {
      if (p.background) return p.background;
      const counts = new Map();
      for (let i = 0; i < p.data.length; i += 4) {
        const k = (p.data[i] << 16) | (p.data[i + 1] << 8) | p.data[i + 2];
        counts.set(k, (counts.get(k) || 0) + 1);
      }
      let best = 0, most = -1;
      for (const [k, n] of counts) if (n > most) { most = n; best = k; }
      p.background = [best >> 16 & 255, best >> 8 & 255, best & 255];
      let far = 1;
      for (let i = 0; i < p.data.length; i += 4) far = Math.max(far, distance(p, i));
      p.far = far;
      return p.background;
    }
    function distance(p, i) {
      const bg = p.background;
      return Math.abs(p.data[i] - bg[0]) + Math.abs(p.data[i + 1] - bg[1]) + Math.abs(p.data[i + 2] - bg[2]);
    }
    function coverageOf(p, x, y) {
      if (!p || x < 0 || y < 0 || x >= p.width || y >= p.height) return null;
      background(p);
      return Math.round(255 * distance(p, (y * p.width + x) * 4) / p.far);
    }
    function coveragePicture(p) {
      if (p.coverageCanvas) return p.coverageCanvas;
      const c = document.createElement('canvas');
      c.width = p.width; c.height = p.height;
      const g = c.getContext('2d');
      const out = g.createImageData(p.width, p.height);
      for (let y = 0; y < p.height; ++y) for (let x = 0; x < p.width; ++x) {
        const v = coverageOf(p, x, y);
        out.data.set([v, v, v, 255], (y * p.width + x) * 4);
      }
      g.putImageData(out, 0, 0);
      p.coverageCanvas = c;
      return c;
    }
    // The panes: one, or two side by side with a 4-pixel gap, each showing the same pixels.
    function panes() {
      if (mode === 'split' && b) {
        const w = Math.floor((canvas.width - 4) / 2);
        return [{ left: 0, width: w, picture: a }, { left: w + 4, width: w, picture: b }];
      }
      const shownPicture = mode === 'b' && b ? b : a;
      return [{ left: 0, width: canvas.width, picture: shownPicture }];
    }
    function source(pane) {
      if (mode === 'diff' && b) return diffPicture();
      if (mode === 'coverage') return coveragePicture(pane.picture);
      return pane.picture.canvas;
    }
    function draw() {
      if (!a) return;
      const rect = canvas.getBoundingClientRect();
      canvas.width = Math.max(1, Math.round(rect.width));
      canvas.height = Math.max(1, Math.round(rect.height));
      const g = canvas.getContext('2d', { willReadFrequently: true });
      g.imageSmoothingEnabled = false;
      g.fillStyle = '#101316';
      g.fillRect(0, 0, canvas.width, canvas.height);
      const { width, height } = extent();
      for (const pane of panes()) {
        g.save();
        g.beginPath();
        g.rect(pane.left, 0, pane.width, canvas.height);
        g.clip();
        const s = source(pane);
        g.drawImage(s, pane.left - panX * scale, -panY * scale, s.width * scale, s.height * scale);
        if (scale >= 4) {
          g.strokeStyle = 'rgba(128,128,128,0.35)';
          g.lineWidth = 1;
          g.beginPath();
          const x0 = Math.max(0, Math.floor(panX)), x1 = Math.min(width, Math.ceil(panX + pane.width / scale));
          const y0 = Math.max(0, Math.floor(panY)), y1 = Math.min(height, Math.ceil(panY + canvas.height / scale));
          for (let x = x0; x <= x1; ++x) { const sx = pane.left + Math.round((x - panX) * scale) + 0.5; g.moveTo(sx, (y0 - panY) * scale); g.lineTo(sx, (y1 - panY) * scale); }
          for (let y = y0; y <= y1; ++y) { const sy = Math.round((y - panY) * scale) + 0.5; g.moveTo(pane.left + (x0 - panX) * scale, sy); g.lineTo(pane.left + (x1 - panX) * scale, sy); }
          g.stroke();
        }
        if (pointer) {
          g.strokeStyle = '#ffd24a';
          g.strokeRect(pane.left + (pointer.x - panX) * scale + 0.5, (pointer.y - panY) * scale + 0.5, Math.max(1, scale), Math.max(1, scale));
        }
        g.restore();
      }
      for (const m of Object.keys(modes)) modes[m].classList.toggle('on', m === mode);
      modes.b.disabled = modes.diff.disabled = modes.split.disabled = !b;
      pickB.value = b ? b.id : '';
      zoomText.textContent = 'zoom ' + (scale >= 1 ? fmt(scale, Number.isInteger(scale) ? 0 : 2) : fmt(scale, 3)) + ' screen px a pixel';
      zoomText.dataset.scale = scale;
      showReadout();
      remember();
    }
    function rgba(v) { return v ? 'rgba(' + v.join(', ') + ')' : 'outside'; }
    function showReadout() {
      if (!pointer) { readout.textContent = 'Point at a pixel to read it.'; delete readout.dataset.x; return; }
      const pa = pixel(a, pointer.x, pointer.y), pb = pixel(b, pointer.x, pointer.y);
      let t = '(' + pointer.x + ', ' + pointer.y + ')  A ' + rgba(pa);
      if (b) t += '   B ' + rgba(pb) + '   |A − B| ' + rgba(difference(pa, pb));
      if (mode === 'coverage') t += '   coverage A ' + (coverageOf(a, pointer.x, pointer.y) ?? '–') + (b ? ' B ' + (coverageOf(b, pointer.x, pointer.y) ?? '–') : '') + ' of 255';
      if (mode === 'diff' && amp > 1) t += '   (shown ×' + amp + (threshold ? ', above ' + threshold : '') + ')';
      readout.textContent = t;
      readout.dataset.x = pointer.x;
      readout.dataset.y = pointer.y;
      readout.dataset.a = pa ? pa.join(',') : '';
      readout.dataset.b = pb ? pb.join(',') : '';
      readout.dataset.diff = difference(pa, pb) ? difference(pa, pb).join(',') : '';
    }
    // Every pixel of the pictures within one pane, at whatever zoom that takes (below 1 too).
    function fit() {
      const rect = canvas.getBoundingClientRect();
      const { width, height } = extent();
      const paneWidth = mode === 'split' && b ? (rect.width - 4) / 2 : rect.width;
      const s = Math.min(paneWidth / width, rect.height / height);
      // Whole screen pixels a pixel from 1 up (the grid stays even), else the largest that fits.
      scale = Math.max(0.05, Math.min(32, s >= 1 ? Math.floor(s) : s));
      panX = panY = 0;
    }
    function setMode(m) {
      if (m !== 'a' && m !== 'coverage' && !b) return;
      const wasSplit = mode === 'split';
      mode = m;
      if ((m === 'split') !== wasSplit) fit();
      draw();
    }
    function setB(id, m) {
      pending = load(id).then(p => {
        b = p;
        if (m && b) mode = m;
        if (!b && mode !== 'a' && mode !== 'coverage') mode = 'a';
        fit(); draw();
      });
      return pending;
    }
    function open(idA, idB, m, view) {
      root.classList.add('open');
      title.textContent = (sources.find(s => s.id === idA) || { label: idA }).label;
      pointer = null;
      pending = Promise.all([load(idA), idB ? load(idB) : Promise.resolve(b && b.id !== idA ? b : null)]).then(([pa, pb]) => {
        a = pa; b = pb;
        mode = m && (pb || m === 'coverage') ? m : 'a';
        fit();
        if (view && num(view.scale) !== null && view.scale > 0) { scale = Math.min(32, Math.max(0.05, view.scale)); panX = view.panX || 0; panY = view.panY || 0; }
        draw();
      });
      return pending;
    }
    function close() {
      root.classList.remove('open');
      remember();
    }
    // The pane under a screen point and the picture pixel there.
    function at(clientX, clientY) {
      const rect = canvas.getBoundingClientRect();
      let lx = clientX - rect.left;
      const ly = clientY - rect.top;
      for (const pane of panes()) if (lx >= pane.left && lx < pane.left + pane.width) { lx -= pane.left; break; }
      return { lx, ly, x: lx / scale + panX, y: ly / scale + panY };
    }
    function pointAt(clientX, clientY) {
      lastClient = { clientX, clientY };
      const p = at(clientX, clientY);
      const x = Math.floor(p.x), y = Math.floor(p.y);
      const { width, height } = extent();
      pointer = x >= 0 && y >= 0 && x < width && y < height ? { x, y } : null;
      draw();
    }
    const steps = [0.1, 0.125, 0.25, 0.5, 0.75, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32];
    // Zooms one step in or out keeping the picture point under (clientX, clientY) where it is.
    function zoomBy(step, clientX, clientY) {
      const rect = canvas.getBoundingClientRect();
      if (clientX === undefined) { clientX = rect.left + rect.width / 2; clientY = rect.top + rect.height / 2; }
      const before = at(clientX, clientY);
      let i = steps.findIndex(s => s >= scale - 1e-9);
      if (i < 0) i = steps.length - 1;
      else if (step < 0 && steps[i] > scale + 1e-9) i += 1;  // between two steps: the lower one is one step down
      scale = steps[Math.max(0, Math.min(steps.length - 1, i + step))];
      panX = before.x - before.lx / scale;
      panY = before.y - before.ly / scale;
      if (lastClient) pointAt(lastClient.clientX, lastClient.clientY);
      else draw();
    }
    canvas.addEventListener('pointerdown', e => {
      drag = { x: e.clientX, y: e.clientY, panX, panY };
      if (canvas.setPointerCapture && e.pointerId !== undefined) try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* synthetic pointer */ }
      canvas.style.cursor = 'grabbing';
    });
    canvas.addEventListener('pointermove', e => {
      if (drag) {
        panX = drag.panX - (e.clientX - drag.x) / scale;
        panY = drag.panY - (e.clientY - drag.y) / scale;
      }
      pointAt(e.clientX, e.clientY);
    });
    const endDrag = () => { drag = null; canvas.style.cursor = ''; };
    canvas.addEventListener('pointerup', endDrag);
    canvas.addEventListener('pointercancel', endDrag);
    canvas.addEventListener('wheel', e => { e.preventDefault(); lastClient = { clientX: e.clientX, clientY: e.clientY }; zoomBy(e.deltaY < 0 ? 1 : -1, e.clientX, e.clientY); }, { passive: false });
    pickB.addEventListener('change', () => setB(pickB.value, pickB.value ? 'b' : null));
    document.addEventListener('keydown', e => {
      if (!root.classList.contains('open') || e.target === thrPick) return;
      const pan = Math.max(1, Math.round(40 / scale));
      const keys = {
        Escape: close, '+': () => zoomBy(1), '=': () => zoomBy(1), '-': () => zoomBy(-1),
        ArrowLeft: () => { panX -= pan; draw(); }, ArrowRight: () => { panX += pan; draw(); },
        ArrowUp: () => { panY -= pan; draw(); }, ArrowDown: () => { panY += pan; draw(); },
        ' ': () => setMode(mode === 'a' ? 'b' : 'a'), d: () => setMode('diff'), D: () => setMode('diff'),
        s: () => setMode('split'), S: () => setMode('split'), c: () => setMode('coverage'), C: () => setMode('coverage'),
        f: () => { fit(); draw(); }, F: () => { fit(); draw(); },
      };
      if (keys[e.key]) { e.preventDefault(); keys[e.key](); }
    });
    addEventListener('resize', () => { if (root.classList.contains('open')) draw(); });
    // The viewer's state in the address, replaced (not pushed) as it changes.
    function remember() {
      const q = new URLSearchParams(location.search);
      for (const k of ['viewer', 'vzoom', 'vpan', 'amp', 'thr']) q.delete(k);
      if (root.classList.contains('open') && a) {
        const parts = [a.id, b ? b.id : '', mode];
        if (pointer) parts.push(pointer.x, pointer.y);
        q.set('viewer', parts.join(','));
        q.set('vzoom', String(Math.round(scale * 1000) / 1000));
        q.set('vpan', (Math.round(panX * 100) / 100) + ',' + (Math.round(panY * 100) / 100));
        if (amp !== 1) q.set('amp', amp);
        if (threshold) q.set('thr', threshold);
      }
      const search = q.toString();
      try { history.replaceState(null, '', location.pathname + (search ? '?' + search : '') + location.hash); } catch (e) { /* a page the browser will not let rewrite its address */ }
    }
    function setDifference(newAmp, newThreshold) {
      amp = newAmp; threshold = newThreshold;
      ampPick.value = String(amp); thrPick.value = String(threshold);
      draw();
    }
    return { root, open, close, setB, setMode, setDifference, fit, zoomBy, sources, pointAt, canvas, readout,
      state: () => ({ a, b, mode, scale, panX, panY, amp, threshold, pointer }), settled: () => pending,
      panes: () => panes().map(p => ({ left: p.left, width: p.width })) };
  })();

  // ---- the scaling chart ----
  function families() {
    const s = report.scaling;
    if (!s) return [];
    const list = Array.isArray(s) ? s : Array.isArray(s.families) ? s.families :
      Object.entries(s).filter(([, v]) => v && typeof v === 'object').map(([k, v]) => Object.assign({ family: k }, v));
    return list.map(f => {
      const fit = f.fit || {};
      const fitted = fit.cpuMicroseconds && typeof fit.cpuMicroseconds === 'object' ? fit.cpuMicroseconds : fit;
      const points = (f.points || f.samples || []).map(pt => {
        const us = pt.frameCostMicroseconds ?? pt.cpuMicroseconds ?? pt.microseconds;
        const sp = pt.spread || {};
        return { n: num(pt.glyphs ?? pt.n), us: num(us) ?? num(us && us.median), lo: num(sp.lowerQuartile ?? sp.q1), hi: num(sp.upperQuartile ?? sp.q3) };
      }).filter(pt => pt.n > 0 && pt.us > 0).sort((x, y) => x.n - y.n);
      return {
        name: String(f.group ?? f.family ?? f.name ?? '?'),
        family: String(f.family ?? f.name ?? '?'),
        points,
        fixed: num(f.fixedMicroseconds ?? f.fixedCostMicroseconds ?? fitted.fixedMicroseconds ?? fitted.fixed),
        perGlyph: num(f.perGlyphMicroseconds ?? f.costPerGlyphMicroseconds ?? fitted.perGlyphMicroseconds ?? fitted.perGlyph),
      };
    }).filter(f => f.points.length);
  }
  const palette = ['#6fa8ff', '#ff9f5a', '#7fd47f', '#e07ad0', '#f0d060', '#5fd0d0', '#c0a0ff', '#ff7070'];
  function renderScaling(box) {
    const fams = families();
    if (!fams.length) { box.append(el('p', { class: 'note', text: 'This report has no scaling figures.' })); return; }
    const W = 900, H = 380, L = 64, R = 16, T = 14, B = 40;
    const all = fams.flatMap(f => f.points);
    const lx0 = Math.log10(Math.min(...all.map(p => p.n))), lx1 = Math.log10(Math.max(...all.map(p => p.n)));
    const ly0 = Math.floor(Math.log10(Math.min(...all.map(p => p.us)))), ly1 = Math.ceil(Math.log10(Math.max(...all.map(p => p.us))));
    const X = n => L + (W - L - R) * (Math.log10(n) - lx0) / Math.max(1e-9, lx1 - lx0);
    const Y = us => T + (H - T - B) * (1 - (Math.log10(us) - ly0) / Math.max(1e-9, ly1 - ly0));
    const chart = svg('svg', { class: 'chart', width: W, height: H, viewBox: '0 0 ' + W + ' ' + H, id: 'scaling-chart' });
    const ns = [...new Set(all.map(p => p.n))].sort((x, y) => x - y);
    for (const n of ns) {
      chart.append(svg('line', { class: 'gridline', x1: X(n), x2: X(n), y1: T, y2: H - B }));
      chart.append(svg('text', { x: X(n), y: H - B + 16, 'text-anchor': 'middle' }, String(n)));
    }
    for (let e = ly0; e <= ly1; ++e) {
      chart.append(svg('line', { class: 'gridline', x1: L, x2: W - R, y1: Y(10 ** e), y2: Y(10 ** e) }));
      chart.append(svg('text', { x: L - 6, y: Y(10 ** e) + 4, 'text-anchor': 'end' }, fmt(10 ** e, e < 0 ? -e : 0)));
    }
    chart.append(svg('line', { class: 'axis', x1: L, x2: W - R, y1: H - B, y2: H - B }));
    chart.append(svg('line', { class: 'axis', x1: L, x2: L, y1: T, y2: H - B }));
    chart.append(svg('text', { x: (L + W - R) / 2, y: H - 6, 'text-anchor': 'middle' }, 'glyphs drawn per frame (log)'));
    chart.append(svg('text', { x: 14, y: (T + H - B) / 2, transform: 'rotate(-90 14 ' + (T + H - B) / 2 + ')', 'text-anchor': 'middle' }, 'CPU µs per frame (log)'));
    const legend = el('table', { class: 'legend' });
    legend.append(el('tr', {}, el('th', { text: 'family' }), el('th', { text: 'fixed µs/frame' }), el('th', { text: 'µs per glyph' })));
    fams.forEach((f, i) => {
      const colour = palette[i % palette.length];
      chart.append(svg('polyline', { class: 'family', 'data-family': f.name, fill: 'none', stroke: colour, 'stroke-width': 2,
        points: f.points.map(p => X(p.n).toFixed(1) + ',' + Y(p.us).toFixed(1)).join(' ') }));
      for (const p of f.points) {
        // The quartiles as a bar through the point.
        if (p.lo !== null && p.hi !== null && p.lo > 0 && p.hi >= p.lo)
          chart.append(svg('line', { class: 'quartiles', x1: X(p.n), x2: X(p.n), y1: Y(p.lo), y2: Y(p.hi), stroke: colour, 'stroke-width': 1.5 }));
        const dot = svg('circle', { cx: X(p.n), cy: Y(p.us), r: 3, fill: colour });
        dot.append(svg('title', {}, f.name + ': ' + p.n + ' glyphs, ' + fmt(p.us) + ' µs' + (p.lo !== null && p.hi !== null ? ' (q1–q3 ' + fmt(p.lo) + '–' + fmt(p.hi) + ')' : '')));
        chart.append(dot);
      }
      // The fit, dashed, over the same range: how well fixed + N × per-glyph describes the points.
      if (f.fixed !== null && f.perGlyph !== null) {
        const pts = [];
        for (let k = 0; k <= 24; ++k) {
          const n = 10 ** (lx0 + (lx1 - lx0) * k / 24), us = f.fixed + f.perGlyph * n;
          if (us > 0) pts.push(X(n).toFixed(1) + ',' + Y(Math.max(us, 10 ** ly0)).toFixed(1));
        }
        chart.append(svg('polyline', { fill: 'none', stroke: colour, 'stroke-width': 1, 'stroke-dasharray': '4 3', opacity: 0.7, points: pts.join(' ') }));
      }
      legend.append(el('tr', { class: 'family' }, el('td', {}, el('span', { style: 'color:' + colour, text: '■ ' }), f.name),
        el('td', { class: 'num', text: fmt(f.fixed) }), el('td', { class: 'num', text: fmt(f.perGlyph, 4) })));
    });
    box.append(el('div', { style: 'display:flex;gap:16px;align-items:flex-start;flex-wrap:wrap' }, chart,
      el('div', {}, legend, el('p', { class: 'note', text: 'Solid: measured medians, with their quartiles q1–q3 as bars. Dashed: the fit, fixed + glyphs × per glyph. Lines are named as the table\'s groups.' }))));
  }

  // ---- the cards ----
  const counterNames = ['draws', 'primitives', 'vertices', 'stateChanges', 'textureCreations', 'uploadBytes', 'pixelsShaded',
    'pixelsWritten', 'texelsFetched', 'clears', 'presents', 'glyphsRasterized', 'glyphsCached', 'gdiDraws', 'textCalls',
    'gdiPixelsFilled', 'gdiPixelsBlitted'];
  const counterLabels = {
    draws: 'device draws', primitives: 'device primitives', vertices: 'vertices', stateChanges: 'device state changes',
    textureCreations: 'textures created', uploadBytes: 'bytes uploaded', pixelsShaded: 'device pixels shaded',
    pixelsWritten: 'device pixels written', texelsFetched: 'texels fetched', clears: 'clears', presents: 'presents',
    glyphsRasterized: 'glyphs rasterized', glyphsCached: 'glyphs from the cache', gdiDraws: 'GDI draws (fills, shapes, blits)',
    textCalls: 'GDI text calls', gdiPixelsFilled: 'GDI pixels filled (fills, shapes, glyph boxes)', gdiPixelsBlitted: 'GDI pixels blitted' };
  function figureTable(title, rows) {
    const t = el('table', {}, el('tr', {}, el('th', { colspan: 2, text: title, style: 'text-align:left' })));
    for (const [label, value] of rows) t.append(el('tr', {}, el('td', { text: label }), el('td', { class: 'num', text: value })));
    return t;
  }
  // A family on the user's text: what its face lacked, and its clusters against the shaped reference.
  function customTextFigures(p) {
    const out = [];
    const chars = p.characters && typeof p.characters === 'object' ? p.characters : null;
    if (chars) {
      const name = c => String(c.char ?? '') + ' ' + String(c.code ?? '');
      const byFace = new Map();
      for (const c of Array.isArray(chars.fallback) ? chars.fallback : []) {
        const face = String(c.face ?? 'a fallback face');
        byFace.set(face, (byFace.get(face) || []).concat([name(c)]));
      }
      const fallback = [...byFace].map(([face, list]) => 'from ' + face + ': ' + list.join(', ')).join('; ');
      const missing = Array.isArray(chars.missing) ? chars.missing.map(name).join(', ') : '';
      out.push(el('p', { class: 'characters' }, el('span', { class: 'dim', text: 'Characters ' + String(chars.face ?? 'the face') + ' lacks: ' }),
        fallback ? fallback + '. ' : '', missing ? el('span', { class: 'fail', text: 'not drawn: ' + missing + '.' }) : null,
        !fallback && !missing ? 'none.' : null));
    }
    if (Array.isArray(p.clusters) && p.clusters.length) {
      const t = el('table', { class: 'clusters' }, el('tr', {}, el('th', { text: 'cluster' }), el('th', { text: 'line' }), el('th', { text: 'coverage error' })));
      for (const c of p.clusters) t.append(el('tr', {}, el('td', { text: String(c.text ?? '') }), el('td', { class: 'num', text: fmt(num(c.line) !== null ? c.line + 1 : null) }),
        el('td', { class: 'num', text: fmt(num(c.coverageError), 3) })));
      out.push(el('details', {}, el('summary', { text: 'Clusters furthest from the shaped reference (' + p.clusters.length + ')' }), t));
    }
    return out;
  }
  function renderCard(p) {
    const card = el('section', { class: 'card', id: 'card-' + p.name });
    card.append(el('h3', {}, p.name, failed(p) ? el('span', { class: 'badge', text: 'failed' }) : null));
    card.append(el('p', {}, el('span', { class: 'dim', text: p.group + ': ' }), p.technique || ''));
    if (failed(p) || p.failure) {
      const f = el('div', { class: 'failure' }, el('p', { class: 'fail', text: 'Did not run as it should' + (num(p.exitCode) !== null ? ' (exit code ' + p.exitCode + ')' : '') + '.' }));
      const text = typeof p.failure === 'string' ? p.failure : p.failure ? JSON.stringify(p.failure, null, 1) : '';
      if (text) f.append(el('pre', { text }));
      card.append(f);
    }
    const pics = el('div', { class: 'pictures' });
    const named = [['picture', 'window'], ['spacePicture', 'after Space'], ['wireframePicture', 'wireframe (F1)']];
    for (const [key, label] of named)
      if (p[key]) pics.append(el('figure', {}, el('a', { href: p[key] }, el('img', { src: p[key], alt: p.name + ' ' + label })), el('figcaption', { text: label })));
    // The text and its references: a click opens the viewer on the text against that picture.
    for (const [src, label, which] of [[crop(p), 'text as drawn', 'crop'], [reference(p), 'FreeType, ' + ((p.quality && p.quality.mode) || 'reference'), 'reference'],
      [secondReference(p), 'FreeType, ' + ((p.quality && p.quality.second && p.quality.second.mode) || 'second mode'), 'second']])
      if (src) pics.append(el('figure', { class: 'ref' }, el('img', { class: 'px', src, alt: p.name + ' ' + label, 'data-card-which': which,
        title: which === 'crop' ? 'see its pixels' : 'see the text against this rendering, side by side',
        onclick: () => which === 'crop' ? viewer.open(p.name + '/crop') : viewer.open(p.name + '/crop', p.name + '/' + which, 'split') }),
        el('figcaption', { text: label })));
    if (pics.childNodes.length) card.append(pics);
    const c = cost(p);
    const cpuRows = [['CPU µs per settled frame (median)', fmt(c.median)]];
    if (c.iqr !== null) cpuRows.push(['quartiles q1–q3', c.lo !== null ? fmt(c.lo) + ' – ' + fmt(c.hi) : fmt(c.iqr)]);
    if (num(p.measuredFrames) !== null) cpuRows.push(['settled frames measured' + (num(p.measuringRuns) !== null ? ' (' + p.measuringRuns + ' runs)' : ''), fmt(p.measuredFrames)]);
    if (num(p.frames) !== null) cpuRows.push(['frames in the traced run', fmt(p.frames)]);
    if (memoryMiB(p) !== null) cpuRows.push(['memory over the platform\'s own', fmt(memoryMiB(p), 1) + ' MiB']);
    if (peakMiB(p) !== null) cpuRows.push(['peak memory of the process', fmt(peakMiB(p), 1) + ' MiB']);
    if (num(p.liveGdiAtExit) !== null) cpuRows.push(['GDI / COM objects alive at exit', p.liveGdiAtExit + ' / ' + (p.liveComAtExit ?? '–')]);
    const tables = el('div', {}, figureTable('Time', cpuRows));
    if (p.perFrame && typeof p.perFrame === 'object') {
      const rows = counterNames.filter(k => k in p.perFrame).concat(Object.keys(p.perFrame).filter(k => !counterNames.includes(k)))
        .map(k => [counterLabels[k] || k, k === 'uploadBytes' ? fmtBytes(num(p.perFrame[k])) : fmt(num(p.perFrame[k]))]);
      tables.append(figureTable('Per settled frame', rows));
    }
    // The trace's calls per traced frame: GDI's and the device's apart.
    if (p.callsPerFrame && typeof p.callsPerFrame === 'object') {
      const k = p.callsPerFrame, rows = [];
      if (num(k.gdi) !== null) rows.push(['GDI and user32 calls', fmt(num(k.gdi))]);
      if (num(k.d3d9) !== null) rows.push(['Direct3D calls', fmt(num(k.d3d9))]);
      if (num(k.d3dx) !== null) rows.push(['D3DX calls', fmt(num(k.d3dx))]);
      if (num(k.draws) !== null) rows.push(['drawing calls in the trace (GDI and device)', fmt(num(k.draws))]);
      if (num(k.locks) !== null) rows.push(['locks', fmt(num(k.locks))]);
      for (const [name, v] of Object.entries(k)) if (!['gdi', 'd3d9', 'd3dx', 'draws', 'locks'].includes(name)) rows.push([name, fmt(num(v))]);
      tables.append(figureTable('Calls per traced frame', rows));
    }
    if (p.quality && typeof p.quality === 'object') {
      const q = p.quality;
      const rows = [['coverage error (mean, 0–1)', fmt(quality(p, 'coverageError'), 3)],
        ['fringe pixels', fmt(quality(p, 'fringePixels'))], ['ink pixels (FreeType\'s)', fmt(quality(p, 'inkPixels')) + ' (' + fmt(quality(p, 'referenceInkPixels')) + ')']];
      if (q.mode) rows.push(['FreeType rendering', q.mode]);
      if (q.second && num(q.second.coverageError) !== null) rows.push(['against ' + (q.second.mode || 'the second mode'), fmt(q.second.coverageError, 3)]);
      if (q.source) rows.push(['reference from', q.source + (num(q.textCalls) !== null ? ' (' + q.textCalls + ' text calls)' : '')]);
      tables.append(figureTable(report.customText ? 'Against the shaped reference' : 'Against FreeType', rows));
      if (Array.isArray(q.lines) && q.lines.length) {
        const t = el('table', { class: 'lines' }, el('tr', {}, el('th', { text: 'line', style: 'text-align:left' }), el('th', { text: 'calls' }),
          el('th', { text: 'coverage err.', title: 'the line\'s own coverage error, 0–1' }), el('th', { text: 'fringe px' })));
        for (const l of q.lines)
          t.append(el('tr', {}, el('td', { class: 'linetext', text: String(l.text || '') }), el('td', { class: 'num', text: fmt(num(l.calls)) }),
            el('td', { class: 'num', text: fmt(num(l.coverageError), 3) }), el('td', { class: 'num', text: fmt(num(l.fringePixels)) })));
        tables.append(t);
      }
    } else if (p.qualityNote) tables.append(el('p', { class: 'note', text: 'Against FreeType: – (' + p.qualityNote + ')' }));
    card.append(tables);
    card.append(...customTextFigures(p));
    const calls = Array.isArray(p.frameCalls) ? p.frameCalls : null;
    if (calls && calls.length) {
      const lines = calls.map(x => typeof x === 'string' ? x : JSON.stringify(x));
      card.append(el('details', {}, el('summary', { text: 'The calls of one settled frame (' + lines.length + ')' }), el('pre', { text: lines.join('\n') })));
    }
    if (p.trace) card.append(el('p', { class: 'note' }, 'Whole trace: ', el('a', { href: p.trace, text: p.trace })));
    return card;
  }

  // ---- the page ----
  const page = document.getElementById('page');
  const zoomPick = el('select', { id: 'zoom' });
  for (const z of [1, 2, 3, 4]) zoomPick.append(el('option', { value: z, text: z + '×' }));
  zoomPick.addEventListener('change', () => {
    zoom = Number(zoomPick.value);
    renderTable();
  });
  // Which pictures the text column shows, when the report has FreeType references.
  let textPick = null;
  if (programs.some(reference)) {
    const select = el('select', { id: 'text-mode' });
    for (const [v, label] of [['both', 'as drawn and FreeType'], ['crop', 'as drawn'], ['reference', 'FreeType reference']])
      select.append(el('option', { value: v, text: label }));
    select.addEventListener('change', () => { textMode = select.value; renderTable(); });
    textPick = el('label', {}, 'Text column ', select);
  }
  const failures = programs.filter(failed);
  const header = [
    el('h1', { text: 'textways: ' + programs.length + ' ways to draw text, side by side' }),
    el('p', { class: 'dim' }, 'Each program draws sample text with one technique on the software platform, run headless. ' +
      'Cost is per settled frame. Click a column title to sort, a picture of text to see its pixels. ',
      el('a', { href: 'sheet.png', text: 'All windows on one sheet' }), ' · ', el('a', { href: 'report.json', text: 'report.json' })),
    failures.length ? el('p', { class: 'fail', text: failures.length + ' of ' + programs.length + ' did not run: ' + failures.map(p => p.name).join(', ') }) : null,
    el('div', { class: 'controls' }, el('label', {}, 'Text zoom ', zoomPick), textPick,
      el('span', { class: 'dim', text: 'Bars share one scale per column; the white whisker and the small figures are the quartiles q1–q3. ↓: lower is better. Hover a title for what it counts, a dash for why it is absent.' })),
    el('table', { class: 'compare', id: 'compare' }),
    missing.length ? el('p', { class: 'note', text: 'Not in this report: ' + missing.join(', ') + '.' }) : null,
    el('h2', { text: 'How cost grows with the amount of text' })];
  const custom = report.customText && typeof report.customText === 'object' ? report.customText : null;
  if (custom) {
    header[0].textContent = 'textways: your text in ' + programs.length + ' technique families';
    header[1].firstChild.textContent = 'Each family draws your text with one technique on the software platform, run headless. ' +
      'Cost is per settled frame. Click a column title to sort, a picture of text to see its pixels. ';
    const lines = Array.isArray(custom.lines) ? custom.lines.map(String) : [];
    header.splice(1, 0, el('div', { class: 'custom-text' },
      el('pre', { class: 'custom-lines', text: lines.join('\n') }),
      el('p', { class: 'dim', text: String(custom.face ?? '') + (custom.fontFile ? ' (' + custom.fontFile + ')' : '') + ', ' +
        fmt(num(custom.sizePixels)) + ' px at 96 dpi' + (num((report.settings || {}).dpi) !== null && report.settings.dpi !== 96
          ? ', ' + fmt(num(custom.emPixels)) + ' px at ' + fmt(report.settings.dpi) + ' dpi' : '') +
        (num(custom.weight) !== null ? ', weight ' + custom.weight : '') + (custom.italic === true ? ', italic' : '') +
        '. The reference is ' + String(custom.reference ?? 'FreeType') + '.' })));
  }
  page.append(...header.filter(Boolean));
  const scalingBox = el('div', { id: 'scaling' });
  page.append(scalingBox);
  renderScaling(scalingBox);
  page.append(el('h2', { text: 'Each program' }));
  const cards = el('div', { class: 'cards' });
  for (const g of groups) for (const p of programs) if (p.group === g) cards.append(renderCard(p));
  page.append(cards, viewer.root);
  renderTable();
  // An address naming a part of the page (#scaling, #card-<program>) is followed once it is built.
  if (location.hash.length > 1) {
    const target = document.getElementById(decodeURIComponent(location.hash.slice(1)));
    if (target) target.scrollIntoView();
  }

  // ?viewer=A[,B[,mode[,x,y]]]&vzoom=S&vpan=X,Y&amp=N&thr=T opens the viewer at load as it was
  // left (the viewer keeps the address up to date), e.g. for a screenshot or a link.
  const wanted = params.get('viewer');
  if (wanted) {
    const [pa, pb, m, px, py] = wanted.split(',');
    const id = x => x && (x.includes('/') ? x : x + '/crop');
    const pan = (params.get('vpan') || '').split(',').map(Number);
    const view = params.has('vzoom') ? { scale: Number(params.get('vzoom')), panX: pan[0] || 0, panY: pan[1] || 0 } : null;
    viewer.setDifference(Number(params.get('amp')) || 1, Number(params.get('thr')) || 0);
    viewer.open(id(pa), id(pb), m, view).then(() => {
      if (px === undefined || px === '') return;
      const s = viewer.state(), rect = viewer.canvas.getBoundingClientRect();
      viewer.pointAt(rect.left + (Number(px) - s.panX + 0.5) * s.scale, rect.top + (Number(py) - s.panY + 0.5) * s.scale);
    });
  }

  // ?selftest: exercises the page as a reader would and writes what it found into <pre id="selftest">.
  if (params.has('selftest')) {
    const result = { errors: window.pageErrors };
    const done = () => {
      const out = el('pre', { id: 'selftest' });
      out.textContent = JSON.stringify(result);
      document.body.append(out);
    };
    const images = [...document.images];
    Promise.all(images.map(img => img.complete ? Promise.resolve() : new Promise(r => { img.onload = img.onerror = r; })))
      .then(() => {
        result.images = images.length;
        result.brokenImages = images.filter(img => !img.naturalWidth).map(img => img.getAttribute('src').slice(0, 80));
        result.resources = performance.getEntriesByType('resource').map(r => r.name.slice(0, 120));
        result.rows = document.querySelectorAll('#compare tbody tr.program').length;
        result.references = document.querySelectorAll('#compare [data-which="reference"]').length;  // beside or as a link
        result.crops = document.querySelectorAll('#compare .shot img[data-which="crop"]').length;
        result.order = {};
        for (const key of ['name', 'cpu', 'draws']) {
          const th = document.querySelector('#compare thead [data-key="' + key + '"]');
          if (!th) continue;
          th.click();
          result.order[key] = [...document.querySelectorAll('#compare tbody tr.program')].map(tr => tr.dataset.name);
          if (key === 'cpu') result.ties = [...document.querySelectorAll('#compare .tie')].map(t => t.closest('tr').dataset.name);
        }
        document.querySelector('#compare thead [data-key="technique"]').click();
        result.scalingLines = document.querySelectorAll('#scaling-chart polyline.family').length;
        result.legend = [...document.querySelectorAll('#scaling table.legend tr.family')].map(tr => [...tr.cells].map(c => c.textContent));
        result.cards = document.querySelectorAll('.card').length;
        result.frameCalls = [...document.querySelectorAll('.card details')].filter(d => !d.open).length;
        result.failures = [...document.querySelectorAll('.card .failure')].map(f => f.closest('.card').id.slice(5));
        // Open the viewer from a crop as a click would, then point at a pixel.
        const first = document.querySelector('#compare .shot img[data-which="crop"]');
        const second = [...document.querySelectorAll('#compare .shot img[data-which="crop"]')].find(i => i.dataset.program !== first.dataset.program);
        result.viewer = { a: first.dataset.program, b: second.dataset.program };
        first.click();
        return viewer.settled().then(() => {
          const s = viewer.state();
          const x = Math.floor(Math.min(s.a.width, second.naturalWidth) / 2), y = Math.floor(Math.min(s.a.height, second.naturalHeight) / 2);
          const rect = viewer.canvas.getBoundingClientRect();
          const move = (px, py) => viewer.canvas.dispatchEvent(new PointerEvent('pointermove', { bubbles: true,
            clientX: rect.left + (px - s.panX + 0.5) * s.scale, clientY: rect.top + (py - s.panY + 0.5) * s.scale }));
          result.viewer.open = viewer.root.classList.contains('open');
          result.viewer.scale = s.scale;
          result.viewer.canvas = [viewer.canvas.width, viewer.canvas.height];
          // The grid: on the canvas, the left edge of a pixel is a grid line, its middle the picture's own colour.
          const g = viewer.canvas.getContext('2d', { willReadFrequently: true });
          const at = (cx, cy) => [...g.getImageData(Math.floor(cx), Math.floor(cy), 1, 1).data];
          result.viewer.gridEdge = at((x - s.panX) * s.scale, (y - s.panY + 0.5) * s.scale);
          result.viewer.pixelMiddle = at((x - s.panX + 0.5) * s.scale, (y - s.panY + 0.5) * s.scale);
          result.viewer.point0 = [x, y];
          move(x, y);
          result.viewer.point = [Number(viewer.readout.dataset.x), Number(viewer.readout.dataset.y)];
          result.viewer.readA = viewer.readout.dataset.a;
          result.viewer.text = viewer.readout.textContent;
          return viewer.setB(second.dataset.program + '/crop').then(() => {
            document.dispatchEvent(new KeyboardEvent('keydown', { key: 'd' }));
            const t = viewer.state();
            const r2 = viewer.canvas.getBoundingClientRect();
            viewer.canvas.dispatchEvent(new PointerEvent('pointermove', { bubbles: true,
              clientX: r2.left + (x - t.panX + 0.5) * t.scale, clientY: r2.top + (y - t.panY + 0.5) * t.scale }));
            result.viewer.mode = viewer.state().mode;
            result.viewer.readB = viewer.readout.dataset.b;
            result.viewer.readDiff = viewer.readout.dataset.diff;
            document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
            result.viewer.closed = !viewer.root.classList.contains('open');
            result.viewer.urlAfterClose = location.search.includes('viewer=');
            return controls();
          });
        });
      })
      .catch(e => { result.errors.push('selftest: ' + e); })
      .then(done);

    // Each control as a reader uses it; what it showed goes into result.controls.
    function controls() {
      const c = result.controls = {};
      const g = () => viewer.canvas.getContext('2d', { willReadFrequently: true });
      const canvasAt = (cx, cy) => { const r = viewer.canvas.getBoundingClientRect(); return [...g().getImageData(Math.floor(cx - r.left), Math.floor(cy - r.top), 1, 1).data]; };
      // The screen point of picture pixel (x, y)'s middle in a pane.
      const screen = (x, y, pane) => {
        const s = viewer.state(), r = viewer.canvas.getBoundingClientRect(), left = (pane || { left: 0 }).left;
        return [r.left + left + (x - s.panX + 0.5) * s.scale, r.top + (y - s.panY + 0.5) * s.scale];
      };
      const pointer = (type, cx, cy, extra) => viewer.canvas.dispatchEvent(new PointerEvent(type, Object.assign({ bubbles: true, clientX: cx, clientY: cy, pointerId: 1 }, extra || {})));
      // The layout at 1400 x 900: no sideways scroll, the rows' height.
      const table = document.getElementById('compare');
      c.layout = { scrollWidth: document.documentElement.scrollWidth, innerWidth: innerWidth, innerHeight: innerHeight,
        tableHeight: Math.round(table.getBoundingClientRect().height) };
      // The text zoom: crops at two screen pixels a pixel, still bounded in their cells.
      const zoomPick = document.getElementById('zoom');
      zoomPick.value = '2';
      zoomPick.dispatchEvent(new Event('change'));
      const zoomed = document.querySelector('#compare .shot img[data-which="crop"]');
      c.textZoom = { width: zoomed ? parseFloat(zoomed.style.width) : null, natural: zoomed ? pngWidth(zoomed.src) : null,
        frame: zoomed ? Math.round(zoomed.parentElement.getBoundingClientRect().width) : null };
      zoomPick.value = '1';
      zoomPick.dispatchEvent(new Event('change'));
      // The Text column choice.
      const pick = document.getElementById('text-mode');
      c.textColumn = {};
      if (pick) {
        for (const v of ['crop', 'reference', 'both']) {
          pick.value = v;
          pick.dispatchEvent(new Event('change'));
          c.textColumn[v] = { crops: document.querySelectorAll('#compare img[data-which="crop"]').length,
            references: document.querySelectorAll('#compare img[data-which="reference"]').length };
        }
      }
      // One click: a crop against its reference, in the difference view.
      const against = [...document.querySelectorAll('#compare button.against')];
      c.againstButtons = against.length;
      if (!against.length) return;
      const target = against.find(b => b.dataset.program === 'fontobj_styles') || against[0];
      target.click();
      return viewer.settled().then(() => {
        const s = viewer.state();
        c.against = { program: target.dataset.program, a: s.a && s.a.id, b: s.b && s.b.id, mode: s.mode,
          picker: document.getElementById('viewer-b').value, open: viewer.root.classList.contains('open') };
        // The amplified difference: a pixel that differs, shown at eight times its difference.
        let found = null;
        for (let y = 0; y < Math.min(s.a.height, s.b.height) && !found; ++y)
          for (let x = 0; x < Math.min(s.a.width, s.b.width) && !found; ++x) {
            const i = (y * s.a.width + x) * 4, j = (y * s.b.width + x) * 4;
            const d = [0, 1, 2].map(k => Math.abs(s.a.data[i + k] - s.b.data[j + k]));
            if (Math.max(...d) > 0 && Math.max(...d) * 8 <= 255) found = { x, y, d };
          }
        const amp = document.getElementById('viewer-amp'), thr = document.getElementById('viewer-threshold');
        amp.value = '8'; amp.dispatchEvent(new Event('change'));
        if (found) {
          const [cx, cy] = screen(found.x, found.y);
          c.amplified = { difference: found.d, shown: canvasAt(cx, cy) };
          thr.value = String(Math.max(...found.d)); thr.dispatchEvent(new Event('input'));
          c.amplified.aboveThreshold = canvasAt(cx, cy);
          thr.value = '0'; thr.dispatchEvent(new Event('input'));
        }
        amp.value = '1'; amp.dispatchEvent(new Event('change'));
        // Side by side: the right pane shows B's pixel where the left shows A's.
        document.querySelector('#viewer button[data-mode="split"]').click();
        const panes = viewer.panes(), t = viewer.state();
        // The inkiest pixel of A: the farthest from its corner's colour.
        let px = 0, py = 0, far = -1;
        for (let y = 0; y < Math.min(t.a.height, t.b.height); ++y)
          for (let x = 0; x < Math.min(t.a.width, t.b.width); ++x) {
            const i = (y * t.a.width + x) * 4;
            const dist = Math.abs(t.a.data[i] - t.a.data[0]) + Math.abs(t.a.data[i + 1] - t.a.data[1]) + Math.abs(t.a.data[i + 2] - t.a.data[2]);
            if (dist > far) { far = dist; px = x; py = y; }
          }
        const left = screen(px, py, panes[0]), right = screen(px, py, panes[1] || panes[0]);
        const truth = (p, x, y) => { const i = (y * p.width + x) * 4; return [p.data[i], p.data[i + 1], p.data[i + 2], 255]; };
        c.split = { mode: t.mode, panes: panes.length, scale: t.scale, left: canvasAt(...left), right: canvasAt(...right),
          a: truth(t.a, px, py), b: truth(t.b, px, py) };
        pointer('pointermove', ...right);
        c.split.readout = [Number(viewer.readout.dataset.x), Number(viewer.readout.dataset.y)];
        c.split.point = [px, py];
        // Drag to pan: 30 and 20 screen pixels move the picture by that over the zoom.
        const before = viewer.state();
        pointer('pointerdown', 300, 300);
        pointer('pointermove', 270, 280);
        pointer('pointerup', 270, 280);
        const after = viewer.state();
        c.drag = { dx: after.panX - before.panX, dy: after.panY - before.panY, scale: after.scale };
        // The wheel zooms around the pointer: the pixel under it stays under it, the readout follows.
        document.querySelector('#viewer button[data-mode="a"]').click();
        const z0 = viewer.state();
        const [wx, wy] = screen(px, py);
        pointer('pointermove', wx, wy);
        viewer.canvas.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, clientX: wx, clientY: wy, deltaY: -100 }));
        const z1 = viewer.state();
        const r = viewer.canvas.getBoundingClientRect();
        c.zoom = { before: z0.scale, after: z1.scale, under: [Math.floor((wx - r.left) / z1.scale + z1.panX), Math.floor((wy - r.top) / z1.scale + z1.panY)],
          point: [px, py], readout: [Number(viewer.readout.dataset.x), Number(viewer.readout.dataset.y)],
          zoomText: document.getElementById('viewer-zoom').dataset.scale };
        // The state in the address, kept as it moves.
        c.url = location.search;
        // The coverage view: grey.
        document.querySelector('#viewer button[data-mode="coverage"]').click();
        c.coverage = { mode: viewer.state().mode, pixel: canvasAt(...screen(px, py)) };
        // Fit at any zoom: in a canvas smaller than the picture, below one screen pixel a pixel.
        viewer.canvas.style.flex = 'none';
        viewer.canvas.style.width = '120px';
        viewer.canvas.style.height = '40px';
        [...document.querySelectorAll('#viewer button')].find(b => b.textContent === 'Fit').click();
        const f = viewer.state();
        c.fit = { scale: f.scale, width: f.a.width, height: f.a.height, canvas: [120, 40] };
        viewer.canvas.style.flex = viewer.canvas.style.width = viewer.canvas.style.height = '';
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
        c.closedUrl = location.search;
        // A card's reference opens the viewer on its text against it, side by side.
        const cardRef = document.querySelector('#card-' + target.dataset.program + ' img[data-card-which="reference"]');
        if (!cardRef) return;
        cardRef.click();
        return viewer.settled().then(() => {
          const v = viewer.state();
          c.card = { a: v.a && v.a.id, b: v.b && v.b.id, mode: v.mode, program: target.dataset.program };
          document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
        });
      });
    }
  }
  // ?viewer=... at load: what the viewer opened on, for the page test.
  if (params.has('viewer') && params.has('selftest')) {
    viewer.settled().then(() => {
      const s = viewer.state();
      const out = el('pre', { id: 'initial-viewer' });
      out.textContent = JSON.stringify({ a: s.a && s.a.id, b: s.b && s.b.id, mode: s.mode, scale: s.scale, panX: s.panX, panY: s.panY, amp: s.amp, threshold: s.threshold });
      document.body.append(out);
    });
  }
})();
