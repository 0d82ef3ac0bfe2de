// grelt view: controls for the six settings (height, offset, scale,
// persistence, the seamless mode and the seed), and the relief drawn with
// three.js. The rules (shapes, ranges, defaults, the start height, seeds,
// download paths) come from the server's /api/rules. Every change asks the
// server for its displacements, and the page makes the mesh from them and
// the grid it keeps per shape and size; one request is in flight at a
// time, and an answer that a later change has overtaken is dropped. The
// settings live in the page's address too (the API's own
// query, and the camera as "view"), so a reload or a shared link brings the
// same relief back; a control released makes a history entry, so Back and
// Forward step through the changes.
import * as THREE from '/three/build/three.module.js';
import { OrbitControls } from '/three/examples/jsm/controls/OrbitControls.js';

const $ = (id) => document.getElementById(id);
const status = $('status');

// What the browser test and a curious user can read off the page.
// timings: for each mesh shown, the milliseconds from the change that asked
// for it to its arrays in the mesh (toMesh) and to the frame drawn
// (toFrame), and the page's own work on the arrays (making).
const progress = {
  meshes: 0, dropped: 0, title: '', timings: [],
  camera: cameraValues,
};
window.greltView = progress;

function showStatus(text, kind = '') {
  status.textContent = text;
  status.className = kind;
}

// ---- the 3-D view ---------------------------------------------------------

const host = $('view');
const renderer = new THREE.WebGLRenderer({ antialias: true });
renderer.setPixelRatio(window.devicePixelRatio);
host.appendChild(renderer.domElement);

const scene = new THREE.Scene();
scene.background = new THREE.Color(0x1d1f24);
const camera = new THREE.PerspectiveCamera(35, 1, 0.05, 50);
camera.up.set(0, 0, 1);
camera.position.set(4.0, -5.0, 3.2);
scene.add(new THREE.HemisphereLight(0xffffff, 0x404050, 0.55));
const key = new THREE.DirectionalLight(0xffffff, 0.75);
key.position.set(1, -1, 2);
camera.add(key);  // the light moves with the viewer, so the side in view is lit
scene.add(camera);

// The controls keep the first view, which Reset view brings back.
const controls = new OrbitControls(camera, renderer.domElement);
controls.addEventListener('change', render);
$('resetView').addEventListener('click', () => {
  controls.reset();
  render();  // reset draws before it settles the camera, and not after
  updateEntry();
});

const material = new THREE.MeshStandardMaterial({
  vertexColors: THREE.VertexColors, side: THREE.DoubleSide, roughness: 0.75, metalness: 0.0,
});
let mesh = null;

function render() {
  renderer.render(scene, camera);
}

function resize() {
  const width = host.clientWidth, height = host.clientHeight;
  renderer.setSize(width, height);
  camera.aspect = width / Math.max(height, 1);
  camera.updateProjectionMatrix();
  render();
}
window.addEventListener('resize', resize);

// ---- the mesh, made in the page ---------------------------------------
//
// What does not change with the settings comes once per shape and size
// (/api/grid: the unmoved points, the normal each moves along, the
// triangles); a settings change brings one float32 displacement a vertex
// (/api/mesh). The page moves each point along its normal, sums the normals
// and colours the vertices with the rules of grelt's writers, so the mesh
// on screen is the one grelt apply writes: host/formats/uMesh.h's normals,
// host/formats/uColourRamp.cpp's ramp.

// An answer's JSON head (uint32 length, then the text) and where its
// arrays start.
function answerHead(buffer) {
  const length = new DataView(buffer).getUint32(0, true);
  return { header: JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length))), at: 4 + length };
}

// The grid answer (host/view/uViewPageGrid.h), with the page's working
// arrays for its changes. Each array is a view of the answer, not a copy.
function parseGrid(buffer) {
  const { header, at: start } = answerHead(buffer);
  let at = start;
  const take = (Type, count) => {
    const array = new Type(buffer, at, count);
    at += array.byteLength;
    return array;
  };
  const values = 3 * header.vertices;
  const rest = take(Float64Array, values);
  return {
    header,
    rest,
    bounds: boundsOf(rest),  // of the unmoved points
    along: take(Float64Array, values),
    corners: take(Uint32Array, 3 * header.triangles),
    moved: new Float64Array(values),  // this change's positions, in double
    sums: new Float64Array(values),   // the face vectors summed at each vertex
  };
}

// The sphere around the points x, y, z, ... of values: centred on their box.
function boundsOf(values) {
  const centre = new THREE.Box3().setFromArray(values).getCenter(new THREE.Vector3());
  let farthest = 0;
  for (let i = 0; i < values.length; i += 3) {
    const x = values[i] - centre.x, y = values[i + 1] - centre.y, z = values[i + 2] - centre.z;
    farthest = Math.max(farthest, x * x + y * y + z * z);
  }
  return new THREE.Sphere(centre, Math.sqrt(farthest));
}

// A change's answer (host/view/uViewChange.h): its head and the
// displacement of each vertex along its normal.
function parseChange(buffer) {
  const { header, at } = answerHead(buffer);
  return { header, moves: new Float32Array(buffer, at, header.vertices) };
}

// The grids of the shapes and sizes shown lately: a Promise of each.
const grids = new Map();  // "shape size" -> Promise of parseGrid's result
const keptGrids = 4;

function gridOf(shape, size) {
  const key = `${shape} ${size}`;
  if (grids.has(key)) {
    const grid = grids.get(key);
    grids.delete(key);  // the latest used last
    grids.set(key, grid);
    return grid;
  }
  const params = new URLSearchParams({ shape, size });
  const asked = fetch('/api/grid?' + params).then(async (response) => {
    if (!response.ok) throw new Error((await response.text()).trim());
    return parseGrid(await response.arrayBuffer());
  });
  asked.catch(() => grids.delete(key));
  grids.set(key, asked);
  while (grids.size > keptGrids) grids.delete(grids.keys().next().value);
  return asked;
}

// Each vertex moved along its normal by its displacement, in double as the
// relief moves it, into grid.moved and (rounded) into positions.
function placeVertices(grid, moves, positions) {
  const { rest, along, moved } = grid;
  for (let vertex = 0, i = 0; vertex < moves.length; vertex++, i += 3) {
    const d = moves[vertex];
    const x = rest[i] + d * along[i], y = rest[i + 1] + d * along[i + 1], z = rest[i + 2] + d * along[i + 2];
    moved[i] = x;
    moved[i + 1] = y;
    moved[i + 2] = z;
    positions[i] = x;
    positions[i + 1] = y;
    positions[i + 2] = z;
  }
}

// The vertex normals as grelt's meshes sum them: each triangle's face
// vector (the cross product of its edges from its first corner) added to
// its corners, triangle by triangle in the mesh's order, a face that is not
// finite left out; each sum made a unit vector, or zero where it has no
// length.
function sumNormals(grid, normals) {
  addFaces(grid.moved, grid.corners, grid.sums);
  unitVectors(grid.sums, normals);
}

function addFaces(p, corners, sums) {
  sums.fill(0);
  for (let t = 0; t < corners.length; t += 3) {
    const a = 3 * corners[t], b = 3 * corners[t + 1], c = 3 * corners[t + 2];
    const ax = p[a], ay = p[a + 1], az = p[a + 2];
    const ux = p[b] - ax, uy = p[b + 1] - ay, uz = p[b + 2] - az;
    const wx = p[c] - ax, wy = p[c + 1] - ay, wz = p[c + 2] - az;
    const fx = uy * wz - uz * wy, fy = uz * wx - ux * wz, fz = ux * wy - uy * wx;
    // Not finite in some component: the sum is NaN or infinite, and so not
    // zero less itself.
    const all = fx + fy + fz;
    if (all - all !== 0) continue;
    sums[a] += fx; sums[a + 1] += fy; sums[a + 2] += fz;
    sums[b] += fx; sums[b + 1] += fy; sums[b + 2] += fz;
    sums[c] += fx; sums[c + 1] += fy; sums[c + 2] += fz;
  }
}

function unitVectors(sums, normals) {
  for (let i = 0; i < sums.length; i += 3) {
    const x = sums[i], y = sums[i + 1], z = sums[i + 2];
    const length = Math.sqrt(x * x + y * y + z * z);
    const unit = length > 0 && length < Infinity;
    normals[i] = unit ? x / length : 0;
    normals[i + 1] = unit ? y / length : 0;
    normals[i + 2] = unit ? z / length : 0;
  }
}

// The colour ramp's stops (from the rules) and the steps between them, per
// channel: set once the rules are in.
let rampBase, rampStep, rampLast;

function takeRamp(stops) {
  rampBase = Float64Array.from(stops.slice(0, -1).flat());
  rampStep = Float64Array.from(stops.slice(0, -1).flatMap((stop, at) => stop.map((v, c) => stops[at + 1][c] - v)));
  rampLast = stops.length - 2;
}

// Each vertex's colour by its displacement between least and most, as the
// writers round it: a channel's value plus one half, cut to a whole number
// by the byte array (the same as rounding half up for these values).
function paintVertices(moves, least, most, colours) {
  const flat = !(most > least), span = most - least;
  for (let vertex = 0, i = 0; vertex < moves.length; vertex++, i += 3) {
    let position = flat ? 0.5 : (moves[vertex] - least) / span;
    if (!(position >= 0)) position = Number.isNaN(position) ? 0.5 : 0;
    if (position > 1) position = 1;
    const scaled = position * (rampLast + 1);
    const low = scaled < rampLast ? scaled | 0 : rampLast;
    const blend = scaled - low, k = 3 * low;
    colours[i] = rampBase[k] + rampStep[k] * blend + 0.5;
    colours[i + 1] = rampBase[k + 1] + rampStep[k + 1] * blend + 0.5;
    colours[i + 2] = rampBase[k + 2] + rampStep[k + 2] * blend + 0.5;
  }
}

// The change's mesh, made into the mesh on screen when it shows the same
// grid, else into a new geometry.
function showMesh(grid, change) {
  const { moves, header } = change;
  if (moves.length !== grid.header.vertices)
    throw new Error(`the answer has ${moves.length} vertices, the grid ${grid.header.vertices}`);
  if (!mesh || mesh.userData.grid !== grid) {
    const values = 3 * grid.header.vertices;
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(values), 3));
    geometry.setAttribute('normal', new THREE.BufferAttribute(new Float32Array(values), 3));
    geometry.setAttribute('color', new THREE.BufferAttribute(new Uint8Array(values), 3, true));
    geometry.setIndex(new THREE.BufferAttribute(grid.corners, 1));
    if (mesh) {
      scene.remove(mesh);
      mesh.geometry.dispose();
    }
    mesh = new THREE.Mesh(geometry, material);
    mesh.userData.grid = grid;
    scene.add(mesh);
  }
  const attributes = mesh.geometry.attributes;
  placeVertices(grid, moves, attributes.position.array);
  sumNormals(grid, attributes.normal.array);
  paintVertices(moves, header.least ?? 0, header.most ?? 0, attributes.color.array);
  for (const name of ['position', 'normal', 'color']) attributes[name].needsUpdate = true;
  // No vertex moves farther than the largest displacement: the unmoved
  // grid's sphere grown by it holds the mesh, without a pass over it.
  const reach = Math.max(Math.abs(header.least ?? 0), Math.abs(header.most ?? 0));
  const bounds = grid.bounds.clone();
  bounds.radius += reach;
  mesh.geometry.boundingSphere = bounds;
}

// The arrays of the mesh on screen, for the browser tests' fidelity checks.
progress.meshArrays = () => {
  const attributes = mesh.geometry.attributes;
  return { positions: attributes.position.array, normals: attributes.normal.array, colours: attributes.color.array };
};

// ---- legend ---------------------------------------------------------------

function showLegend(ramp, least, most) {
  $('ramp').style.background = `linear-gradient(to right, ${ramp.map((c) => `rgb(${c.join(', ')})`).join(', ')})`;
  const ticks = $('ticks');
  ticks.replaceChildren();
  const count = 5;
  for (let i = 0; i < count; i++) {
    const value = (least + (most - least) * i / (count - 1)) * 128;
    const tick = document.createElement('span');
    tick.textContent = value.toFixed(Math.abs(most - least) * 128 < 1 ? 3 : 2);
    tick.style.left = `${100 * i / (count - 1)}%`;
    ticks.appendChild(tick);
  }
}

// ---- controls -------------------------------------------------------------

async function fetchRules() {
  const response = await fetch('/api/rules');
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return response.json();
}

let rules;
try {
  rules = await fetchRules();
} catch (error) {
  showStatus(`cannot load the settings' ranges from the server: ${error.message}`, 'error');
  throw error;
}
const inputs = {};  // setting name -> range input

function decimalsOf(step) {
  const text = String(step);
  return text.includes('.') ? text.length - text.indexOf('.') - 1 : 0;
}

function buildControls() {
  const shapes = $('shapes');
  for (const shape of rules.shapes) {
    const label = document.createElement('label');
    const radio = document.createElement('input');
    Object.assign(radio, { type: 'radio', name: 'shape', value: shape.name, checked: shape === rules.shapes[0] });
    radio.addEventListener('change', () => {
      showShape(shape);
      changed();
      released();
    });
    label.append(radio, ' ', shape.name);
    shapes.appendChild(label);
  }
  for (const id of ['numU', 'numV']) {
    Object.assign($(id), { max: rules.size.max, step: 1 });
    $(id).addEventListener('input', changed);
    $(id).addEventListener('change', released);
  }
  showShape(rules.shapes[0]);

  const settings = $('settings');
  for (const rule of rules.settings) {
    const decimals = decimalsOf(rule.step);
    const box = document.createElement('div');
    box.className = 'setting';
    box.title = `${rule.label}: ${rule.min} to ${rule.max}`;
    const label = document.createElement('label');
    label.textContent = rule.label;
    label.htmlFor = rule.name;
    const output = document.createElement('output');
    const input = document.createElement('input');
    Object.assign(input, { type: 'range', id: rule.name, min: rule.min, max: rule.max, step: rule.step });
    input.value = rule.start ?? rule.default;
    const show = () => { output.textContent = Number(input.value).toFixed(decimals); };
    // While the slider moves the view follows it; its release is a step
    // in the history.
    input.addEventListener('input', () => { show(); changed(); });
    input.addEventListener('change', released);
    show();
    box.append(label, input, output);
    settings.insertBefore(box, $('seamlessRow'));
    inputs[rule.name] = { input, decimals, show, rule };
  }

  $('seed').value = newSeed();
  $('seed').addEventListener('input', changed);
  $('seed').addEventListener('change', released);
  $('newSeed').addEventListener('click', () => {
    $('seed').value = newSeed();
    changed();
    released();
  });
  $('seamless').addEventListener('change', () => {
    changed();
    released();
  });
}

// A shape's default size, and its least size as the inputs' lower bound; a
// heightmap's grid has its one size.
function showShape(shape) {
  Object.assign($('numU'), { min: shape.minU, value: shape.numU, readOnly: !!shape.fixed });
  Object.assign($('numV'), { min: shape.minV, value: shape.numV, readOnly: !!shape.fixed });
}

// A seed in the range the server draws from, so it reads back as written.
function newSeed() {
  return Math.floor(Math.random() * (rules.seed.drawnMax + 1));
}

function shapeShown() {
  return document.querySelector('input[name="shape"]:checked').value;
}

function sizeShown() {
  return `${$('numU').value}x${$('numV').value}`;
}

// An empty seed is left out: the server draws one and says which.
function query() {
  const params = new URLSearchParams();
  params.set('shape', shapeShown());
  params.set('size', sizeShown());
  for (const [name, { input, decimals }] of Object.entries(inputs))
    params.set(name, Number(input.value).toFixed(decimals));
  const seed = $('seed').value.trim();
  if (seed !== '') params.set('seed', seed);
  params.set('seamless', $('seamless').checked ? '1' : '0');
  return params.toString();
}

// ---- the page's address ---------------------------------------------------

// The camera: its position and the point it looks at.
function cameraValues() {
  return camera.position.toArray().concat(controls.target.toArray());
}

// The camera as the address holds it: "x,y,z,x,y,z".
function cameraText() {
  return cameraValues().map((v) => Number(v.toFixed(4))).join(',');
}

function takeCamera(text) {
  const values = text.split(',').map((v) => (v.trim() === '' ? NaN : Number(v)));
  if (values.length !== 6 || !values.every(Number.isFinite)) return false;
  camera.position.fromArray(values, 0);
  controls.target.fromArray(values, 3);
  controls.update();
  return true;
}

// Takes the settings from the address into the controls. The shape, size and
// seed are taken as they are (a bad one gets the server's message); a
// slider's value that the slider cannot show is left at its start, and named.
function fromAddress() {
  const params = new URLSearchParams(window.location.search);
  const ignored = [];
  const shape = params.get('shape');
  if (shape !== null) {
    const found = rules.shapes.find((s) => s.name === shape);
    if (found) {
      document.querySelector(`input[name="shape"][value="${found.name}"]`).checked = true;
      showShape(found);
    } else {
      ignored.push(`shape=${shape}`);
    }
  }
  const size = params.get('size');
  if (size !== null) {
    const [u, v = u] = size.split('x');
    $('numU').value = u;
    $('numV').value = v;
  }
  for (const [name, { input, decimals, show, rule }] of Object.entries(inputs)) {
    const text = params.get(name);
    if (text === null) continue;
    const value = Number(text);
    const onStep = Math.abs(Math.round((value - rule.min) / rule.step) * rule.step + rule.min - value) < 1e-9;
    if (text.trim() === '' || !(value >= rule.min && value <= rule.max) || !onStep) {
      ignored.push(`${name}=${text}`);
      continue;
    }
    input.value = value.toFixed(decimals);
    show();
  }
  if (params.has('seed')) $('seed').value = params.get('seed');
  const seamless = params.get('seamless');
  if (seamless === '0' || seamless === '1') $('seamless').checked = seamless === '1';
  else if (seamless !== null) ignored.push(`seamless=${seamless}`);
  const view = params.get('view');
  if (view !== null && !takeCamera(view)) ignored.push(`view=${view}`);
  return ignored;
}

function address(q) {
  return `${window.location.pathname}?${q}&view=${cameraText()}`;
}

// The history entry in view holds the controls as they were when last
// released; moving a control changes nothing there until it is released.
let entry = '';

function released() {
  const now = address(query());
  if (now === entry) return;
  window.history.pushState(null, '', now);
  entry = now;
}

// The same entry, brought up to date: a drawn seed, a camera moved.
function updateEntry() {
  entry = address(query());
  window.history.replaceState(null, '', entry);
}

window.addEventListener('popstate', () => {
  fromAddress();
  entry = `${window.location.pathname}${window.location.search}`;
  changed();
});

// ---- requests: one in flight, the latest wins -----------------------------

let wanted = 0;      // number of the latest change
let changedAt = 0;   // when it came
let inFlight = false;

// The downloads follow the controls: each link named in the rules gets its
// path with the query on screen.
function showQuery(q) {
  for (const { name, path } of rules.downloads) {
    const link = document.querySelector(`a[data-download="${name}"]`);
    if (link) link.href = `${path}?${q}`;
  }
}

let started = false;

function changed() {
  if (started) notes = '';  // the page's own change: the address's notes are old news
  started = true;
  wanted++;
  changedAt = performance.now();
  showQuery(query());
  if (!inFlight) send();
}

let notes = '';  // what the address held that the page could not take

async function send() {
  inFlight = true;
  const asked = wanted, askedAt = changedAt;
  status.classList.add('busy');
  try {
    // The grid, when it is new, on its way beside the change.
    const gridAsked = gridOf(shapeShown(), sizeShown());
    gridAsked.catch(() => {});  // a bad shape or size: the change's answer says why
    const response = await fetch('/api/mesh?' + query());
    if (!response.ok) {
      const message = (await response.text()).trim();
      if (asked === wanted) showStatus(`${notes}${message}`, 'error');
      return;
    }
    const buffer = await response.arrayBuffer();
    if (asked !== wanted) {
      progress.dropped++;
      return;
    }
    const result = parseChange(buffer);
    const grid = await gridAsked;
    if (asked !== wanted) {
      progress.dropped++;
      return;
    }
    const made = performance.now();
    showMesh(grid, result);
    const shown = performance.now();
    render();
    progress.timings.push({ toMesh: shown - askedAt, toFrame: performance.now() - askedAt, making: shown - made });
    const h = result.header;
    // A seed the server drew is shown, so the relief can be had again.
    const drawn = $('seed').value.trim() === '' && h.seed !== null;
    if (drawn) {
      $('seed').value = h.seed;
      showQuery(query());
      updateEntry();
    }
    showLegend(rules.ramp, h.least ?? 0, h.most ?? 0);  // null: no point could move
    // grelt apply's warning for the same call, where it has one.
    const warning = h.warning === null ? '' : `warning: ${h.warning}\n`;
    showStatus(`${notes}${warning}${h.title}: ${h.points} points, ${h.moved} of ${h.movable} movable moved\n` +
               `${h.settings}\n${drawn ? `seed drawn: ${h.seed}, kept in the Seed box\n` : ''}` +
               `call ${h.callMs.toFixed(2)} ms`, warning ? 'warning' : '');
    progress.meshes++;
    progress.title = h.title;
    document.body.dataset.meshes = progress.meshes;
  } catch (error) {
    if (asked === wanted) showStatus(`no answer from the server: ${error.message}`, 'error');
  } finally {
    inFlight = false;
    status.classList.remove('busy');
    if (asked !== wanted) send();
  }
}

takeRamp(rules.ramp);
buildControls();
// Reset view goes to the first view the controls saved, not to one from the
// address.
const ignored = fromAddress();
if (ignored.length) notes = `Not taken from the address: ${ignored.join(', ')}\n`;
// The camera moved by hand is kept in the address, in the entry in view.
controls.addEventListener('end', updateEntry);
resize();
updateEntry();
changed();
