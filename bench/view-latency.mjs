// How soon `zelvane view` shows a 1920x1080 frame after an interaction ends, and whether draft
// frames keep up with a drag, measured in Debian's headless Chromium through playwright-core
// (installed by `make test-browser` in tests/browser).
//
//   node bench/view-latency.mjs [--core N] [--repeat N]
//
// The server runs pinned to core N (taskset); run the whole command under `taskset -c N` to put
// the browser on that one core as well. Times are from the page's own clock: from the pointerup
// or keydown that ends an interaction to the first paint after the full-resolution frame is
// drawn, and for a drag, the paints of its drafts.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/browser/package.json'));
const { chromium } = require('playwright-core');

const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const core = arg('core', '2');
const repeat = Number(arg('repeat', '12'));
const zelvane = process.env.ZELVANE ?? path.resolve(here, '../build/zelvane');
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

const server = spawn('taskset', ['-c', core, zelvane, 'view'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    if (out.includes('\n')) resolve(out.split('\n')[0]);
  });
});

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
// Room for the whole frame at 100 % beside the panel.
const page = await browser.newPage({ viewport: { width: 2300, height: 1220 } });
await page.goto(url);
const idle = () => page.waitForFunction(() => window.zelvaneView?.idle() && window.zelvaneView.view.shown);
await idle();
const win = await page.evaluate(() => {
  const { view } = window.zelvaneView;
  const r = document.getElementById('frame').getBoundingClientRect();
  return { x: r.left + view.offset.x, y: r.top + view.offset.y, scale: view.scale };
});
if (win.scale !== 1) throw new Error(`the frame is not at 100 % (${win.scale})`);

const timing = () => page.evaluate(() => {
  const t = window.zelvaneView.view.timing;
  return { ended: t.ended, full: t.fullPainted, drafts: [...t.draftsPainted], drags: t.drags };
});
const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (f) => s[Math.min(s.length - 1, Math.floor(f * s.length))];
  return `median ${q(0.5).toFixed(0)} ms, min ${s[0].toFixed(0)}, p90 ${q(0.9).toFixed(0)}, max ${s[s.length - 1].toFixed(0)} (n=${s.length})`;
};

// Warm-up: a few frames through every path.
for (let i = 0; i < 2; i++) {
  await page.keyboard.press('+');
  await idle();
  await page.keyboard.press('-');
  await idle();
}

const keyLatency = [];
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

console.log(`zelvane view at 1920x1080, server on core ${core}; ${new Date().toISOString()}`);
console.log(`key (zoom in/out), end of key to full frame painted: ${stats(keyLatency)}`);
console.log(`hand drag, pointerup to full frame painted:          ${stats(dragLatency)}`);
console.log(`drag of ${moves} moves over ${(lastMove - started).toFixed(0)} ms: ` +
  `${after.drags - before.drags} drag requests, ${drafts.length} drafts painted` +
  (gaps.length ? `, between drafts ${stats(gaps)}` : ''));

await browser.close();
server.kill('SIGTERM');
await new Promise((r) => server.on('exit', r));
