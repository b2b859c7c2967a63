// The view's guards as a browser meets them: the page opened at the printed address keeps its
// token by itself, a page without it is refused, no other page may frame it, and a magnification
// the zoom keys push past the slider's range comes back through undo, redo and Copy command.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, spawnView, ZELVANE } from './harness.mjs';

let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(path.join(tmpdir(), 'zelvane-browser-guard-'));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A `zelvane view` and its address; the process ends with the test.
async function startView(t, ...options) {
  const { proc, address } = await spawnView(t, ['--size', '160x90', ...options]);
  return { proc, address: new URL(address) };
}

const idle = (page) => page.waitForFunction(
  () => window.zelvaneView?.idle() && window.zelvaneView.view.shown !== null);

test('the page keeps its token; without it nothing is served, and no page may frame it',
  async (t) => {
    const { address } = await startView(t);
    assert.match(address.search, /^\?token=[0-9a-f]{32}$/);
    const page = await browser.newPage();
    const bare = await page.goto(address.origin + '/');
    assert.equal(bare.status(), 403);

    // Opened at the address: the page's own requests carry the token in its cookie.
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const refused = [];
    page.on('response', (r) => { if (r.status() === 403) refused.push(r.url()); });
    await page.goto(address.href);
    await idle(page);
    await page.focus('#window');
    await page.keyboard.press('+');
    await idle(page);
    assert.deepEqual(refused, []);
    assert.deepEqual(errors, []);
    const cookies = await page.context().cookies(address.origin);
    assert.equal(cookies.length, 1);
    assert.equal(cookies[0].httpOnly, true);
    assert.equal(cookies[0].sameSite, 'Strict');
    assert.equal(await page.evaluate(() => document.cookie), '');

    // A page elsewhere that frames the view gets nothing of it.
    const other = await browser.newPage();
    await other.setContent(`<iframe src="${address.href}" width="400" height="300"></iframe>`);
    await other.waitForTimeout(1000);
    for (const frame of other.frames()) {
      if (frame === other.mainFrame()) continue;
      assert.equal(await frame.$('#window').catch(() => null), null);
    }
    await other.close();
    await page.close();
  });

test('a magnification the keys push past 100 comes back by undo, redo and Copy command',
  async (t) => {
    const { address } = await startView(t, '--param', 'mandel_magnification=99');
    const page = await browser.newPage();
    await page.goto(address.href);
    await idle(page);
    const token = address.searchParams.get('token');
    const values = async () => {
      const res = await fetch(new URL('/api/params', address),
        { headers: { Authorization: `Bearer ${token}` } });
      const state = await res.json();
      return Object.fromEntries(state.params.filter((p) => 'value' in p)
        .map((p) => [p.name, p.value]));
    };
    await page.focus('#window');
    await page.keyboard.press('+');  // 99 + 2: past the valid range, as the module writes it
    await idle(page);
    assert.equal((await values()).mandel_magnification, 101);
    await page.selectOption('#param-palette', { label: 'Grayscale' });
    await idle(page);

    // Undo of the palette keeps the 101; undo of the zoom goes back to 99, redo to 101.
    await page.focus('#window');
    await page.keyboard.press('Control+z');
    await idle(page);
    assert.deepEqual([(await values()).palette, (await values()).mandel_magnification], [1, 101]);
    await page.keyboard.press('Control+z');
    await idle(page);
    assert.equal((await values()).mandel_magnification, 99);
    await page.keyboard.press('Control+y');
    await idle(page);
    assert.equal((await values()).mandel_magnification, 101);
    assert.equal(await page.$eval('#status-message', (e) => e.textContent), '');

    // "Copy command" gives a command zelvane render takes, with a note.
    const command = await page.$eval('#command', (e) => e.value);
    assert.match(command, /--param mandel_magnification=101/);
    const words = command.split(' ').slice(1);
    const file = path.join(scratch, 'past.png');
    const run = spawnSync(ZELVANE, [...words, '--quiet', '-o', file]);
    assert.equal(run.status, 0, run.stderr.toString());
    const said = run.stderr.toString();
    assert.ok(existsSync(file));
    assert.equal(said.trim().split('\n').length, 1);
    assert.match(said, /^zelvane render: note: mandel_magnification: '101' is outside -29 to 100/);

    // What the user types past the range stays refused.
    await page.fill('#param-mandel_magnification', '150');
    await page.press('#param-mandel_magnification', 'Enter');
    await idle(page);
    assert.match(await page.$eval('#status-message', (e) => e.textContent), /is outside -29 to 100/);
    assert.equal((await values()).mandel_magnification, 101);
    await page.close();
  });
