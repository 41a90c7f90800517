// The time from the start of a navigation to the page's first result, in headless Chromium
// (Debian's, on PATH) over Python's http.server on the loopback address: a cold load (a new
// profile each time, nothing cached) and a warm one, the median of the runs. On demand:
//   scripts/web --build-only && node web/bench-first-result.mjs [RUNS]
import { execSync, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, 'node_modules', 'x.js'));
const { chromium } = require('playwright-core');
const runs = Number(process.argv[2] ?? 9);
const site = join(here, '..', 'build', 'web');

const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
  { stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = /port (\d+)/.exec(String(d));
  if (m) resolve(m[1]);
}));
const browser = await chromium.launch({ executablePath: execSync('command -v chromium', { encoding: 'utf8' }).trim(), args: ['--disable-gpu', '--disable-background-networking', '--no-first-run'] });
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
async function firstResult(page) {
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForSelector('html[data-ready=true]');
  return page.evaluate(() => performance.getEntriesByName('kestrine-first-result')[0].startTime);
}
const cold = [];
const warm = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  cold.push(await firstResult(page));
  warm.push(await firstResult(page));
  await context.close();
}
console.log(`first result: cold ${median(cold).toFixed(0)} ms, warm ${median(warm).toFixed(0)} ms (median of ${runs})`);
await browser.close();
server.kill();
