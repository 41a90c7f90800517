// The page in headless Chromium (Debian's, found on PATH) against kestrine-cli: every case of
// the table gives the tool's --json fields bit for bit, refusals give the tool's message and
// leave the results alone, and the page keeps working from a link, from the keyboard and with
// the network off. Served by Python's http.server on the loopback address only.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { createRequire } from 'node:module';

const site = process.env.KESTRINE_SITE;
const cli = process.env.KESTRINE_CLI;
const diagramPixels = process.env.KESTRINE_DIAGRAM_PIXELS;
const artefacts = process.env.KESTRINE_ARTEFACTS;
const modules = process.env.KESTRINE_NODE_MODULES;
const require = createRequire(join(modules, 'x.js'));
const { chromium } = require('playwright-core');
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, name);
    if (existsSync(candidate)) return candidate;
  }
  return null;
}

let server;
let browser;
let origin;

before(async () => {
  mkdirSync(artefacts, { recursive: true });
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      const m = /port (\d+)/.exec(String(data));
      if (m) resolve(m[1]);
    });
    server.on('exit', () => reject(new Error('http.server stopped')));
  });
  origin = `http://127.0.0.1:${port}`;
  browser = await chromium.launch({
    executablePath: onPath('chromium'),
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--no-first-run', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

async function openPage(fragment = '', context = null) {
  const page = await (context ?? browser).newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // Nothing but the page's own origin is ever asked for.
  page.on('request', (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith('data:')) errors.push(`request to ${r.url()}`);
  });
  await page.goto(`${origin}/${fragment}`);
  await page.waitForSelector('html[data-ready=true]');
  page.errors = errors;
  return page;
}

// The fields of the last pass as the page shows them in its table of every field, with the
// units the table names as solve --units --json does.
async function shownFields(page, table = '#all-fields') {
  return page.$$eval(`${table} td[data-field]`, (cells) => {
    const fields = Object.fromEntries(cells.map((c) => [c.dataset.field, 'null' in c.dataset ? null : c.textContent]));
    const units = cells.filter((c) => c.nextElementSibling?.dataset.unit !== undefined)
      .map((c) => [c.dataset.field, c.nextElementSibling.dataset.unit]);
    if (units.length) fields.units = Object.fromEntries(units);
    return fields;
  });
}

function runCli(args, options = {}) {
  const run = spawnSync(cli, args, { encoding: 'utf8', ...options });
  return { status: run.status, json: run.status < 4 ? JSON.parse(run.stdout) : null, stderr: run.stderr };
}

function solveArgs(c) {
  const args = ['solve', '--json'];
  for (const [key, value] of Object.entries(c)) {
    if (key === 'precision' || value === '') continue;
    args.push(`--${key.replace('_', '-')}`, value);
  }
  return args;
}

const fourKnown = 'h1,h2,c1,c2';
// One row per distinct case; every value is given, as the tool's defaults are not the page's.
const solveCases = [
  { name: 'oil cooler, counter-flow', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'counter' } },
  { name: 'water heater, parallel-flow', c: { h1: '80', h2: '50', c1: '10', c2: '40', known: fourKnown, flow: 'parallel' } },
  { name: 'air heater, 1-2 shell and tube', c: { h1: '150', h2: '90', c1: '30', c2: '80', known: fourKnown, flow: 'cross' } },
  { name: 'two shells and a floor of 0.8', c: { h1: '150', h2: '90', c1: '30', c2: '80', known: fourKnown, flow: 'cross', shells: '2', ft_min: '0.8' } },
  { name: 'a temperature cross, cross-flow', c: { h1: '100', h2: '40', c1: '20', c2: '70', known: fourKnown, flow: 'cross' } },
  { name: 'single pass, neither mixed', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'cross-unmixed' } },
  { name: 'single pass, hot mixed', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'cross-hot-mixed' } },
  { name: 'single pass, cold mixed', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'cross-cold-mixed' } },
  { name: 'single pass, both mixed', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'cross-mixed' } },
  { name: 'the hot inlet for an LMTD of 10', c: { h1: '30', h2: '12', c1: '5', c2: '11', lmtd: '10', known: 'h2,c1,c2,lmtd', flow: 'counter' } },
  { name: 'the cold outlet for an LMTD of 20', c: { h1: '90', h2: '40', c1: '20', c2: '35', lmtd: '20', known: 'h1,h2,c1,lmtd', flow: 'counter' } },
  { name: 'values between the decimals, rounded as the boxes show them', c: { h1: '90.04', h2: '40.06', c1: '20.05', c2: '35.15', known: fourKnown, flow: 'counter' } },
  { name: 'sizing from a duty with U', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'counter', duty: '50000', u: '250' } },
  { name: 'sizing from a UA', c: { h1: '150', h2: '90', c1: '30', c2: '80', known: fourKnown, flow: 'cross', ua: '1200' } },
  { name: 'impossible: the cold stream above the hot one', c: { h1: '30', h2: '20', c1: '40', c2: '50', known: fourKnown, flow: 'counter' } },
  { name: 'impossible sizing: nothing to size with', c: { h1: '30', h2: '20', c1: '40', c2: '50', known: fourKnown, flow: 'counter', duty: '10' } },
  { name: 'nothing to calculate: too few values known', c: { h1: '90', h2: '40', c1: '20', c2: '35', known: 'h1,h2', flow: 'counter' } },
  { name: 'equal end differences', c: { h1: '90', h2: '40', c1: '20', c2: '70', known: fourKnown, flow: 'counter' } },
  { name: 'a huge hot inlet', c: { h1: '1e300', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'counter' } },
  { name: 'US units: °F boxes, a duty in Btu/hr and U in Btu/hr·ft²°F', c: { h1: '212', h2: '104', c1: '68', c2: '95', known: fourKnown, flow: 'counter', duty: '50000', u: '44', units: 'us' } },
  { name: 'SI units, the cold outlet found in a 1-2 exchanger', c: { h1: '150', h2: '90', c1: '30', c2: '80', lmtd: '60', known: 'h1,h2,c1,lmtd', flow: 'cross', ua: '1200', units: 'si' } },
  { name: 'a units list: US with the duty in kW', c: { h1: '212', h2: '104', c1: '68', c2: '95', known: fourKnown, flow: 'counter', duty: '15', units: 'us,duty=kW' } },
  // The cases the window's issues were tried on.
  { name: 'the oil cooler in °F', c: { h1: '248', h2: '158', c1: '77', c2: '113', known: fourKnown, flow: 'counter', units: 'us' } },
  { name: 'the temperature cross in cross-flow', c: { h1: '100', h2: '40', c1: '30', c2: '80', known: fourKnown, flow: 'cross' } },
  { name: 'the car radiator, neither stream mixed', c: { h1: '100', h2: '50', c1: '0', c2: '50', known: fourKnown, flow: 'cross-unmixed' } },
];

test('the page gives kestrine-cli solve --json fields for every case of the table', async () => {
  const page = await openPage();
  for (const { name, c } of solveCases) {
    await page.goto(`${origin}/#${new URLSearchParams(c)}`);
    await page.reload();
    await page.waitForSelector('html[data-ready=true]');
    const reference = runCli(solveArgs(c));
    assert.ok(reference.json, `${name}: kestrine-cli gave ${reference.stderr}`);
    assert.deepEqual(await shownFields(page), reference.json, name);
    assert.equal(await page.textContent('#status'), reference.json.status, name);
    assert.equal(await page.textContent('#reason'), reference.json.reason ?? '', name);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('full precision computes with the values as typed, not as one-decimal boxes show them', async () => {
  const c = { h1: '90.04', h2: '40.06', c1: '20.05', c2: '35.15', known: fourKnown, flow: 'counter', precision: 'full' };
  const page = await openPage(`#${new URLSearchParams(c)}`);
  const f = await shownFields(page);
  assert.equal(f.h1, '90.04');
  assert.equal(f.c2, '35.15');
  // The closed form in doubles; the core's LMTD is correctly rounded, so within an ulp or two.
  const dta = 90.04 - 35.15;
  const dtb = 40.06 - 20.05;
  const lmtd = (dta - dtb) / Math.log(dta / dtb);
  assert.ok(Math.abs(Number(f.lmtd) - lmtd) <= 4 * Number.EPSILON * lmtd, `${f.lmtd} against ${lmtd}`);
  assert.notEqual(f.lmtd, runCli(solveArgs(c)).json.lmtd, 'the box semantics round the LMTD to one decimal');
  assert.equal(await page.inputValue('#h1'), '90.04');
  await page.close();
});

const rateCases = [
  { name: 'oil cooler', c: { h1: '90', c1: '20', ua: '1000', ch: '800', cc: '1200', flow: 'counter', shells: '1' } },
  { name: 'two-shell heater', c: { h1: '150', c1: '30', ua: '2500', ch: '800', cc: '1200', flow: 'cross', shells: '2' } },
  { name: 'air preheater, neither mixed', c: { h1: '200', c1: '25', ua: '1500', ch: '1100', cc: '1000', flow: 'cross-unmixed', shells: '1' } },
  { name: 'inlets reversed', c: { h1: '20', c1: '90', ua: '1000', ch: '800', cc: '1200', flow: 'parallel', shells: '1' } },
  { name: 'oil against water, UA 5000', c: { h1: '120', c1: '25', ua: '5000', ch: '4000', cc: '6270', flow: 'counter', shells: '1' } },
];

async function fillRating(page, c) {
  await page.selectOption('#r-flow', c.flow);
  for (const key of ['h1', 'c1', 'ua', 'ch', 'cc', 'shells']) {
    if (await page.isEnabled(`#r-${key}`)) await page.fill(`#r-${key}`, c[key]);
  }
}

test('the rating gives kestrine-cli rate --json fields', async () => {
  const page = await openPage();
  for (const { name, c } of rateCases) {
    await fillRating(page, c);
    const reference = runCli(['rate', '--json', ...Object.entries(c).flatMap(([k, v]) => [`--${k}`, v])]);
    assert.ok(reference.json, `${name}: ${reference.stderr}`);
    const shown = await page.evaluate(() => window.kestrineLastRating.fields);
    assert.deepEqual(shown, reference.json, name);
    assert.equal(await page.textContent('#rating-status'), reference.json.status, name);
  }
  await page.close();
});

function cliProblem(stderr) {
  return stderr.trim().replace(/^kestrine-cli: (solve|rate): (--[a-z0-9-]+: )?/, '');
}

// Typed or pasted into one box of the oil cooler: the message is the tool's, and nothing
// else changes.
const badInputs = [
  { name: 'letters', box: 'h1', text: 'abc', option: 'h1' },
  { name: 'a decimal comma', box: 'c2', text: '35,5', option: 'c2' },
  { name: 'a number beyond a double', box: 'h2', text: '1e999', option: 'h2' },
  { name: 'no shells', box: 'shells', text: '0', option: 'shells', flow: 'cross' },
  { name: 'a floor above 1', box: 'ft_min', text: '1.5', option: 'ft_min' },
  { name: 'a negative duty', box: 'duty', text: '-5', option: 'duty' },
];

test('bad input gives the tool\'s message and changes nothing else', async () => {
  const base = { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'counter' };
  for (const bad of badInputs) {
    const c = { ...base, flow: bad.flow ?? base.flow };
    const page = await openPage(`#${new URLSearchParams(c)}`);
    const before = await shownFields(page);
    await page.fill(`#${bad.box}`, bad.text);
    const message = await page.textContent('#page-message');
    const reference = runCli(solveArgs({ ...c, [bad.option]: bad.text }));
    assert.equal(reference.status, 64, bad.name);
    assert.ok(message.endsWith(`: ${cliProblem(reference.stderr)}`), `${bad.name}: ${message}`);
    assert.equal(await page.getAttribute(`#${bad.box}`, 'aria-invalid'), 'true', bad.name);
    assert.deepEqual(await shownFields(page), before, bad.name);
    await page.close();
  }
});

test('a fragment that is not a case opens the start-up case with a message', async () => {
  for (const fragment of ['#nonsense=1', '#h1=abc&known=h1,h2,c1,c2&flow=counter', '#flow=sideways', '#units=parsecs']) {
    const page = await openPage(fragment);
    assert.match(await page.textContent('#page-message'), /not a case/);
    assert.equal(await page.inputValue('#h1'), '35.0', fragment);
    assert.equal(await page.textContent('#status'), 'Solved...', fragment);
    await page.close();
  }
});

test('a link copied from the address bar reopens the case in a fresh profile', async () => {
  const page = await openPage();
  await page.selectOption('#flow', 'cross');
  await page.fill('#h1', '150');
  await page.fill('#h2', '90');
  await page.fill('#shells', '2');
  const link = await page.evaluate(() => location.href);
  const fields = await shownFields(page);
  await page.close();
  const fresh = await browser.newContext();
  const again = await openPage(link.slice(origin.length + 1), fresh);
  assert.deepEqual(await shownFields(again), fields);
  assert.equal(await again.inputValue('#shells'), '2');
  await fresh.close();
});

test('everything works from the keyboard', async () => {
  const page = await openPage();
  await page.focus('#h1');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('90');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('40');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('20');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('35');
  // Past the LMTD's box and mark to the arrangement, chosen with the arrow keys.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'flow');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  const c = { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'cross' };
  assert.deepEqual(await shownFields(page), runCli(solveArgs(c)).json);
  // The box's filter: what a one-decimal box cannot hold is not typed at all.
  await page.focus('#c1');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('2x0,e');
  assert.equal(await page.inputValue('#c1'), '20');
  // The window's arrow steps: 1, 10 with Ctrl, 0.1 with Shift, 2 with Alt.
  await page.focus('#h1');
  for (const [key, text] of [['ArrowUp', '91.0'], ['Control+ArrowUp', '101.0'], ['Shift+ArrowDown', '100.9'], ['Alt+ArrowDown', '98.9']]) {
    await page.keyboard.press(key);
    assert.equal(await page.inputValue('#h1'), text, key);
  }
  assert.deepEqual(await shownFields(page), runCli(solveArgs({ ...c, h1: '98.9' })).json);
  // The details open from the keyboard.
  await page.focus('#details-box summary');
  await page.keyboard.press('Enter');
  assert.equal(await page.getAttribute('#details-box', 'open'), '');
  await page.close();
});

test('the axe-core audit finds no violation, at desktop and at phone width', async () => {
  for (const viewport of [{ width: 1280, height: 900 }, { width: 360, height: 740 }]) {
    const page = await openPage('#h1=100&h2=40&c1=20&c2=70&known=h1,h2,c1,c2&flow=cross');
    await page.setViewportSize(viewport);
    await page.evaluate(axeSource);
    const result = await page.evaluate(() => window.axe.run(document));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), [],
      `at ${viewport.width} px`);
    const scroll = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(scroll <= viewport.width, `no sideways scrolling at ${viewport.width} px (${scroll})`);
    await page.screenshot({ path: join(artefacts, `page-${viewport.width}.png`), fullPage: true });
    await page.close();
  }
});

// The native picture: diagram_pixels's PPM as rows of RGB.
function nativePicture(d, scale) {
  const run = spawnSync(diagramPixels, [d.h1, d.h2, d.c1, d.c2, d.parallel ? '1' : '0', scale].map(String),
    { maxBuffer: 1 << 26 });
  assert.equal(run.status, 0, String(run.stderr));
  const header = /^P6\n(\d+) (\d+)\n255\n/.exec(run.stdout.subarray(0, 32).toString('latin1'));
  return { width: Number(header[1]), height: Number(header[2]), rgb: run.stdout.subarray(header[0].length) };
}

const diagramCases = [
  { name: 'counter-flow, the start-up case', fragment: '#h1=35&h2=12&c1=5&c2=11&known=h1,h2,c1,c2&flow=counter' },
  { name: 'parallel-flow', fragment: '#h1=80&h2=50&c1=10&c2=40&known=h1,h2,c1,c2&flow=parallel' },
  { name: 'a temperature cross in cross-flow', fragment: '#h1=100&h2=40&c1=20&c2=70&known=h1,h2,c1,c2&flow=cross' },
  { name: 'a solved hot inlet', fragment: '#h1=30&h2=12&c1=5&c2=11&lmtd=10&known=h2,c1,c2,lmtd&flow=counter' },
];

test('the diagram\'s canvas holds the native raster picture, pixel for pixel, at 1x and 2x', async () => {
  for (const scale of [1, 2]) {
    const context = await browser.newContext({ deviceScaleFactor: scale, viewport: { width: 1280, height: 900 } });
    for (const { name, fragment } of diagramCases) {
      const page = await openPage(fragment, context);
      const d = await page.evaluate(() => window.kestrineLastResult.diagram);
      const native = nativePicture(d, scale);
      // Compared in the page, where the canvas's pixels are: the texts are the browser's own,
      // every other pixel is the raster code's.
      const shown = await page.evaluate(({ width, height, rgb }) => {
        const canvas = document.getElementById('diagram');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const texts = window.kestrineLastDiagram.texts;
        const bytes = Uint8Array.from(atob(rgb), (c) => c.charCodeAt(0));
        const inText = (x, y) => texts.some((t) => x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height);
        let differing = 0;
        let coloured = 0;
        if (canvas.width === width && canvas.height === height) {
          for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
              if (inText(x, y)) continue;
              const n = (y * width + x) * 3;
              const p = (y * width + x) * 4;
              if (bytes[n] !== bytes[n + 1] || bytes[n + 1] !== bytes[n + 2]) ++coloured;
              if (data[p] !== bytes[n] || data[p + 1] !== bytes[n + 1] || data[p + 2] !== bytes[n + 2]) ++differing;
            }
          }
        }
        return { width: canvas.width, height: canvas.height, texts, differing, coloured };
      }, { width: native.width, height: native.height, rgb: native.rgb.toString('base64') });
      assert.equal(shown.width, native.width, name);
      assert.equal(shown.height, native.height, name);
      assert.equal(shown.texts.length, 4, name);
      const { differing, coloured } = shown;
      assert.ok(coloured > 100 * scale, `${name}: the native picture has its profiles (${coloured})`);
      assert.equal(differing, 0, `${name} at ${scale}x: ${differing} pixels differ`);
      if (scale === 1 && name.startsWith('counter')) {
        await page.locator('#diagram').screenshot({ path: join(artefacts, 'diagram-1x.png') });
      }
      await page.close();
    }
    await context.close();
  }
});

test('the page opens with the network off after one visit', async () => {
  const context = await browser.newContext();
  const page = await openPage('', context);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The service worker takes the page once it controls it; a reload makes it so.
  await page.reload();
  await page.waitForSelector('html[data-ready=true]');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.goto(`${origin}/#h1=90&h2=40&c1=20&c2=35&known=h1,h2,c1,c2&flow=counter`);
  await page.reload();
  await page.waitForSelector('html[data-ready=true]');
  assert.equal(await page.textContent('#status'), 'Solved...');
  assert.equal(await page.inputValue('#lmtd'), '34.6');
  await context.close();
});

test('the page\'s transfer stays within its budget', () => {
  // The files the page loads, the module included: under 1 MB uncompressed.
  const total = ['index.html', 'page.css', 'page.js', 'kestrine.js', 'kestrine.wasm', 'sw.js']
    .reduce((sum, f) => sum + statSync(join(site, f)).size, 0);
  assert.ok(total < 1000000, `${total} bytes`);
});

// The cross case: 100 -> 40 against 30 -> 80 in cross-flow, a temperature cross.
const crossCase = { h1: '100', h2: '40', c1: '30', c2: '80', known: fourKnown, flow: 'cross' };

function chartArgs(name, c) {
  return ['chart', name, ...solveArgs(c).slice(2)];
}

test('the charts are kestrine-cli chart tq and fchart --svg, redrawn on every change', async () => {
  const page = await openPage(`#${new URLSearchParams(crossCase)}`);
  for (const c of [crossCase, { ...crossCase, h2: '60' }]) {
    if (c !== crossCase) await page.fill('#h2', c.h2);
    const charts = await page.evaluate(() => window.kestrineLastResult.charts);
    assert.deepEqual(charts.map((chart) => chart.name), ['tq', 'fchart']);
    for (const chart of charts) {
      const svg = spawnSync(cli, chartArgs(chart.name, c), { encoding: 'utf8' });
      assert.equal(chart.svg, svg.stdout, `${chart.name} for h2 ${c.h2}`);
      // With --svg FILE the tool prints the description the page names the chart by.
      const file = join(artefacts, `${chart.name}.svg`);
      const described = spawnSync(cli, [...chartArgs(chart.name, c), '--svg', file], { encoding: 'utf8' });
      const shown = await page.$eval(`#chart-${chart.name} svg`, (e) => ({
        role: e.getAttribute('role'), label: e.getAttribute('aria-label'), elements: e.querySelectorAll('*').length,
        clipped: [...e.querySelectorAll('[clip-path]')].every((u) => e.querySelector(u.getAttribute('clip-path').slice(4, -1))),
      }));
      assert.equal(shown.role, 'img', chart.name);
      assert.equal(shown.label, described.stdout.trim(), chart.name);
      assert.equal(shown.elements, (svg.stdout.match(/<[a-zA-Z]/g) ?? []).length - 1, `${chart.name}: every element shown`);
      assert.ok(shown.clipped, `${chart.name}: its clip path is its own`);
    }
  }
  assert.match(await page.getAttribute('#chart-tq svg', 'aria-label'), /temperature cross/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The case with sizing, two shells and a rating, saved by the page and run by the tool.
test('a case file saved by the page runs in kestrine-cli --case to the page\'s results, and opens again', async () => {
  const c = { h1: '150', h2: '90', c1: '30', c2: '80', known: fourKnown, flow: 'cross', shells: '2', ft_min: '0.8', ua: '1200' };
  const page = await openPage(`#${new URLSearchParams(c)}`);
  await fillRating(page, rateCases[1].c);
  const fields = await shownFields(page);
  const rated = await page.evaluate(() => window.kestrineLastRating.fields);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-case')]);
  const file = join(artefacts, 'saved-case.json');
  await download.saveAs(file);
  await page.close();
  const solved = runCli(['solve', '--json', '--case', file]);
  assert.ok(solved.json, solved.stderr);
  delete solved.json.case;
  assert.deepEqual(solved.json, fields);
  const rating = runCli(['rate', '--json', '--case', file]);
  assert.ok(rating.json, rating.stderr);
  delete rating.json.case;
  assert.deepEqual(rating.json, rated);
  // Opened in a fresh page, the file gives the same boxes and results.
  const fresh = await openPage();
  await fresh.setInputFiles('#open-case', file);
  await fresh.waitForFunction((h1) => document.getElementById('h1').value === h1, '150.0');
  assert.deepEqual(await shownFields(fresh), fields);
  assert.equal(await fresh.inputValue('#shells'), '2');
  assert.deepEqual(await fresh.evaluate(() => window.kestrineLastRating.fields), rated);
  assert.equal(await fresh.isHidden('#page-message'), true);
  await fresh.close();
});

const corruptFiles = [
  { name: 'shells that are not a number', text: '{"format": "kestrine-case", "version": 1, "solve": {"shells": "two"}}', field: 'solve.shells' },
  { name: 'a misspelt member', text: '{"format": "kestrine-case", "version": 1, "solve": {"h1": 90, "flwo": "counter"}}', field: 'solve.flwo' },
  { name: 'a newer version', text: '{"format": "kestrine-case", "version": 9}', field: 'version' },
  { name: 'a rating UA below 0', text: '{"format": "kestrine-case", "version": 1, "rating": {"h1": 90, "c1": 20, "ua": -1, "hot": {"c": 1}, "cold": {"c": 1}}}', field: 'rating.ua' },
  { name: 'a display format the page does not show', text: '{"format": "kestrine-case", "version": 1, "solve": {"format": "%0.2f"}}', field: 'solve.format', pageOnly: "the page shows values in '%0.1f' only, not '%0.2f'" },
  { name: 'not JSON at all', text: '{"format": "kestrine-case", "version": 1, "solve": {', field: '' },
];

test('a corrupt case file is refused with the tool\'s message, its member named, and changes nothing', async () => {
  const page = await openPage(`#${new URLSearchParams(crossCase)}`);
  const before = await shownFields(page);
  const link = await page.evaluate(() => location.href);
  for (const bad of corruptFiles) {
    const name = 'corrupt.json';
    writeFileSync(join(artefacts, name), bad.text);
    const reference = runCli(['solve', '--json', '--case', name], { cwd: artefacts });
    // The tool runs other display formats; the page, whose boxes show one decimal, refuses them.
    if (bad.pageOnly) reference.stderr = `kestrine-cli: solve: --case: '${name}': field ${bad.field}: ${bad.pageOnly}\n`;
    else assert.equal(reference.status, 65, `${bad.name}: ${reference.stderr}`);
    await page.setInputFiles('#open-case', { name, mimeType: 'application/json', buffer: Buffer.from(bad.text) });
    await page.waitForSelector('#page-message:not([hidden])');
    const message = await page.textContent('#page-message');
    assert.equal(`kestrine-cli: solve: --case: ${message}\n`, reference.stderr, bad.name);
    if (bad.field) assert.ok([':', ' '].some((after) => message.startsWith(`'${name}': field ${bad.field}${after}`)), `${bad.name}: ${message}`);
    assert.deepEqual(await shownFields(page), before, bad.name);
    assert.equal(await page.inputValue('#h1'), '100.0', bad.name);
    assert.equal(await page.evaluate(() => location.href), link, bad.name);
    await page.evaluate(() => { document.getElementById('page-message').hidden = true; });
  }
  await page.close();
});

test('a case file keeps the units choice: it reopens in the same units, as the tool runs it with them', async () => {
  const c = { ...solveCases.find((row) => row.c.units === 'us').c };
  const page = await openPage(`#${new URLSearchParams(c)}`);
  const fields = await shownFields(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-case')]);
  const file = join(artefacts, 'saved-case-us.json');
  await download.saveAs(file);
  await page.close();
  assert.equal(JSON.parse(readFileSync(file, 'utf8')).units, 'us');
  const solved = runCli(['solve', '--json', '--units', 'us', '--case', file]);
  assert.ok(solved.json, solved.stderr);
  delete solved.json.case;
  assert.deepEqual(solved.json, fields);
  const fresh = await openPage();
  await fresh.setInputFiles('#open-case', file);
  await fresh.waitForFunction(() => document.getElementById('units').value === 'us');
  assert.deepEqual(await shownFields(fresh), fields);
  assert.equal(await fresh.textContent('label[for=h1]'), 'Hot 1 (°F)');
  await fresh.close();
});

test('saving again keeps the file\'s fouling and its way of giving the rating; a refused case saves nothing', async () => {
  const opened = {
    format: 'kestrine-case', version: 1,
    solve: { h1: 90, h2: 40, c1: 20, c2: 35, known: ['h1', 'h2', 'c1', 'c2'], flow: 'counter', duty: 50000, u: 250, fouling: { hot: 0.0002, cold: 0.0001, actual_area: 12 } },
    rating: { h1: 120, c1: 25, u: 500, area: 10, hot: { mass_flow: 2, cp: 2000 }, cold: { mass_flow: 1.5, cp: 4180 }, flow: 'counter', shells: 1 },
  };
  const page = await openPage();
  await page.setInputFiles('#open-case', { name: 'fouled.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(opened)) });
  await page.waitForFunction(() => document.getElementById('h1').value === '90.0');
  // The file's boxes, in the ways it gives them.
  for (const [box, x] of [['#rf_hot', 0.0002], ['#rf_cold', 0.0001], ['#actual_area', 12], ['#r-u', 500], ['#r-area', 10], ['#r-hot_mass_flow', 2], ['#r-cold_cp', 4180]]) {
    assert.equal(Number(await page.inputValue(box)), x, box);
  }
  assert.equal(await page.isChecked('#r-ua_by-u_area'), true);
  assert.equal(await page.isVisible('#r-ua'), false);
  assert.equal(await page.textContent('#r-hot-c'), '4000');
  assert.equal(await page.evaluate(() => window.kestrineLastRating.fields.ua), '5000');
  const save = async (press) => {
    const [download] = await Promise.all([page.waitForEvent('download'), press()]);
    return JSON.parse(readFileSync(await download.path(), 'utf8'));
  };
  const first = await save(() => page.click('#save-case'));
  assert.deepEqual(first.solve.fouling, opened.solve.fouling);
  assert.deepEqual(first.rating, opened.rating, 'rating boxes left alone keep the file\'s U, area, mass flows and cp');
  await page.check('#r-ua_by-ua');
  await page.fill('#r-ua', '6000');
  // From the keyboard: the button takes Enter.
  const second = await save(async () => {
    await page.focus('#save-case');
    await page.keyboard.press('Enter');
  });
  const { u, area, ...byUa } = opened.rating;
  assert.deepEqual(second.rating, { ...byUa, ua: 6000 });
  assert.deepEqual(second.solve.fouling, opened.solve.fouling);
  // Letters in a box: the message, and no download.
  let downloads = 0;
  page.on('download', () => { downloads += 1; });
  await page.fill('#c2', 'abc');
  await page.click('#save-case');
  assert.match(await page.textContent('#page-message'), /^c2: /);
  await page.waitForTimeout(200);
  assert.equal(downloads, 0);
  await page.close();
});

async function shownFouling(page) {
  return page.$$eval('#fouling dd[data-field]', (cells) => Object.fromEntries(cells.map((c) => [c.dataset.field, c.textContent])));
}

// By hand: U_f = 1/(1/U + Rf hot + Rf cold), cleanliness U_f/U, the area needed UA/U_f and the
// overdesign actual/needed - 1.
const oilCooler = { h1: '90', h2: '40', c1: '20', c2: '35', known: fourKnown, flow: 'counter' };
const foulingCases = [
  { name: 'both sides fouled, an actual area', c: { ...oilCooler, ua: '5000', u: '500' }, fouling: { rf_hot: '0.0002', rf_cold: '0.0003', actual_area: '15' },
    figures: { fouled_u: 400, cleanliness: 0.8, fouled_area: 12.5, overdesign: 0.2 } },
  { name: 'the hot side only, no actual area', c: { ...oilCooler, ua: '2000', u: '250' }, fouling: { rf_hot: '0.001' },
    figures: { fouled_u: 200, cleanliness: 0.8, fouled_area: 10, overdesign: null } },
  { name: 'clean resistances of 0: cleanliness 1', c: { ...oilCooler, ua: '5000', u: '500' }, fouling: { rf_hot: '0', rf_cold: '0', actual_area: '8' },
    figures: { fouled_u: 500, cleanliness: 1, fouled_area: 10, overdesign: -0.2 } },
];

test('fouling gives the fouled U, the cleanliness, the area needed and the overdesign, and the case file keeps it', async () => {
  for (const { name, c, fouling, figures } of foulingCases) {
    const page = await openPage(`#${new URLSearchParams({ ...c, ...fouling })}`);
    // The solve fields stay the tool's: fouling adds figures, it changes none.
    assert.deepEqual(await shownFields(page), runCli(solveArgs(c)).json, name);
    const shown = await shownFouling(page);
    for (const [figure, expected] of Object.entries(figures)) {
      if (expected === null) {
        assert.equal(shown[figure], 'none', `${name}: ${figure}`);
        continue;
      }
      const x = Number(shown[figure]);
      assert.ok(Math.abs(x - expected) <= 1e-12 * Math.max(1, Math.abs(expected)), `${name}: ${figure} ${shown[figure]} against ${expected}`);
    }
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-case')]);
    const file = join(artefacts, 'saved-fouling.json');
    await download.saveAs(file);
    const saved = JSON.parse(readFileSync(file, 'utf8')).solve.fouling;
    assert.deepEqual(saved, { hot: Number(fouling.rf_hot ?? 0), cold: Number(fouling.rf_cold ?? 0), ...(fouling.actual_area ? { actual_area: Number(fouling.actual_area) } : {}) }, name);
    await page.close();
    const fresh = await openPage();
    await fresh.setInputFiles('#open-case', file);
    await fresh.waitForFunction(() => document.getElementById('h1').value === '90.0');
    assert.deepEqual(await shownFouling(fresh), shown, `${name}: reopened`);
    await fresh.close();
  }
  // In US units the resistances are ft²·hr·°F/Btu and the figures are in the same units. The
  // catalogue's factors for that resistance and for Btu/hr·ft²°F are reciprocal to about 5e-5
  // only; taken as plain m²°C/W the resistances would give a fouled U near 206.
  const page = await openPage(`#${new URLSearchParams({ ...oilCooler, ua: '5000', u: '500', rf_hot: '0.0002', rf_cold: '0.0003', actual_area: '15', units: 'us' })}`);
  const us = await shownFouling(page);
  assert.ok(Math.abs(parseFloat(us.fouled_u) - 400) < 400 * 1e-4, us.fouled_u);
  assert.ok(us.fouled_u.endsWith(' Btu/hr·ft²°F'), us.fouled_u);
  assert.equal(await page.textContent('label[for=rf_hot]'), 'Rf hot (ft²·hr·°F/Btu)');
  await page.close();
});

const badFouling = [
  { name: 'a resistance below 0', box: 'rf_hot', text: '-0.0001', message: "fouling: the hot side's fouling resistance must be a number not below 0" },
  { name: 'letters', box: 'rf_cold', text: 'abc', message: /^rf_cold: / },
  { name: 'an actual area of 0', box: 'actual_area', text: '0', message: 'fouling: the actual area must be greater than 0' },
  { name: 'an actual area without U', box: 'u', text: '', message: 'fouling: the actual area needs U, which gives the area required', invalid: 'actual_area' },
];

test('a bad fouling entry gives its message and changes nothing', async () => {
  for (const bad of badFouling) {
    const page = await openPage(`#${new URLSearchParams({ ...foulingCases[0].c, ...foulingCases[0].fouling })}`);
    const before = { fields: await shownFields(page), fouling: await shownFouling(page) };
    await page.fill(`#${bad.box}`, bad.text);
    const message = await page.textContent('#page-message');
    if (typeof bad.message === 'string') assert.equal(message, bad.message, bad.name);
    else assert.match(message, bad.message, bad.name);
    assert.equal(await page.getAttribute(`#${bad.invalid ?? bad.box}`, 'aria-invalid'), 'true', bad.name);
    assert.deepEqual({ fields: await shownFields(page), fouling: await shownFouling(page) }, before, bad.name);
    await page.close();
  }
});

test('a rating given as U x area and mass flow x cp is kestrine-cli rate\'s, and its case file too', async () => {
  const page = await openPage();
  await page.selectOption('#r-flow', 'counter');
  await page.fill('#r-h1', '120');
  await page.fill('#r-c1', '25');
  await page.check('#r-ua_by-u_area');
  await page.fill('#r-u', '500');
  await page.fill('#r-area', '10');
  for (const [side, m, cp] of [['hot', '2', '2000'], ['cold', '1.5', '4180']]) {
    await page.check(`#r-${side}_by-mass`);
    await page.fill(`#r-${side}_mass_flow`, m);
    await page.fill(`#r-${side}_cp`, cp);
  }
  // C = m x cp, shown beside the boxes: 2 x 2000 and 1.5 x 4180.
  assert.equal(await page.textContent('#r-hot-c'), '4000');
  assert.equal(await page.textContent('#r-cold-c'), '6270');
  const rated = await page.evaluate(() => window.kestrineLastRating.fields);
  const reference = runCli(['rate', '--json', '--h1', '120', '--c1', '25', '--u', '500', '--area', '10', '--ch', '4000', '--cc', '6270', '--flow', 'counter']);
  assert.ok(reference.json, reference.stderr);
  assert.deepEqual(rated, reference.json);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-case')]);
  const file = join(artefacts, 'saved-rating.json');
  await download.saveAs(file);
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')).rating,
    { h1: 120, c1: 25, u: 500, area: 10, hot: { mass_flow: 2, cp: 2000 }, cold: { mass_flow: 1.5, cp: 4180 }, flow: 'counter', shells: 1 });
  const fromCase = runCli(['rate', '--json', '--case', file]);
  assert.ok(fromCase.json, fromCase.stderr);
  delete fromCase.json.case;
  assert.deepEqual(fromCase.json, rated);
  // A specific heat of 0: the tool's message for a capacity rate of 0, and the rating stays.
  await page.fill('#r-hot_cp', '0');
  const zero = runCli(['rate', '--json', '--h1', '120', '--c1', '25', '--ua', '5000', '--ch', '0', '--cc', '6270']);
  assert.equal(await page.textContent('#rating-message'), `hot_cp: ${cliProblem(zero.stderr)}`);
  assert.equal(await page.getAttribute('#r-hot_cp', 'aria-invalid'), 'true');
  assert.deepEqual(await page.evaluate(() => window.kestrineLastRating.fields), rated);
  assert.deepEqual(page.errors, []);
  await page.close();
});
