// The built site served from 127.0.0.1 by node's http module, counting what it sends. Like
// a static host, it compresses what compresses (brotli where the browser takes it, else gzip).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
    '.png': 'image/png', '.webp': 'image/webp', '.ogg': 'audio/ogg', '.mp4': 'video/mp4',
    '.ttf': 'font/ttf', '.json': 'application/json', '.txt': 'text/plain', '.md': 'text/markdown',
};
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.ttf', '.json',
    '.txt', '.md']);
const encoders = {
    br: (data) => zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } }),
    gzip: (data) => zlib.gzipSync(data, { level: 9 }),
};
const packed = new Map(); // by encoding, file and modification time

function body(file, accepted) {
    const data = fs.readFileSync(file);
    const encoding = compressible.has(path.extname(file))
        ? ['br', 'gzip'].find((e) => accepted.includes(e)) : undefined;
    if (!encoding) return { data };
    const key = `${encoding} ${file} ${fs.statSync(file).mtimeMs}`;
    if (!packed.has(key)) packed.set(key, encoders[encoding](data));
    return { data: packed.get(key), encoding };
}

// `root` may be swapped for another copy of the site (an update); `responses` lists
// every request's name, the bytes sent and the encoding, `bytes` their sum.
export async function serveSite(site) {
    const served = { bytes: 0, responses: [], root: site };
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const file = path.join(served.root, name === '/' ? 'index.html' : name);
        if (!file.startsWith(served.root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            served.responses.push({ name, bytes: 0 });
            res.writeHead(404).end();
            return;
        }
        const { data, encoding } = body(file, String(req.headers['accept-encoding'] || ''));
        served.responses.push({ name, bytes: data.length, encoding });
        served.bytes += data.length;
        const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
            'Content-Length': data.length };
        if (encoding) Object.assign(headers, { 'Content-Encoding': encoding, Vary: 'Accept-Encoding' });
        res.writeHead(200, headers).end(data);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    served.url = `http://127.0.0.1:${server.address().port}/`;
    served.close = () => server.close();
    return served;
}

// Distinct colours in a screenshot of the page, counted by the page itself.
export async function colours(page) {
    const png = (await page.screenshot()).toString('base64');
    return page.evaluate(async (data) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + data;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const g = c.getContext('2d');
        g.drawImage(image, 0, 0);
        const pixels = new Uint32Array(g.getImageData(0, 0, c.width, c.height).data.buffer);
        return new Set(pixels).size;
    }, png);
}
