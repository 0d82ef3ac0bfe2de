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

// The vertices of a binary PLY as grelt writes it: per vertex float32 x y z,
// nx ny nz, s t, then uint8 r g b.
export function plyVertices(bytes) {
  const end = bytes.indexOf('end_header\n') + 'end_header\n'.length;
  const count = Number(/element vertex (\d+)/.exec(bytes.subarray(0, end).toString('latin1'))[1]);
  const positions = new Float32Array(3 * count), normals = new Float32Array(3 * count);
  const colours = new Uint8Array(3 * count);
  for (let vertex = 0, at = end; vertex < count; vertex++, at += 35)
    for (let c = 0; c < 3; c++) {
      positions[3 * vertex + c] = bytes.readFloatLE(at + 4 * c);
      normals[3 * vertex + c] = bytes.readFloatLE(at + 12 + 4 * c);
      colours[3 * vertex + c] = bytes[at + 32 + c];
    }
  return { count, positions, normals, colours };
}

// The distance from a float32 value to the next one away from zero.
function floatStep(value) {
  const single = new Float32Array([Math.abs(value)]);
  const bits = new Uint32Array(single.buffer);
  const magnitude = single[0];
  bits[0] += 1;
  return single[0] - magnitude;
}

// The mesh on the page against grelt's (the PLY grelt apply writes):
// each position coordinate within one float32 step of grelt's or, near
// zero, within 1e-6 of the mesh's largest coordinate; each normal within
// 0.05 degrees; colours within 1 in a channel. Returns the counts the
// caller holds to its bounds: coordinates that needed the near-zero rule,
// the largest normal angle, and vertices whose colour differs.
export async function meshAgainstPly(page, ply) {
  const expected = plyVertices(ply);
  const shown = await page.evaluate(() => {
    const arrays = window.greltView.meshArrays();
    return { positions: Array.from(arrays.positions), normals: Array.from(arrays.normals),
             colours: Array.from(arrays.colours) };
  });
  check(shown.positions.length === expected.positions.length,
        `the page has ${shown.positions.length / 3} vertices, grelt's mesh ${expected.count}`);
  let largest = 0;
  for (const value of expected.positions) largest = Math.max(largest, Math.abs(value));
  const found = { vertices: expected.count, nearZero: 0, largestAngle: 0, colours: 0 };
  for (let i = 0; i < expected.positions.length; i++) {
    const page = shown.positions[i], grelt = expected.positions[i];
    const apart = Math.abs(page - grelt);
    if (apart <= floatStep(grelt)) continue;
    check(apart <= 1e-6 * largest, `coordinate ${i % 3} of vertex ${Math.floor(i / 3)}: ${page} on the page, ${grelt} in grelt's mesh`);
    found.nearZero++;
  }
  for (let i = 0; i < expected.normals.length; i += 3) {
    const a = shown.normals.slice(i, i + 3), b = expected.normals.slice(i, i + 3);
    const dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const lengths = Math.hypot(...a) * Math.hypot(...b);
    if (lengths === 0) {
      check(Math.hypot(...a) === Math.hypot(...b), `vertex ${i / 3}: a zero normal on one side only`);
      continue;
    }
    const angle = Math.acos(Math.min(1, Math.max(-1, dot / lengths))) * 180 / Math.PI;
    found.largestAngle = Math.max(found.largestAngle, angle);
  }
  check(found.largestAngle <= 0.05, `a normal ${found.largestAngle.toFixed(4)} degrees from grelt's`);
  for (let i = 0; i < expected.colours.length; i += 3) {
    let differs = false;
    for (let c = 0; c < 3; c++) {
      const apart = Math.abs(shown.colours[i + c] - expected.colours[i + c]);
      check(apart <= 1, `vertex ${i / 3}'s colour is ${apart} from grelt's in a channel`);
      differs ||= apart !== 0;
    }
    if (differs) found.colours++;
  }
  return found;
}
