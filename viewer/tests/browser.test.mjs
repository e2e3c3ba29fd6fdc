// The viewer pages in a real browser: Debian's chromium, headless, with the
// network off. Pages are written by the quorvel command (QUORVEL_BIN, default
// ../build/quorvel) for bundled examples; each must draw, show each region
// where its projection lies, turn, and log no error.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, copyFileSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { findChromium, chromiumFlags } from './chromium.mjs';
import { convexHullArea, hueOf } from './pixels.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The repository; QUORVEL_SOURCE_DIR names it when the tests run from a copy.
const root = resolve(process.env.QUORVEL_SOURCE_DIR || join(here, '..', '..'));
const quorvel = resolve(process.env.QUORVEL_BIN || join(root, 'build', 'quorvel'));
const examples = join(root, 'examples');
const work = mkdtempSync(join(tmpdir(), 'quorvel-viewer-'));
const VIEWPORT = { width: 900, height: 700 };

let context;

before(async () => {
  context = await chromium.launchPersistentContext(mkdtempSync(join(work, 'profile-')), {
    executablePath: findChromium(),
    headless: true,
    args: chromiumFlags(),
    chromiumSandbox: process.getuid() !== 0,
    offline: true,
    viewport: VIEWPORT,
    deviceScaleFactor: 1,
    acceptDownloads: true,
  });
});

after(async () => {
  if (context) await context.close();
  rmSync(work, { recursive: true, force: true });
});

function run(...args) {
  return execFileSync(quorvel, args, { encoding: 'utf8' });
}

// Opens a page and records its errors and every request that would leave the disk.
async function open(file) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file:') || url.startsWith('data:')) return route.continue();
    problems.push(`network request: ${url}`);
    return route.abort();
  });
  await page.goto(pathToFileURL(file).href);
  await page.waitForFunction(() => window.quorvelReady === true, null, { timeout: 120000 });
  return { page, problems };
}

// Pixel counts of a screenshot, read back through the browser's own PNG decoder.
async function pixelsOf(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context2d = canvas.getContext('2d');
    context2d.drawImage(image, 0, 0);
    const bytes = context2d.getImageData(0, 0, image.width, image.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, png.toString('base64')).then((raw) => Buffer.from(raw, 'base64'));
}

// Non-white pixels, and those of the hue of `colour` (within 15 degrees, not grey).
function countPixels(rgba, colour) {
  const target = colour ? hueOf(parseInt(colour.slice(1, 3), 16), parseInt(colour.slice(3, 5), 16),
    parseInt(colour.slice(5, 7), 16)).hue : 0;
  let inked = 0;
  let hued = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    const [r, g, b] = [rgba[i], rgba[i + 1], rgba[i + 2]];
    if (r > 250 && g > 250 && b > 250) continue;
    ++inked;
    if (!colour) continue;
    const { hue, saturation } = hueOf(r, g, b);
    const distance = Math.min(Math.abs(hue - target), 360 - Math.abs(hue - target));
    if (saturation > 0.06 && distance < 15) ++hued;
  }
  return { inked, hued, total: rgba.length / 4 };
}

async function screenshotOf(page) {
  return pixelsOf(page, await page.screenshot({ type: 'png' }));
}

// Switches through the legend's boxes: only region `index` (or all) shown.
async function showOnly(page, index) {
  const boxes = page.locator('#quorvel-legend input[type=checkbox]');
  const count = await boxes.count();
  for (let i = 0; i < count; ++i) {
    const wanted = index === 'all' || i === index;
    if ((await boxes.nth(i).isChecked()) !== wanted) await boxes.nth(i).click();
  }
}

// Each region alone covers the area of its projection's hull; the nested
// regions shrink with alpha; the whole view is drawn, and differs once turned.
async function checkPage(file, { regions, turns, saves = false }) {
  const step = (what) => { if (process.env.QUORVEL_TEST_STEPS) console.error(`${file}: ${what}`); };
  const { page, problems } = await open(file);
  step('drawn');
  const state = await page.evaluate(() => ({ count: window.quorvelViewer.regionCount, colours: window.quorvelViewer.colours }));
  assert.equal(state.count, regions);

  const covered = [];
  for (let i = 0; i < regions; ++i) {
    await showOnly(page, i);
    await page.evaluate(() => { document.getElementById('quorvel-legend').style.visibility = 'hidden'; });
    const hull = convexHullArea(await page.evaluate((k) => window.quorvelViewer.projectedCorners(k), i));
    const pixels = countPixels(await screenshotOf(page), state.colours[i]);
    await page.evaluate(() => { document.getElementById('quorvel-legend').style.visibility = 'visible'; });
    assert.ok(hull > 2000, `region ${i}: projection of only ${hull} pixels`);
    const ratio = pixels.hued / hull;
    assert.ok(ratio > 0.85 && ratio < 1.15, `region ${i}: ${pixels.hued} pixels of its colour for a projection of ${Math.round(hull)}`);
    covered.push(pixels.hued);
    step(`region ${i}: ${pixels.hued} pixels, hull ${Math.round(hull)}`);
  }
  for (let i = 1; i < regions; ++i) assert.ok(covered[i] < covered[i - 1], `region ${i} is not inside region ${i - 1}: ${covered}`);

  await showOnly(page, 'all');
  const first = await screenshotOf(page);
  const whole = countPixels(first, state.colours[0]);
  assert.ok(whole.inked > 0.03 * whole.total, `only ${whole.inked} pixels drawn`);
  // The ring of the outermost region outside the next one keeps its own colour.
  const ring = covered[0] - (regions > 1 ? covered[1] : 0);
  assert.ok(whole.hued > 0.7 * ring, `with all regions shown, ${whole.hued} pixels of the outermost colour for its ring of ${ring}`);

  if (turns) {
    await page.evaluate(() => window.quorvelViewer.rotate(0.9));
    const second = await screenshotOf(page);
    let changed = 0;
    for (let i = 0; i < first.length; i += 4) {
      if (Math.abs(first[i] - second[i]) + Math.abs(first[i + 1] - second[i + 1]) + Math.abs(first[i + 2] - second[i + 2]) > 30) ++changed;
    }
    assert.ok(changed > 0.01 * whole.total, `a turn changed only ${changed} pixels`);
  }

  step('turned');
  // The PNG button hands over a PNG of the view. (Chromium holds back a
  // third download from file: pages, so two tests check it.)
  if (saves) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#quorvel-save')]);
    const saved = readFileSync(await download.path());
    assert.deepEqual([...saved.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(saved.length > 5000);
  }

  assert.deepEqual(problems, []);
  return page;
}

test('a 3D page of quorvel region: nested regions, turned', async () => {
  const file = join(work, 'cloud_3d.html');
  run('region', join(examples, 'cloud_3d.csv'), '--notion', 'zonoid', '--alpha', '0.1,0.3,0.6',
    '--out', join(work, 'cloud_3d'), '--html', file, '-q');
  const page = await checkPage(file, { regions: 3, turns: true, saves: true });
  // Axis labels carry the column names.
  const columns = await page.evaluate(() => JSON.parse(document.getElementById('quorvel-data').textContent).columns);
  assert.deepEqual(columns, ['sepal', 'petal', 'stem']);
  if (process.env.QUORVEL_SCREENSHOT) {
    // The picture of the README: the first view, before the turn.
    await page.evaluate(() => window.quorvelViewer.rotate(-0.9));
    await page.screenshot({ path: process.env.QUORVEL_SCREENSHOT });
  }
  await page.close();
});

test('a 2D page of quorvel region: nested polygons', async () => {
  const file = join(work, 'zonoid_2d.html');
  run('region', join(examples, 'zonoid_2d.csv'), '--notion', 'zonoid', '--alpha', '0.1,0.3,0.6',
    '--out', join(work, 'zonoid_2d'), '--html', file, '-q');
  const page = await checkPage(file, { regions: 3, turns: false, saves: true });
  await page.close();
});

test('a page whose column names hold <!--, <script and </script still draws', async () => {
  const names = ['<!--<script>x', '</script><!--y'];
  const rows = readFileSync(join(examples, 'zonoid_2d.csv'), 'utf8').split('\n').slice(1).join('\n');
  const csv = join(work, 'odd.csv');
  writeFileSync(csv, `${names.join(',')}\n${rows}`);
  const file = join(work, 'odd.html');
  run('region', csv, '--notion', 'zonoid', '--alpha', '0.3', '--out', join(work, 'odd'), '--html', file, '-q');
  const page = await checkPage(file, { regions: 1, turns: false });
  const columns = await page.evaluate(() => JSON.parse(document.getElementById('quorvel-data').textContent).columns);
  assert.deepEqual(columns, names);
  await page.close();
});

test('quorvel view on the files of quorvel run', async () => {
  const directory = mkdtempSync(join(work, 'run-'));
  copyFileSync(join(examples, 'zonoid_3d.dat'), join(directory, 'zonoid_3d.dat'));
  run('run', join(directory, 'zonoid_3d.dat'), '-q');
  run('view', directory, '-q');
  const page = await checkPage(join(directory, 'view.html'), { regions: 1, turns: true });
  const legend = await page.locator('#quorvel-legend').innerText();
  assert.match(legend, /alpha = 0\.3/);
  assert.match(legend, /zonoid/);
  await page.close();
});

test('quorvel view on the alpha_* directories of quorvel region', async () => {
  const out = join(work, 'cloud_3d_view');
  run('region', join(examples, 'cloud_3d.csv'), '--notion', 'zonoid', '--alpha', '0.05,0.2', '--out', out, '-q');
  run('view', out, '--html', join(work, 'ech.html'), '-q');
  const page = await checkPage(join(work, 'ech.html'), { regions: 2, turns: true });
  await page.close();
});

// Horizontal and vertical extent, in CSS pixels, of region `index` on screen.
async function extentOf(page, index) {
  const corners = await page.evaluate((k) => window.quorvelViewer.projectedCorners(k), index);
  const xs = corners.map((c) => c[0]);
  const ys = corners.map((c) => c[1]);
  return { width: Math.max(...xs) - Math.min(...xs), height: Math.max(...ys) - Math.min(...ys) };
}

test('axes of ranges 28 and 640 each fill the view, and one scale is a button away', async () => {
  // Latitudes and depths, as in a table of earthquakes.
  let csv = 'lat,depth\n';
  let state = 7;
  const next = () => { state = (state * 1103515245 + 12345) % 2147483648; return state / 2147483648; };
  for (let i = 0; i < 80; ++i) csv += `${(-38 + 28 * next()).toFixed(2)},${(40 + 640 * next()).toFixed(0)}\n`;
  const table = join(work, 'quakes.csv');
  writeFileSync(table, csv);
  const file = join(work, 'quakes.html');
  run('region', table, '--notion', 'zonoid', '--alpha', '0.1,0.4', '--out', join(work, 'quakes'), '--html', file, '-q');
  const page = await checkPage(file, { regions: 2, turns: false });
  const side = Math.min(VIEWPORT.width, VIEWPORT.height);
  const scaled = await extentOf(page, 0);
  assert.ok(scaled.width > 0.3 * side && scaled.height > 0.3 * side, `region 0 spans ${JSON.stringify(scaled)}`);
  await page.click('#quorvel-scales');
  const equal = await extentOf(page, 0);
  assert.ok(equal.width < 0.1 * equal.height, `with one scale, region 0 spans ${JSON.stringify(equal)}`);
  await page.click('#quorvel-scales');
  assert.ok((await extentOf(page, 0)).width > 0.3 * side);
  await page.close();
});
