// Draws a world.map file as SVG, countries coloured by continent and capitals
// marked, for checking the asset by eye. Usage:
//   node preview.mjs MAP OUT.svg [world|europe|caribbean|x0,y0,x1,y1]
import fs from 'node:fs';
import { geoNaturalEarth1Raw } from 'd3-geo';

// Views as west, south, east, north in degrees.
const VIEWS = {
  europe: [-26, 33, 48, 72],
  caribbean: [-90, 8, -58, 27],
  oceania: [110, -50, -170, 20],
  bering: [160, 50, -155, 72],
};
// Continent hues; neighbours differ in lightness so borders show.
const HUES = [215, 30, 0, 110, 290, 50];

function readMap(buf) {
  if (buf.toString('ascii', 0, 4) !== 'FTWM') throw new Error('not a world map');
  let o = 16 + 24;
  const u32 = () => { const v = buf.readUInt32LE(o); o += 4; return v; };
  const f32 = () => { const v = buf.readFloatLE(o); o += 4; return v; };
  const [ns, nc, nb, nv, ni] = [u32(), u32(), u32(), u32(), u32()];
  const strings = [];
  for (let i = 0; i < ns; i++) {
    const n = buf.readUInt16LE(o);
    strings.push(buf.toString('utf8', o + 2, o + 2 + n));
    o += 2 + n;
  }
  o += (4 - ((o - 16) % 4)) % 4;
  const countries = [];
  for (let i = 0; i < nc; i++) {
    const c = { name: strings[u32()], continent: u32(), min: [f32(), f32()], max: [f32(), f32()],
      fmin: [f32(), f32()], fmax: [f32(), f32()], cap: [f32(), f32()], latlon: [f32(), f32()], v0: u32(), vn: u32(), i0: u32(), in: u32() };
    countries.push(c);
  }
  const background = [];
  for (let i = 0; i < nb; i++) {
    background.push({ name: strings[u32()], min: [f32(), f32()], max: [f32(), f32()], v0: u32(), vn: u32(), i0: u32(), in: u32() });
  }
  const vertices = new Float32Array(nv * 2);
  for (let i = 0; i < nv * 2; i++) vertices[i] = f32();
  const indices = new Uint16Array(ni);
  for (let i = 0; i < ni; i++) { indices[i] = buf.readUInt16LE(o); o += 2; }
  return { countries, background, vertices, indices };
}

// Edges used by one triangle only: the outline of a shape.
function outlinePath(map, s) {
  const count = new Map();
  for (let t = s.i0; t < s.i0 + s.in; t += 3) {
    for (let k = 0; k < 3; k++) {
      const a = map.indices[t + k];
      const b = map.indices[t + ((k + 1) % 3)];
      const key = a < b ? `${a},${b}` : `${b},${a}`;
      count.set(key, (count.get(key) ?? 0) + 1);
    }
  }
  const parts = [];
  for (const [key, n] of count) {
    if (n !== 1) continue;
    const [a, b] = key.split(',').map((v) => s.v0 + Number(v));
    parts.push(`M${map.vertices[2 * a].toFixed(3)} ${(-map.vertices[2 * a + 1]).toFixed(3)}L${map.vertices[2 * b].toFixed(3)} ${(-map.vertices[2 * b + 1]).toFixed(3)}`);
  }
  return parts.join('');
}

function trianglesPath(map, s) {
  const parts = [];
  for (let t = s.i0; t < s.i0 + s.in; t += 3) {
    const p = [0, 1, 2].map((k) => {
      const v = s.v0 + map.indices[t + k];
      return `${map.vertices[2 * v].toFixed(3)} ${(-map.vertices[2 * v + 1]).toFixed(3)}`;
    });
    parts.push(`M${p[0]}L${p[1]}L${p[2]}Z`);
  }
  return parts.join('');
}

const [mapFile, outFile, viewArg = 'world'] = process.argv.slice(2);
const raw = fs.readFileSync(mapFile);
const map = readMap(raw);
const meridian = raw.readFloatLE(16);
const scale = raw.readFloatLE(20);
const project = (lon, lat) => {
  let l = lon - meridian;
  while (l < -180) l += 360;
  while (l >= 180) l -= 360;
  const [x, y] = geoNaturalEarth1Raw((l * Math.PI) / 180, (lat * Math.PI) / 180);
  return [x * scale, y * scale];
};
let view;
if (viewArg === 'world') {
  view = [raw.readFloatLE(24) - 2, raw.readFloatLE(28) - 2, raw.readFloatLE(32) + 2, raw.readFloatLE(36) + 2];
} else {
  const [w0, s0, e0, n0] = VIEWS[viewArg] ?? viewArg.split(',').map(Number);
  const a = project(w0, s0);
  const b = project(e0, n0);
  const c = project(w0, n0);
  const d = project(e0, s0);
  view = [Math.min(a[0], c[0]), a[1], Math.max(b[0], d[0]), b[1]];
}
const [x0, y0, x1, y1] = view;
const w = x1 - x0;
const h = y1 - y0;
const px = viewArg === 'world' ? 2400 : 1600;
const unit = w / px;
const out = [];
out.push(`<svg xmlns="http://www.w3.org/2000/svg" width="${px}" height="${Math.round((px * h) / w)}" viewBox="${x0} ${-y1} ${w} ${h}">`);
out.push(`<rect x="${x0}" y="${-y1}" width="${w}" height="${h}" fill="#dfeaf3"/>`);
for (const b of map.background) {
  out.push(`<path d="${trianglesPath(map, b)}" fill="#b8b8b8" stroke="#b8b8b8" stroke-width="${unit * 0.6}"/>`);
}
map.countries.forEach((c, i) => {
  const col = `hsl(${HUES[c.continent]}, ${c.continent === 5 ? 70 : 45}%, ${[42, 55, 68][i % 3]}%)`;
  // A thin stroke in the fill colour hides the hairlines between triangles;
  // country borders come from the darker outline of the triangle fan.
  out.push(`<path d="${trianglesPath(map, c)}" fill="${col}" stroke="${col}" stroke-width="${unit * 0.6}"><title>${c.name}</title></path>`);
});
for (const s of [...map.background, ...map.countries]) {
  out.push(`<path d="${outlinePath(map, s)}" fill="none" stroke="#0006" stroke-width="${unit * 0.8}"/>`);
}
if (viewArg !== 'world') {
  for (const c of map.countries) {
    out.push(`<rect x="${c.fmin[0]}" y="${-c.fmax[1]}" width="${c.fmax[0] - c.fmin[0]}" height="${c.fmax[1] - c.fmin[1]}" fill="none" stroke="#c00a" stroke-width="${unit * 0.8}"/>`);
  }
}
for (const c of map.countries) {
  out.push(`<circle cx="${c.cap[0]}" cy="${-c.cap[1]}" r="${unit * 3}" fill="#000" stroke="#fff" stroke-width="${unit}"/>`);
  if (viewArg !== 'world') {
    out.push(`<text x="${c.cap[0] + unit * 5}" y="${-c.cap[1] + unit * 4}" font-size="${unit * 13}" font-family="sans-serif">${c.name}</text>`);
  }
}
out.push('</svg>');
fs.writeFileSync(outFile, out.join('\n'));
