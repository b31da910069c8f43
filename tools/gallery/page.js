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
  function memoryMiB(p) { const k = num(p.peakMemoryKb); return k !== null && k > 0 ? k / 1024 : null; }
  function failed(p) { return p.ok === false; }
  function crop(p) { return (pixels[p.name] || {}).crop || null; }
  function reference(p) { return (pixels[p.name] || {}).reference || null; }

  const groups = [];
  for (const p of programs) if (!groups.includes(p.group)) groups.push(p.group);

  // ---- the comparison view ----
  // Sort keys; the first two share the first column, the figures have a column each, the text is last.
  const columns = [
    { key: 'technique', title: 'Technique', value: p => groups.indexOf(p.group), text: true },
    { key: 'name', title: 'Program', value: p => p.name, text: true },
    { key: 'window', title: 'Window' },
    { key: 'cpu', title: 'CPU µs/frame', value: p => cost(p).median, bar: p => cost(p), format: v => fmt(v) },
    { key: 'draws', title: 'Draws', value: p => counter(p, 'draws'), format: v => fmt(v) },
    { key: 'uploadBytes', title: 'Uploaded', value: p => counter(p, 'uploadBytes'), format: fmtBytes },
    { key: 'pixelsShaded', title: 'Pixels shaded', value: p => counter(p, 'pixelsShaded'), format: fmtCount },
    { key: 'coverageError', title: 'Coverage err.', value: p => quality(p, 'coverageError'), format: v => fmt(v, 3), plain: true },
    { key: 'memory', title: 'Memory MiB', value: memoryMiB, format: v => fmt(v, 1), plain: true },
    { key: 'text', title: 'Text as drawn' },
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
          Math.max(0.5, 100 * (hi - lo) / c.max).toFixed(2) + '%', title: 'interquartile range ' + fmt(s.lo) + '–' + fmt(s.hi) }));
      }
    }
    const spread = c.bar && c.bar(p).iqr !== null ? '±' + fmt(c.bar(p).iqr / 2) : null;
    return el('div', { class: 'metric' + (v === null ? ' absent' : '') }, el('span', { class: 'value', text: c.format(v) }), b,
      spread ? el('span', { class: 'spread-text', text: spread }) : null);
  }

  // The width of an embedded PNG, from its header (bytes 16 to 19 of the file), without decoding it.
  function pngWidth(src) {
    const comma = src.indexOf(',');
    if (!src.startsWith('data:image/png;base64,') || comma < 0) return 0;
    const head = atob(src.slice(comma + 1, comma + 1 + 32));
    return ((head.charCodeAt(16) << 24) | (head.charCodeAt(17) << 16) | (head.charCodeAt(18) << 8) | head.charCodeAt(19)) >>> 0;
  }
  const kBesideWidth = 240;  // wider crops would push their reference onto a second line

  function shot(p, which, src) {
    const img = el('img', { class: 'px', src, alt: p.name + (which === 'crop' ? ' text' : ' FreeType reference'),
      'data-program': p.name, 'data-which': which, onclick: () => viewer.open(p.name + '/' + which) });
    img.addEventListener('load', () => { img.style.width = img.naturalWidth * zoom + 'px'; });
    return el('div', { class: 'shot' }, img, which === 'reference' ? el('div', { class: 'tag', text: 'FreeType' }) : null);
  }

  function sortBy(key) {
    if (sortKey === key) sortDown = !sortDown;
    else { sortKey = key; sortDown = false; }
    renderTable();
  }
  function sortLabel(c) {
    const label = el('span', { class: 'sortable', 'data-key': c.key, text: c.title, onclick: () => sortBy(c.key) });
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
      else head.append(el('th', {}, c.value ? sortLabel(c) : c.title));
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
          // A crop too wide for its reference beside it keeps the row one picture high: the reference
          // is a link that opens the viewer flipping between the two.
          if (reference(p) && textMode === 'both' && crop(p) && pngWidth(crop(p)) * zoom > kBesideWidth)
            shots.append(el('a', { class: 'shot reference-link', href: '#', 'data-program': p.name, 'data-which': 'reference',
              text: 'compare with FreeType', title: 'open the viewer on this crop against its FreeType reference',
              onclick: e => { e.preventDefault(); viewer.open(p.name + '/crop'); viewer.setB(p.name + '/reference'); } }));
          else if (reference(p) && textMode !== 'crop') shots.append(shot(p, 'reference', reference(p)));
          td = el('td', { class: 'text' }, shots.childNodes.length ? shots : '–');
        } else if (c.plain) td = el('td', { class: 'num', text: c.format(c.value(p)) });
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
  // Sources are "<program>/crop" or "<program>/reference"; their pixels come from the embedded
  // data: URIs, which a canvas may read from a page opened from the file system.
  const viewer = (function () {
    const sources = [];
    for (const p of programs) {
      if (crop(p)) sources.push({ id: p.name + '/crop', label: p.name, src: crop(p) });
      if (reference(p)) sources.push({ id: p.name + '/reference', label: p.name + ' (FreeType)', src: reference(p) });
    }
    const cache = new Map();
    function load(id) {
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
    const pickB = el('select', { id: 'viewer-b', title: 'second picture' });
    pickB.append(el('option', { value: '', text: '— second picture —' }));
    for (const s of sources) pickB.append(el('option', { value: s.id, text: s.label }));
    const modes = {};
    const modeBox = el('span');
    for (const [m, label] of [['a', 'A'], ['b', 'B'], ['diff', '|A − B|']]) {
      modes[m] = el('button', { 'data-mode': m, text: label, onclick: () => setMode(m) });
      modeBox.append(modes[m], ' ');
    }
    const zoomText = el('span', { class: 'dim' });
    const canvas = el('canvas', { class: 'px', id: 'viewer-canvas' });
    const readout = el('div', { class: 'readout', id: 'viewer-readout' });
    root.append(el('div', { class: 'bar-top' }, el('span', {}, 'A: ', title), el('span', {}, 'B: ', pickB), modeBox, zoomText,
      el('span', { class: 'dim', text: 'Space flips A/B · D difference · arrows pan · +/− zoom · Esc closes' }),
      el('button', { text: 'Close', onclick: () => close() })), canvas, readout);

    let a = null, b = null, mode = 'a', scale = 8, panX = 0, panY = 0, pointer = null;
    let pending = Promise.resolve();

    function pictures() { return mode === 'b' && b ? [b] : mode === 'diff' && b ? [a, b] : [a]; }
    function extent() {
      const ps = [a, b].filter(Boolean);
      return { width: Math.max(...ps.map(p => p.width)), height: Math.max(...ps.map(p => p.height)) };
    }
    function pixel(p, x, y) {
      if (!p || x < 0 || y < 0 || x >= p.width || y >= p.height) return null;
      const i = (y * p.width + x) * 4;
      return [p.data[i], p.data[i + 1], p.data[i + 2], p.data[i + 3]];
    }
    function difference(pa, pb) {
      return pa && pb ? [Math.abs(pa[0] - pb[0]), Math.abs(pa[1] - pb[1]), Math.abs(pa[2] - pb[2]), 255] : null;
    }
    let diffCanvas = null;
    function diffPicture() {
      if (diffCanvas && diffCanvas.key === a.id + '|' + b.id) return diffCanvas;
      const { width, height } = extent();
      const c = document.createElement('canvas');
      c.width = width; c.height = height;
      const g = c.getContext('2d');
      const out = g.createImageData(width, height);
      for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) {
        const d = difference(pixel(a, x, y), pixel(b, x, y));
        const i = (y * width + x) * 4;
        // Where only one picture has pixels: a dark red, so a size mismatch shows.
        const v = d || [90, 0, 0, 255];
        out.data[i] = v[0]; out.data[i + 1] = v[1]; out.data[i + 2] = v[2]; out.data[i + 3] = 255;
      }
      g.putImageData(out, 0, 0);
      c.key = a.id + '|' + b.id;
      diffCanvas = c;
      return c;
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
      const shownPicture = mode === 'diff' && b ? diffPicture() : (mode === 'b' && b ? b : a).canvas;
      g.drawImage(shownPicture, -panX * scale, -panY * scale, shownPicture.width * scale, shownPicture.height * scale);
      if (scale >= 4) {
        g.strokeStyle = 'rgba(128,128,128,0.35)';
        g.lineWidth = 1;
        g.beginPath();
        const { width, height } = extent();
        for (let x = 0; x <= width; ++x) { const sx = (x - panX) * scale + 0.5; if (sx >= 0 && sx <= canvas.width) { g.moveTo(sx, 0); g.lineTo(sx, Math.min(canvas.height, (height - panY) * scale)); } }
        for (let y = 0; y <= height; ++y) { const sy = (y - panY) * scale + 0.5; if (sy >= 0 && sy <= canvas.height) { g.moveTo(0, sy); g.lineTo(Math.min(canvas.width, (width - panX) * scale), sy); } }
        g.stroke();
      }
      if (pointer) {
        g.strokeStyle = '#ffd24a';
        g.strokeRect((pointer.x - panX) * scale + 0.5, (pointer.y - panY) * scale + 0.5, scale, scale);
      }
      for (const m of Object.keys(modes)) modes[m].classList.toggle('on', m === mode);
      modes.b.disabled = modes.diff.disabled = !b;
      zoomText.textContent = scale + ' screen px per pixel';
      showReadout();
    }
    function rgba(v) { return v ? 'rgba(' + v.join(', ') + ')' : 'outside'; }
    function showReadout() {
      if (!pointer) { readout.textContent = 'Point at a pixel to read it.'; return; }
      const pa = pixel(a, pointer.x, pointer.y), pb = pixel(b, pointer.x, pointer.y);
      let t = '(' + pointer.x + ', ' + pointer.y + ')  A ' + rgba(pa);
      if (b) t += '   B ' + rgba(pb) + '   |A − B| ' + rgba(difference(pa, pb));
      readout.textContent = t;
      readout.dataset.x = pointer.x;
      readout.dataset.y = pointer.y;
      readout.dataset.a = pa ? pa.join(',') : '';
      readout.dataset.b = pb ? pb.join(',') : '';
      readout.dataset.diff = difference(pa, pb) ? difference(pa, pb).join(',') : '';
    }
    function fit() {
      const rect = canvas.getBoundingClientRect();
      const { width, height } = extent();
      scale = Math.max(4, Math.min(32, Math.floor(Math.min(rect.width / width, rect.height / height))));
      panX = panY = 0;
    }
    function setMode(m) { if (m !== 'a' && !b) return; mode = m; draw(); }
    function setB(id) {
      pickB.value = id || '';
      pending = (id ? load(id) : Promise.resolve(null)).then(p => { b = p; if (!b && mode !== 'a') mode = 'a'; fit(); draw(); });
      return pending;
    }
    function open(idA, idB, m) {
      root.classList.add('open');
      title.textContent = (sources.find(s => s.id === idA) || { label: idA }).label;
      pointer = null;
      pending = Promise.all([load(idA), idB ? load(idB) : Promise.resolve(b && b.id !== idA ? b : null)]).then(([pa, pb]) => {
        a = pa; b = pb; mode = m && pb ? m : 'a';
        pickB.value = b ? b.id : '';
        fit(); draw();
      });
      return pending;
    }
    function close() { root.classList.remove('open'); }
    function pointAt(clientX, clientY) {
      const rect = canvas.getBoundingClientRect();
      const x = Math.floor((clientX - rect.left) / scale + panX), y = Math.floor((clientY - rect.top) / scale + panY);
      const { width, height } = extent();
      pointer = x >= 0 && y >= 0 && x < width && y < height ? { x, y } : null;
      draw();
    }
    canvas.addEventListener('pointermove', e => pointAt(e.clientX, e.clientY));
    canvas.addEventListener('wheel', e => { e.preventDefault(); zoomBy(e.deltaY < 0 ? 1 : -1); }, { passive: false });
    pickB.addEventListener('change', () => setB(pickB.value).then(() => setMode(b ? 'b' : 'a')));
    function zoomBy(step) {
      const steps = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32];
      const i = steps.findIndex(s => s >= scale);
      scale = steps[Math.max(0, Math.min(steps.length - 1, (i < 0 ? steps.length - 1 : i) + step))];
      draw();
    }
    document.addEventListener('keydown', e => {
      if (!root.classList.contains('open')) return;
      const pan = Math.max(1, Math.round(40 / scale));
      const keys = {
        Escape: close, '+': () => zoomBy(1), '=': () => zoomBy(1), '-': () => zoomBy(-1),
        ArrowLeft: () => { panX -= pan; draw(); }, ArrowRight: () => { panX += pan; draw(); },
        ArrowUp: () => { panY -= pan; draw(); }, ArrowDown: () => { panY += pan; draw(); },
        ' ': () => setMode(mode === 'a' ? 'b' : 'a'), d: () => setMode('diff'), D: () => setMode('diff'),
      };
      if (keys[e.key]) { e.preventDefault(); keys[e.key](); }
    });
    addEventListener('resize', () => { if (root.classList.contains('open')) draw(); });
    return { root, open, close, setB, sources, pointAt, canvas, readout, state: () => ({ a, b, mode, scale, panX, panY }),
      settled: () => pending };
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
        return { n: num(pt.glyphs ?? pt.n), us: num(us) ?? num(us && us.median) };
      }).filter(pt => pt.n > 0 && pt.us > 0).sort((x, y) => x.n - y.n);
      return {
        name: String(f.family ?? f.name ?? '?'),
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
        const dot = svg('circle', { cx: X(p.n), cy: Y(p.us), r: 3, fill: colour });
        dot.append(svg('title', {}, f.name + ': ' + p.n + ' glyphs, ' + fmt(p.us) + ' µs'));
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
        el('td', { class: 'num', text: fmt(f.fixed) }), el('td', { class: 'num', text: fmt(f.perGlyph, 3) })));
    });
    box.append(el('div', { style: 'display:flex;gap:16px;align-items:flex-start;flex-wrap:wrap' }, chart,
      el('div', {}, legend, el('p', { class: 'note', text: 'Solid: measured. Dashed: the fit, fixed + glyphs × per glyph.' }))));
  }

  // ---- the cards ----
  const counterNames = ['draws', 'primitives', 'vertices', 'stateChanges', 'textureCreations', 'uploadBytes', 'pixelsShaded',
    'pixelsWritten', 'texelsFetched', 'clears', 'glyphsRasterized', 'glyphsCached', 'gdiPixelsBlitted'];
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
    if (pics.childNodes.length) card.append(pics);
    const c = cost(p);
    const cpuRows = [['CPU µs per settled frame (median)', fmt(c.median)]];
    if (c.iqr !== null) cpuRows.push(['spread (interquartile range)', c.lo !== null ? fmt(c.lo) + ' – ' + fmt(c.hi) : fmt(c.iqr)]);
    if (num(p.frames) !== null) cpuRows.push(['frames in the run', fmt(p.frames)]);
    if (memoryMiB(p) !== null) cpuRows.push(['peak memory', fmt(memoryMiB(p), 1) + ' MiB']);
    if (num(p.liveGdiAtExit) !== null) cpuRows.push(['GDI / COM objects alive at exit', p.liveGdiAtExit + ' / ' + (p.liveComAtExit ?? '–')]);
    const tables = el('div', {}, figureTable('Time', cpuRows));
    if (p.perFrame && typeof p.perFrame === 'object') {
      const rows = counterNames.filter(k => k in p.perFrame).concat(Object.keys(p.perFrame).filter(k => !counterNames.includes(k)))
        .map(k => [k, k === 'uploadBytes' ? fmtBytes(num(p.perFrame[k])) : fmt(num(p.perFrame[k]))]);
      tables.append(figureTable('Per settled frame', rows));
    }
    if (p.callsPerFrame && typeof p.callsPerFrame === 'object')
      tables.append(figureTable('Calls per frame', Object.entries(p.callsPerFrame).map(([k, v]) => [k, fmt(num(v))])));
    if (p.quality && typeof p.quality === 'object')
      tables.append(figureTable(report.customText ? 'Against the shaped reference' : 'Against FreeType', [['coverage error (mean, 0–1)', fmt(quality(p, 'coverageError'), 3)],
        ['fringe pixels', fmt(quality(p, 'fringePixels'))], ['ink pixels', fmt(quality(p, 'inkPixels'))]]));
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
    for (const img of document.querySelectorAll('.shot img')) img.style.width = img.naturalWidth * zoom + 'px';
  });
  // Which pictures the text column shows, when the report has FreeType references.
  let textPick = null;
  if (programs.some(reference)) {
    textPick = el('select', { id: 'text-mode' });
    for (const [v, label] of [['both', 'as drawn and FreeType'], ['crop', 'as drawn'], ['reference', 'FreeType reference']])
      textPick.append(el('option', { value: v, text: label }));
    textPick.addEventListener('change', () => { textMode = textPick.value; renderTable(); });
    textPick = el('label', {}, 'Text column ', textPick);
  }
  const failures = programs.filter(failed);
  const header = [
    el('h1', { text: 'textways: ' + programs.length + ' ways to draw text, side by side' }),
    el('p', { class: 'dim' }, 'Each program draws sample text with one technique on the software platform, run headless. ' +
      'Cost is per settled frame. Click a column title to sort, a picture of text to see its pixels. ',
      el('a', { href: 'sheet.png', text: 'All windows on one sheet' }), ' · ', el('a', { href: 'report.json', text: 'report.json' })),
    failures.length ? el('p', { class: 'fail', text: failures.length + ' of ' + programs.length + ' did not run: ' + failures.map(p => p.name).join(', ') }) : null,
    el('div', { class: 'controls' }, el('label', {}, 'Text zoom ', zoomPick), textPick,
      el('span', { class: 'dim', text: 'Bars share one scale per column; the white whisker is the spread (interquartile range).' })),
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

  // ?viewer=A[,B[,mode[,x,y]]] opens the viewer at load (pointing at x, y), e.g. for a screenshot.
  const wanted = params.get('viewer');
  if (wanted) {
    const [pa, pb, m, px, py] = wanted.split(',');
    const id = x => x && (x.includes('/') ? x : x + '/crop');
    viewer.open(id(pa), id(pb), m).then(() => {
      if (px === undefined) return;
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
          });
        });
      })
      .catch(e => { result.errors.push('selftest: ' + e); })
      .then(done);
  }
})();
