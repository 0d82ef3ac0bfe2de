// grelt view --heightmap FILE.png in headless Chromium: the heightmap is the
// page's one shape, at its one size; the mesh is drawn; every download is
// what `grelt apply heightmap FILE.png` writes for the same settings, and
// the mesh the page makes is that PLY's (page_driver.mjs, meshAgainstPly);
// a change of settings draws anew.
//
//   node view_heightmap.mjs URL GRELT WORKDIR HEIGHTMAP.png
//
// Exit 0: passed; 1: failed; 77: Chromium cannot start here (skipped).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { check, checkDownloads, meshAgainstPly, meshes, moveAndRelease, newPage, runBrowserTest, settingsArguments,
         waitForMeshAfter } from './page_driver.mjs';

const [url, grelt, workDir, heightmap] = process.argv.slice(2);
if (!url || !grelt || !workDir || !heightmap) {
  console.error('usage: node view_heightmap.mjs URL GRELT WORKDIR HEIGHTMAP.png');
  process.exit(2);
}

await runBrowserTest(async (browser) => {
  const problems = [];
  const page = await newPage(browser, problems);
  await page.goto(url, { waitUntil: 'load' });
  await waitForMeshAfter(page, 0);
  const shapes = await page.$$eval('input[name="shape"]', (radios) => radios.map((r) => r.value));
  check(JSON.stringify(shapes) === '["heightmap"]', `the shapes offered are not the heightmap alone: ${shapes}`);
  const size = await page.evaluate(() => ({
    u: document.getElementById('numU').value, v: document.getElementById('numV').value,
    fixed: document.getElementById('numU').readOnly && document.getElementById('numV').readOnly,
  }));
  check(size.fixed, 'the heightmap\'s size can be edited');
  const status = await page.$eval('#status', (element) => element.textContent);
  check(status.startsWith(`heightmap ${size.u} x ${size.v} from ${heightmap}`), `not the heightmap's mesh: ${status}`);

  // A change of settings: a new mesh, and the downloads are grelt apply's.
  await moveAndRelease(page, 'height', [60]);
  const href = await page.$eval('#saveObj', (link) => link.href);
  check(new URL(href).searchParams.get('height') === '60', `the downloads do not follow the settings: ${href}`);
  await checkDownloads(page, grelt, ['apply', 'heightmap', heightmap, ...settingsArguments(href)], workDir);
  const found = await meshAgainstPly(page, readFileSync(join(workDir, 'apply.ply')));
  check(found.colours <= 1e-4 * found.vertices, `${found.colours} of ${found.vertices} vertices differ in colour`);
  check(problems.length === 0, problems.join('\n'));
  console.log(`heightmap page passed: ${await meshes(page)} meshes drawn`);
});
