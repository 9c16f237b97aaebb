// The web backend's side in the page: the listeners, media and device services its C++ side
// calls by name. Loaded ahead of the module's code, so it sees FS, the heap and the exports.
var flagtableWeb = {
    audio: null, // the AudioContext; the page makes it on the start tap
    buffers: [],
    voices: new Map(),
    movie: null,
    keepOn: false,
    wakeLock: null,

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
