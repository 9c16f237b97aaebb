// An init script that records what the page asks of the browser's devices, as `window.seen`:
// the AudioContexts made, the buffers decoded into, every source started and stopped with its
// voice's gain, the peak level at the speakers per animation frame, the video plays, main, the
// vibrations and the screen wake lock. Only the device APIs are stand-ins (vibrate, wakeLock: a
// headless desktop browser has no vibrator and no screen to keep on); Web Audio is its own.
// A call's `line` is the game's last line before it: with the address's trace=1 the call's
// own "T sound play NAME FROM" or "T device vibrate".
export function observeDevices() {
    const seen = {
        contexts: [], buffers: [], starts: [], plays: [], mains: [], vibrations: [], requests: [],
        levels: [], pending: [], holdGrants: false,
    };
    window.seen = seen;
    const lastLine = () => {
        const hook = window.flagtableWeb && window.flagtableWeb.test;
        return hook && hook.lines.length ? hook.lines[hook.lines.length - 1] : null;
    };
    const simTime = () => (window.flagtableWeb && window.flagtableWeb.test ? window.flagtableWeb.test.time : null);
    // True while the start button's click is being handled: what browsers count as a gesture.
    const inTap = () => !!window.event && window.event.type === 'click' &&
        !!window.event.target && window.event.target.id === 'start-button';

    // Web Audio: the contexts, decoded buffers, sources and what each source plays through.
    let meter = null;
    let context = null;
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
        constructor(...args) {
            super(...args);
            context = this;
            seen.contexts.push({ inTap: inTap(), mains: seen.mains.length });
            meter = this.createAnalyser();
            meter.fftSize = 2048;
        }
    };
    const createBuffer = BaseAudioContext.prototype.createBuffer;
    BaseAudioContext.prototype.createBuffer = function (channels, length, rate) {
        seen.buffers.push({ channels, length, rate, line: lastLine() });
        return createBuffer.call(this, channels, length, rate);
    };
    const targets = new WeakMap();
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
        targets.set(this, target);
        // What reaches the speakers also reaches the meter.
        if (target instanceof AudioDestinationNode && meter) connect.call(this, meter);
        return connect.call(this, target, ...rest);
    };
    const sources = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when = 0, offset = 0, ...rest) {
        const gain = targets.get(this);
        seen.starts.push({
            line: lastLine(), when, offset, length: this.buffer.length, rate: this.buffer.sampleRate,
            loop: this.loop, loopStart: this.loopStart, loopEnd: this.loopEnd, duration: this.buffer.duration,
            pitch: this.playbackRate.value, gain: gain instanceof GainNode ? gain.gain.value : null,
            stopLine: undefined,
        });
        sources.push({ node: this, gain });
        return start.call(this, when, offset, ...rest);
    };
    const stop = AudioBufferSourceNode.prototype.stop;
    AudioBufferSourceNode.prototype.stop = function (...args) {
        const i = sources.findIndex((s) => s.node === this);
        if (i >= 0 && seen.starts[i].stopLine === undefined) seen.starts[i].stopLine = lastLine();
        return stop.apply(this, args);
    };
    // The gain each started source plays through now.
    seen.gainsNow = () => sources.map((s) => (s.gain instanceof GainNode ? s.gain.gain.value : null));
    seen.state = () => (context ? context.state : null);
    const samples = new Float32Array(2048);
    const measure = () => {
        if (meter) {
            meter.getFloatTimeDomainData(samples);
            let peak = 0;
            for (const v of samples) peak = Math.max(peak, Math.abs(v));
            seen.levels.push({ t: simTime(), peak });
            if (seen.levels.length > 5000) seen.levels.shift();
        }
        requestAnimationFrame(measure);
    };
    requestAnimationFrame(measure);

    // The movie's plays, and main, caught where page.js calls it.
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (...args) {
        seen.plays.push({ muted: this.muted, inTap: inTap(), mains: seen.mains.length });
        return play.apply(this, args);
    };
    let module;
    Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set(value) {
            module = value;
            if (!value || Object.getOwnPropertyDescriptor(value, 'callMain')) return;
            let callMain;
            Object.defineProperty(value, 'callMain', {
                configurable: true,
                get: () => callMain,
                set(f) {
                    callMain = typeof f !== 'function' ? f : function (...a) {
                        seen.mains.push({ inTap: inTap(), contexts: seen.contexts.length });
                        return f.apply(this, a);
                    };
                },
            });
        },
    });

    // Vibration.
    Object.defineProperty(navigator, 'vibrate', {
        configurable: true,
        value(pattern) {
            seen.vibrations.push({ pattern, line: lastLine() });
            return true;
        },
    });

    // The screen wake lock, granted a task later as the browser does (or when the test says),
    // refused to a hidden page, and dropped when the page is hidden, as the browser does.
    class Sentinel extends EventTarget {
        constructor(type) {
            super();
            this.type = type;
            this.released = false;
            this.onrelease = null;
        }
        release() {
            if (!this.released) {
                this.released = true;
                const event = new Event('release');
                this.dispatchEvent(event);
                if (this.onrelease) this.onrelease(event);
            }
            return Promise.resolve();
        }
    }
    const sentinels = [];
    const grant = ({ type, resolve, reject }) => {
        if (document.hidden) {
            reject(new DOMException('The page is hidden', 'NotAllowedError'));
            return;
        }
        const lock = new Sentinel(type);
        sentinels.push(lock);
        resolve(lock);
    };
    Object.defineProperty(navigator, 'wakeLock', {
        configurable: true,
        value: {
            request(type = 'screen') {
                seen.requests.push({ type, line: lastLine(), hidden: document.hidden });
                return new Promise((resolve, reject) => {
                    const asked = { type, resolve, reject };
                    if (seen.holdGrants) seen.pending.push(asked);
                    else setTimeout(() => grant(asked), 0);
                });
            },
        },
    });
    seen.grant = () => seen.pending.splice(0).forEach(grant);
    seen.held = () => sentinels.filter((l) => !l.released).length;
    document.addEventListener('visibilitychange', () => {
        if (document.hidden) sentinels.forEach((l) => l.release());
    });
    // Headless chromium never hides a page by itself: the test does, as a phone's browser would.
    seen.setHidden = (hidden) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        Object.defineProperty(document, 'visibilityState', {
            configurable: true, get: () => (hidden ? 'hidden' : 'visible'),
        });
        document.dispatchEvent(new Event('visibilitychange'));
    };
}
