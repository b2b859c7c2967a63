// The screenshots of docs/view.md, made from a real session in headless Chromium:
//   node tests/browser/screenshots.mjs [DIR]     (default docs/)
// docs/view.png: the window at Fit after zooming in with the zoom tool, a palette chosen;
// docs/view-orbit.png: an Alt-drag with the arrow tool showing the orbit of the point.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] ?? path.join(here, '../../docs'));
const zelvane = process.env.ZELVANE ?? path.resolve(here, '../../build/zelvane');

const server = spawn(zelvane, ['view', '--size', '1280x720'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    if (text.includes('\n')) resolve(text.split('\n')[0]);
  });
});
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'],
});
const page = await browser.newPage({ viewport: { width: 1400, height: 820 } });
await page.goto(url);
const idle = () => page.waitForFunction(() => window.zelvaneView?.idle() && window.zelvaneView.view.shown);
await idle();
await page.selectOption('#window-scale', 'fit');
const frame = async () => page.evaluate(() => {
  const { view } = window.zelvaneView;
  const r = document.getElementById('frame').getBoundingClientRect();
  return { x: r.left + view.offset.x, y: r.top + view.offset.y, s: view.scale };
});

// Zoom twice into the valley between the main cardioid and the bulb, with Hue Wheel colours.
await page.selectOption('#param-palette', { label: 'Hue Wheel' });
await idle();
await page.keyboard.press('z');
let f = await frame();
await page.mouse.click(f.x + 0.478 * 1280 * f.s, f.y + 0.38 * 720 * f.s);
await idle();
f = await frame();
await page.mouse.click(f.x + 0.52 * 1280 * f.s, f.y + 0.5 * 720 * f.s);
await idle();
await page.fill('.param[data-name="cycle_steps"] input[type="number"]', '12');
await page.press('.param[data-name="cycle_steps"] input[type="number"]', 'Enter');
await idle();
await page.mouse.move(f.x + 300, f.y + 200);
await page.screenshot({ path: path.join(out, 'view.png') });

// The orbit of a point, mid-drag.
await page.focus('#window');
await page.keyboard.press('v');
f = await frame();
await page.mouse.move(f.x + 0.62 * 1280 * f.s, f.y + 0.30 * 720 * f.s);
await page.keyboard.down('Alt');
await page.mouse.down();
await page.mouse.move(f.x + 0.63 * 1280 * f.s, f.y + 0.31 * 720 * f.s, { steps: 3 });
await page.waitForFunction(() => window.zelvaneView.view.orbit.length > 0 && !window.zelvaneView.view.busy,
  null, { timeout: 20000 });
await page.screenshot({ path: path.join(out, 'view-orbit.png') });
await page.mouse.up();
await page.keyboard.up('Alt');
await idle();

await browser.close();
server.kill('SIGTERM');
await new Promise((r) => server.on('exit', r));
console.log(`wrote ${path.join(out, 'view.png')} and ${path.join(out, 'view-orbit.png')}`);
