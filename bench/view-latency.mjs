// How soon `zelvane view` shows a 1920x1080 frame after an interaction, and how many drafts it
// shows while one goes on, measured in Debian's headless Chromium through playwright-core
// (installed by `make test-browser` in tests/browser).
//
//   node bench/view-latency.mjs [--cpus LIST | --core N] [--jobs N] [--preset NAME]
//                               [--full png|rgba] [--repeat N]
//
// The server runs pinned with taskset to the cores LIST (as taskset -c takes it; --core N is
// one core), with --jobs N (default: the view's own, the cores it may use) and starting from
// --preset NAME; run the whole command under taskset to pin the browser as well. --full rgba
// makes the page take its full frames raw instead of as PNG. Times are from the page's own
// clock: from the pointerdown of a zoom click, or the keydown or pointerup that ends an
// interaction, to the first paint after the draft or the full-resolution frame is drawn; for a
// drag or a continuous zoom, the paints of its drafts.
import { arg, launchChromium, startView, stopView } from './view-bench.mjs';

const cpus = arg('cpus', arg('core', '2'));
const jobs = arg('jobs', null);
const preset = arg('preset', null);
const full = arg('full', 'png');
const repeat = Number(arg('repeat', '12'));

const viewArgs = ['view', ...(jobs ? ['--jobs', jobs] : []), ...(preset ? ['--preset', preset] : [])];
const { server, url } = await startView(cpus, viewArgs);
const browser = await launchChromium();
// Room for the whole frame at 100 % beside the panel.
const page = await browser.newPage({ viewport: { width: 2600, height: 1300 } });
await page.goto(url);
const idle = () => page.waitForFunction(() => window.zelvaneView?.idle() && window.zelvaneView.view.shown);
await idle();
await page.selectOption('#window-scale', '1');  // the page opens fitted where the frame is larger
await idle();
await page.evaluate((format) => { window.zelvaneView.view.fullFormat = format; }, full);
const win = await page.evaluate(() => {
  const { view } = window.zelvaneView;
  const r = document.getElementById('frame').getBoundingClientRect();
  return { x: r.left + view.offset.x, y: r.top + view.offset.y, scale: view.scale };
});
if (win.scale !== 1) throw new Error(`the frame is not at 100 % (${win.scale})`);

const timing = () => page.evaluate(() => {
  const t = window.zelvaneView.view.timing;
  return { pressed: t.pressed, ended: t.ended, full: t.fullPainted, drafts: [...t.draftsPainted],
    drags: t.drags };
});
const stats = (xs) => {
  if (!xs.length) return 'none';
  const s = [...xs].sort((a, b) => a - b);
  const q = (f) => s[Math.min(s.length - 1, Math.floor(f * s.length))];
  return `median ${q(0.5).toFixed(0)} ms, min ${s[0].toFixed(0)}, p90 ${q(0.9).toFixed(0)}, max ${s[s.length - 1].toFixed(0)} (n=${s.length})`;
};
// The server's own share of the last full frame.
const serverShare = [];
page.on('response', (res) => {
  if (!res.url().includes('/api/frame') || res.url().includes('downsample')) return;
  const h = res.headers();
  if (h['x-zelvane-render-ms']) {
    serverShare.push([Number(h['x-zelvane-render-ms']), Number(h['x-zelvane-encode-ms'])]);
  }
});

// Warm-up: a few frames through every path.
for (let i = 0; i < 2; i++) {
  await page.keyboard.press('+');
  await idle();
  await page.keyboard.press('-');
  await idle();
}

// Zoom clicks at the centre, in and out in turn, so that the view stays where it started.
await page.keyboard.press('z');
const clickFull = [];
const clickDraft = [];
serverShare.length = 0;
for (let i = 0; i < repeat; i++) {
  await page.mouse.move(win.x + 960, win.y + 540);
  if (i % 2) await page.keyboard.down('Alt');
  await page.mouse.down();
  await page.mouse.up();
  if (i % 2) await page.keyboard.up('Alt');
  await idle();
  const t = await timing();
  // A page from before the pointerdown was timed gives the pointerup instead.
  const pressed = t.pressed ?? t.ended;
  clickFull.push(t.full - pressed);
  const draft = t.drafts.filter((d) => d >= pressed)[0];
  if (draft !== undefined && draft <= t.full) clickDraft.push(draft - pressed);
}
const clickShare = serverShare.splice(0);

// A continuous zoom: a Shift-drag with the zoom tool, which zooms at every drag event, for two
// seconds of pointer moves made in the page every 4 ms (faster than Playwright moves the mouse),
// so that the drafts come as fast as the view makes them.
const zoomBefore = await timing();
await page.mouse.move(win.x + 900, win.y + 500);
await page.keyboard.down('Shift');
await page.mouse.down();
const [zoomStarted, zoomStopped] = await page.evaluate(({ x, y }) => new Promise((resolve) => {
  const target = document.getElementById('window');
  const start = performance.now();
  let i = 0;
  const timer = setInterval(() => {
    i++;
    target.dispatchEvent(new PointerEvent('pointermove', {
      bubbles: true, clientX: x + (i % 2), clientY: y + (i % 200) / 10, shiftKey: true,
      pointerId: 1, buttons: 1,
    }));
    if (performance.now() - start >= 2000) {
      clearInterval(timer);
      resolve([start, performance.now()]);
    }
  }, 4);
}), { x: win.x + 900, y: win.y + 500 });
await page.mouse.up();
await page.keyboard.up('Shift');
await idle();
const zoomAfter = await timing();
const zoomDrafts = zoomAfter.drafts.slice(zoomBefore.drafts.length)
  .filter((t) => t >= zoomStarted && t <= zoomStopped);
const zoomSeconds = (zoomStopped - zoomStarted) / 1000;

const keyLatency = [];
await page.keyboard.press('v');
for (let i = 0; i < repeat; i++) {
  await page.focus('#window');
  await page.keyboard.press(i % 2 ? '-' : '+');
  await idle();
  const t = await timing();
  keyLatency.push(t.full - t.ended);
}

await page.keyboard.press('h');
const dragLatency = [];
for (let i = 0; i < repeat; i++) {
  const sx = win.x + 960;
  const sy = win.y + 540;
  await page.mouse.move(sx, sy);
  await page.mouse.down();
  const d = i % 2 ? 20 : -20;
  await page.mouse.move(sx + d, sy + d / 2, { steps: 4 });
  await page.mouse.up();
  await idle();
  const t = await timing();
  dragLatency.push(t.full - t.ended);
}

// A one-second drag of 60 mouse moves, one every 16 ms.
const before = await timing();
const moves = 60;
const sx = win.x + 700;
const sy = win.y + 500;
await page.mouse.move(sx, sy);
await page.mouse.down();
const started = await page.evaluate(() => performance.now());
for (let i = 1; i <= moves; i++) {
  await page.mouse.move(sx + i * 4, sy + i * 2);
  await new Promise((r) => setTimeout(r, 16));
}
const lastMove = await page.evaluate(() => performance.now());
await page.mouse.up();
await idle();
const after = await timing();
const drafts = after.drafts.slice(before.drafts.length).filter((t) => t <= after.ended);
const gaps = drafts.slice(1).map((t, i) => t - drafts[i]);

const share = (xs, i) => stats(xs.map((x) => x[i]));
console.log(`zelvane ${viewArgs.join(' ')} at 1920x1080, server on cores ${cpus}, full frames as ` +
  `${full}; ${new Date().toISOString()}`);
console.log(`zoom click, pointerdown to full frame painted: ${stats(clickFull)}`);
console.log(`zoom click, pointerdown to draft painted:      ${stats(clickDraft)}`);
console.log(`  server, full frame render: ${share(clickShare, 0)}; encode: ${share(clickShare, 1)}`);
console.log(`continuous zoom (Shift-drag, zoom tool) of ${zoomSeconds.toFixed(2)} s: ` +
  `${zoomDrafts.length} drafts painted, ${(zoomDrafts.length / zoomSeconds).toFixed(1)} a second`);
console.log(`key (zoom in/out), end of key to full frame painted: ${stats(keyLatency)}`);
console.log(`hand drag, pointerup to full frame painted:          ${stats(dragLatency)}`);
console.log(`drag of ${moves} moves over ${(lastMove - started).toFixed(0)} ms: ` +
  `${after.drags - before.drags} drag requests, ${drafts.length} drafts painted` +
  (gaps.length ? `, between drafts ${stats(gaps)}` : ''));

await browser.close();
await stopView(server);
