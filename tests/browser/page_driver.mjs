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
// caller closes it with close(). watchNetwork: false leaves the DevTools
// network log off, as a user's browser has it: with it on, Chromium keeps a
// copy of every answer's body for the log, which slows a 1.8 MB answer's way
// into the page by 20-25 ms; the tests want the log (failed requests and
// refusals), a timing does not.
export async function launch({ watchNetwork = true } = {}) {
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
      networkEnabled: watchNetwork,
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

// A slider moved through values and released at the last: a mesh for the
// last, and one history entry for the whole move.
export async function moveAndRelease(page, id, values) {
  const count = await meshes(page);
  await page.evaluate((id, values) => {
    const input = document.getElementById(id);
    for (const value of values) {
      input.value = value;
      input.dispatchEvent(new Event('input'));
    }
    input.dispatchEvent(new Event('change'));
  }, id, values);
  await waitForMeshAfter(page, count);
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

// Runs Test(browser) and exits: 0 when it passed, 1 when it threw (its
// message on stderr), 77 when Chromium cannot start here.
export async function runBrowserTest(test) {
  const { browser, close } = await launch();
  let failed = false;
  try {
    await test(browser);
  } catch (error) {
    failed = true;
    console.error(`FAIL: ${error.message}`);
  } finally {
    await close();
  }
  process.exit(failed ? 1 : 0);
}

// Every file grelt apply writes, as the page offers it: the link's id, the
// option, and the name it is written under in the test's folder.
export const downloadFiles = [['saveObj', '--obj', 'apply.obj'], ['savePly', '--ply', 'apply.ply'],
                              ['saveStl', '--stl', 'apply.stl'], ['saveGlb', '--glb', 'apply.glb'],
                              ['savePicture', '--png', 'apply.png'],
                              ['saveDisplacement', '--displacement-png', 'apply-displacement.png']];

// Runs grelt with Words (an apply of the page's settings) and every file
// option, then holds each download of the page to its file, byte for byte.
export async function checkDownloads(page, grelt, words, workDir) {
  const { execFileSync } = await import('node:child_process');
  const { readFileSync } = await import('node:fs');
  const { join } = await import('node:path');
  const all = [...words];
  for (const [, option, name] of downloadFiles) all.push(option, join(workDir, name));
  execFileSync(grelt, all, { stdio: 'pipe' });
  for (const [id, option, name] of downloadFiles)
    check((await linkBytes(page, id)).equals(readFileSync(join(workDir, name))),
          `the ${id} download differs from grelt ${words[0]} ${option}`);
}

// The settings of a link's query as grelt apply takes them, after Grid (the
// shape and size, or the heightmap).
export function settingsArguments(href) {
  const params = new URL(href).searchParams;
  const words = [];
  for (const name of ['height', 'offset', 'scale', 'persistence', 'seed']) words.push(`--${name}`, params.get(name));
  if (params.get('seamless') === '1') words.push('--seamless');
  return words;
}
