// The built site served from 127.0.0.1 by node's http module, counting the bytes it sends.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
};

export async function serveSite(site) {
    const served = { bytes: 0 };
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const file = path.join(site, name === '/' ? 'index.html' : name);
        if (!file.startsWith(site) || !fs.existsSync(file)) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        const stream = fs.createReadStream(file);
        stream.on('data', (chunk) => { served.bytes += chunk.length; });
        stream.pipe(res);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    served.url = `http://127.0.0.1:${server.address().port}/`;
    served.close = () => server.close();
    return served;
}
