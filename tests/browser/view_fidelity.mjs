// The page's mesh against grelt apply's, in headless Chromium: for every
// shape at its least size, an odd size and 257 x 257, in the default and
// the seamless mode, the mesh the page makes from the grid it keeps and a
// change's displacements is held to the PLY grelt apply writes for the same
// settings (page_driver.mjs, meshAgainstPly): positions within one float32
// step (near zero, 1e-6 of the largest coordinate), normals within 0.05
// degrees, colours within 1 in a channel on at most 0.01 % of the vertices
// of all the meshes together.
//
//   node view_fidelity.mjs URL GRELT WORKDIR
//
// Exit 0: passed; 1: failed; 77: Chromium cannot start here (skipped).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { check, meshAgainstPly, newPage, runBrowserTest, waitForMeshAfter } from './page_driver.mjs';

const [url, grelt, workDir] = process.argv.slice(2);
if (!url || !grelt || !workDir) {
  console.error('usage: node view_fidelity.mjs URL GRELT WORKDIR');
  process.exit(2);
}

// Strong settings, so that points cross zero and move far.
const settings = { height: 100, offset: -40, scale: 3, persistence: '0.55', seed: 7 };

await runBrowserTest(async (browser) => {
  const problems = [];
  const page = await newPage(browser, problems);
  await page.goto(url, { waitUntil: 'load' });
  await waitForMeshAfter(page, 0);
  const shapes = await page.evaluate(async () => (await (await fetch('/api/rules')).json()).shapes);
  let vertices = 0, colours = 0, nearZero = 0, largestAngle = 0;
  for (const shape of shapes)
    for (const size of [`${shape.minU}x${shape.minV}`, '40x33', '257x257'])
      for (const seamless of ['0', '1']) {
        const query = new URLSearchParams({ shape: shape.name, size, ...settings, seamless });
        await page.goto(`${url}?${query}`, { waitUntil: 'load' });
        await waitForMeshAfter(page, 0);
        const ply = join(workDir, 'fidelity.ply');
        const words = ['apply', shape.name, '--size', size];
        for (const [name, value] of Object.entries(settings)) words.push(`--${name}`, String(value));
        if (seamless === '1') words.push('--seamless');
        execFileSync(grelt, [...words, '--ply', ply], { stdio: 'pipe' });
        let found;
        try {
          found = await meshAgainstPly(page, readFileSync(ply));
        } catch (error) {
          throw new Error(`${shape.name} ${size}${seamless === '1' ? ', seamless' : ''}: ${error.message}`);
        }
        vertices += found.vertices;
        colours += found.colours;
        nearZero += found.nearZero;
        largestAngle = Math.max(largestAngle, found.largestAngle);
      }
  check(colours <= 1e-4 * vertices, `${colours} of ${vertices} vertices differ in colour`);
  check(problems.length === 0, problems.join('\n'));
  console.log(`fidelity passed: ${vertices} vertices, ${nearZero} coordinates by the near-zero rule, ` +
              `normals within ${largestAngle.toFixed(5)} degrees, ${colours} colours 1 apart in a channel`);
});
