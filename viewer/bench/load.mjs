// Load and turn times of a viewer page in headless chromium (not a test).
// Usage: node bench/load.mjs PAGE.html
import { chromium } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { findChromium, chromiumFlags } from '../tests/chromium.mjs';

const page0 = resolve(process.argv[2]);
const context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), {
  executablePath: findChromium(), headless: true, args: chromiumFlags(), chromiumSandbox: process.getuid() !== 0,
  offline: true, viewport: { width: 900, height: 700 },
});
const page = await context.newPage();
const start = Date.now();
await page.goto(pathToFileURL(page0).href);
await page.waitForFunction(() => window.quorvelReady === true, null, { timeout: 300000 });
const loaded = (Date.now() - start) / 1000;
const frames = await page.evaluate(() => {
  const t0 = performance.now();
  for (let i = 0; i < 20; ++i) window.quorvelViewer.rotate(0.05);
  return (performance.now() - t0) / 20;
});
// The turn time is that of the render calls (the GPU process may finish later).
console.log(`load ${loaded.toFixed(2)} s, turn ${frames.toFixed(1)} ms per render call (software WebGL)`);
await context.close();
