// grelt view's page in headless Chromium: waits for the first mesh, moves the
// Height slider with the mouse, checks that a new mesh arrived and the
// picture changed, that quick changes end on the latest one, that ticking
// Seamless brings a seamless mesh, and saves a screenshot.
//
//   node view_page.mjs URL SCREENSHOT.png
//
// Exit 0: passed; 1: failed; 77: Chromium cannot start here (skipped).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, screenshotPath] = process.argv.slice(2);
if (!url || !screenshotPath) {
  console.error('usage: node view_page.mjs URL SCREENSHOT.png');
  process.exit(2);
}

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (error) {
  console.error(`puppeteer-core is not installed (run npm ci in the source folder): ${error.message}`);
  process.exit(1);
}

// Slow machines (sanitizers, CI) get room; the C++ driver has its own
// deadline above these.
const waitMs = 120_000;
const profile = mkdtempSync(join(tmpdir(), 'grelt-chromium-'));
let browser;
try {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    timeout: waitMs,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           `--user-data-dir=${profile}`],
  });
} catch (error) {
  console.log(`SKIP: Chromium cannot start here: ${error.message.split('\n')[0]}`);
  rmSync(profile, { recursive: true, force: true });
  process.exit(77);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const meshes = (page) => page.evaluate(() => window.greltView ? window.greltView.meshes : 0);

async function waitForMeshAfter(page, count) {
  await page.waitForFunction((n) => window.greltView && window.greltView.meshes > n &&
                                    !document.getElementById('status').classList.contains('busy'),
                             { timeout: waitMs }, count);
  // Two frames, so that the new mesh is on the canvas.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

let failed = false;
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(waitMs);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()} for ${response.url()}`);
  });
  await page.setViewport({ width: 960, height: 680 });
  await page.goto(url, { waitUntil: 'load' });

  await waitForMeshAfter(page, 0);
  const canvas = await page.$('#view canvas');
  check(canvas, 'no canvas on the page');
  const before = await canvas.screenshot();
  const ticks = await page.$$eval('#ticks span', (spans) => spans.map((s) => s.textContent));
  check(ticks.length >= 2 && ticks.every((t) => Number.isFinite(Number(t))),
        `the legend has no numbers: ${JSON.stringify(ticks)}`);

  // Drag the Height slider to about a third of its range with the mouse.
  const slider = await page.$('#height');
  const box = await slider.boundingBox();
  const count = await meshes(page);
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.35, box.y + box.height / 2, { steps: 8 });
  await page.mouse.up();
  const height = Number(await page.$eval('#height', (input) => input.value));
  check(height > 20, `the slider did not move: height ${height}`);
  await waitForMeshAfter(page, count);
  const after = await canvas.screenshot();
  check(!before.equals(after), 'the picture did not change after moving the Height slider');
  const status = await page.$eval('#status', (element) => element.textContent);
  check(status.includes(`height ${height},`), `the mesh shown is not for height ${height}: ${status}`);

  // Quick changes while requests are in flight: the page ends on the last.
  const quick = await meshes(page);
  await page.evaluate(() => {
    const input = document.getElementById('scale');
    for (const value of [3, 7, 11, 5, 9]) {
      input.value = value;
      input.dispatchEvent(new Event('input'));
    }
  });
  await waitForMeshAfter(page, quick);
  const last = await page.$eval('#status', (element) => element.textContent);
  check(last.includes('scale 9,'), `the page did not end on the latest change: ${last}`);

  // Tick the Seamless box: a new mesh arrives in that mode, and the
  // downloads carry it.
  const plain = await canvas.screenshot();
  const ticked = await meshes(page);
  await page.click('#seamless');
  check(await page.$eval('#seamless', (box) => box.checked), 'the Seamless box did not tick');
  await waitForMeshAfter(page, ticked);
  const seamless = await page.$eval('#status', (element) => element.textContent);
  check(seamless.includes(', seamless'), `the mesh shown is not the seamless one: ${seamless}`);
  check(!plain.equals(await canvas.screenshot()), 'the picture did not change in the seamless mode');
  for (const id of ['saveSettings', 'saveObj', 'saveGlb']) {
    const href = await page.$eval(`#${id}`, (link) => link.getAttribute('href'));
    check(href.includes('seamless=1'), `the ${id} link does not ask for the seamless mode: ${href}`);
  }

  check(problems.length === 0, problems.join('\n'));
  await page.screenshot({ path: screenshotPath });
  console.log(`page passed: ${await meshes(page)} meshes drawn, screenshot ${screenshotPath}`);
} catch (error) {
  failed = true;
  console.error(`FAIL: ${error.message}`);
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
