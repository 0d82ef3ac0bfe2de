// What the browser tests of grelt view's page share: Debian's headless
// Chromium started through puppeteer-core with a fresh profile, a wait for
// the page's next mesh, and the checks.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Slow machines (sanitizers, CI) get room; the C++ driver has its own
// deadline above these.
export const waitMs = 120_000;

// The browser, or exit 77 (skipped) when Chromium cannot start here. The
// caller closes it with close().
export async function launch() {
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (error) {
    console.error(`puppeteer-core is not installed (run npm ci in the source folder): ${error.message}`);
    process.exit(1);
  }
  const profile = mkdtempSync(join(tmpdir(), 'grelt-chromium-'));
  try {
    const browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      timeout: waitMs,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             `--user-data-dir=${profile}`],
    });
    return {
      browser,
      close: async () => {
        await browser.close();
        rmSync(profile, { recursive: true, force: true });
      },
    };
  } catch (error) {
    console.log(`SKIP: Chromium cannot start here: ${error.message.split('\n')[0]}`);
    rmSync(profile, { recursive: true, force: true });
    process.exit(77);
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

export const meshes = (page) => page.evaluate(() => window.greltView ? window.greltView.meshes : 0);

export const nextFrames = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Until a mesh after the count-th has been drawn and no request is under
// way, then two frames, so that it is on the canvas.
export async function waitForMeshAfter(page, count) {
  await page.waitForFunction((n) => window.greltView && window.greltView.meshes > n &&
                                    !document.getElementById('status').classList.contains('busy'),
                             { timeout: waitMs }, count);
  await nextFrames(page);
}

// A new page at 960 x 680 that notes every page error, failed request and
// refusal in problems.
export async function newPage(browser, problems) {
  const page = await browser.newPage();
  page.setDefaultTimeout(waitMs);
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()} for ${response.url()}`);
  });
  await page.setViewport({ width: 960, height: 680 });
  return page;
}

// The bytes a link of the page leads to, fetched by the page itself.
export async function linkBytes(page, id) {
  const base64 = await page.$eval(`#${id}`, async (link) => {
    const response = await fetch(link.href);
    if (!response.ok) throw new Error(`HTTP ${response.status} for ${link.href}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}
