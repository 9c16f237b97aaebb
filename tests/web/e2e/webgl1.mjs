// The site where the browser has no WebGL2 (older phones and tablets), which the page is made to
// believe: the game starts on WebGL1 and draws the menu as it does on WebGL2; a WebGL1 without
// 32-bit indices still starts, says so once and leaves out only the shapes.
// Usage: node webgl1.mjs SITE_DIR OUTPUT_DIR
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { colours, serveSite } from './site_server.mjs';

const [site, out] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(out, { recursive: true });
const served = await serveSite(site);
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
    executablePath,
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});

const fail = (message) => { throw new Error(message); };
const check = (ok, message) => { if (!ok) fail(message); console.log('ok   ' + message); };

const fallback = 'flagtable: no WebGL2; using WebGL1';
const noUint = 'flagtable: WebGL1 without OES_element_index_uint; shapes are not drawn';
// `hide`: context types and extensions the page does not get; `said`: the game's lines on WebGL;
// `shapes`: whether the meshes are drawn, and so the pictures match WebGL2's (the first case's).
const cases = [
    { name: 'webgl2', hide: [], context: 'webgl2', said: [], shapes: true },
    { name: 'webgl1', hide: ['webgl2'], context: 'webgl', said: [fallback], shapes: true },
    { name: 'webgl1-no-uint', hide: ['webgl2', 'OES_element_index_uint'], context: 'webgl', said: [fallback, noUint],
        shapes: false },
];
// Pixels of a 1280x720 picture that may differ between WebGL1 and WebGL2, and by how much a channel may.
const kMaxDiffering = 200;
const kChannelTolerance = 2;

// Runs in the page before its scripts: the hidden contexts and extensions are not there, and
// every context the game's canvas gets is listed.
function hideFromPage(hide) {
    window.glContexts = [];
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        if (hide.includes(type)) return null;
        const context = getContext.call(this, type, ...rest);
        if (context && this.id === 'canvas') window.glContexts.push(type);
        return context;
    };
    for (const kind of [WebGLRenderingContext, WebGL2RenderingContext]) {
        const getExtension = kind.prototype.getExtension;
        kind.prototype.getExtension = function (name) {
            return hide.includes(name) ? null : getExtension.call(this, name);
        };
    }
}

// Waits until two screenshots a little apart are the same (fades done); returns the last.
async function stillPicture(page) {
    let last = await page.screenshot();
    for (let i = 0; i < 60; ++i) {
        await page.waitForTimeout(200);
        const now = await page.screenshot();
        if (now.equals(last)) return now;
        last = now;
    }
    return fail('the picture never stood still');
}

// Pixels that differ in some channel by more than the tolerance, counted by the page.
function differingPixels(page, a, b) {
    return page.evaluate(async ([pngs, tolerance]) => {
        const read = async (data) => {
            const image = new Image();
            image.src = 'data:image/png;base64,' + data;
            await image.decode();
            const c = document.createElement('canvas');
            c.width = image.width;
            c.height = image.height;
            const g = c.getContext('2d');
            g.drawImage(image, 0, 0);
            return g.getImageData(0, 0, c.width, c.height).data;
        };
        const [x, y] = await Promise.all(pngs.map(read));
        if (x.length !== y.length) return Infinity;
        let count = 0;
        for (let i = 0; i < x.length; i += 4) {
            for (let k = 0; k < 3; ++k) {
                if (Math.abs(x[i + k] - y[i + k]) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }, [[a, b].map((png) => png.toString('base64')), kChannelTolerance]);
}

// Starts the game, ends the intro movie with a tap and returns the still pictures of the
// info card over the menu and of the menu once the card's Back button closed it.
async function menuPictures(page, test) {
    const said = [];
    page.on('console', (m) => { if (/^flagtable: .*WebGL/.test(m.text())) said.push(m.text()); });
    await page.goto(served.url);
    await page.waitForSelector('body[data-ready]', { timeout: 30000 });
    await page.click('#start-button');
    await page.waitForSelector('video', { timeout: 10000 });
    await page.mouse.click(640, 360);
    await page.waitForSelector('video', { state: 'detached', timeout: 5000 });
    const card = await stillPicture(page);
    const count = await colours(page);
    check(count >= 50, `${test.name}: the info card over the menu is drawn (${count} colours)`);
    await page.mouse.click(640, 645);
    const menu = await stillPicture(page);
    check(!menu.equals(card), `${test.name}: the info card closes`);
    const contexts = await page.evaluate(() => window.glContexts);
    check(contexts.join() === test.context, `${test.name}: the game draws with ${contexts.join()}`);
    check(said.join('\n') === test.said.join('\n'), `${test.name}: it says ${JSON.stringify(said)}`);
    return { card, menu };
}

const pictures = {};
for (const test of cases) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(hideFromPage, test.hide);
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    const shot = await menuPictures(page, test);
    pictures[test.name] = shot;
    for (const [what, png] of Object.entries(shot)) fs.writeFileSync(path.join(out, `e2e-${test.name}-${what}.png`), png);
    check(problems.length === 0, `${test.name}: no page errors ${problems.join('; ')}`);
    for (const what of test.name === 'webgl2' ? [] : Object.keys(shot)) {
        const differing = await differingPixels(page, pictures.webgl2[what], shot[what]);
        console.log(`figure ${test.name} ${what}: ${differing} pixels differ from WebGL2's`);
        if (test.shapes) {
            check(differing <= kMaxDiffering, `${test.name}: the ${what} matches WebGL2's`);
        } else {
            check(differing > kMaxDiffering, `${test.name}: the ${what}'s shapes are left out`);
        }
    }
    await context.close();
}

await browser.close();
served.close();
