// What the benches of `zelvane view` share: their command-line flags, the view started pinned
// with taskset and its printed address, and Debian's headless Chromium through playwright-core
// (installed by `make test-browser` in tests/browser).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/browser/package.json'));
const { chromium } = require('playwright-core');

export const zelvane = process.env.ZELVANE ?? path.resolve(here, '../build/zelvane');

// The value after --NAME on the command line, or fallback.
export function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
}

// `zelvane ARGS` pinned to the cores `cpus` (as taskset -c takes them), ended when the bench
// ends, even by a failure; resolves to the server and the address it printed.
export async function startView(cpus, args, env = process.env) {
  const server = spawn('taskset', ['-c', cpus, zelvane, ...args],
    { stdio: ['ignore', 'pipe', 'inherit'], env });
  process.on('exit', () => server.kill('SIGTERM'));
  const url = await new Promise((resolve) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.split('\n')[0]);
    });
  });
  return { server, url };
}

// Headless Chromium ($CHROMIUM, else Debian's) without a desktop browser's network chatter.
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// Ends the view and waits for it.
export async function stopView(server) {
  server.kill('SIGTERM');
  await new Promise((r) => server.on('exit', r));
}
