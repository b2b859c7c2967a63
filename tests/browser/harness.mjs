// What every browser test file shares: the zelvane under test, Debian's Chromium, and a
// `zelvane view` started for a test with its printed address.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ZELVANE = process.env.ZELVANE ?? path.resolve(here, '../../build/zelvane');

// $CHROMIUM, else chromium or chromium-browser on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

// Headless Chromium without the network chatter of a desktop browser; `extra` flags after.
export function launchChromium(extra = []) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...extra],
  });
}

// `zelvane view ARGS`, killed when the test ends; resolves to the process, the address it
// printed and what it wrote on stderr so far.
export async function spawnView(t, args, env = process.env) {
  const proc = spawn(ZELVANE, ['view', ...args], { stdio: ['ignore', 'pipe', 'pipe'], env });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  t.after(() => { if (proc.exitCode === null) proc.kill('SIGKILL'); });
  const address = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) resolve(out.slice(0, nl));
    });
    proc.on('exit', (code) => reject(new Error(`zelvane view exited with ${code}: ${stderr}`)));
  });
  return { proc, address, stderr: () => stderr };
}
