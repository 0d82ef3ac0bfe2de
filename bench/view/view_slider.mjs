// grelt view as a user meets it in headless Chromium: a slider change on
// the 257 x 257 sheet until the new mesh is in the page. Each change sets the
// Height slider and sends its input event, as a drag does, and waits for
// that mesh (the page numbers its meshes in body[data-meshes]); the page
// itself reports the time to its arrays in the mesh (toMesh), to the frame
// drawn (toFrame), and its own work on the arrays (making: positions,
// normals, colours). The page's Resource Timing splits each change at
// the answer's head (the server's share: the call and its answer) and the
// end of its body on the network (the transfer); what follows is Chromium
// handing the body to the page and the page taking it. With --baseline, the
// same on another build's grelt view (its page reports no toMesh), in rounds
// interleaved with this build's, so the machine's load falls on both alike.
// The DevTools network log stays off, as in a user's browser (see launch).
//
//   [SIZE=257x257] node bench/view/view_slider.mjs [--grelt build/release/bin/grelt]
//        [--baseline OTHER/grelt] [--changes 20] [--rounds 5]
import { spawn } from 'node:child_process';
import { once } from 'node:events';

import { launch, newPage, nextFrames, waitForMeshAfter } from '../../tests/browser/page_driver.mjs';

const options = { grelt: 'build/release/bin/grelt', baseline: '', changes: 20, rounds: 5 };
const argv = process.argv.slice(2);
for (let at = 0; at + 1 < argv.length; at += 2) options[argv[at].replace(/^--/, '')] = argv[at + 1];

// grelt view --port 0, and its address once it prints it.
async function startView(grelt) {
  const child = spawn(grelt, ['view', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let text = '';
  for await (const chunk of child.stdout) {
    text += chunk;
    const found = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
    if (found) return { child, address: found[0] };
  }
  throw new Error(`${grelt} view did not start`);
}

// One change of the Height slider, timed in the page: from the input event
// to the mesh's number changing on the body.
function timedChange(page, height) {
  return page.evaluate((height) => new Promise((done) => {
    const body = document.body;
    const before = body.dataset.meshes;
    const input = document.getElementById('height');
    const observer = new MutationObserver(() => {
      if (body.dataset.meshes === before) return;
      const drawn = performance.now() - start;
      observer.disconnect();
      const timings = window.greltView.timings;
      const answer = performance.getEntriesByType('resource').filter((entry) => entry.name.includes('/api/mesh?')).pop();
      const last = timings ? timings[timings.length - 1] : null;
      done({ drawn, toMesh: last ? last.toMesh : null, making: last && last.making !== undefined ? last.making : null,
             head: answer ? answer.responseStart - start : null, bodyEnd: answer ? answer.responseEnd - start : null });
    });
    observer.observe(body, { attributes: true, attributeFilter: ['data-meshes'] });
    performance.clearResourceTimings();
    const start = performance.now();
    input.value = height;
    input.dispatchEvent(new Event('input'));
  }), height);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const p90 = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.9)];

const builds = [['this', options.grelt]];
if (options.baseline) builds.push(['baseline', options.baseline]);
const { browser, close } = await launch({ watchNetwork: false });
const servers = [];
try {
  const runs = [];
  for (const [name, grelt] of builds) {
    const server = await startView(grelt);
    servers.push(server.child);
    const page = await newPage(browser, []);
    await page.goto(`${server.address}?shape=sheet&size=${process.env.SIZE || '257x257'}&seed=7&height=24`, { waitUntil: 'load' });
    await waitForMeshAfter(page, 0);
    runs.push({ name, page, drawn: [], toMesh: [], making: [], head: [], bodyEnd: [] });
  }
  let height = 30;
  for (let round = 0; round < Number(options.rounds); round++)
    for (const run of runs) {
      await run.page.bringToFront();
      for (let change = 0; change < Number(options.changes); change++) {
        height = height >= 120 ? 30 : height + 3;
        // The last change's frame drawn first: each change starts from a
        // page at rest, as a slider's events come at most once a frame.
        await nextFrames(run.page);
        const timing = await timedChange(run.page, height);
        run.drawn.push(timing.drawn);
        if (timing.toMesh !== null) run.toMesh.push(timing.toMesh);
        if (timing.making !== null) run.making.push(timing.making);
        if (timing.head !== null) run.head.push(timing.head);
        if (timing.bodyEnd !== null) run.bodyEnd.push(timing.bodyEnd);
      }
    }
  for (const run of runs) {
    const line = [`${run.name}: ${run.drawn.length} changes, to the mesh drawn median ${median(run.drawn).toFixed(1)} ms,`,
                  `p90 ${p90(run.drawn).toFixed(1)} ms`];
    if (run.toMesh.length) line.push(`; to the mesh in the page median ${median(run.toMesh).toFixed(1)} ms, p90 ${p90(run.toMesh).toFixed(1)} ms`);
    if (run.making.length) line.push(`; the page's work on the arrays median ${median(run.making).toFixed(1)} ms`);
    if (run.head.length) line.push(`; the answer's head at ${median(run.head).toFixed(1)} ms, its body's end on the network at ${median(run.bodyEnd).toFixed(1)} ms (medians)`);
    console.log(line.join(' '));
  }
} finally {
  await close();
  for (const child of servers) {
    child.kill('SIGTERM');
    await once(child, 'exit');
  }
}
