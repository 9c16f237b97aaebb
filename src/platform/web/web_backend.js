// The web backend's side in the page: the listeners, media and device services its C++ side
// calls by name. Loaded ahead of the module's code, so it sees FS, the heap and the exports.
var flagtableWeb = {
    audio: null, // the AudioContext; the page makes it on the start tap
    buffers: [],
    voices: new Map(),
    movie: null,
    keepOn: false,
    wakeLock: null,

    // The files fetched after the module's own, by asset path (catalogue.json, written by
    // tools/web/split-assets): the boot group and then the other music while the start cover
    // shows, the flags in the background once the game runs; a file the game asks for goes first.
    assets: new Map(),
    groups: ['boot', 'later'], // the groups that may be fetched, in order
    asked: [],
    inFlight: 0,

    loadCatalogue() {
        const catalogue = JSON.parse(FS.readFile('/assets/catalogue.json', { encoding: 'utf8' }));
        for (const entry of catalogue) {
            entry.state = 'waiting'; // then 'fetching', and 'here' or 'failed'
            entry.done = [];
            flagtableWeb.assets.set('/assets/' + entry.path, entry);
        }
        flagtableWeb.pump();
    },

    // Resolves once every file of the group is here or has failed.
    groupDone(group) {
        const entries = [...flagtableWeb.assets.values()].filter((e) => e.group === group);
        return Promise.all(entries.map((e) => (e.state === 'here' || e.state === 'failed') ? null
            : new Promise((resolve) => e.done.push(resolve))));
    },

    releaseGroup(group) {
        if (!flagtableWeb.groups.includes(group)) flagtableWeb.groups.push(group);
        flagtableWeb.pump();
    },

    // 1 while the file is still to come (and asks for it first), else 0.
    fetching(path) {
        const entry = flagtableWeb.assets.get(path);
        if (!entry || entry.state === 'here' || entry.state === 'failed') return 0;
        if (entry.state === 'waiting' && !flagtableWeb.asked.includes(entry)) {
            flagtableWeb.asked.push(entry);
            flagtableWeb.pump();
        }
        return 1;
    },

    next() {
        const asked = flagtableWeb.asked.findIndex((e) => e.state === 'waiting');
        if (asked >= 0) return flagtableWeb.asked.splice(asked, 1)[0];
        for (const group of flagtableWeb.groups) {
            for (const entry of flagtableWeb.assets.values()) {
                if (entry.group === group && entry.state === 'waiting') return entry;
            }
        }
        return null;
    },

    pump() {
        for (let entry; flagtableWeb.inFlight < 4 && (entry = flagtableWeb.next());) {
            flagtableWeb.fetchAsset(entry);
        }
    },

    fetchAsset(entry) {
        entry.state = 'fetching';
        ++flagtableWeb.inFlight;
        const picture = entry.width !== undefined;
        fetch(entry.url).then((response) => {
            if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
            return picture ? response.blob() : response.arrayBuffer();
        }).then((body) => {
            // Pictures stay compressed until drawn; the browser decodes them.
            if (picture) {
                entry.blob = body;
            } else {
                const path = '/assets/' + entry.path;
                FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
                FS.writeFile(path, new Uint8Array(body));
            }
            entry.state = 'here';
        }).catch((e) => {
            entry.state = 'failed';
            console.error(`flagtable: cannot fetch ${entry.path}: ${e.message}`);
        }).finally(() => {
            --flagtableWeb.inFlight;
            for (const resolve of entry.done.splice(0)) resolve();
            flagtableWeb.arrived(entry);
            flagtableWeb.pump();
        });
    },

    // To the backend, once the game runs.
    arrived(entry) {
        const path = flagtableWeb.newString('/assets/' + entry.path);
        _flagtable_asset_arrived(path);
        _free(path);
    },

    // A fetched picture's size and opacity, or null for the module's own files.
    pictureInfo(path) {
        const entry = flagtableWeb.assets.get(path);
        return entry && entry.width !== undefined ? entry : null;
    },

    // 0: not a fetched picture; 1: still to come; 2: decoded, to upload; 3: failed.
    pictureState(path) {
        const entry = flagtableWeb.pictureInfo(path);
        if (!entry) return 0;
        if (entry.bitmap) return 2;
        if (flagtableWeb.fetching(path)) return 1;
        if (entry.state === 'failed') return 3;
        if (!entry.decoding) {
            entry.decoding = true;
            createImageBitmap(entry.blob, { premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none' })
                .then((bitmap) => { entry.bitmap = bitmap; }, (e) => {
                    entry.state = 'failed';
                    console.error(`flagtable: cannot decode ${entry.path}: ${e.message}`);
                }).finally(() => {
                    entry.decoding = false;
                    flagtableWeb.arrived(entry);
                });
        }
        return 1;
    },

    // Into the bound texture; the decoded copy is dropped, the compressed one kept.
    uploadPicture(path) {
        const entry = flagtableWeb.pictureInfo(path);
        GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, entry.bitmap);
        entry.bitmap.close();
        entry.bitmap = null;
    },

    newString(text) {
        const size = lengthBytesUTF8(text) + 1;
        const out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    },

    listen(canvas) {
        const send = (kind, e) => _flagtable_pointer(kind, e.pointerId, e.offsetX, e.offsetY);
        canvas.addEventListener('pointerdown', (e) => {
            e.preventDefault();
            canvas.setPointerCapture(e.pointerId);
            send(0, e);
        });
        canvas.addEventListener('pointermove', (e) => send(1, e));
        canvas.addEventListener('pointerup', (e) => send(2, e));
        canvas.addEventListener('pointercancel', (e) => send(2, e));
        // A new size is drawn at once, though the game may be waiting for nothing; the
        // page's own listeners, added first, have sized the canvas by then.
        new ResizeObserver(() => _flagtable_wake()).observe(canvas);
        window.addEventListener('resize', () => _flagtable_wake());
        document.addEventListener('visibilitychange', () => {
            const visible = !document.hidden;
            _flagtable_visibility(visible);
            if (flagtableWeb.audio) {
                if (visible) flagtableWeb.audio.resume(); else flagtableWeb.audio.suspend();
            }
            // The browser drops the lock while the page is hidden.
            if (visible && flagtableWeb.keepOn) flagtableWeb.requestWakeLock();
        });
    },

    makeBuffer(samples, channels, frames, rate) {
        if (!flagtableWeb.audio) return -1;
        const buffer = flagtableWeb.audio.createBuffer(channels, frames, rate);
        const first = samples >> 2;
        for (let c = 0; c < channels; ++c) {
            const out = buffer.getChannelData(c);
            for (let i = 0; i < frames; ++i) out[i] = HEAPF32[first + i * channels + c];
        }
        flagtableWeb.buffers.push(buffer);
        return flagtableWeb.buffers.length - 1;
    },

    voice(id) {
        let voice = flagtableWeb.voices.get(id);
        if (!voice && flagtableWeb.audio) {
            const gain = flagtableWeb.audio.createGain();
            gain.connect(flagtableWeb.audio.destination);
            voice = { gain, source: null };
            flagtableWeb.voices.set(id, voice);
        }
        return voice;
    },

    play(id, bufferIndex, from, volume, pitch, loop) {
        const voice = flagtableWeb.voice(id);
        if (!voice) return;
        flagtableWeb.stop(id);
        const source = flagtableWeb.audio.createBufferSource();
        source.buffer = flagtableWeb.buffers[bufferIndex];
        source.loopStart = 0;
        source.loopEnd = source.buffer.duration;
        source.connect(voice.gain);
        voice.source = source;
        flagtableWeb.set(id, volume, pitch, loop);
        source.start(0, from);
    },

    set(id, volume, pitch, loop) {
        const voice = flagtableWeb.voices.get(id);
        if (!voice) return;
        voice.gain.gain.value = volume;
        if (!voice.source) return;
        voice.source.playbackRate.value = pitch;
        voice.source.loop = !!loop;
    },

    stop(id) {
        const voice = flagtableWeb.voices.get(id);
        if (!voice || !voice.source) return;
        voice.source.stop();
        voice.source.disconnect();
        voice.source = null;
    },

    release(id) {
        const voice = flagtableWeb.voices.get(id);
        if (!voice) return;
        flagtableWeb.stop(id);
        voice.gain.disconnect();
        flagtableWeb.voices.delete(id);
    },

    playMovie(path, background, fit, cancellable) {
        flagtableWeb.endMovie();
        const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'video/mp4' }));
        const video = document.createElement('video');
        video.setAttribute('playsinline', '');
        video.playsInline = true;
        video.src = url;
        video.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:2;' +
            'touch-action:none;object-fit:' + fit + ';background:' + background;
        const end = () => {
            if (flagtableWeb.movie !== video) return;
            flagtableWeb.endMovie();
        };
        video.addEventListener('ended', end);
        video.addEventListener('error', end);
        if (cancellable) {
            // The cancelling tap ends here: it never reaches the canvas below.
            video.addEventListener('pointerdown', (e) => {
                e.preventDefault();
                e.stopPropagation();
                end();
            });
        }
        document.body.appendChild(video);
        flagtableWeb.movie = video;
        video.play().catch(() => {
            // Sound may need a gesture the page did not get: the picture plays silent.
            video.muted = true;
            return video.play();
        }).catch(end);
    },

    endMovie() {
        const video = flagtableWeb.movie;
        if (!video) return;
        flagtableWeb.movie = null;
        video.pause();
        video.remove();
        URL.revokeObjectURL(video.src);
    },

    setKeepOn(on) {
        flagtableWeb.keepOn = on;
        if (on) {
            flagtableWeb.requestWakeLock();
        } else if (flagtableWeb.wakeLock) {
            flagtableWeb.wakeLock.release();
            flagtableWeb.wakeLock = null;
        }
    },

    requestWakeLock() {
        if (!('wakeLock' in navigator) || document.hidden || flagtableWeb.wakeLock) return;
        // Another request may be on its way (asked again, or the page shown again, before the
        // grant): only the first lock granted is kept, so that none is left held unreleased.
        navigator.wakeLock.request('screen').then((lock) => {
            if (!flagtableWeb.keepOn || flagtableWeb.wakeLock) {
                lock.release();
                return;
            }
            flagtableWeb.wakeLock = lock;
            lock.addEventListener('release', () => {
                if (flagtableWeb.wakeLock === lock) flagtableWeb.wakeLock = null;
            });
        }).catch(() => {});
    },
};
