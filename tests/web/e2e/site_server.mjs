// The built site served from 127.0.0.1 by node's http module, counting what it sends.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
};

// `root` may be swapped for another copy of the site (an update); `responses` lists
// every request's name and body size, `bytes` their sum.
export async function serveSite(site) {
    const served = { bytes: 0, responses: [], root: site };
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const file = path.join(served.root, name === '/' ? 'index.html' : name);
        if (!file.startsWith(served.root) || !fs.existsSync(file)) {
            served.responses.push({ name, bytes: 0 });
            res.writeHead(404).end();
            return;
        }
        const bytes = fs.statSync(file).size;
        served.responses.push({ name, bytes });
        served.bytes += bytes;
        res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
            'Content-Length': bytes });
        fs.createReadStream(file).pipe(res);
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
