// The page over the core's WebAssembly module: it reads the boxes, asks the core for a pass
// and shows the fields as kestrine-cli solve --json writes them. Nothing leaves the device.
import KestrineCore from './kestrine.js';

const slotLabels = { h1: 'Hot 1', h2: 'Hot 2', c1: 'Cold 1', c2: 'Cold 2', lmtd: 'LMTD' };
const differenceNames = ['dta', 'dtb', 'dth', 'dtc', 'itd'];
const sizingNames = ['duty', 'ua', 'u', 'area'];
const foulingNames = ['fouled_u', 'cleanliness', 'fouled_area', 'overdesign'];
const foulingBoxes = ['rf_hot', 'rf_cold', 'actual_area'];
const detailNames = ['p', 'r', 'ft', 'effectiveness', 'ntu', 'approach', 'cross', 'shells_min'];
const startCase = { h1: '35', h2: '12', c1: '5', c2: '11', lmtd: '', known: 'h1,h2,c1,c2', flow: 'counter', shells: '1', ft_min: '0.75', duty: '', ua: '', u: '', rf_hot: '', rf_cold: '', actual_area: '', units: '' };
const caseKeys = ['h1', 'h2', 'c1', 'c2', 'lmtd', 'known', 'flow', 'shells', 'ft_min', 'duty', 'ua', 'u', 'rf_hot', 'rf_cold', 'actual_area', 'units', 'precision'];
const ratingKeys = ['h1', 'c1', 'ua', 'u', 'area', 'ch', 'hot_mass_flow', 'hot_cp', 'cc', 'cold_mass_flow', 'cold_cp', 'flow', 'shells'];
// The rating window's choices: the UA or U and the area, each stream's C or its mass flow and cp.
const ratingWays = ['ua_by', 'hot_by', 'cold_by'];
const boxLabels = { duty: 'Duty Q', ua: 'UA', u: 'U', rf_hot: 'Rf hot', rf_cold: 'Rf cold', actual_area: 'Actual area' };
const boxQuantities = { h1: 'temperature', h2: 'temperature', c1: 'temperature', c2: 'temperature', lmtd: 'temperature', duty: 'duty', ua: 'ua', u: 'u', rf_hot: 'fouling', rf_cold: 'fouling', actual_area: 'area' };

const $ = (id) => document.getElementById(id);
let core = null;
let slots = [];
let arrangements = [];

function fillFields(list, names, fields, units = {}) {
  list.replaceChildren();
  for (const name of names) {
    if (!(name in fields)) continue;
    const dt = document.createElement('dt');
    dt.textContent = name;
    const dd = document.createElement('dd');
    dd.dataset.field = name;
    const text = fields[name];
    dd.textContent = text === null ? 'none' : text;
    if (text !== null && units[name]) {
      const unit = document.createElement('span');
      unit.className = 'unit';
      unit.textContent = ` ${units[name][1]}`;
      dd.append(unit);
    }
    if (typeof text === 'string' && text.startsWith('-')) dd.classList.add('negative');
    list.append(dt, dd);
  }
}

function showMessage(element, text) {
  element.textContent = text;
  element.hidden = !text;
}

// The core's answer, parsed; its refusal, if any, is shown in the message element and, where a
// form is named, marks the boxes it names there. A clean answer clears both.
function answerOf(reply, messageId, formId) {
  const answer = JSON.parse(reply);
  showMessage($(messageId), answer.error ?? '');
  if (formId) markInvalid(formId, answer.error ? answer.boxes : []);
  return answer;
}

// The case as the boxes hold it, in the request's words.
function readCase() {
  const request = {};
  for (const name of slots) request[name] = $(name).value.trim();
  request.known = slots.filter((name) => $(`${name}-known`).checked).join(',');
  for (const name of ['flow', 'shells', 'ft_min', 'duty', 'ua', 'u', ...foulingBoxes, 'units']) request[name] = $(name).value.trim();
  // Shell passes belong to the arrangements that have them; units to the one-decimal boxes.
  if ($('shells').disabled) request.shells = '1';
  if ($('units').disabled) request.units = '';
  request.precision = $('full').checked ? 'full' : 'box';
  return request;
}

function writeCase(c) {
  for (const name of slots) $(name).value = c[name] ?? '';
  const known = (c.known ?? '').split(',');
  for (const name of slots) $(`${name}-known`).checked = known.includes(name);
  for (const name of ['flow', 'shells', 'ft_min', 'duty', 'ua', 'u', ...foulingBoxes]) {
    if (c[name] !== undefined) $(name).value = c[name];
  }
  // A choice the list does not offer (a key=unit list from a case file) joins it.
  const units = c.units ?? '';
  if (![...$('units').options].some((o) => o.value === units)) $('units').add(new Option(units, units));
  $('units').value = units;
  $('full').checked = c.precision === 'full';
  syncArrangement();
}

function caseFromFragment() {
  const hash = location.hash.slice(1);
  if (!hash) return null;
  const params = new URLSearchParams(hash);
  const c = {};
  for (const [key, value] of params) {
    if (!caseKeys.includes(key)) return undefined;
    c[key] = value;
  }
  return c;
}

function syncArrangement() {
  const row = arrangements.find((a) => a.name === $('flow').value);
  $('shells').disabled = !row?.shells;
  $('flow-description').textContent = row ? row.description : '';
  $('units').disabled = $('full').checked;
  const rated = arrangements.find((a) => a.name === $('r-flow').value);
  $('r-shells').disabled = !rated?.shells;
}

// Marks the boxes a refusal is about; of the sizing or rating boxes only those that hold text.
function markInvalid(formId, names) {
  for (const input of document.querySelectorAll(`#${formId} input[type=text]`)) {
    input.removeAttribute('aria-invalid');
  }
  const boxes = names.map((name) => document.querySelector(`#${formId} [name="${name}"]`)).filter(Boolean);
  const filled = boxes.filter((box) => box.value.trim() !== '');
  for (const box of boxes.length > 1 && filled.length ? filled : boxes) box.setAttribute('aria-invalid', 'true');
}

// One pass. A refused case leaves every result as it was and says why.
function solve({ rewrite = false } = {}) {
  const request = readCase();
  const answer = answerOf(core.solve(JSON.stringify(request)), 'page-message', 'case');
  if (answer.error) return answer;
  const f = answer.fields;
  const status = $('status');
  status.textContent = f.status;
  status.style.backgroundColor = answer.colour;
  status.dataset.outcome = answer.outcome;
  $('reason').textContent = f.reason ?? '';
  const units = answer.units ?? {};
  fillFields($('differences'), differenceNames, f, units);
  fillFields($('sizing'), sizingNames, f, units);
  $('sizing-note').hidden = 'duty' in f;
  // The fouled figures, as the Exchanger panel shows them, with why one is empty.
  const fouling = answer.fouling;
  fillFields($('fouling'), fouling ? foulingNames : [], fouling?.fields ?? {}, fouling?.units ?? {});
  $('fouling-note').textContent = fouling ? fouling.why : 'Give a fouling resistance for either side (and an actual area for the overdesign) to see the exchanger fouled.';
  $('fouling-note').hidden = fouling !== null && !fouling.why;
  fillFields($('details'), detailNames, f, units);
  // The boxes' labels carry their units.
  for (const [name, quantity] of Object.entries(boxQuantities)) {
    const label = document.querySelector(`label[for="${name}"]`);
    const unit = answer.unit_labels?.[quantity];
    label.textContent = `${slotLabels[name] ?? boxLabels[name]}${unit ? ` (${unit})` : ''}`;
  }
  const body = document.querySelector('#all-fields tbody');
  body.replaceChildren();
  for (const [name, text] of Object.entries(f)) {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = name;
    const td = document.createElement('td');
    td.dataset.field = name;
    if (text === null) td.dataset.null = '';
    td.textContent = text === null ? 'none' : text;
    const unit = document.createElement('td');
    if (units[name]) {
      unit.dataset.unit = units[name][0];
      unit.textContent = units[name][1];
    }
    tr.append(th, td, unit);
    body.append(tr);
  }
  // The boxes show the pass's values as the window's do: the ones to find at once, the rest
  // when the user leaves a box.
  if (request.precision === 'box') {
    for (const name of slots) {
      const box = $(name);
      if (f[name] === undefined || box === document.activeElement) continue;
      if (rewrite || !$(`${name}-known`).checked) box.value = f[name];
    }
  }
  if (f.flow !== $('flow').value) {
    $('flow').value = f.flow;
    syncArrangement();
  }
  drawDiagram(answer.diagram, f);
  drawCharts(answer.charts);
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(readCase())) if (value !== '') params.set(key, value);
  history.replaceState(null, '', `#${params}`);
  window.kestrineLastResult = answer;
  return answer;
}

// The diagram's texts, as the picture's canvas writes them: black on their opaque box.
function textBox(scale) {
  const scratch = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  const font = `${Math.round(12 * scale)}px sans-serif`;
  return (text, red, green, blue) => {
    scratch.font = font;
    const metrics = scratch.measureText(text);
    const width = Math.ceil(metrics.width);
    const height = Math.ceil(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent);
    if (width <= 0 || height <= 0) return { width: 0, height: 0, data: [] };
    scratch.canvas.width = width;
    scratch.canvas.height = height;
    scratch.font = font;
    scratch.fillStyle = `rgb(${red}, ${green}, ${blue})`;
    scratch.fillRect(0, 0, width, height);
    scratch.fillStyle = '#000';
    scratch.textBaseline = 'alphabetic';
    scratch.fillText(text, 0, Math.round(metrics.fontBoundingBoxAscent));
    return { width, height, data: scratch.getImageData(0, 0, width, height).data };
  };
}

// The window's picture, drawn by the core's raster code at the screen's pixel ratio.
function drawDiagram(diagram, f) {
  const canvas = $('diagram');
  const context = canvas.getContext('2d');
  const scale = Math.min(4, Math.max(1, window.devicePixelRatio || 1));
  if (!diagram.ready) {
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    $('diagram-caption').textContent = 'No profiles: the pass gave no temperatures to draw.';
    canvas.setAttribute('aria-label', 'Temperature profiles: none');
    return;
  }
  const arrangement = arrangements.find((a) => a.name === f.flow)?.description ?? f.flow;
  const request = { ...diagram, t_h1: f.h1, t_h2: f.h2, t_c1: f.c1, t_c2: f.c2, arrangement };
  const picture = core.diagram(JSON.stringify(request), scale, textBox(scale));
  if (picture.width === undefined) return;
  canvas.width = picture.width;
  canvas.height = picture.height;
  context.putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
  window.kestrineLastDiagram = { width: picture.width, height: picture.height, texts: JSON.parse(picture.texts) };
  $('diagram-caption').textContent = picture.description;
  canvas.setAttribute('aria-label', `Temperature profiles: ${picture.description}`);
}

// The two charts of the pass as inline SVG, each named for a screen reader by its own
// description.
function drawCharts(charts) {
  for (const chart of charts) {
    const svg = new DOMParser().parseFromString(chart.svg, 'image/svg+xml').documentElement;
    if (svg.localName !== 'svg') continue;
    // Both charts clip to their plot: the ids are made the chart's own.
    for (const element of svg.querySelectorAll('[id]')) {
      const id = element.id;
      element.id = `${chart.name}-${id}`;
      for (const user of svg.querySelectorAll(`[clip-path="url(#${id})"]`)) user.setAttribute('clip-path', `url(#${chart.name}-${id})`);
    }
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', chart.description);
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    $(`chart-${chart.name}`).replaceChildren(document.importNode(svg, true));
    $(`chart-${chart.name}-caption`).textContent = chart.title;
  }
}

function readRating() {
  const request = {};
  for (const name of ratingKeys) request[name] = $(`r-${name}`).value.trim();
  for (const way of ratingWays) request[way] = document.querySelector(`#rating input[name="${way}"]:checked`).value;
  if ($('r-shells').disabled) request.shells = '1';
  return request;
}

// Shows the boxes of the ways chosen and hides the others.
function syncRatingWays() {
  for (const row of document.querySelectorAll('#rating [data-way]')) {
    const [way, value] = row.dataset.way.split('=');
    row.hidden = document.querySelector(`#rating input[name="${way}"]:checked`).value !== value;
  }
}

function writeRating(r) {
  for (const name of ratingKeys) $(`r-${name}`).value = r[name] ?? '';
  for (const way of ratingWays) $(`r-${way}-${r[way]}`).checked = true;
  syncRatingWays();
  syncArrangement();
}

function rate() {
  const request = readRating();
  const answer = answerOf(core.rate(JSON.stringify(request)), 'rating-message', 'rating');
  if (answer.error) return answer;
  const f = answer.fields;
  $('rating-status').textContent = f.status;
  $('rating-status').style.backgroundColor = answer.colour;
  $('rating-reason').textContent = f.reason;
  fillFields($('rating-fields'), Object.keys(f).filter((k) => k !== 'status' && k !== 'reason'), f);
  // The capacity rates that mass flows and specific heats give, as the rating computed them.
  $('r-hot-c').textContent = f.ch;
  $('r-cold-c').textContent = f.cc;
  window.kestrineLastRating = answer;
  return answer;
}

// The page's case as a case file, downloaded; refused boxes are named and nothing is saved.
function saveCase() {
  const request = { ...readCase(), rating: readRating() };
  const answer = answerOf(core.caseFile(JSON.stringify(request)), 'page-message');
  if (answer.error) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([answer.text], { type: 'application/json' }));
  link.download = 'case.json';
  link.click();
  URL.revokeObjectURL(link.href);
}

// A case file read into the boxes; a refused one is named with its member and changes nothing.
async function openCase(input) {
  const file = input.files[0];
  if (!file) return;
  const text = await file.text();
  input.value = '';
  const answer = answerOf(core.openCase(text, file.name), 'page-message');
  if (answer.error) return;
  writeCase(answer.case);
  if (answer.rating) {
    writeRating(answer.rating);
    rate();
  }
  solve({ rewrite: true });
}

function buildBoxes() {
  const holder = $('values');
  for (const name of slots) {
    const row = document.createElement('div');
    row.className = 'row';
    const label = document.createElement('label');
    label.htmlFor = name;
    label.textContent = slotLabels[name] ?? name;
    const box = document.createElement('input');
    box.type = 'text';
    box.id = name;
    box.name = name;
    box.inputMode = 'decimal';
    // The window's arrow steps, in the one-decimal display.
    box.addEventListener('keydown', (event) => {
      // The box's filter for what is typed, as the window's; a paste reaches the message.
      if ([...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey &&
          !core.typedCharAllowed(event.key.codePointAt(0))) {
        event.preventDefault();
        return;
      }
      if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
      event.preventDefault();
      box.value = core.step(box.value, event.key === 'ArrowUp', event.ctrlKey, event.shiftKey, event.altKey);
      solve({ rewrite: true });
    });
    const known = document.createElement('input');
    known.type = 'checkbox';
    known.id = `${name}-known`;
    const knownLabel = document.createElement('label');
    knownLabel.htmlFor = known.id;
    knownLabel.textContent = 'known';
    knownLabel.className = 'known';
    row.append(label, box, known, knownLabel);
    holder.append(row);
  }
}

function fillArrangements(select) {
  for (const a of arrangements) {
    const option = document.createElement('option');
    option.value = a.name;
    option.textContent = `${a.name}: ${a.description}`;
    select.append(option);
  }
}

async function start() {
  core = await KestrineCore();
  slots = JSON.parse(core.slots());
  arrangements = JSON.parse(core.arrangements());
  buildBoxes();
  fillArrangements($('flow'));
  fillArrangements($('r-flow'));
  const fromLink = caseFromFragment();
  writeCase({ ...startCase, ...(fromLink ?? {}) });
  let answer = solve({ rewrite: true });
  if (fromLink === undefined || answer.error) {
    writeCase(startCase);
    answer = solve({ rewrite: true });
    showMessage($('page-message'), "The link's fragment is not a case; the start-up case is shown.");
  }
  $('case').addEventListener('input', (event) => {
    if (event.target.id === 'flow') syncArrangement();
    solve();
  });
  $('case').addEventListener('change', () => { syncArrangement(); solve({ rewrite: true }); });
  $('case').addEventListener('submit', (event) => event.preventDefault());
  $('rating').addEventListener('input', () => { syncArrangement(); syncRatingWays(); rate(); });
  $('rating').addEventListener('submit', (event) => event.preventDefault());
  rate();
  window.addEventListener('beforeprint', () => { $('details-box').open = true; });
  $('save-case').addEventListener('click', saveCase);
  $('open-case').addEventListener('change', () => openCase($('open-case')));
  // From the start of the navigation to the first result shown: web/bench-first-result.mjs.
  performance.mark('kestrine-first-result');
  document.documentElement.dataset.ready = 'true';
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}

start().catch((error) => {
  showMessage($('page-message'), `The calculator could not start: ${error.message}`);
});
