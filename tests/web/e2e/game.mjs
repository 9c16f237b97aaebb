// Scripted games in Debian's chromium at phone and tablet sizes, driven through the address
// (src/platform/web/page_query.h): a globe round to the flag reveal whose log must equal the
// native runner's, then a four-player quiz scored by touch taps on the right answers.
// Usage: node game.mjs SITE_DIR OUTPUT_DIR NATIVE_FLAGTABLE
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serveSite } from './site_server.mjs';

const [site, out, native] = process.argv.slice(2).map((p) => path.resolve(p));
const served = await serveSite(site);
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
    executablePath,
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});

const fail = (message) => { throw new Error(message); };
const check = (ok, message) => { if (!ok) fail(message); console.log('ok   ' + message); };
const figures = [];

// The globe round: play at 2 s, the 300 s of play end at 302.833, a tap at 305 starts the
// reveal (stage 1 logs the drawn country), stages follow 10 s apart; stage 4 (the answer) at
// 335.1 logs the flag's holder. Stage 2 zooms the camera for 2 s from 315.
const fps = 30;
const seconds = 340;
const sets = ['showInfo=0', 'useCountry=1', 'useCapital=0', 'useEurope=1'];
const seed = 7;
const zoom = [315, 317];
const answer = [336, 339];

function globeScript(width, height) {
    return `at 2 click Play Button\nat 305 tap ${width / 2} ${height / 2}\n`;
}

function query(options) {
    const params = new URLSearchParams();
    for (const [key, value] of Object.entries(options)) {
        for (const v of [].concat(value)) params.append(key, String(v));
    }
    return '?' + params.toString();
}

function nativeLog(width, height, script) {
    const file = path.join(out, 'e2e-game-script.txt');
    execFileSync('sh', ['-c', 'printf "%s" "$1" > "$2"', 'sh', script, file]);
    // A settings folder of its own, as the page has a fresh localStorage: the native
    // runner's default folder may hold someone's settings.
    const prefs = fs.mkdtempSync(path.join(out, 'e2e-game-prefs-'));
    const args = ['--headless', '--prefs', prefs, '--seconds', String(seconds), '--fps', String(fps), '--seed', String(seed),
        '--screen', `${width}x${height}`, '--script', file];
    for (const s of sets) args.push('--set', s);
    const lines = execFileSync(native, args, { encoding: 'utf8' }).split('\n').filter((l) => l);
    fs.rmSync(prefs, { recursive: true, force: true });
    return lines;
}

const hook = (page, what) => page.evaluate(what);
const simTime = (page) => hook(page, () => flagtableWeb.test.time);
const lines = (page) => hook(page, () => flagtableWeb.test.lines);
async function untilTime(page, t, timeout) {
    await page.waitForFunction((s) => flagtableWeb.test.time >= s, t, { timeout, polling: 50 });
}

// Loads the address, checks that nothing runs before the start tap, taps it with a touch.
async function startWithTap(page, address) {
    served.responses.length = 0;
    const navigated = Date.now();
    await page.goto(served.url + address);
    await page.waitForSelector('body[data-ready]', { timeout: 30000 });
    // The page asks for the fetched assets only once the cover is ready.
    const beforeCover = served.responses.filter((r) => !r.name.startsWith('/assets/'));
    const readyBytes = beforeCover.reduce((sum, r) => sum + r.bytes, 0) + ' B (' +
        beforeCover.map((r) => `${r.name} ${r.bytes}${r.encoding ? ' ' + r.encoding : ''}`).join(', ') + ')';
    check(await hook(page, () => !document.body.dataset.booted && !flagtableWeb.test),
        'nothing boots before the start tap');
    const box = await page.locator('#start-button').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForSelector('body[data-booted]', { timeout: 10000 });
    return { readyBytes, navigated };
}

// Work per frame (ms) and the time between animation frames, for frames stamped within a span.
async function frameFigures(page, [from, to]) {
    const work = await hook(page, () => flagtableWeb.test.workMs);
    const inSpan = work.filter((w) => w.t >= from && w.t <= to);
    const ms = inSpan.map((w) => w.ms).sort((a, b) => a - b);
    const gaps = inSpan.slice(1).map((w, i) => w.at - inSpan[i].at);
    const mean = (a) => a.reduce((s, v) => s + v, 0) / a.length;
    return `${inSpan.length} frames: work mean ${mean(ms).toFixed(2)} ms, median ` +
        `${ms[ms.length >> 1].toFixed(2)} ms, max ${ms[ms.length - 1].toFixed(2)} ms; ` +
        `between frames mean ${mean(gaps).toFixed(1)} ms`;
}

async function globeRound(page, view, measured) {
    const width = view.viewport.width * view.deviceScaleFactor;
    const height = view.viewport.height * view.deviceScaleFactor;
    const script = globeScript(width, height);
    // The measured run comes to the reveal fast and plays it at the normal pace.
    const address = query({ seed, fps, set: sets, script, fast: measured ? 312 : 1000 });
    const started = await startWithTap(page, address);
    // The intro movie ends by itself (4 s); no real tap may reach the scripted game.
    await page.waitForSelector('video', { state: 'detached', timeout: 15000 });
    if (measured) {
        // Stage 2 at the normal pace: the camera zoom.
        await untilTime(page, zoom[0] + 0.5, 30000);
        await page.screenshot({ path: path.join(out, `e2e-${view.name}-zoom.png`) });
        await untilTime(page, zoom[1] + 0.1, 30000);
        figures.push(`stage 2 (camera zoom), ${view.name}: ` + await frameFigures(page, zoom));
    }
    await page.waitForFunction(() => flagtableWeb.test.lines.some((l) => l.endsWith(' log Flag Holder')),
        null, { timeout: 60000, polling: 100 });
    if (measured) {
        const first = await hook(page, () => flagtableWeb.test.firstFrameAt);
        figures.push(`first frame after the start tap: ${first.toFixed(0)} ms after navigation`);
        figures.push(`bytes before the start cover is ready: ${started.readyBytes}`);
    }
    const log = await lines(page);
    const stage1 = log.findIndex((l) => l === '305.000 log country: 1');
    check(stage1 >= 0 && /^305\.000 log \S/.test(log[stage1 + 2]),
        `${view.name}: stage 1 logs the drawn country (${log[stage1 + 2]})`);
    const country = log[stage1 + 2].slice('305.000 log '.length);
    await untilTime(page, answer[0] + 1, 60000);
    const dump = await hook(page, () => flagtableWeb.test.dump());
    const shown = dump.find((l) => l.startsWith('Canvas/Answer '));
    check(shown && shown.includes(`text="${country}"`) && /drawn=(1|0\.9)/.test(shown),
        `${view.name}: stage 4 shows the answer ${country}`);
    await page.screenshot({ path: path.join(out, `e2e-${view.name}-reveal.png`) });
    await untilTime(page, seconds, 60000);
    if (measured) figures.push(`stage 4 (answer), ${view.name}: ` + await frameFigures(page, answer));
    const stamp = (l) => Number(l.slice(0, l.indexOf(' ')));
    const pageLog = (await lines(page)).filter((l) => stamp(l) < seconds);
    const expected = nativeLog(width, height, script);
    const same = pageLog.length === expected.length && pageLog.every((l, i) => l === expected[i]);
    if (!same) console.log('page:\n' + pageLog.join('\n') + '\nnative:\n' + expected.join('\n'));
    check(same, `${view.name}: the page's ${pageLog.length} log lines equal the native runner's`);
}

// Four players; each in turn taps the right answer on its own panel and scores.
async function quiz(page, view) {
    const layout = 'Canvas/Mini Game/Layout 4/Panels';
    await startWithTap(page, query({ seed: 3, fps: 60, scene: 'Mini_Peli', set: ['PlayerAmount=4', 'useEurope=1'] }));
    let seen = 0;
    for (const player of [1, 2, 3, 4]) {
        await page.waitForFunction((n) => flagtableWeb.test.lines.filter((l) => l.includes(' log Victory Number: ')).length > n,
            seen, { timeout: 30000, polling: 50 });
        const victories = (await lines(page)).filter((l) => l.includes(' log Victory Number: '));
        seen = victories.length;
        const [, at, number] = /^(\S+) log Victory Number: (\d+),/.exec(victories[seen - 1]);
        // The input gate opens 2 s after the last right answer; the question comes 1 s after it.
        await untilTime(page, Number(at) + 1.5, 30000);
        const target = `${layout}/Player ${player}/Card ${number}/Answer ${number}/Hit Area`;
        const rect = await hook(page, () => flagtableWeb.test.dump()).then((d) => d.find((l) => l.startsWith(target + ' ')));
        const [x, y, w, h] = /rect=([^ ]+)/.exec(rect)[1].split(',').map(Number);
        const ratio = view.deviceScaleFactor;
        await page.touchscreen.tap((x + w / 2) / ratio, view.viewport.height - (y + h / 2) / ratio);
        // The next question comes a simulated second later: with the fixed frame time that is
        // 60 animation frames, which a loaded machine drawing a large canvas may take long to give.
        await page.waitForFunction((n) => flagtableWeb.test.lines.filter((l) => l.includes(' log Victory Number: ')).length > n,
            seen, { timeout: 30000, polling: 50 }).catch(() => fail(`${view.name}: player ${player}'s tap did not score`));
        const points = (await hook(page, () => flagtableWeb.test.dump()))
            .filter((l) => l.startsWith(`${layout}/Player ${player}/Score/Point `) && l.includes(' active=1 ')).length;
        check(points === 1, `${view.name}: player ${player} taps answer ${number} and scores (${points} point)`);
    }
    await page.screenshot({ path: path.join(out, `e2e-${view.name}-quiz.png`) });
}

const views = [
    { name: 'phone-landscape', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
    { name: 'phone-portrait', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
    { name: 'tablet', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 },
];
for (const view of views) {
    const context = await browser.newContext({
        viewport: view.viewport, deviceScaleFactor: view.deviceScaleFactor, hasTouch: true, isMobile: true,
    });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await globeRound(page, view, view === views[0]);
    await quiz(page, view);
    check(problems.length === 0, `${view.name}: no page errors ${problems.join('; ')}`);
    await context.close();
}

// A page at rest: through the play time the game wants a frame once a second (its clock),
// so the page lets the other animation frames pass and asks for none in between, while the
// game's clock keeps the page's time. A touch and a new size still get the next animation frame.
{
    const view = views[0];
    const context = await browser.newContext({
        viewport: view.viewport, deviceScaleFactor: view.deviceScaleFactor, hasTouch: true, isMobile: true,
    });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await startWithTap(page, query({ seed, set: sets, script: 'at 2 click Play Button\n' }));
    await page.waitForSelector('video', { state: 'detached', timeout: 15000 });
    await untilTime(page, 8, 30000);
    const rest = await page.evaluate(() => new Promise((resolve) => {
        const hook = flagtableWeb.test;
        const from = performance.now();
        const frames = hook.frames;
        let animationFrames = 0;
        const count = () => {
            ++animationFrames;
            if (performance.now() - from < 3000) { requestAnimationFrame(count); return; }
            const ran = hook.workMs.filter((w) => w.at >= from);
            resolve({ animationFrames, frames: hook.frames - frames, ran });
        };
        requestAnimationFrame(count);
    }));
    check(rest.frames <= 12 && rest.animationFrames >= 10 * rest.frames,
        `at rest in the play time: ${rest.frames} game frames in 3 s, of ${rest.animationFrames} animation frames`);
    const [first, last] = [rest.ran[0], rest.ran[rest.ran.length - 1]];
    const game = last.t - first.t, wall = (last.at - first.at) / 1000;
    check(rest.ran.length >= 2 && Math.abs(game - wall) < 0.1,
        `and the game's clock keeps the page's time (${game.toFixed(3)} s in ${wall.toFixed(3)} s)`);
    // Each at rest: 60 ms after the frames of a clock tick, when the next is most of a second
    // away.
    const wakes = [
        ['a new size', 'resize', () => page.setViewportSize(views[1].viewport)],
        ['a touch', 'pointerdown', () => page.touchscreen.tap(views[1].viewport.width / 2, views[1].viewport.height / 3)],
    ];
    for (const [name, event, act] of wakes) {
        await page.evaluate((type) => new Promise((resolve) => {
            window.wokenBy = null;
            window.addEventListener(type, () => { window.wokenBy ??= performance.now(); }, { capture: true });
            const hook = flagtableWeb.test;
            const last = () => hook.workMs[hook.workMs.length - 1].at;
            let frames = -1;
            const poll = () => {
                if (frames < 0 && performance.now() - last() > 300) frames = hook.frames;
                const ticked = frames >= 0 && hook.frames > frames;
                if (ticked && performance.now() - last() > 60) resolve(); else setTimeout(poll, 2);
            };
            poll();
        }), event);
        await act();
        const ms = await page.waitForFunction(() => {
            const at = window.wokenBy;
            const next = at && flagtableWeb.test.workMs.find((w) => w.at >= at);
            return next && next.at - at;
        }, null, { timeout: 5000, polling: 5 });
        const latency = await ms.jsonValue();
        check(latency < 400, `${name} at rest gets a game frame ${latency.toFixed(0)} ms later`);
    }
    check(problems.length === 0, `at rest: no page errors ${problems.join('; ')}`);
    await context.close();
}

// A bad value: a message on the page, and the players' game.
{
    const context = await browser.newContext({ viewport: views[1].viewport, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    await startWithTap(page, '?seed=soon');
    const note = await page.locator('#launch-problem').textContent({ timeout: 5000 });
    check(note.includes('--seed: expected a whole number'), `a bad address value is shown: "${note}"`);
    check(await hook(page, () => flagtableWeb.test === undefined), 'and the game runs without the test hook');
    await page.waitForSelector('video', { timeout: 10000 });
    check(true, 'the players\' game starts (the intro movie shows)');
    await context.close();
}

for (const f of figures) console.log('figure ' + f);
await browser.close();
served.close();
