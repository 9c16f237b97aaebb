// The site in Debian's chromium: nothing boots before the start tap; after it the intro movie
// shows and a tap ends it; the menu is drawn; taps on menu controls are stored in localStorage
// and the game reads them back after a reload.
// Usage: node e2e.mjs SITE_DIR OUTPUT_DIR
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { colours, serveSite } from './site_server.mjs';

const [site, out] = process.argv.slice(2).map((p) => path.resolve(p));
const server = await serveSite(site);
const url = server.url;

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
    executablePath,
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});
const page = await (await browser.newContext({ viewport: { width: 1280, height: 720 } })).newPage();
const problems = [];
page.on('pageerror', (e) => problems.push(String(e)));
if (process.env.E2E_CONSOLE) page.on('console', (m) => console.log('page: ' + m.text()));

const key = 'flagtable.preferences';
const stored = () => page.evaluate((k) => localStorage.getItem(k), key);
const fail = (message) => { throw new Error(message); };
const check = (ok, message) => { if (!ok) fail(message); console.log('ok   ' + message); };


// An integer setting as stored; undefined when it is not.
async function storedInt(name) {
    const match = new RegExp(`^i\t${name}\t(-?\\d+)$`, 'm').exec((await stored()) || '');
    return match ? Number(match[1]) : undefined;
}

// Waits until the picture stands still (fades done), so that the menu takes taps.
async function settle() {
    let last = await page.screenshot();
    for (let i = 0; i < 60; ++i) {
        await page.waitForTimeout(200);
        const now = await page.screenshot();
        if (now.equals(last)) return;
        last = now;
    }
    fail('the picture never stood still');
}

// Taps once at a point given from the bottom-left, as the game's dumps give it, and waits
// for the integer setting to be stored with another value than `before`; returns it.
async function tapAndExpectChange(x, yFromBottom, name, before, what) {
    await settle();
    await page.mouse.click(x, 720 - yFromBottom);
    try {
        await page.waitForFunction(([k, n, b]) => {
            const m = new RegExp(`^i\t${n}\t(-?\\d+)$`, 'm').exec(localStorage.getItem(k) || '');
            return m && Number(m[1]) !== b;
        }, [key, name, before === undefined ? null : before], { timeout: 5000 });
    } catch {
        fail(what + ': not stored; stored: ' + JSON.stringify(await stored()));
    }
    const now = await storedInt(name);
    check(true, `${what} (${name} ${before} -> ${now})`);
    return now;
}

async function startAndSkipMovie(screenshot) {
    await page.waitForSelector('body[data-ready]', { timeout: 30000 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    check(await page.evaluate(() => !document.body.dataset.booted), 'not booted before the start tap');
    await page.click('#start-button');
    await page.waitForSelector('body[data-booted]', { timeout: 10000 });
    check(true, 'booted after the start tap');
    const video = await page.waitForSelector('video', { timeout: 10000 });
    check(await video.evaluate((v) => v.hasAttribute('playsinline')), 'the intro movie shows inline');
    await page.mouse.click(640, 360);
    await page.waitForSelector('video', { state: 'detached', timeout: 5000 });
    check(true, 'a tap ends the movie');
    let count = 0;
    for (let i = 0; i < 40 && count < 50; ++i) {
        await page.waitForTimeout(250);
        count = await colours(page);
    }
    await page.screenshot({ path: path.join(out, screenshot) });
    check(count >= 50, `the menu is drawn (${count} colours, ${screenshot})`);
}

// The info card over the menu closes with its Back button, which stores nothing.
async function closeInfoCard() {
    await settle();
    await page.mouse.click(640, 720 - 75);
    await settle();
}

await page.goto(url);
check((await stored()) === null, 'nothing stored at first');
await startAndSkipMovie('e2e-menu.png');
check((await storedInt('showInfo')) === 1, 'the info card is stored as shown');
await closeInfoCard();
await page.screenshot({ path: path.join(out, 'e2e-menu-closed.png') });
const europe = await tapAndExpectChange(228, 550, 'useEurope', await storedInt('useEurope'),
    'a tap on the Europe toggle is stored');

await page.reload();
check((await storedInt('useEurope')) === europe, 'the setting survives the reload');
await startAndSkipMovie('e2e-reloaded.png');
await closeInfoCard();
// The toggle flips back only if the game read the stored value.
const back = await tapAndExpectChange(228, 550, 'useEurope', europe, 'the game read the stored setting back');
check(back === 1 - europe, 'the toggle flipped from the stored value');
check(problems.length === 0, 'no page errors ' + problems.join('; '));

await browser.close();
server.close();
