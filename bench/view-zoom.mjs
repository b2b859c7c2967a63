// How the host's zoom of `zelvane view` keeps up at 1920x1080: the drafts while the zoom tool's
// button is held, the full frame after its release, and the first draft after a wheel notch,
// in Debian's headless Chromium through playwright-core (installed by `make test-browser`).
//
//   node bench/view-zoom.mjs [--core N] [--repeat N]
//
// The server runs pinned to core N (taskset). Times are from the page's own clock.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { arg, launchChromium, startView, stopView } from './view-bench.mjs';

const core = arg('core', '2');
const repeat = Number(arg('repeat', '5'));
const config = mkdtempSync(path.join(tmpdir(), 'zelvane-bench-'));  // no user's presets touched

const { server, url } =
  await startView(core, ['view'], { ...process.env, XDG_CONFIG_HOME: config });
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 2300, height: 1220 } });
await page.goto(url);
const idle = () => page.waitForFunction(() => window.zelvaneView?.idle() && window.zelvaneView.view.shown);
await idle();
const win = await page.evaluate(() => {
  const { view } = window.zelvaneView;
  const r = document.getElementById('frame').getBoundingClientRect();
  return { x: r.left + view.offset.x, y: r.top + view.offset.y };
});
const timing = () => page.evaluate(() => {
  const t = window.zelvaneView.view.timing;
  return { ended: t.ended, full: t.fullPainted, drafts: [...t.draftsPainted] };
});
const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (f) => s[Math.min(s.length - 1, Math.floor(f * s.length))];
  return `median ${q(0.5).toFixed(0)} ms, min ${s[0].toFixed(0)}, p90 ${q(0.9).toFixed(0)}, ` +
    `max ${s[s.length - 1].toFixed(0)} (n=${s.length})`;
};

// Holds of two seconds toward a point left of the cardioid, each undone after.
await page.keyboard.press('z');
const rates = [];
const gaps = [];
const release = [];
for (let i = 0; i < repeat; i++) {
  const before = await timing();
  await page.mouse.move(win.x + 700, win.y + 520);
  await page.mouse.down();
  await page.waitForTimeout(2000);
  await page.mouse.up();
  await idle();
  const t = await timing();
  const drafts = t.drafts.slice(before.drafts.length).filter((d) => d <= t.ended);
  rates.push(1000 * (drafts.length - 1) / (drafts[drafts.length - 1] - drafts[0]));
  gaps.push(...drafts.slice(1).map((d, k) => d - drafts[k]));
  release.push(t.full - t.ended);
  await page.keyboard.press('Control+z');
  await idle();
}

// Wheel notches: from the notch to the paint of its first draft.
const notch = [];
for (let i = 0; i < repeat * 2; i++) {
  const before = await timing();
  await page.mouse.move(win.x + 900, win.y + 500);
  const sent = await page.evaluate(() => performance.now());
  await page.mouse.wheel(0, i % 2 ? 100 : -100);
  await idle();
  const t = await timing();
  notch.push(t.drafts[before.drafts.length] - sent);
}

console.log(`zelvane view at 1920x1080, server on core ${core}; ${new Date().toISOString()}`);
console.log(`held zoom, drafts a second: ${rates.map((r) => r.toFixed(1)).join(', ')}`);
console.log(`held zoom, between drafts:             ${stats(gaps)}`);
console.log(`held zoom, release to full frame:      ${stats(release)}`);
console.log(`wheel notch to its first draft:        ${stats(notch)}`);

await browser.close();
await stopView(server);
rmSync(config, { recursive: true, force: true });
