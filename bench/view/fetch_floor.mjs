// The floor under grelt view's slider: how long headless Chromium takes to
// hand a page a binary answer the size of a mesh answer, from a loopback
// server that does no work at all (Node's own, the bytes ready in memory).
// A settings change cannot reach the page sooner than this plus the
// plug-in's call. Same browser, same launch and the DevTools network log off,
// as bench/view/view_slider.mjs has them; each fetch starts from a page at
// rest, and the sizes are interleaved in rounds.
//
//   [SIZE=257x257] node bench/view/fetch_floor.mjs [--rounds 5] [--fetches 20]
import http from 'node:http';

import { launch } from '../../tests/browser/page_driver.mjs';

const options = { rounds: 5, fetches: 20 };
const argv = process.argv.slice(2);
for (let at = 0; at + 1 < argv.length; at += 2) options[argv[at].replace(/^--/, '')] = Number(argv[at + 1]);

// A mesh answer carries float32 positions and normals and 8-bit colours per
// vertex: 27 bytes each. Half and a quarter of it show how the time scales.
const [columns, rows] = (process.env.SIZE || '257x257').split('x').map(Number);
const full = 27 * columns * rows;
const sizes = [full, Math.round(full / 2), Math.round(full / 4)];
const bodies = new Map(sizes.map((size) => [size, Buffer.alloc(size, 0x5a)]));

const server = http.createServer((request, response) => {
  const size = Number(new URL(request.url, 'http://127.0.0.1').searchParams.get('bytes'));
  if (!bodies.has(size)) {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!doctype html><title>floor</title>');
    return;
  }
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': size, 'Cache-Control': 'no-store' });
  response.end(bodies.get(size));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const { browser, close } = await launch({ watchNetwork: false });
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  const times = new Map(sizes.map((size) => [size, { bytes: [], head: [], bodyEnd: [] }]));
  for (let round = 0; round < options.rounds; round++)
    for (const size of sizes) {
      const found = await page.evaluate(async (size, fetches) => {
        const out = [];
        for (let at = 0; at < fetches; at++) {
          await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 2)));
          performance.clearResourceTimings();
          const start = performance.now();
          const response = await fetch(`/answer?bytes=${size}&n=${at}`);
          const bytes = await response.arrayBuffer();
          const took = performance.now() - start;
          if (bytes.byteLength !== size) throw new Error(`${bytes.byteLength} bytes for ${size}`);
          const entry = performance.getEntriesByType('resource').pop();
          out.push([took, entry.responseStart - start, entry.responseEnd - start]);
        }
        return out;
      }, size, options.fetches);
      const kept = times.get(size);
      for (const [bytes, head, bodyEnd] of found) {
        kept.bytes.push(bytes);
        kept.head.push(head);
        kept.bodyEnd.push(bodyEnd);
      }
    }
  for (const [size, kept] of times)
    console.log(`${size} bytes: in the page after ${median(kept.bytes).toFixed(1)} ms (median of ${kept.bytes.length}); ` +
                `head at ${median(kept.head).toFixed(1)} ms, body's end on the network at ${median(kept.bodyEnd).toFixed(1)} ms`);
} finally {
  await close();
  server.close();
}
