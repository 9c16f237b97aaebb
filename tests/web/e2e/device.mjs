// Sound, vibration, the screen wake lock and the start tap in Debian's chromium, watched through
// the browser's own APIs (device_observer.mjs). Under automation chromium runs AudioContexts and
// unmuted video without a gesture, so the tap rule is checked on what the page asks, not on
// what the browser allows. A scripted globe round with the address's trace=1 ties every Web
// Audio start, vibration and lock request to the game's own line, and the native runner's
// --trace of the same game says what those lines must be.
// Usage: node device.mjs SITE_DIR OUTPUT_DIR NATIVE_FLAGTABLE
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { observeDevices } from './device_observer.mjs';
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
const seen = (page) => page.evaluate(() => {
    const { gainsNow, state, held, grant, setHidden, pending, ...data } = window.seen;
    return { ...data, gains: gainsNow(), state: state(), held: held(), time: window.flagtableWeb?.test?.time };
});
const within = (promise, ms, what) => Promise.race([promise,
    new Promise((resolve, reject) => setTimeout(() => reject(new Error(what)), ms).unref())]);
const untilTime = (page, t, timeout = 60000) =>
    page.waitForFunction((s) => window.flagtableWeb.test?.time >= s, t, { timeout, polling: 50 });
const stamp = (line) => (line ? Number(line.slice(0, line.indexOf(' '))) : NaN);
const f32 = Math.fround;

// The clips as the asset files hold them (44.1 kHz stereo) and whether the game loops them.
const rate = 44100;
const clips = {
    MusicStart: { seconds: 17.4, loop: false },
    MusicLoop: { seconds: 34.8, loop: true },
    MusicRound: { seconds: 24.0, loop: true },
    Sound_FX: { seconds: 2.6, loop: false },
    Sound_FX2: { seconds: 0.08, loop: false },
};

function query(options) {
    const params = new URLSearchParams();
    for (const [key, value] of Object.entries(options)) {
        for (const v of [].concat(value)) params.append(key, String(v));
    }
    return '?' + params.toString();
}

async function newPage(options = {}) {
    const context = await browser.newContext({
        viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, ...options,
    });
    await context.addInitScript(observeDevices);
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    if (process.env.E2E_CONSOLE) page.on('console', (m) => console.log('page: ' + m.text()));
    return { context, page, problems };
}

async function tapStart(page) {
    const box = await page.locator('#start-button').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Animation frames: anything the page was going to start by itself has had its chance.
const frames = (page, n = 2) => page.evaluate((count) => new Promise((resolve) => {
    const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : resolve());
    step(count);
}), n);

// --- The start tap: nothing before it; the sound made inside it; then main, movie and music.
// Once with the module ready before the tap, once with its code still on the way (the first
// visit on a slow line), where main waits for the module and the tap's sound for main.
const startCases = [
    { name: 'tap on the ready page', hold: false },
    { name: 'tap while the module loads', hold: true },
];
for (const { name, hold } of startCases) {
    const { context, page, problems } = await newPage(hold ? { serviceWorkers: 'block' } : {});
    let release;
    const gate = new Promise((resolve) => { release = resolve; });
    let asked;
    const waiting = new Promise((resolve) => { asked = resolve; });
    if (hold) {
        await context.route('**/flagtable.wasm', async (route) => {
            asked();
            await gate;
            await route.continue();
        });
    }
    await page.goto(served.url);
    if (hold) await within(waiting, 30000, `${name}: the page never asks for the module`);
    else await page.waitForSelector('body[data-ready]', { timeout: 30000 });
    await frames(page);
    const before = await page.evaluate(() => ({ ...window.seen, video: !!document.querySelector('video') }));
    check(before.contexts.length === 0 && before.starts.length === 0 && before.plays.length === 0 &&
        !before.video && before.mains.length === 0,
        `${name}: before the tap no AudioContext, no sound, no video, no main`);
    await tapStart(page);
    await page.waitForFunction(() => window.seen.state() === 'running', null, { timeout: 5000 })
        .catch(() => fail(`${name}: no running AudioContext after the tap`));
    const tapped = await seen(page);
    check(tapped.contexts.length === 1 && tapped.contexts[0].inTap && tapped.contexts[0].mains === 0,
        `${name}: one AudioContext, made inside the tap before main, runs`);
    if (hold) {
        await frames(page);
        check((await seen(page)).mains.length === 0, `${name}: main waits for the module`);
        release();
    }
    await page.waitForFunction(() => window.seen.mains.length > 0, null, { timeout: 30000 })
        .catch(() => fail(`${name}: main is never called`));
    const { mains } = await seen(page);
    check(mains.length === 1 && mains[0].inTap === !hold && mains[0].contexts === 1,
        `${name}: main called once, ${hold ? 'when the module is ready' : 'inside the tap'}, after the sound is made`);
    await page.waitForFunction(() => {
        const v = document.querySelector('video');
        return v && !v.paused && v.currentTime > 0;
    }, null, { timeout: 10000 }).catch(() => fail(`${name}: the intro movie does not play`));
    const movie = await page.evaluate(() => ({ plays: window.seen.plays, muted: document.querySelector('video').muted }));
    check(movie.plays.length === 1 && !movie.muted, `${name}: the intro movie plays, with its sound`);
    await page.waitForFunction(() => window.seen.starts.length > 0, null, { timeout: 10000 })
        .catch(() => fail(`${name}: no music starts`));
    const [music] = (await seen(page)).starts;
    check(music.length === Math.round(clips.MusicStart.seconds * rate) && !music.loop &&
        music.gain === f32(0.8) && music.offset === 0,
        `${name}: the start music begins at volume 0.8 (${music.duration} s, loop ${music.loop})`);
    check(problems.length === 0, `${name}: no page errors ${problems.join('; ')}`);
    await context.close();
}

// --- A scripted globe round: play at 2 s, the 300 s of play end at 302.833 with the time-up
// effect and the vibration, a tap at 305 starts the reveal (round music, tile ticks). Played
// once with the default settings, and once after a menu launch that switches music and effects
// off (effects on again in between: their preview plays from 1 s) and a reload; the native
// runner plays the same launches on one settings folder. At the reveal the page is hidden and
// shown again.
const fps = 30;
const seed = 7;
const sets = ['showInfo=0', 'useCountry=1', 'useCapital=0', 'useEurope=1'];
const globeScript = 'at 2 click Play Button\nat 305 tap 422 195\n';
const roundEnd = 306;
const nativeSeconds = 340;
const menuLaunch = {
    script: 'at 1 click Music Switch\nat 1.5 click Effects Switch\nat 2 click Effects Switch\n' +
        'at 2.5 click Effects Switch\n',
    seconds: 3.5,
    // What reaches the speakers, by simulated time: the start music, nothing once it is
    // switched off, the effects' preview, nothing once they are off again.
    heard: [[0.3, 1, true], [1.3, 2, false], [2.1, 2.5, true], [2.8, 3.5, false]],
};

function nativeTrace(prefs, script, seconds, extra) {
    const file = path.join(prefs, 'script.txt');
    fs.writeFileSync(file, script);
    const args = ['--headless', '--seconds', String(seconds), '--fps', String(fps), '--seed', String(seed),
        '--screen', '844x390', '--prefs', prefs, '--script', file, '--trace', ...extra];
    return execFileSync(native, args, { encoding: 'utf8' }).split('\n').filter((l) => l && !l.includes(' dump '));
}

// What the page must have asked of Web Audio by the game's frame at `time`, from the native
// trace: each play with its volume and the line that ends it, and every sound's volume now.
function expectedSound(trace, time) {
    const lines = trace.filter((l) => stamp(l) <= time);
    const plays = [];
    const volume = {};
    lines.forEach((line, i) => {
        const [, what, name, a, b] = /^\S+ sound (\w+) (\S+) ?(\S*) ?(\S*)$/.exec(line) || [];
        if (what === 'volume') volume[name] = { value: Number(a), at: stamp(line) };
        // A fade's end volume counts once the fade is over.
        if (what === 'fade') volume[name] = { value: Number(b), at: stamp(line) + Number(a) };
        if (what !== 'play') return;
        const known = volume[name] && volume[name].at <= stamp(line) ? volume[name].value : undefined;
        const ends = new RegExp(`^\\S+ sound (stop ${name}$|play ${name} )`);
        plays.push({ line, name, from: Number(a), gain: known, stopLine: lines.slice(i + 1).find((l) => ends.test(l)) });
    });
    const gainNow = {};
    for (const [name, v] of Object.entries(volume)) if (v.at <= time) gainNow[name] = v.value;
    return { plays, gainNow };
}

// The page's Web Audio calls against the native trace; returns the start of each play.
function checkSound(label, now, trace) {
    check(now.time < nativeSeconds, `${label}: the page is at ${now.time.toFixed(3)}, within the native trace`);
    const expected = expectedSound(trace, now.time);
    const startLines = now.starts.map((s) => s.line);
    const same = startLines.length === expected.plays.length && startLines.every((l, i) => l === expected.plays[i].line);
    if (!same) console.log('page:\n' + startLines.join('\n') + '\nnative:\n' + expected.plays.map((p) => p.line).join('\n'));
    check(same, `${label}: ${startLines.length} sources started, each right at the game's play line`);
    const wrong = now.starts.map((s, i) => {
        const want = expected.plays[i];
        const clip = clips[want.name];
        const problem = [
            s.length !== Math.round(clip.seconds * rate) && `length ${s.length}`,
            s.rate !== rate && `rate ${s.rate}`,
            s.loop !== clip.loop && `loop ${s.loop}`,
            clip.loop && (s.loopStart !== 0 || (s.loopEnd !== 0 && s.loopEnd !== s.duration)) &&
                `loops ${s.loopStart}-${s.loopEnd}`,
            s.when !== 0 && `when ${s.when}`,
            s.offset !== want.from && `from ${s.offset}`,
            s.pitch !== 1 && `pitch ${s.pitch}`,
            want.gain !== undefined && s.gain !== f32(want.gain) && `gain ${s.gain} not ${want.gain}`,
            s.stopLine !== want.stopLine && `stopped at ${s.stopLine} not ${want.stopLine}`,
        ].filter(Boolean);
        return problem.length ? `${want.line}: ${problem.join(', ')}` : null;
    }).filter(Boolean);
    check(wrong.length === 0, `${label}: each start plays its whole clip, looped or not, from its point, at ` +
        `its volume, until the game stops it ${wrong.join('; ')}`);
    const names = [...new Set(expected.plays.map((p) => p.name))];
    check(now.buffers.length === names.length && now.buffers.every((b, i) =>
        b.line === expected.plays.find((p) => p.name === names[i]).line && b.channels === 2 && b.rate === rate &&
        b.length === Math.round(clips[names[i]].seconds * rate)),
    `${label}: each clip decoded once, at its first play, to its exact length: ` +
        names.map((n, i) => `${n} ${now.buffers[i]?.length / rate} s`).join(', '));
    const last = {};
    expected.plays.forEach((p, i) => { last[p.name] = i; });
    const gains = Object.entries(last).map(([n, i]) => [n, now.gains[i], expected.gainNow[n]]);
    check(gains.every(([, got, want]) => got === f32(want)),
        `${label}: the voices' volumes now are the game's: ` + gains.map(([n, g]) => `${n} ${g.toFixed(2)}`).join(', '));
    const first = (name) => now.starts[expected.plays.findIndex((p) => p.name === name)];
    return first;
}

async function launch(page, options) {
    await page.goto(served.url + query({ fps, trace: 1, ...options }));
    await page.waitForSelector('body[data-ready]', { timeout: 30000 });
    // The fast-forward reaches the loop music's time before a slow machine has it: a sound
    // still to come plays silent by the clock, which these checks would take for a fault.
    await page.evaluate(() => flagtableWeb.groupDone('later'));
    await tapStart(page);
}

async function globeRound(round) {
    const { context, page, problems } = await newPage();
    const prefs = fs.mkdtempSync(path.join(out, 'e2e-device-prefs-'));
    if (round.menu) {
        // The switches flipped in the menu, stored in localStorage for the next launch.
        const label = `${round.name}, menu`;
        const trace = nativeTrace(prefs, round.menu.script, round.menu.seconds + 1, ['--set', 'showInfo=0']);
        await launch(page, { set: 'showInfo=0', script: round.menu.script });
        await untilTime(page, round.menu.seconds);
        const now = await seen(page);
        const preview = checkSound(label, now, trace)('Sound_FX');
        check(preview && preview.offset === 1 && preview.gain === 1, `${label}: the effects' preview plays from 1 s`);
        const peak = (from, to) => Math.max(0, ...now.levels.filter((l) => l.t >= from && l.t < to).map((l) => l.peak));
        check(round.menu.heard.every(([from, to, heard]) => (peak(from, to) > 0.05) === heard && (heard || peak(from, to) === 0)),
            `${label}: heard and silent as switched: ` + round.menu.heard.map(([from, to]) =>
                `${from}-${to} s peak ${peak(from, to).toFixed(3)}`).join(', '));
        const stored = await page.evaluate(() => localStorage.getItem('flagtable.preferences'));
        check(/^f\tvolumeMusicLoopAndStart\t0$/m.test(stored) && /^f\tvolumeSFX\t0$/m.test(stored),
            `${label}: the switches are stored off`);
    }
    const trace = nativeTrace(prefs, globeScript, nativeSeconds, sets.flatMap((s) => ['--set', s]));
    fs.rmSync(prefs, { recursive: true });
    await launch(page, { seed, set: sets, script: globeScript, fast: roundEnd });
    await untilTime(page, roundEnd);

    // The screen stays on from the globe's start; a hidden page loses the lock, pauses the game
    // and its sound, and asks again when shown; the game then goes on as the native one.
    let now = await seen(page);
    const globeAt = stamp(trace.find((l) => l.endsWith(' scene activate Velmora')));
    check(now.requests.length === 1 && stamp(now.requests[0].line) >= globeAt && now.held === 1,
        `${round.name}: one wake lock asked from the globe's start (${now.requests[0]?.line}) and held`);
    await page.evaluate(() => window.seen.setHidden(true));
    await page.waitForFunction(() => window.seen.state() === 'suspended', null, { timeout: 5000 })
        .catch(() => fail(`${round.name}: the sound goes on while the page is hidden`));
    const hiddenAt = await page.evaluate(() => window.flagtableWeb.test.time);
    await frames(page, 10);
    now = await seen(page);
    check(now.held === 0 && now.time === hiddenAt && now.requests.length === 1,
        `${round.name}: hidden, the lock is gone, the game stands at ${hiddenAt.toFixed(3)}, the sound is suspended`);
    await page.evaluate(() => window.seen.setHidden(false));
    await page.waitForFunction(() => window.seen.held() === 1 && window.seen.state() === 'running', null,
        { timeout: 5000 }).catch(() => fail(`${round.name}: no lock or no sound after the page is shown`));
    now = await seen(page);
    check(now.requests.length === 2 && !now.requests[1].hidden, `${round.name}: shown again, the lock is asked again`);

    await untilTime(page, roundEnd + 0.5, 10000);
    now = await seen(page);
    const first = checkSound(round.name, now, trace);
    check(first('MusicStart').gain === f32(round.music) && first('Sound_FX').gain === f32(round.effects),
        `${round.name}: the start music plays at ${round.music}, the time-up effect at ${round.effects}`);
    const peak = Math.max(...now.levels.filter((l) => l.t !== null).map((l) => l.peak));
    check(round.heard ? peak > 0.05 : peak === 0, `${round.name}: the speakers' peak ${peak.toFixed(3)}`);

    // The vibration: once, 300 ms, right after the game's line; no setting turns it off.
    const buzz = trace.filter((l) => l.endsWith(' device vibrate') && stamp(l) <= now.time);
    check(buzz.length === 1 && now.vibrations.length === 1 && now.vibrations[0].line === buzz[0] &&
        now.vibrations[0].pattern === 300, `${round.name}: one 300 ms vibration, at ${now.vibrations[0]?.line}`);
    check(problems.length === 0, `${round.name}: no page errors ${problems.join('; ')}`);
    return { context, page };
}

// --- The lock's own rules, on the backend's entry point (flagtableWeb.setKeepOn, what
// WebBackend::setKeepScreenOn calls: the game itself never stops asking). Each case starts from
// the round's end (asked, one lock held); grants may be held back to land between the steps.
const lockCases = [
    { name: 'no longer asked', steps: ['off'], held: 0 },
    { name: 'hidden and shown while not asked', steps: ['off', 'hide', 'show'], held: 0 },
    { name: 'asked twice while the first request waits', steps: ['off', 'wait', 'on', 'on', 'grant'], held: 1 },
    { name: 'hidden and shown while the request waits', steps: ['off', 'wait', 'on', 'hide', 'show', 'grant'], held: 1 },
    { name: 'no longer asked while the request waits', steps: ['off', 'wait', 'on', 'off', 'grant'], held: 0 },
];
async function lockCase(page, { name, steps, held }) {
    await page.evaluate((list) => {
        const act = {
            on: () => window.flagtableWeb.setKeepOn(true), off: () => window.flagtableWeb.setKeepOn(false),
            hide: () => window.seen.setHidden(true), show: () => window.seen.setHidden(false),
            wait: () => { window.seen.holdGrants = true; }, grant: () => window.seen.grant(),
        };
        for (const step of list) act[step]();
        window.seen.holdGrants = false;
    }, steps);
    // Grants come a task later, and the backend's answer to them a microtask after that.
    const settle = () => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await settle();
    const now = await page.evaluate(() => window.seen.held());
    await page.evaluate(() => window.flagtableWeb.setKeepOn(false));
    await settle();
    const after = await page.evaluate(() => window.seen.held());
    check(now === held && after === 0, `wake lock, ${name}: ${now} held, ${after} once no longer asked`);
    // Back to the round's state for the next case.
    await page.evaluate(() => window.flagtableWeb.setKeepOn(true));
    await page.waitForFunction(() => window.seen.held() === 1, null, { timeout: 5000 })
        .catch(() => fail(`wake lock, ${name}: asked again, no lock`));
}

const rounds = [
    { name: 'default settings', music: 0.8, effects: 1, heard: true, locks: true },
    { name: 'music and effects off, reloaded', menu: menuLaunch, music: 0, effects: 0, heard: false },
];
for (const round of rounds) {
    const { context, page } = await globeRound(round);
    if (round.locks) for (const c of lockCases) await lockCase(page, c);
    await context.close();
}

await browser.close();
served.close();
