// The site offline in Debian's chromium: the first visit fills the service worker's cache; with
// the network off a reload boots the game and draws the menu; the manifest parses with the
// home-screen fields; a changed build installs into a new cache and, at the next launch,
// deletes the old one, carrying the unchanged fetched files over. Prints the bytes of the
// first visit and the times to the menu.
// Usage: node offline.mjs SITE_DIR OUTPUT_DIR
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { colours, serveSite } from './site_server.mjs';

const [site, out] = process.argv.slice(2).map((p) => path.resolve(p));
const precached = ['index.html', 'page.js', 'flagtable.js', 'flagtable.wasm', 'flagtable.data',
    'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

const server = await serveSite(site);
const served = server.responses;
const url = server.url;

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
    executablePath,
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});
const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
let page = await context.newPage();
const problems = [];
const watch = (p) => {
    p.on('pageerror', (e) => problems.push(String(e)));
    if (process.env.E2E_CONSOLE) p.on('console', (m) => console.log('page: ' + m.text()));
};
watch(page);

const fail = (message) => { throw new Error(message); };
const check = (ok, message) => { if (!ok) fail(message); console.log('ok   ' + message); };
const cacheName = (dir) => /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
const cacheNames = () => page.evaluate(() => caches.keys());
const ms = (since) => `${Date.now() - since} ms`;


// From the loaded page: start tap, intro movie ended by a tap, menu drawn. Returns the time
// from the start tap to the first screenshot that shows the menu.
async function startToMenu(screenshot) {
    await page.waitForSelector('body[data-ready]', { timeout: 30000 });
    const tapped = Date.now();
    await page.click('#start-button');
    await page.waitForSelector('body[data-booted]', { timeout: 10000 });
    await page.waitForSelector('video', { timeout: 10000 });
    await page.mouse.click(640, 360);
    await page.waitForSelector('video', { state: 'detached', timeout: 5000 });
    let count = 0;
    const deadline = Date.now() + 10000;
    while (count < 50 && Date.now() < deadline) count = await colours(page);
    const took = Date.now() - tapped;
    if (screenshot) await page.screenshot({ path: path.join(out, screenshot) });
    check(count >= 50, `the menu is drawn (${count} colours${screenshot ? ', ' + screenshot : ''})`);
    return took;
}

// Until an asynchronous check in the page holds, polled (waitForFunction would take its
// promise for a truthy value).
async function until(predicate, arg, what) {
    for (const deadline = Date.now() + 30000; !(await page.evaluate(predicate, arg));) {
        if (Date.now() > deadline) fail(what + ': not within 30 s');
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

// The files the game fetches later, with their addresses, from the site's worker.
const laterFiles = (dir) => JSON.parse(`[${/const LATER = \[([^\]]*)\]/.exec(
    fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1].replaceAll("'", '"')}]`);

// Until the page holds every fetched file: the flags come in the background once the game runs.
async function allFetched() {
    await page.waitForFunction(() => [...flagtableWeb.assets.values()].every((e) => e.state === 'here'),
        null, { timeout: 60000, polling: 200 });
}

// Each fetched file in the named cache, whole.
async function checkLater(name, dir) {
    const files = laterFiles(dir);
    const sizes = await page.evaluate(async ([cacheName, names]) => {
        const cache = await caches.open(cacheName);
        return Promise.all(names.map(async (file) => {
            const response = await cache.match(file);
            return response ? (await response.arrayBuffer()).byteLength : -1;
        }));
    }, [name, files]);
    const wrong = files.filter((file, i) => sizes[i] !== fs.statSync(path.join(dir, decodeURIComponent(file.split('?')[0]))).size);
    check(files.length > 200 && wrong.length === 0,
        `${name} holds all ${files.length} files fetched later, whole ${wrong.slice(0, 5).join(' ')}`);
}

// Each precached file in the named cache, with the size of the file served.
async function checkCache(name, dir) {
    const sizes = await page.evaluate(async ([cacheName, files]) => {
        const cache = await caches.open(cacheName);
        return Promise.all(files.map(async (file) => {
            const response = await cache.match(file);
            return response ? (await response.arrayBuffer()).byteLength : -1;
        }));
    }, [name, precached]);
    const wrong = precached.filter((file, i) => sizes[i] !== fs.statSync(path.join(dir, file)).size);
    check(wrong.length === 0, `${name} holds all ${precached.length} files whole ${wrong.join(' ')}`);
}

// First visit, online: the game loads once the worker is active and its cache filled.
const firstHash = cacheName(site);
let started = Date.now();
await page.goto(url);
await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
await page.waitForSelector('body[data-ready]', { timeout: 30000 });
const firstReady = ms(started);
check((await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.state))) === 'activated',
    'the service worker is active and controls the page');
check(JSON.stringify(await cacheNames()) === JSON.stringify([firstHash]), `one cache, ${firstHash}`);
await checkCache(firstHash, site);
const firstMenu = await startToMenu(null);
await allFetched();
await checkLater(firstHash, site);
const firstVisit = served.slice();
const installBytes = firstVisit.reduce((sum, r) => sum + r.bytes, 0);
// The page's own small files come once for the page and once for the worker; the module and
// every asset cross the network once.
const names = firstVisit.map((r) => r.name);
const twice = names.filter((n, i) => names.indexOf(n) !== i && !/^\/(page\.js|icon-\d+\.png|manifest\.webmanifest|index\.html)?$/.test(n));
const fetchedLater = names.filter((n) => n.startsWith('/assets/')).length;
check(twice.length === 0 && fetchedLater === laterFiles(site).length,
    `the first visit fetched the module and each of ${fetchedLater} assets once ${twice.join(' ')}`);

// The manifest, as the browser reads it.
const cdp = await context.newCDPSession(page);
const manifest = await cdp.send('Page.getAppManifest');
check(manifest.url === url + 'manifest.webmanifest' && manifest.errors.length === 0,
    `the page links the manifest and it parses (${manifest.errors.map((e) => e.message).join('; ')})`);
const fields = JSON.parse(manifest.data);
check(fields.name === 'Flag Table' && fields.short_name && fields.display === 'standalone'
    && fields.orientation === 'any' && fields.theme_color === '#0f1f38' && fields.background_color === '#0f1f38',
    'the manifest names Flag Table, standalone, any orientation, the menu colours');
for (const size of [192, 512]) {
    const icon = fields.icons.find((i) => i.sizes === `${size}x${size}` && i.type === 'image/png');
    const png = icon && Buffer.from(await (await fetch(url + icon.src)).arrayBuffer());
    check(png && png.readUInt32BE(16) === size && png.readUInt32BE(20) === size, `a ${size} px PNG icon`);
}

// Offline: the reload and the whole game come from the cache.
await context.setOffline(true);
const before = served.length;
started = Date.now();
await page.reload();
await page.waitForSelector('body[data-ready]', { timeout: 30000 });
const offlineReady = ms(started);
const offlineMenu = await startToMenu('e2e-offline.png');
// Offline emulation covers pages, not the browser's own update check of the worker script,
// which may run at any navigation: every other request must have been answered by the cache.
const pageRequests = (since) => served.slice(since).map((r) => r.name).filter((n) => n !== '/sw.js');
const reached = pageRequests(before);
check(reached.length === 0, `the offline reload reached no server ${reached.join(' ')}`);
const flag = laterFiles(site).find((f) => f.includes('/flags/'));
check(await page.evaluate((f) => fetch(f).then((r) => r.ok), flag), `a flag comes from the cache offline (${flag})`);
check(await page.evaluate(() => navigator.onLine === false), 'the browser was offline');
await context.setOffline(false);

// A changed build: a copy of the site whose worker carries another hash.
const changed = path.join(out, 'e2e-site-changed');
fs.rmSync(changed, { recursive: true, force: true });
fs.cpSync(site, changed, { recursive: true });
const secondHash = 'flagtable-' + crypto.createHash('sha256').update(firstHash).digest('hex').slice(0, 16);
const worker = path.join(changed, 'sw.js');
fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(firstHash, secondHash));
server.root = changed;
const updating = served.length;
await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
await until(() => navigator.serviceWorker.getRegistration().then((r) => r.waiting !== null), null,
    'the changed build installed');
check(JSON.stringify((await cacheNames()).sort()) === JSON.stringify([firstHash, secondHash].sort()),
    'the changed build waits in a new cache while the running game keeps the old one');
await checkLater(secondHash, changed);
const refetched = served.slice(updating).filter((r) => r.name.startsWith('/assets/')).map((r) => r.name);
check(refetched.length === 0, `the update carried the unchanged fetched files over ${refetched.join(' ')}`);

// Until the server has had nothing to send for half a second: a slow machine may still be
// answering the update's fetches, which belong to the visit before.
async function quiet() {
    const deadline = Date.now() + 30000;
    for (let seen = -1; seen !== served.length;) {
        if (Date.now() > deadline) fail('the server never fell quiet');
        seen = served.length;
        await new Promise((resolve) => setTimeout(resolve, 500));
    }
}

// The next launch, offline: every page of the old build is gone, the new cache serves it all.
await page.close();
await context.setOffline(true);
await quiet();
const launched = served.length;
page = await context.newPage();
watch(page);
await page.goto(url);
await until((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), secondHash,
    'the next launch deleted the old cache');
check(true, `the next launch uses ${secondHash} and deleted ${firstHash}`);
await page.waitForSelector('body[data-ready]', { timeout: 30000 });
await checkCache(secondHash, changed);
const reachedLater = pageRequests(launched);
check(reachedLater.length === 0, `the next launch reached no server ${reachedLater.join(' ')}`);
check(problems.length === 0, 'no page errors ' + problems.join('; '));

console.log(`first visit, the whole install: ${installBytes} B in ${firstVisit.length} responses`);
const byKind = new Map();
for (const r of firstVisit) {
    const kind = r.name.startsWith('/assets/') ? r.name.split('/').slice(0, -1).join('/') : r.name;
    byKind.set(kind, (byKind.get(kind) || 0) + r.bytes);
}
for (const [kind, bytes] of byKind) console.log(`  ${kind} ${bytes}`);
console.log(`first visit: navigation to runtime ready ${firstReady}, start tap to menu ${firstMenu} ms`);
console.log(`offline: navigation to runtime ready ${offlineReady}, start tap to menu ${offlineMenu} ms`);

await browser.close();
server.close();
fs.rmSync(changed, { recursive: true, force: true });
