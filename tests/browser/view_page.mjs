// grelt view's page in headless Chromium: waits for the first mesh, moves the
// Height slider with the mouse, checks that a new mesh arrived and the
// picture changed, that quick changes end on the latest one, that ticking
// Seamless brings a seamless mesh, that the address brings the same relief
// back in a fresh page, that an empty seed is drawn and shown, that Reset
// view undoes an orbit, that the whole panel fits 800 x 600, that a bad
// value gets the page's words, that every download is what grelt apply
// writes, that Back and Forward step through released changes, that the
// camera is in the address, and saves a screenshot (and one at 800 x 600
// beside it).
//
//   node view_page.mjs URL SCREENSHOT.png GRELT WORKDIR
//
// Exit 0: passed; 1: failed; 77: Chromium cannot start here (skipped).
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { check, checkDownloads, linkBytes, meshes, moveAndRelease, newPage, nextFrames, runBrowserTest,
         settingsArguments, waitForMeshAfter } from './page_driver.mjs';

const [url, screenshotPath, grelt, workDir] = process.argv.slice(2);
if (!url || !screenshotPath || !grelt || !workDir) {
  console.error('usage: node view_page.mjs URL SCREENSHOT.png GRELT WORKDIR');
  process.exit(2);
}

// The page's downloads against grelt apply for the settings shown; the
// settings file, handed to grelt apply, gives the same mesh.
async function checkPageDownloads(page) {
  const href = await page.$eval('#saveObj', (link) => link.href);
  const params = new URL(href).searchParams;
  const grid = [params.get('shape'), '--size', params.get('size')];
  await checkDownloads(page, grelt, ['apply', ...grid, ...settingsArguments(href)], workDir);
  const settings = join(workDir, 'page.ini');
  writeFileSync(settings, await linkBytes(page, 'saveSettings'));
  execFileSync(grelt, ['apply', ...grid, '--settings', settings, '--obj', join(workDir, 'from-settings.obj')],
               { stdio: 'pipe' });
  check(readFileSync(join(workDir, 'from-settings.obj')).equals(readFileSync(join(workDir, 'apply.obj'))),
        'the settings file does not give the mesh shown');
}

const statusOf = (page) => page.$eval('#status', (element) => element.textContent);

// Back or Forward: the controls of that entry, and its mesh.
async function step(page, direction) {
  const count = await meshes(page);
  await page.evaluate((direction) => (direction < 0 ? history.back() : history.forward()), direction);
  await waitForMeshAfter(page, count);
}

await runBrowserTest(async (browser) => {
  const problems = [];
  const page = await newPage(browser, problems);
  await page.goto(url, { waitUntil: 'load' });

  await waitForMeshAfter(page, 0);
  const start = Number(await page.$eval('#height', (input) => input.value));
  check(start === 24, `the page does not start at the demo's height 24: ${start}`);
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
  for (const id of ['saveSettings', 'saveObj', 'savePly', 'saveStl', 'saveGlb', 'savePicture', 'saveDisplacement']) {
    const href = await page.$eval(`#${id}`, (link) => link.getAttribute('href'));
    check(href.includes('seamless=1'), `the ${id} link does not ask for the seamless mode: ${href}`);
  }

  // The address holds every setting: opened afresh (a reload, a shared
  // link), it brings back the same controls and the same picture.
  const address = new URL(page.url());
  const seed = await page.$eval('#seed', (input) => input.value);
  for (const [name, value] of [['height', String(height)], ['scale', '9'], ['seamless', '1'], ['seed', seed],
                               ['shape', 'sphere']])
    check(address.searchParams.get(name) === value,
          `the address does not hold ${name}=${value}: ${address.search}`);
  const controls = (p) => p.evaluate(() => ({
    shape: document.querySelector('input[name="shape"]:checked').value,
    size: `${document.getElementById('numU').value}x${document.getElementById('numV').value}`,
    values: ['height', 'offset', 'scale', 'persistence', 'seed'].map((id) => document.getElementById(id).value),
    seamless: document.getElementById('seamless').checked,
    shown: document.getElementById('status').textContent.split('\n').slice(0, 2).join('\n'),
  }));
  const settingsShown = await controls(page);
  const picture = await canvas.screenshot();
  const shared = await newPage(browser, []);
  await shared.goto(address.href, { waitUntil: 'load' });
  await waitForMeshAfter(shared, 0);
  const settingsBack = await controls(shared);
  check(JSON.stringify(settingsBack) === JSON.stringify(settingsShown),
        `the address did not bring the same settings back:\n${JSON.stringify(settingsShown)}\n${JSON.stringify(settingsBack)}`);
  check(picture.equals(await (await shared.$('#view canvas')).screenshot()),
        'the address did not bring the same picture back');

  // An empty seed: the server draws one, the page shows it and keeps it.
  const emptied = await meshes(shared);
  await shared.evaluate(() => {
    const input = document.getElementById('seed');
    input.value = '';
    input.dispatchEvent(new Event('input'));
  });
  await waitForMeshAfter(shared, emptied);
  const drawn = await shared.$eval('#seed', (input) => input.value);
  check(/^\d+$/.test(drawn), `no drawn seed shown: '${drawn}'`);
  check(new URL(shared.url()).searchParams.get('seed') === drawn, `the address lacks the drawn seed: ${shared.url()}`);
  const drawnStatus = await shared.$eval('#status', (element) => element.textContent);
  check(drawnStatus.includes(`seed ${drawn},`) && drawnStatus.includes(`seed drawn: ${drawn},`), `the status does not name the drawn seed: ${drawnStatus}`);

  // What the address holds that a control cannot show is named, and the
  // rest is taken.
  await shared.goto(`${address.origin}/?shape=torus&height=500&scale=7&seamless=yes`, { waitUntil: 'load' });
  await waitForMeshAfter(shared, 0);
  const partly = await controls(shared);
  check(partly.shape === 'torus' && partly.values[0] === '24' && partly.values[2] === '7' && !partly.seamless,
        `the address was not taken as far as it could be: ${JSON.stringify(partly)}`);
  const named = await shared.$eval('#status', (element) => element.textContent);
  check(named.startsWith('Not taken from the address: height=500, seamless=yes'), `not named: ${named}`);
  // A torus whose hole fills: grelt apply's warning, in the page.
  await shared.goto(`${address.origin}/?shape=torus&height=102&seed=2`, { waitUntil: 'load' });
  await waitForMeshAfter(shared, 0);
  const warned = await shared.$eval('#status', (element) => `${element.className}: ${element.textContent}`);
  check(/^warning: warning: \d+ of 6321 movable points reach or pass the torus's axis/.test(warned),
        `the collapse is not shown: ${warned}`);
  await shared.close();
  await page.bringToFront();  // a page out of view draws no frames

  // Every download is what grelt apply writes for the settings shown.
  await checkPageDownloads(page);

  // Back and Forward step through the controls as released, each with its
  // mesh; a slider's whole move is one step.
  const entries = await page.evaluate(() => history.length);
  const offsetBefore = await page.$eval('#offset', (input) => input.value);
  await moveAndRelease(page, 'scale', [5, 4]);
  await moveAndRelease(page, 'offset', [3, 6, 10]);
  check(await page.evaluate(() => history.length) === entries + 2,
        `two releases did not make two history entries: ${entries} then ${await page.evaluate(() => history.length)}`);
  check((await statusOf(page)).includes('offset 10, scale 4,'), `not the last change: ${await statusOf(page)}`);
  await step(page, -1);
  check(await page.$eval('#offset', (input) => input.value) === offsetBefore &&
        (await statusOf(page)).includes(`offset ${offsetBefore}, scale 4,`), `Back did not undo the offset: ${await statusOf(page)}`);
  await step(page, -1);
  check((await statusOf(page)).includes('scale 9,') && await page.$eval('#scale', (input) => input.value) === '9',
        `Back did not undo the scale: ${await statusOf(page)}`);
  check(picture.equals(await canvas.screenshot()), 'Back to the first settings did not bring their picture back');
  await step(page, 1);
  await step(page, 1);
  check((await statusOf(page)).includes('offset 10, scale 4,'), `Forward did not redo both: ${await statusOf(page)}`);


  // Reset view: an orbit with the mouse moves the camera; the button brings
  // the first view back, to the pixel.
  // The button lies over the view, and a click leaves it drawn otherwise:
  // the pictures compared are taken without it.
  const viewPicture = async () => {
    await page.$eval('#resetView', (button) => { button.style.visibility = 'hidden'; });
    const shot = await canvas.screenshot();
    await page.$eval('#resetView', (button) => { button.style.visibility = ''; });
    return shot;
  };
  const firstView = await page.evaluate(() => window.greltView.camera());
  const unmoved = await viewPicture();
  const area = await canvas.boundingBox();
  await page.mouse.move(area.x + area.width / 2, area.y + area.height / 2);
  await page.mouse.down();
  await page.mouse.move(area.x + area.width / 2 + 120, area.y + area.height / 2 + 40, { steps: 6 });
  await page.mouse.up();
  const orbited = await page.evaluate(() => window.greltView.camera());
  check(JSON.stringify(orbited) !== JSON.stringify(firstView), 'dragging on the view did not turn it');
  // The camera is in the address: the same view in a fresh page.
  const view = new URL(page.url()).searchParams.get('view');
  check(view && view.split(',').length === 6, `the address holds no camera: ${page.url()}`);
  const again = await newPage(browser, problems);
  await again.goto(page.url(), { waitUntil: 'load' });
  await waitForMeshAfter(again, 0);
  const reopened = await again.evaluate(() => window.greltView.camera());
  check(reopened.every((value, at) => Math.abs(value - orbited[at]) < 1e-3),
        `the address did not bring the camera back: ${JSON.stringify(orbited)} vs ${JSON.stringify(reopened)}`);
  await again.close();
  await page.bringToFront();
  check(!unmoved.equals(await viewPicture()), 'the picture did not turn');
  await page.click('#resetView');
  await nextFrames(page);
  check(JSON.stringify(await page.evaluate(() => window.greltView.camera())) === JSON.stringify(firstView),
        `Reset view did not bring the camera back: ${JSON.stringify(await page.evaluate(() => window.greltView.camera()))} vs ${JSON.stringify(firstView)}`);
  check(unmoved.equals(await viewPicture()), 'Reset view did not bring the first picture back');

  // 800 x 600: every control, the downloads and the status in view, and
  // nothing of the panel below the fold.
  await page.setViewport({ width: 800, height: 600 });
  await nextFrames(page);
  const outside = await page.evaluate(() => {
    const panel = document.getElementById('panel');
    const wanted = [...panel.querySelectorAll('input, button, a, #status'), document.getElementById('resetView'),
                    document.getElementById('legend')];
    const out = wanted.filter((element) => {
      const box = element.getBoundingClientRect();
      return box.bottom > window.innerHeight || box.right > window.innerWidth || box.height === 0;
    }).map((element) => element.id || element.textContent);
    if (panel.scrollHeight > panel.clientHeight) out.push(`the panel scrolls (${panel.scrollHeight} > ${panel.clientHeight})`);
    return out;
  });
  check(outside.length === 0, `out of view at 800 x 600: ${outside.join(', ')}`);
  await page.screenshot({ path: screenshotPath.replace(/\.png$/, '-800x600.png') });
  await page.setViewport({ width: 960, height: 680 });

  check(problems.length === 0, problems.join('\n'));
  await page.screenshot({ path: screenshotPath });

  // A bad value: the server's message in the page's own words.
  const refused = await meshes(page);
  await page.evaluate(() => {
    const input = document.getElementById('numU');
    input.value = '300';
    input.dispatchEvent(new Event('input'));
  });
  await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
  const message = await page.$eval('#status', (element) => element.textContent);
  check(message.startsWith('Size must be a whole number from 2 to 257'), `not the page's words: ${message}`);
  check(await meshes(page) === refused, 'a refused value drew a mesh');
  console.log(`page passed: ${await meshes(page)} meshes drawn, screenshot ${screenshotPath}`);
});
