// `zelvane view` in a real headless Chromium (Debian's, found on PATH or in $CHROMIUM), driven
// by playwright-core: what a person sees and does in the page, checked against `zelvane render`
// and `zelvane interact` on the same values and events.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, spawnView, ZELVANE } from './harness.mjs';

const SIZE = { width: 320, height: 180 };
const SIZE_OPTION = `${SIZE.width}x${SIZE.height}`;

// The same view of the plane the module computes at magnification 0: half extent s along the
// shorter side, the real extent wider by the aspect.
const S0 = Math.exp(Math.log(1e-17) * 29 / 129) * 10000;
const PLANE_WIDTH = 2 * S0 * (SIZE.width / SIZE.height);
const PLANE_HEIGHT = 2 * S0;

let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(path.join(tmpdir(), 'zelvane-browser-'));
  browser = await launchChromium(['--force-color-profile=srgb']);
});

after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A fresh `zelvane view` and a page on it; stop() ends both and checks the exit status.
// The user's presets of every view and render here: a directory of the scratch one.
const configEnv = () => ({ ...process.env, XDG_CONFIG_HOME: path.join(scratch, 'config') });

async function openView(t, { size = SIZE_OPTION, args = [] } = {}) {
  const { proc, address: url, stderr } =
    await spawnView(t, ['--size', size, '--save-dir', scratch, ...args], configEnv());
  const page = await browser.newPage({ viewport: { width: 1000, height: 640 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  const v = {
    url, page,
    // A request of the API as a script makes it, with the token of the address.
    api: (target) => fetch(new URL(target, url),
      { headers: { Authorization: `Bearer ${new URL(url).searchParams.get('token')}` } }),
    idle: () => page.waitForFunction(
      () => window.zelvaneView?.idle() && window.zelvaneView.view.shown !== null),
    // Values as the server holds them.
    values: async () => {
      const state = await (await v.api('api/params')).json();
      return Object.fromEntries(state.params.filter((p) => 'value' in p)
        .map((p) => [p.name, p.value]));
    },
    window: () => page.evaluate(() => {
      const { view } = window.zelvaneView;
      const r = document.getElementById('frame').getBoundingClientRect();
      return { scale: view.scale, x: view.offset.x, y: view.offset.y, left: r.left, top: r.top };
    }),
    // The frame canvas under the layer at 100 %, as RGBA bytes.
    shownPixels: () => page.evaluate(({ width, height }) => {
      const { view } = window.zelvaneView;
      const ctx = document.getElementById('frame').getContext('2d');
      const data = ctx.getImageData(view.offset.x, view.offset.y, width, height).data;
      let s = '';
      for (let i = 0; i < data.length; i += 8192) {
        s += String.fromCharCode(...data.subarray(i, i + 8192));
      }
      return btoa(s);
    }, SIZE).then((b64) => Buffer.from(b64, 'base64')),
    async stop() {
      await page.close();
      proc.kill('SIGTERM');
      const code = await new Promise((resolve) => proc.on('exit', resolve));
      assert.equal(code, 0, stderr());
      assert.deepEqual(errors, []);
    },
  };
  await v.idle();
  return v;
}

// `zelvane render` of the same size as RGBA bytes, from its raw .argb output.
function renderPixels(...options) {
  const file = path.join(scratch, 'render.argb');
  execFileSync(ZELVANE, ['render', '--quiet', '--size', SIZE_OPTION, ...options, '-o', file],
    { env: configEnv() });
  return argbToRgba(readFileSync(file));
}

function argbToRgba(argb) {
  const rgba = Buffer.alloc(argb.length);
  for (let i = 0; i < argb.length; i += 4) {
    rgba[i] = argb[i + 1];
    rgba[i + 1] = argb[i + 2];
    rgba[i + 2] = argb[i + 3];
    rgba[i + 3] = argb[i];
  }
  return rgba;
}

// The slider values `zelvane interact` prints after a script in the same window.
function interactValues(script, win) {
  const out = execFileSync(ZELVANE, ['interact', '--size', SIZE_OPTION,
    '--window-scale', String(win.scale), '--window-offset', `${win.x},${win.y}`,
    '--print-params', '--script', '-'], { input: script }).toString();
  return Object.fromEntries(out.trim().split('\n').map((l) => {
    const eq = l.indexOf('=');
    return [l.slice(0, eq), Number(l.slice(eq + 1))];
  }));
}

function pickSliders(values, names) {
  return Object.fromEntries(names.map((n) => [n, values[n]]));
}

const VIEW_SLIDERS = ['mandel_x', 'mandel_y', 'mandel_magnification', 'julia_x', 'julia_y'];

test('the default frame at 100 % is the frame zelvane render makes', async (t) => {
  const v = await openView(t);
  assert.equal((await v.window()).scale, 1);
  assert.ok((await v.shownPixels()).equals(renderPixels()));
  await v.stop();
});

test('a zoom-tool click centres there and adds 3 to the magnification', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('z');
  assert.equal(await v.page.$eval('#window', (e) => getComputedStyle(e).cursor), 'zoom-in');
  const win = await v.window();
  const at = { x: win.x + 250, y: win.y + 40 };
  await v.page.mouse.click(win.left + at.x, win.top + at.y);
  await v.idle();
  const values = await v.values();
  assert.equal(values.mandel_magnification, 3);
  // Centred on the point that was under the mouse...
  assert.ok(Math.abs(values.mandel_x - (-0.703000009059906 + (250 / SIZE.width - 0.5) * PLANE_WIDTH)) < 1e-9);
  assert.ok(Math.abs(values.mandel_y - (40 / SIZE.height - 0.5) * PLANE_HEIGHT) < 1e-9);
  // ...exactly as the module does for that window position and transform.
  assert.deepEqual(pickSliders(values, VIEW_SLIDERS),
    pickSliders(interactValues(`tool zoom\nclick ${at.x} ${at.y}\n`, win), VIEW_SLIDERS));
  // The frame shown is the one for the new values.
  assert.ok((await v.shownPixels()).equals(renderPixels(
    '--param', `mandel_x=${values.mandel_x}`, '--param', `mandel_y=${values.mandel_y}`,
    '--param', 'mandel_magnification=3')));
  await v.stop();
});

test('a hand drag pans by the dragged distance', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('h');
  assert.equal(await v.page.$eval('#window', (e) => getComputedStyle(e).cursor), 'grab');
  const win = await v.window();
  const from = { x: win.left + win.x + 200, y: win.top + win.y + 100 };
  await v.page.mouse.move(from.x, from.y);
  await v.page.mouse.down();
  await v.page.mouse.move(from.x - 50, from.y - 20, { steps: 10 });
  await v.page.mouse.up();
  await v.idle();
  const values = await v.values();
  // The plane point under the mouse stays under it: dragged 50 pixels left and 20 up.
  const dx = values.mandel_x - -0.703000009059906;
  const dy = values.mandel_y;
  assert.ok(Math.abs(dx - 50 * PLANE_WIDTH / SIZE.width) < 1e-12, `dx ${dx}`);
  assert.ok(Math.abs(dy - 20 * PLANE_HEIGHT / SIZE.height) < 1e-12, `dy ${dy}`);
  assert.equal(values.mandel_magnification, 0);
  await v.stop();
});

test('an arrow drag with Alt draws the orbit polyline the API returns', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('h');
  await v.page.keyboard.press('v');
  const win = await v.window();
  const at = { x: win.left + win.x + 170, y: win.top + win.y + 60 };
  await v.page.mouse.move(at.x, at.y);
  await v.page.keyboard.down('Alt');
  await v.page.mouse.down();
  const answered = v.page.waitForResponse(async (res) => res.url().includes('/api/events') &&
    (res.request().postData() ?? '').includes('draw') && !res.request().postData().includes('last'));
  await v.page.mouse.move(at.x + 12, at.y + 7);
  const answer = await (await answered).json();
  await v.page.waitForFunction(() => window.zelvaneView.view.orbit.length > 0);
  assert.equal(answer.paths.length, 1);
  const words = answer.paths[0].split(' ');
  const points = [];
  for (let i = 1; i + 2 < words.length; i += 3) points.push([words[i], Number(words[i + 1]), Number(words[i + 2])]);
  assert.deepEqual(points[0], ['M', win.x + 182, win.y + 67]);
  assert.ok(points.length > 3);
  const drawn = await v.page.evaluate(() => window.zelvaneView.view.orbit);
  assert.deepEqual(drawn, [points]);
  // The overlay holds the line: every vertex inside the window is painted.
  const painted = await v.page.evaluate((pts) => {
    const c = document.getElementById('overlay');
    const ctx = c.getContext('2d');
    return pts.filter(([, x, y]) => x >= 0 && y >= 0 && x < c.width && y < c.height)
      .map(([, x, y]) => ctx.getImageData(x, y, 1, 1).data[3] > 0);
  }, points);
  assert.ok(painted.length > 1);
  assert.ok(painted.every(Boolean));
  await v.page.mouse.up();
  await v.page.keyboard.up('Alt');
  await v.idle();
  // The drag's end ends the orbit, and the arrow changed no value.
  assert.deepEqual(await v.page.evaluate(() => window.zelvaneView.view.orbit), []);
  assert.equal((await v.values()).mandel_x, -0.703000009059906);
  await v.stop();
});

test('the panel shows the 21 parameters the module registered, with labels and groups', async (t) => {
  const v = await openView(t);
  const panel = await v.page.evaluate(() => [...document.querySelectorAll('.param')].map((row) => ({
    name: row.dataset.name,
    label: row.querySelector('label').textContent,
    group: row.closest('fieldset')?.querySelector('legend').textContent ?? null,
    kind: row.dataset.kind,
  })));
  const rows = (group, kind, ...pairs) => pairs.map(([name, label]) => ({ name, label, group, kind }));
  assert.deepEqual(panel, [
    ...rows(null, 'popup', ['set_choice', 'Set Choice'], ['equation', 'Equation']),
    ...rows('Mandelbrot', 'slider', ['mandel_x', 'X (Real)'], ['mandel_y', 'Y (Imaginary)'],
      ['mandel_magnification', 'Magnification'], ['mandel_escape_limit', 'Escape Limit']),
    ...rows('Julia', 'slider', ['julia_x', 'X (Real)'], ['julia_y', 'Y (Imaginary)'],
      ['julia_magnification', 'Magnification'], ['julia_escape_limit', 'Escape Limit']),
    ...rows('Post-inversion offset', 'slider', ['offset_x', 'X (Real)'], ['offset_y', 'Y (Imaginary)']),
    ...rows('Color', 'checkbox', ['overlay', 'Overlay'], ['transparency', 'Transparency']),
    ...rows('Color', 'popup', ['palette', 'Palette']),
    ...rows('Color', 'angle', ['hue', 'Hue']),
    ...rows('Color', 'slider', ['cycle_steps', 'Cycle Steps']),
    ...rows('Color', 'angle', ['cycle_offset', 'Cycle Offset']),
    ...rows('Color', 'checkbox', ['edge_highlight', 'Edge Highlight (Force LQ)']),
    ...rows('High Quality Settings', 'popup', ['oversample_method', 'Oversample Method']),
    ...rows('High Quality Settings', 'slider', ['oversample_factor', 'Oversample Factor']),
  ]);
  // Popup items and slider ranges are the registered ones.
  assert.deepEqual(await v.page.$$eval('#param-palette option', (o) => o.map((e) => e.textContent)),
    ['Lightness Gradient', 'Hue Wheel', 'Black And White', 'Solid Color', 'Escape Angle',
      'Grayscale', 'Apple ][']);
  assert.deepEqual(await v.page.$eval('.param[data-name="mandel_magnification"] input[type="range"]',
    (e) => [e.min, e.max]), ['0', '100']);
  await v.stop();
});

test('choosing a palette renders anew', async (t) => {
  const v = await openView(t);
  const shown = await v.shownPixels();
  await v.page.selectOption('#param-palette', { label: 'Hue Wheel' });
  await v.idle();
  assert.equal((await v.values()).palette, 2);
  const now = await v.shownPixels();
  assert.ok(!now.equals(shown));
  assert.ok(now.equals(renderPixels('--palette', '2')));
  assert.match(await v.page.$eval('#command', (e) => e.value), /--param palette=2$/);
  await v.stop();
});

test('keys pan and zoom as the module maps them', async (t) => {
  const v = await openView(t);
  await v.page.focus('#window');
  const win = await v.window();
  // Left 10 pixels, right 1 (Ctrl), the other group up 10 (Shift), zoom in, zoom out, zoom in.
  for (const key of ['ArrowLeft', 'Control+ArrowRight', 'Shift+ArrowUp', '+', '-', '=']) {
    await v.page.keyboard.press(key);
    await v.idle();
  }
  const values = await v.values();
  const expected = interactValues('key 42\nkey 43 mod=200\nkey 44 mod=100\nkey 0x8000002E\n' +
    'key 0x8000002C\nkey 0x8000002E\n', win);
  assert.deepEqual(pickSliders(values, VIEW_SLIDERS), pickSliders(expected, VIEW_SLIDERS));
  assert.equal(values.mandel_magnification, 2);
  assert.ok(values.mandel_x < -0.703000009059906);
  assert.ok(values.julia_y < 0);
  await v.stop();
});

test('undo and redo step through every change, the events\' included', async (t) => {
  const v = await openView(t);
  const start = await v.values();
  const first = await v.shownPixels();
  await v.page.selectOption('#param-palette', { label: 'Grayscale' });
  await v.idle();
  await v.page.focus('#window');
  await v.page.keyboard.press('+');
  await v.idle();
  const changed = await v.values();
  assert.equal(changed.palette, 6);
  assert.equal(changed.mandel_magnification, 2);

  await v.page.keyboard.press('Control+z');
  await v.idle();
  assert.deepEqual(await v.values(), { ...changed, mandel_magnification: 0 });
  await v.page.click('#undo');
  await v.idle();
  assert.deepEqual(await v.values(), start);
  assert.ok((await v.shownPixels()).equals(first));
  assert.equal(await v.page.$eval('#undo', (e) => e.disabled), true);

  await v.page.keyboard.press('Control+Shift+Z');
  await v.idle();
  assert.equal((await v.values()).palette, 6);
  await v.page.keyboard.press('Control+y');
  await v.idle();
  assert.deepEqual(await v.values(), changed);
  assert.equal(await v.page.$eval('#redo', (e) => e.disabled), true);
  await v.stop();
});

test('the window scale changes where the frame lands and where events go', async (t) => {
  const v = await openView(t);
  await v.page.selectOption('#window-scale', '2');
  const win = await v.window();
  assert.equal(win.scale, 2);
  await v.page.keyboard.press('z');
  await v.page.mouse.click(win.left + win.x + 320, win.top + win.y + 180);
  await v.idle();
  // The middle of the layer at 200 %: the centre stays, the magnification goes up by 3.
  const values = await v.values();
  assert.ok(Math.abs(values.mandel_x - -0.703000009059906) < 1e-12);
  assert.ok(Math.abs(values.mandel_y) < 1e-12);
  assert.equal(values.mandel_magnification, 3);
  await v.stop();
});

test('a slider drag shows drafts, then the full frame; the command and Save PNG follow', async (t) => {
  const v = await openView(t);
  const range = await v.page.$('.param[data-name="mandel_magnification"] input[type="range"]');
  const box = await range.boundingBox();
  const y = box.y + box.height / 2;
  await v.page.mouse.move(box.x + 2, y);
  await v.page.mouse.down();
  await v.page.mouse.move(box.x + box.width * 0.3, y, { steps: 8 });
  await v.page.mouse.up();
  await v.idle();
  const { shown, timing } = await v.page.evaluate(() => {
    const { view } = window.zelvaneView;
    return { shown: { draft: view.shown.draft, width: view.shown.width }, timing: view.timing };
  });
  assert.ok(timing.draftsPainted.length > 0);
  assert.deepEqual(shown, { draft: false, width: SIZE.width });
  const values = await v.values();
  assert.ok(values.mandel_magnification > 0);
  // The command holds the value exactly (%.17g, which may be longer than JavaScript's text).
  const command = await v.page.$eval('#command', (e) => e.value);
  const said = command.match(/^zelvane render --size (\S+) --param mandel_magnification=(\S+)$/);
  assert.ok(said, command);
  assert.deepEqual([said[1], Number(said[2])], [SIZE_OPTION, values.mandel_magnification]);
  // The frame on screen is the command's frame, and one undo step takes the whole drag back.
  assert.ok((await v.shownPixels()).equals(renderPixels(
    '--param', `mandel_magnification=${values.mandel_magnification}`)));
  await v.page.click('#undo');
  await v.idle();
  assert.equal((await v.values()).mandel_magnification, 0);

  await v.page.selectOption('#save-depth', '16');
  await v.page.click('#save');
  await v.page.waitForFunction(() => /^Saved /.test(document.getElementById('status-message').textContent));
  const saved = await v.page.$eval('#status-message', (e) => e.textContent);
  const name = saved.match(/^Saved '(zelvane-\d{8}-\d{6}-\d+\.png)' \(16 bits\)/)?.[1];
  assert.ok(name, saved);
  assert.ok(saved.endsWith(` in '${realpathSync(scratch)}'`), saved);  // the directory, whole
  const png = readFileSync(path.join(scratch, name));
  assert.equal(png.readUInt32BE(16), SIZE.width);  // IHDR width, then height and bit depth
  assert.equal(png.readUInt32BE(20), SIZE.height);
  assert.equal(png[24], 16);
  await v.stop();
});

test('a key shows a draft at 1/4 at once, then the full frame', async (t) => {
  const v = await openView(t, { args: ['--jobs', '3'] });
  const frames = [];
  v.page.on('request', (r) => {
    if (r.url().includes('/api/frame')) frames.push(new URL(r.url()).search);
  });
  await v.page.focus('#window');
  const before = await v.page.evaluate(() => window.zelvaneView.view.timing.draftsPainted.length);
  await v.page.keyboard.press('+');
  await v.idle();
  assert.deepEqual(frames, ['?format=rgba&downsample=1/4', '?depth=8']);
  const { drafts, draftAt, fullAt, shown } = await v.page.evaluate(() => {
    const { timing, shown } = window.zelvaneView.view;
    return { drafts: timing.draftsPainted.length, draftAt: timing.draftsPainted.at(-1),
      fullAt: timing.fullPainted, shown: { draft: shown.draft, width: shown.width } };
  });
  // The draft was on screen before the full frame, which is what stays.
  assert.equal(drafts, before + 1);
  assert.ok(draftAt <= fullAt, `draft at ${draftAt}, full frame at ${fullAt}`);
  assert.deepEqual(shown, { draft: false, width: SIZE.width });
  assert.ok((await v.shownPixels()).equals(renderPixels('--param', 'mandel_magnification=2')));
  await v.stop();
});

test('with the arrow tool an inset shows the Julia set of the point under the pointer', async (t) => {
  const v = await openView(t);
  const win = await v.window();
  const at = { x: win.x + 90, y: win.y + 60 };
  await v.page.mouse.move(win.left + at.x - 30, win.top + at.y);
  await v.page.mouse.move(win.left + at.x, win.top + at.y, { steps: 3 });
  await v.idle();
  const inset = await v.page.evaluate(() => {
    const canvas = document.getElementById('julia-inset');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { hidden: canvas.hidden, width: canvas.width, height: canvas.height,
      c: window.zelvaneView.inset.c, pixels: Array.from(data) };
  });
  assert.equal(inset.hidden, false);
  // About 160 x 120: the layer at 1/2.
  assert.deepEqual([inset.width, inset.height], [SIZE.width / 2, SIZE.height / 2]);
  const [re, im] = inset.c.split(',').map(Number);
  // The module's own Julia set of that point, as zelvane render makes it.
  assert.ok(Buffer.from(inset.pixels).equals(renderPixels('--downsample', '1/2', '--set', 'julia',
    '--param', `mandel_x=${re}`, '--param', `mandel_y=${im}`)));
  // The point is the one under the pointer: a zoom-tool click there centres the view on it.
  await v.page.keyboard.press('z');
  assert.equal(await v.page.$eval('#julia-inset', (e) => e.hidden), true);
  await v.page.mouse.click(win.left + at.x, win.top + at.y);
  await v.idle();
  const values = await v.values();
  assert.ok(Math.abs(values.mandel_x - re) < 1e-12, `${values.mandel_x} against ${re}`);
  assert.ok(Math.abs(values.mandel_y - im) < 1e-12, `${values.mandel_y} against ${im}`);
  await v.stop();
});

test('with two workers or fewer a key shows the full frame alone', async (t) => {
  const v = await openView(t, { args: ['--jobs', '2'] });
  const frames = [];
  v.page.on('request', (r) => {
    if (r.url().includes('/api/frame')) frames.push(new URL(r.url()).search);
  });
  await v.page.focus('#window');
  await v.page.keyboard.press('+');
  await v.idle();
  assert.deepEqual(frames, ['?depth=8']);
  assert.ok((await v.shownPixels()).equals(renderPixels('--param', 'mandel_magnification=2')));
  await v.stop();
});

// The plane point at layer position (u, v) for these values of the Mandelbrot group, as the
// module maps it, and the plane's size of one layer pixel there.
function planeAt(values, u, v, size = SIZE) {
  const s = Math.exp(Math.log(1e-17) * ((values.mandel_magnification + 29) / 129)) * 10000;
  const re = size.width / size.height * s;
  const x = values.mandel_x;
  const y = values.mandel_y;
  return {
    re: u / size.width * ((x + re) - (x - re)) + (x - re),
    im: v / size.height * ((y + s) - (y - s)) + (y - s),
    pixel: 2 * s / size.height,
  };
}

function assertSamePoint(a, b, what) {
  const tolerance = Math.min(a.pixel, b.pixel) * 1e-6;
  assert.ok(Math.abs(a.re - b.re) < tolerance && Math.abs(a.im - b.im) < tolerance,
    `${what}: ${a.re},${a.im} moved to ${b.re},${b.im}`);
}

const framePixels = (values) => renderPixels('--param', `mandel_x=${values.mandel_x}`,
  '--param', `mandel_y=${values.mandel_y}`,
  '--param', `mandel_magnification=${values.mandel_magnification}`);

test('a frame larger than the window opens fitted, all of it in the window', async (t) => {
  const v = await openView(t, { size: '1920x1080' });
  const win = await v.window();
  assert.equal(await v.page.$eval('#window-scale', (e) => e.value), 'fit');
  const box = await v.page.$eval('#window', (e) => ({ w: e.clientWidth, h: e.clientHeight }));
  assert.ok(win.scale < 1);
  assert.ok(win.x >= 0 && win.y >= 0, JSON.stringify(win));
  assert.ok(win.x + 1920 * win.scale <= box.w + 0.5 && win.y + 1080 * win.scale <= box.h + 0.5);
  assert.ok(Math.abs(1920 * win.scale - box.w) < 1 || Math.abs(1080 * win.scale - box.h) < 1);
  await v.stop();
});

test('the wheel zooms keeping the point under the pointer, one step a gesture', async (t) => {
  const v = await openView(t);
  const win = await v.window();
  // Wheel events carry whole client pixels: the layer position is where that puts the pointer.
  const client = { x: Math.round(win.left + win.x + 230), y: Math.round(win.top + win.y + 50) };
  const at = { u: client.x - win.left - win.x, v: client.y - win.top - win.y };
  const start = await v.values();
  await v.page.mouse.move(client.x, client.y);
  await v.page.mouse.wheel(0, -100);
  await v.idle();
  const one = await v.values();
  assert.equal(one.mandel_magnification, 0.5);
  assertSamePoint(planeAt(start, at.u, at.v), planeAt(one, at.u, at.v), 'one notch');
  await v.page.mouse.wheel(0, -100);
  await v.page.mouse.wheel(0, -100);
  await v.page.mouse.wheel(0, 50);
  await v.idle();
  const more = await v.values();
  assert.equal(more.mandel_magnification, 1.25);  // two notches in, half a notch out
  assertSamePoint(planeAt(start, at.u, at.v), planeAt(more, at.u, at.v), 'three notches');
  assert.ok((await v.shownPixels()).equals(framePixels(more)));
  await v.page.click('#undo');
  await v.idle();
  assert.equal((await v.values()).mandel_magnification, 0.5);
  await v.stop();
});

test('holding the zoom button zooms on toward the pointer and ends on a full frame', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('z');
  const win = await v.window();
  const at = { u: 100, v: 120 };
  const start = await v.values();
  await v.page.mouse.move(win.left + win.x + at.u, win.top + win.y + at.v);
  await v.page.mouse.down();
  await v.page.waitForTimeout(900);
  await v.page.mouse.up();
  await v.idle();
  const values = await v.values();
  // Some 0.65 s held at 3 a second, whatever the machine's pace.
  assert.ok(values.mandel_magnification > 0.5 && values.mandel_magnification < 3,
    `magnification ${values.mandel_magnification}`);
  assertSamePoint(planeAt(start, at.u, at.v), planeAt(values, at.u, at.v), 'held');
  const { shown, drafts } = await v.page.evaluate(() => {
    const { view } = window.zelvaneView;
    return { shown: { draft: view.shown.draft, width: view.shown.width },
      drafts: view.timing.draftsPainted.length };
  });
  assert.ok(drafts > 0);
  assert.deepEqual(shown, { draft: false, width: SIZE.width });
  assert.ok((await v.shownPixels()).equals(framePixels(values)));
  await v.page.keyboard.press('Control+z');
  await v.idle();
  assert.deepEqual(await v.values(), start);
  await v.stop();
});

test('a drag with the zoom tool fills the view with its rectangle', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('z');
  const win = await v.window();
  const start = await v.values();
  await v.page.mouse.move(win.left + win.x + 60, win.top + win.y + 40);
  await v.page.mouse.down();
  await v.page.mouse.move(win.left + win.x + 140, win.top + win.y + 100, { steps: 6 });
  await v.page.mouse.up();
  await v.idle();
  const values = await v.values();
  const centre = planeAt(start, 100, 70);
  assert.ok(Math.abs(values.mandel_x - centre.re) < 1e-12 && Math.abs(values.mandel_y - centre.im) < 1e-12);
  // The taller share of the rectangle (60 of 180 rows) sets the size.
  const expected = Math.log(60 / 180) / (Math.log(1e-17) / 129);
  assert.ok(Math.abs(values.mandel_magnification - expected) < 1e-9);
  assert.ok((await v.shownPixels()).equals(framePixels(values)));
  await v.stop();
});

test('the fine drag of a centre slider moves a view pixel a pixel', async (t) => {
  const v = await openView(t);
  const drag = async (name, dx) => {
    const box = await (await v.page.$(`.param[data-name="${name}"] .scrub`)).boundingBox();
    const y = box.y + box.height / 2;
    await v.page.mouse.move(box.x + box.width / 2, y);
    await v.page.mouse.down();
    await v.page.mouse.move(box.x + box.width / 2 + dx, y, { steps: 8 });
    await v.page.mouse.up();
    await v.idle();
  };
  await drag('mandel_x', 40);
  const moved = await v.values();
  assert.ok(Math.abs(moved.mandel_x - (-0.703000009059906 + 40 * PLANE_WIDTH / SIZE.width)) < 1e-12,
    `mandel_x ${moved.mandel_x}`);
  assert.equal(moved.mandel_y, 0);
  await drag('mandel_magnification', 50);
  assert.ok(Math.abs((await v.values()).mandel_magnification - 1) < 1e-12);
  // Each drag is one step.
  await v.page.click('#undo');
  await v.idle();
  assert.deepEqual(await v.values(), moved);
  await v.stop();
});

test('a refused value is put back in its field, and the status says why', async (t) => {
  const v = await openView(t);
  await v.page.fill('#param-mandel_x', '20000000');
  await v.page.press('#param-mandel_x', 'Enter');
  await v.idle();
  assert.equal(await v.page.$eval('#param-mandel_x', (e) => e.value), '-0.703000009059906');
  const said = await v.page.$eval('#status-message', (e) => e.textContent);
  assert.match(said, /^X \(Real\): .*20000000.*; it stays -0\.703000009059906$/);
  assert.equal((await v.values()).mandel_x, -0.703000009059906);
  assert.equal(await v.page.$eval('#undo', (e) => e.disabled), true);
  await v.stop();
});

test('Save place keeps a preset that render takes; places are gone to and deleted', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('z');
  const win = await v.window();
  await v.page.mouse.click(win.left + win.x + 250, win.top + win.y + 40);
  await v.idle();
  const here = await v.values();
  await v.page.fill('#place-name', 'my-spot');
  await v.page.fill('#place-description', 'Near the top');
  await v.page.click('#place-save');
  await v.page.waitForFunction(() =>
    /^Saved the place my-spot/.test(document.getElementById('status-message').textContent));
  await v.idle();
  const file = path.join(scratch, 'config', 'zelvane', 'presets', 'my-spot.preset');
  assert.match(readFileSync(file, 'utf8'), /^# zelvane preset\ndescription: Near the top\n/);
  assert.ok((await v.shownPixels()).equals(renderPixels('--preset', 'my-spot')));
  assert.deepEqual(await v.page.$$eval('#place-list optgroup[label="Saved places"] option',
    (o) => o.map((e) => e.value)), ['my-spot']);

  await v.page.selectOption('#place-list', 'julia-rabbit');
  await v.page.click('#place-go');
  await v.idle();
  assert.equal((await v.values()).set_choice, 5);
  await v.page.selectOption('#place-list', 'my-spot');
  await v.page.click('#place-go');
  await v.idle();
  assert.deepEqual(await v.values(), here);

  v.page.once('dialog', (d) => d.accept());
  await v.page.click('#place-delete');
  await v.page.waitForFunction(() =>
    /^Deleted the place my-spot/.test(document.getElementById('status-message').textContent));
  assert.throws(() => readFileSync(file));
  assert.equal(await v.page.$$eval('#place-list option[value="my-spot"]', (o) => o.length), 0);
  await v.stop();
});

test('Make video shows the animate command whose last frame is the frame shown', async (t) => {
  const v = await openView(t);
  await v.page.keyboard.press('z');
  const win = await v.window();
  await v.page.mouse.click(win.left + win.x + 90, win.top + win.y + 130);
  await v.idle();
  await v.page.selectOption('#param-palette', { label: 'Hue Wheel' });
  await v.idle();
  await v.page.click('#make-video');
  await v.page.fill('#video-seconds', '0.4');
  await v.page.fill('#video-fps', '10');
  await v.page.click('#video-update');
  await v.page.waitForFunction(() => /4 frames/.test(document.getElementById('video-frames').textContent));
  await v.idle();
  const command = await v.page.$eval('#video-command', (e) => e.value);
  const pipe = await v.page.$eval('#video-pipe', (e) => e.value);
  const answer = await (await v.api('api/animation?seconds=0.4&fps=10')).json();
  assert.equal(command, answer.command);
  assert.ok(pipe.startsWith(`${command} --raw-video | ffmpeg -f rawvideo -pix_fmt rgba ` +
    `-video_size ${SIZE_OPTION} -framerate 10 -i - `), pipe);
  const out = path.join(scratch, 'video_%d.argb');
  execFileSync(ZELVANE, ['animate', '--quiet', ...answer.args, '--frame-range', '3-3', '-o', out]);
  const last = argbToRgba(readFileSync(path.join(scratch, 'video_3.argb')));
  assert.ok((await v.shownPixels()).equals(last));
  await v.page.click('#video-close');
  await v.stop();
});

test('a reload of the page keeps the undo history', async (t) => {
  const v = await openView(t);
  await v.page.selectOption('#param-palette', { label: 'Grayscale' });
  await v.idle();
  await v.page.reload();
  await v.idle();
  assert.equal(await v.page.$eval('#param-palette', (e) => e.value), '6');
  assert.equal(await v.page.$eval('#undo', (e) => e.disabled), false);
  await v.page.click('#undo');
  await v.idle();
  assert.equal((await v.values()).palette, 1);
  assert.equal(await v.page.$eval('#redo', (e) => e.disabled), false);
  await v.stop();
});
