// The view's page: a composition window that turns pointer and key actions into event lines
// for POST /api/events, an effect-controls panel built from the parameter definitions the
// module registered (GET /api/params), undo and redo of parameter values, draft frames during
// an interaction and the orbit the draw events stroked. Talks to its own server only.
'use strict';

// Modifier bits of the event command, from the keys held.
const MOD_OTHER_GROUP = 0x100;  // Shift
const MOD_FINE = 0x200;         // Ctrl
const MOD_ALT = 0x800;          // Alt (or Meta)
const TOOLS = { arrow: 1, hand: 7, zoom: 8 };
const TOOL_KEYS = { v: TOOLS.arrow, h: TOOLS.hand, z: TOOLS.zoom };
const PAN_KEYS = { ArrowLeft: 42, ArrowRight: 43, ArrowUp: 44, ArrowDown: 45 };
const ZOOM_OUT_KEY = 0x8000002C;
const ZOOM_IN_KEY = 0x8000002E;
const ZOOM_KEYS = { '-': ZOOM_OUT_KEY, '_': ZOOM_OUT_KEY, '+': ZOOM_IN_KEY, '=': ZOOM_IN_KEY };

const $ = (id) => document.getElementById(id);

const view = {
  state: null,         // the last answer of GET/POST /api/params
  tool: TOOLS.arrow,
  scaleMode: '1',      // 'fit' or a window scale
  centred: true,
  scale: 1,
  offset: { x: 0, y: 0 },
  history: { undo: 0, redo: 0 },  // the steps the server's history would undo and redo
  orbit: [],           // the paths of the last draw events, as lists of window points
  shown: null,         // { bitmap, version, draft, width, height }
  busy: 0,             // requests under way
  tasks: 0,            // interactions not yet finished
  wanted: { draft: false, full: false },    // frames wished for and not yet asked for
  inFlight: { draft: false, full: false },  // frames asked for and not yet shown
  frameSeq: 0,         // counts the frames asked for; the shown frame keeps its number
  events: Promise.resolve(),  // events are sent one request after another
  // When things happened (performance.now()), for bench/view-latency.mjs: the end of the last
  // interaction, the paint after the full frame that followed it, each draft's paint, the drags.
  timing: { ended: 0, fullPainted: 0, draftsPainted: [], drags: 0 },
};

// --- talking to the server -------------------------------------------------------------

// Runs an interaction's work, counted until it is done (see zelvaneView.idle).
async function task(work) {
  view.tasks++;
  try {
    return await work();
  } finally {
    view.tasks--;
  }
}

async function request(path, options) {
  view.busy++;
  try {
    const res = await fetch(path, options);
    if (!res.ok) throw new Error((await res.text()).trim() || `status ${res.status}`);
    return res;
  } finally {
    view.busy--;
  }
}

async function getState() {
  const res = await request('/api/params');
  setState(await res.json());
}

async function postParams(values) {
  const res = await request('/api/params', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(values),
  });
  setState(await res.json());
}

// Sends event lines in the interact script format with the window's transform; events go one
// request after another so the carried values pass from each to the next.
function sendEvents(lines) {
  const query = `?window-scale=${view.scale}&window-offset=${view.offset.x},${view.offset.y}`;
  const script = `tool ${view.tool}\n${lines.join('\n')}\n`;
  const sent = view.events.then(async () => {
    const res = await request('/api/events' + query, {
      method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: script,
    });
    const answer = await res.json();
    for (const line of answer.params) {
      const eq = line.indexOf('=');
      setValue(line.slice(0, eq), Number(line.slice(eq + 1)));
    }
    if (answer.errors.length) message(answer.errors.join('; '));
    return answer;
  });
  view.events = sent.catch(() => {});
  return sent;
}

// Asks for a frame of the current values. While one is being made only the latest wish waits,
// a wish for the full frame does not wait for a draft under way, and a frame that comes back
// after a newer one was shown is dropped.
function wantFrame(draft) {
  if (draft) {
    if (!view.wanted.full) view.wanted.draft = true;
  } else {
    view.wanted.full = true;
    view.wanted.draft = false;
  }
  startFrames();
}

function startFrames() {
  const { inFlight, wanted } = view;
  if (wanted.full && !inFlight.full) {
    wanted.full = false;
    fetchFrame(false);
  } else if (wanted.draft && !inFlight.full && !inFlight.draft) {
    wanted.draft = false;
    fetchFrame(true);
  }
}

async function fetchFrame(draft) {
  const kind = draft ? 'draft' : 'full';
  view.inFlight[kind] = true;
  const seq = ++view.frameSeq;
  const started = performance.now();
  try {
    await view.events;  // the frame shows the values after every event sent before it
    // Drafts come as raw RGBA, with nothing to encode or decode; full frames as PNG, which is
    // a thirtieth of the bytes and comes sooner at 1920x1080.
    const query = draft ? `?format=rgba&downsample=${draftFactor()}` : '?depth=8';
    const res = await request('/api/frame' + query);
    let source;
    if (draft) {
      const [w, h] = res.headers.get('X-Zelvane-Size').split('x').map(Number);
      source = new ImageData(new Uint8ClampedArray(await res.arrayBuffer()), w, h);
    } else {
      source = await res.blob();
    }
    const bitmap = await createImageBitmap(source, {
      colorSpaceConversion: 'none', premultiplyAlpha: 'none',
    });
    if (view.shown && view.shown.seq > seq) {
      bitmap.close();
    } else {
      if (view.shown) view.shown.bitmap.close();
      const version = Number(res.headers.get('X-Zelvane-Version'));
      view.shown = { bitmap, seq, version, draft, width: bitmap.width, height: bitmap.height };
      draw();
      requestAnimationFrame(() => {
        const t = performance.now();
        if (draft) view.timing.draftsPainted.push(t);
        else view.timing.fullPainted = t;
      });
      const ms = res.headers.get('X-Zelvane-Render-Ms');
      const passes = Number(res.headers.get('X-Zelvane-Passes'));
      $('status-frame').textContent =
        `${res.headers.get('X-Zelvane-Size').replace('x', ' × ')}` +
        `${draft ? ` (draft ${draftFactor()})` : ''}, ${passes} pass${passes === 1 ? '' : 'es'},` +
        ` render ${ms} ms, shown after ${Math.round(performance.now() - started)} ms`;
    }
  } catch (e) {
    message(e.message);
  } finally {
    view.inFlight[kind] = false;
    startFrames();
  }
}

// Drafts are a quarter of the frame's resolution, or the frame's own when that is smaller.
function draftFactor() {
  const [n, d] = view.state.downsample.split('/').map(Number);
  return n / d <= 0.25 ? view.state.downsample : '1/4';
}

function message(text) { $('status-message').textContent = text; }

// --- values, undo and redo -------------------------------------------------------------

function valueParams() {
  return view.state.params.filter((p) => 'value' in p);
}

// Ends an undo step at the current values, if they changed since the last one. The history is
// the server's, so that a reload of the page keeps it.
async function commitStep() {
  const res = await request('/api/history/commit', { method: 'POST' });
  setState(await res.json());
}

function undoRedo(which) {
  return task(() => undoRedoNow(which));
}

async function undoRedoNow(which) {
  if (view.history[which] === 0) return;
  try {
    while (liveSending) await new Promise((r) => setTimeout(r, 5));
    await view.events;
    const res = await request(`/api/history/${which}`, { method: 'POST' });
    setState(await res.json());
    wantFrame(false);
  } catch (e) {
    message(e.message);
  }
}

function updateUndoButtons() {
  $('undo').disabled = view.history.undo === 0;
  $('redo').disabled = view.history.redo === 0;
}

function setState(state) {
  const first = view.state === null;
  view.state = state;
  if (first) buildPanel();
  for (const p of valueParams()) showValue(p);
  $('command').value = state.command;
  if (state.history) view.history = state.history;
  updateUndoButtons();
}

function setValue(name, value) {
  const p = view.state.params.find((q) => q.name === name);
  if (!p) return;
  p.value = value;
  showValue(p);
}

// --- the effect-controls panel ---------------------------------------------------------

// One row per parameter the module registered, in its order, inside the group it opened.
function buildPanel() {
  const root = $('params');
  root.textContent = '';
  let parent = root;
  for (const p of view.state.params) {
    if (p.kind === 'group_start') {
      const set = document.createElement('fieldset');
      set.dataset.group = p.name;
      const legend = document.createElement('legend');
      legend.textContent = p.label;
      set.append(legend);
      root.append(set);
      parent = set;
      continue;
    }
    if (p.kind === 'group_end') {
      parent = root;
      continue;
    }
    if (!('value' in p)) continue;
    parent.append(paramRow(p));
  }
}

function paramRow(p) {
  const row = document.createElement('div');
  row.className = 'param';
  row.dataset.name = p.name;
  row.dataset.kind = p.kind;
  const label = document.createElement('label');
  label.textContent = p.label;
  label.htmlFor = `param-${p.name}`;
  const inputs = document.createElement('div');
  inputs.className = 'inputs';
  row.append(label, inputs);

  if (p.kind === 'popup') {
    const select = document.createElement('select');
    select.id = `param-${p.name}`;
    p.items.forEach((item, i) => select.add(new Option(item, String(i + 1))));
    select.addEventListener('change', () => change(p, Number(select.value)));
    inputs.append(select);
  } else if (p.kind === 'checkbox') {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = `param-${p.name}`;
    box.addEventListener('change', () => change(p, box.checked));
    inputs.append(box);
  } else {
    // Sliders and angles: a range for dragging (drafts while it moves) and a number field that
    // holds the exact value.
    const range = document.createElement('input');
    range.type = 'range';
    const number = document.createElement('input');
    number.type = 'number';
    number.step = 'any';
    number.id = `param-${p.name}`;
    if (p.kind === 'slider') {
      range.min = p.slider_min;
      range.max = p.slider_max;
      range.step = p.precision > 0 ? 10 ** -p.precision : 1;
      number.min = p.valid_min;
      number.max = p.valid_max;
    } else {
      range.min = 0;
      range.max = 360;
      range.step = 0.1;
    }
    range.addEventListener('input', () => liveChange(p, Number(range.value)));
    range.addEventListener('change', () => change(p, Number(range.value)));
    number.addEventListener('change', () => {
      if (number.value.trim() !== '' && Number.isFinite(Number(number.value))) {
        change(p, Number(number.value));
      } else {
        refused(p, 'takes a number');
      }
    });
    const scrub = scrubHandle(p);
    if (scrub) inputs.append(scrub);
    inputs.append(range, number);
    if (p.kind === 'angle') inputs.append('°');
  }
  return row;
}

// A control's value on screen; a field being typed in keeps its text unless `force`.
function showValue(p, force = false) {
  const row = document.querySelector(`.param[data-name="${p.name}"]`);
  if (!row) return;
  if (p.kind === 'popup') {
    row.querySelector('select').value = String(p.value);
  } else if (p.kind === 'checkbox') {
    row.querySelector('input').checked = p.value;
  } else {
    const number = row.querySelector('input[type="number"]');
    if (force || document.activeElement !== number) number.value = String(p.value);
    const range = row.querySelector('input[type="range"]');
    if (document.activeElement !== range) range.value = String(p.value);
  }
}

// A control's value while it is dragged: drafts, latest wins, no undo step yet.
let livePending = null;
let liveSending = false;
function liveChange(p, value) {
  livePending = { [p.name]: value };
  if (liveSending) return;
  liveSending = true;
  (async () => {
    while (livePending) {
      const values = livePending;
      livePending = null;
      try {
        await postParams(values);
        wantFrame(true);
      } catch (e) {
        message(e.message);
      }
    }
    liveSending = false;
  })();
}

function change(p, value) {
  return task(() => changeNow(p, value));
}

async function changeNow(p, value) {
  try {
    while (liveSending) await new Promise((r) => setTimeout(r, 5));
    await view.events;
    await postParams({ [p.name]: value });
    await commitStep();
    message('');
  } catch (e) {
    refused(p, e.message.replace(new RegExp(`^${p.name}: `), ''));
  }
  wantFrame(false);
}

// A value the field cannot take: the field shows the value the frame uses again, and the
// status line says why.
function refused(p, why) {
  const current = view.state.params.find((q) => q.name === p.name);
  showValue(current, true);
  message(`${p.label}: ${why}; it stays ${current.value}`);
}

// The fine drag beside the centre and magnification sliders: the centre moves by one pixel of
// the view for a pixel of the drag (a tenth with Shift), the magnification by 0.02 a pixel
// (150 pixels for a zoom-tool click).
const CENTRE_OF = {
  mandel_x: ['mandel_magnification', 'x'], mandel_y: ['mandel_magnification', 'y'],
  julia_x: ['julia_magnification', 'x'], julia_y: ['julia_magnification', 'y'],
};
const MAGNIFICATION_STEP = 0.02;

function scrubStep(p) {
  if (p.name.endsWith('_magnification')) return MAGNIFICATION_STEP;
  const [mag, axis] = CENTRE_OF[p.name];
  const m = view.state.params.find((q) => q.name === mag).value;
  const s = Math.exp(Math.log(1e-17) * (m + 29) / 129) * 10000;
  const { width, height } = view.state.size;
  const [pn, pd] = view.state.pixel_aspect.split('/').map(Number);
  const shorter = Math.min(width, height);
  // Plane per layer pixel along the axis, then per window pixel at the window's scale.
  const perPixel = (2 * s / shorter) * (axis === 'x' ? pn / pd : 1);
  return perPixel / view.scale;
}

function scrubHandle(p) {
  if (!(p.name in CENTRE_OF) && !p.name.endsWith('_magnification')) return null;
  const handle = document.createElement('span');
  handle.className = 'scrub';
  handle.textContent = '↔';
  handle.title = p.name.endsWith('_magnification')
    ? 'Drag sideways: 0.02 a pixel, 150 pixels a zoom-tool click (Shift: a tenth)'
    : 'Drag sideways: one pixel of the view a pixel (Shift: a tenth)';
  let from = null;
  handle.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || !view.state) return;
    e.preventDefault();
    handle.setPointerCapture(e.pointerId);
    const current = view.state.params.find((q) => q.name === p.name).value;
    from = { x: e.clientX, value: current, step: scrubStep(p), last: current };
  });
  handle.addEventListener('pointermove', (e) => {
    if (!from) return;
    from.last = from.value + (e.clientX - from.x) * from.step * (e.shiftKey ? 0.1 : 1);
    liveChange(p, from.last);
  });
  const end = () => {
    if (!from) return;
    const { last } = from;
    from = null;
    change(p, last);
  };
  handle.addEventListener('pointerup', end);
  handle.addEventListener('pointercancel', end);
  return handle;
}

// --- the composition window ------------------------------------------------------------

// window = layer x scale + offset, in window pixels, as the server's window transform.
function layout() {
  const win = $('window');
  const w = win.clientWidth;
  const h = win.clientHeight;
  for (const c of [$('frame'), $('overlay')]) {
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    }
  }
  if (!view.state) return;
  const { width, height } = view.state.size;
  view.scale = view.scaleMode === 'fit' ? Math.min(w / width, h / height) : Number(view.scaleMode);
  if (view.centred) {
    view.offset = {
      x: Math.round((w - width * view.scale) / 2),
      y: Math.round((h - height * view.scale) / 2),
    };
  }
  $('offset-x').value = view.offset.x;
  $('offset-y').value = view.offset.y;
  draw();
}

function draw() {
  const ctx = $('frame').getContext('2d');
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  if (view.shown && view.state) {
    const { width, height } = view.state.size;
    ctx.imageSmoothingEnabled = view.shown.draft || view.scale < 1;
    ctx.drawImage(view.shown.bitmap, view.offset.x, view.offset.y,
      width * view.scale, height * view.scale);
  }
  drawOrbit();
}

// The paths the draw events stroked, as the host's theme strokes them: a light line on a dark
// edge, so that it shows on any palette.
function drawOrbit() {
  const ctx = $('overlay').getContext('2d');
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.lineJoin = 'round';
  for (const [width, colour] of [[3, 'rgba(0, 0, 0, 0.7)'], [1, '#ffe066']]) {
    ctx.lineWidth = width;
    ctx.strokeStyle = colour;
    for (const path of view.orbit) {
      ctx.beginPath();
      for (const [op, x, y] of path) {
        if (op === 'M') ctx.moveTo(x + 0.5, y + 0.5);
        else ctx.lineTo(x + 0.5, y + 0.5);
      }
      ctx.stroke();
    }
  }
}

// "path M x y L x y ..." into [['M', x, y], ['L', x, y], ...].
function parsePath(line) {
  const words = line.split(' ').slice(1);
  const points = [];
  for (let i = 0; i + 2 < words.length; i += 3) {
    points.push([words[i], Number(words[i + 1]), Number(words[i + 2])]);
  }
  return points;
}

function modifiers(e) {
  let m = 0;
  if (e.shiftKey) m |= MOD_OTHER_GROUP;
  if (e.ctrlKey) m |= MOD_FINE;
  if (e.altKey || e.metaKey) m |= MOD_ALT;
  return m;
}

const hex = (m) => `mod=${m.toString(16)}`;

function windowPoint(e) {
  const r = $('frame').getBoundingClientRect();
  return { x: Math.floor(e.clientX - r.left), y: Math.floor(e.clientY - r.top) };
}

// One pointer interaction: the click, then drag events while the module asked for them (a
// host sends drags only after a click that set want_drag).
const drag = {
  active: false, wanted: false, pending: null, sending: false, sent: null, last: null,
};

function pointerDown(e) {
  if (e.button !== 0 || !view.state || drag.active) return;
  $('window').focus();
  e.preventDefault();
  // The zoom tool's press waits to see a click, a hold or a rectangle (zoom.js); Shift-drag
  // stays the module's own zoom drag.
  if (view.tool === TOOLS.zoom && !e.shiftKey && window.zelvaneZoom?.press(e)) return;
  const p = windowPoint(e);
  drag.mods = modifiers(e);
  drag.wanted = false;
  $('window').setPointerCapture(e.pointerId);
  drag.active = true;
  drag.started = task(() => sendEvents([`click ${p.x} ${p.y} ${hex(drag.mods)}`]).then((answer) => {
    drag.wanted = answer.want_drag;
    if (!drag.wanted) return finishInteraction();
    $('window').classList.add('dragging');
    if (view.tool === TOOLS.arrow) $('window').classList.add('orbit');
    return undefined;
  }).catch((err) => message(err.message)));
}

function pointerMove(e) {
  updateCursor(e);
  if (window.zelvaneZoom?.move(e)) return;
  if (!drag.active) return;
  const p = windowPoint(e);
  if (drag.last && p.x === drag.last.x && p.y === drag.last.y) return;
  drag.last = p;
  drag.mods = modifiers(e);
  // Only the latest position waits while a drag is on its way, as a host that sends drag
  // events at its own pace.
  drag.pending = p;
  if (!drag.sending) sendDrags();
}

function sendDrags() {
  drag.sent = sendDragsNow();
}

async function sendDragsNow() {
  drag.sending = true;
  await drag.started;
  while (drag.pending && drag.active && drag.wanted) {
    const p = drag.pending;
    drag.pending = null;
    const lines = [`drag ${p.x} ${p.y} ${hex(drag.mods)}`];
    if (view.tool === TOOLS.arrow) lines.push('draw');
    view.timing.drags++;
    try {
      const answer = await sendEvents(lines);
      if (view.tool === TOOLS.arrow) {
        view.orbit = answer.paths.map(parsePath);
        drawOrbit();
      } else {
        wantFrame(true);
      }
    } catch (err) {
      message(err.message);
    }
  }
  drag.pending = null;
  drag.sending = false;
}

function pointerUp(e) {
  if (window.zelvaneZoom?.release(e)) return;
  if (!drag.active) return;
  view.timing.ended = performance.now();
  task(() => endDrag(e));
}

async function endDrag(e) {
  const p = windowPoint(e);
  await drag.started;
  drag.active = false;
  await drag.sent;
  if (!drag.wanted) return;  // the click's own interaction is over already
  drag.wanted = false;
  const lines = [`drag ${p.x} ${p.y} ${hex(modifiers(e))} last`];
  if (view.tool === TOOLS.arrow) lines.push('draw');
  $('window').classList.remove('dragging', 'orbit');
  try {
    const answer = await sendEvents(lines);
    view.orbit = answer.paths.map(parsePath);
    drawOrbit();
  } catch (err) {
    message(err.message);
  }
  await finishInteraction();
}

// The end of an interaction: one frame at full resolution, the values and command anew, and an
// undo step when the values changed.
async function finishInteraction() {
  wantFrame(false);
  try {
    await view.events;
    await commitStep();
  } catch (e) {
    message(e.message);
  }
}

// What the tools, keys and modifiers do, in the strip under the toolbar.
const TOOL_HINTS = {
  [TOOLS.arrow]: 'Arrow (V): Alt-drag shows the orbit of the point under the pointer; a plain ' +
    'click does nothing (Z zooms, H pans)',
  [TOOLS.hand]: 'Hand (H): drag pans · Shift-drag moves the other group (in a Julia view, its ' +
    'constant)',
  [TOOLS.zoom]: 'Zoom (Z): click zooms in there (Alt: out) · hold zooms on toward the pointer ' +
    '(Alt: out) · drag zooms into the rectangle · Shift-drag: the module\'s zoom drag',
};
const KEY_HINT = 'Wheel: zoom at the pointer · ← → ↑ ↓ pan (Ctrl: 1 pixel, Shift: the other ' +
  'group) · + − zoom · V H Z tools · Ctrl+Z undo, Ctrl+Shift+Z redo';

function setTool(tool) {
  view.tool = tool;
  // Each hint one line, so that the window keeps its size when the tool changes.
  $('hint-tool').textContent = TOOL_HINTS[tool];
  $('hint-tool').title = TOOL_HINTS[tool];
  $('hint-keys').textContent = KEY_HINT;
  $('hint-keys').title = KEY_HINT;
  for (const b of document.querySelectorAll('[data-tool]')) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.tool) === tool));
  }
  const win = $('window');
  win.classList.remove('tool-arrow', 'tool-hand', 'tool-zoom');
  win.classList.add(tool === TOOLS.hand ? 'tool-hand' : tool === TOOLS.zoom ? 'tool-zoom' : 'tool-arrow');
}

function updateCursor(e) {
  $('window').classList.toggle('zoom-out', e.altKey || e.metaKey);
}

function keyDown(e) {
  const target = e.target;
  const typing = target instanceof HTMLInputElement && target.type !== 'checkbox' &&
    target.type !== 'range' || target instanceof HTMLSelectElement;
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl && !typing && (e.key === 'z' || e.key === 'Z' || e.key === 'y')) {
    e.preventDefault();
    if (e.key === 'y' || e.shiftKey) undoRedo('redo');
    else undoRedo('undo');
    return;
  }
  if (typing) return;
  const key = e.key.toLowerCase();
  if (!ctrl && !e.altKey && key in TOOL_KEYS) {
    setTool(TOOL_KEYS[key]);
    return;
  }
  const code = PAN_KEYS[e.key] ?? ZOOM_KEYS[e.key];
  if (code === undefined || !view.state) return;
  if (target instanceof HTMLInputElement && target.type === 'range') return;
  e.preventDefault();
  view.timing.ended = performance.now();
  task(() => sendEvents([`key 0x${code.toString(16)} ${hex(modifiers(e))}`])
    .then(() => finishInteraction())
    .catch((err) => message(err.message)));
}

// --- toolbar ---------------------------------------------------------------------------

function setUpToolbar() {
  for (const b of document.querySelectorAll('[data-tool]')) {
    b.addEventListener('click', () => setTool(Number(b.dataset.tool)));
  }
  $('window-scale').addEventListener('change', () => {
    view.scaleMode = $('window-scale').value;
    view.centred = true;
    layout();
  });
  for (const [id, axis] of [['offset-x', 'x'], ['offset-y', 'y']]) {
    $(id).addEventListener('change', () => {
      const v = Math.round(Number($(id).value));
      if (!Number.isFinite(v)) return;
      view.offset[axis] = v;
      view.centred = false;
      layout();
    });
  }
  $('centre').addEventListener('click', () => {
    view.centred = true;
    layout();
  });
  $('undo').addEventListener('click', () => undoRedo('undo'));
  $('redo').addEventListener('click', () => undoRedo('redo'));
  $('copy-command').addEventListener('click', async () => {
    const text = $('command').value;
    try {
      await navigator.clipboard.writeText(text);
      message('Copied the command line');
    } catch {
      $('command').select();
      message('Select and copy the command line below');
    }
  });
  $('save').addEventListener('click', async () => {
    try {
      await view.events;
      const res = await request(`/api/save?depth=${$('save-depth').value}`, { method: 'POST' });
      const saved = await res.json();
      message(saved.message);
    } catch (e) {
      message(e.message);
    }
  });
}

async function start() {
  setUpToolbar();
  setTool(TOOLS.arrow);
  const win = $('window');
  win.addEventListener('pointerdown', pointerDown);
  win.addEventListener('pointermove', pointerMove);
  win.addEventListener('pointerup', pointerUp);
  win.addEventListener('pointercancel', pointerUp);
  window.zelvaneZoom?.setUp(win);
  window.zelvanePlaces?.setUp();
  document.addEventListener('keydown', keyDown);
  document.addEventListener('keyup', updateCursor);
  new ResizeObserver(layout).observe(win);
  await task(async () => {
    try {
      await getState();
      // A frame larger than the window starts fitted, so that all of it shows.
      const { width, height } = view.state.size;
      if (width > win.clientWidth || height > win.clientHeight) {
        view.scaleMode = 'fit';
        $('window-scale').value = 'fit';
      }
      layout();
      wantFrame(false);
    } catch (e) {
      message(e.message);
    }
  });
}

// For scripts and tests: what the page holds, and whether it has nothing left to do.
window.zelvaneView = {
  view,
  idle: () => view.tasks === 0 && view.busy === 0 && !view.inFlight.draft && !view.inFlight.full &&
    !(window.zelvaneZoom?.active()) &&
    !view.wanted.draft && !view.wanted.full && !drag.active &&
    !drag.sending && !liveSending,
};

start();
