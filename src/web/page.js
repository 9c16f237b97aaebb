// The page around the game: the canvas kept at the page's size in device pixels, the
// start cover whose tap unlocks sound and only then starts the game, and the service worker
// that keeps the site for offline play.
(() => {
    'use strict';
    const canvas = document.getElementById('canvas');

    function fitCanvas() {
        const ratio = window.devicePixelRatio || 1;
        canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
        canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    }
    fitCanvas();
    new ResizeObserver(fitCanvas).observe(canvas);
    window.addEventListener('resize', fitCanvas);

    let ready = false;
    let audio = null;
    let tapped = false;

    let booting = false;

    // The game boots once the files its first frames need are in: the fonts, the intro
    // movie and the start music, fetched while the cover shows.
    function startWhenBoth() {
        if (!ready || !tapped || booting) return;
        booting = true;
        flagtableWeb.groupDone('boot').then(() => {
            document.getElementById('start').hidden = true;
            flagtableWeb.audio = audio;
            // In the background from now on; the game's own asks go first. Before main, whose
            // frame loop leaves it by an exception.
            flagtableWeb.releaseGroup('play');
            // The address's options reach main as its one argument (src/platform/web/page_query.h).
            window.Module.callMain([location.search]);
        });
    }

    window.Module = {
        canvas,
        onRuntimeInitialized() {
            flagtableWeb.loadCatalogue();
            ready = true;
            document.body.dataset.ready = '1';
            startWhenBoth();
        },
    };

    document.getElementById('start-button').addEventListener('click', () => {
        if (tapped) return;
        tapped = true;
        // Made and resumed inside the tap: browsers let sound start only from a gesture.
        const AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (AudioContextClass) {
            audio = new AudioContextClass();
            audio.resume();
        }
        document.getElementById('start-button').textContent = 'Loading…';
        // Without it the browser may evict the offline files when storage runs short.
        if (navigator.storage && navigator.storage.persist) {
            navigator.storage.persisted().then((kept) => kept || navigator.storage.persist());
        }
        startWhenBoth();
    });

    // On the first visit the game loads once the service worker has filled its cache, and
    // then from it, so that its files cross the network once; later visits load at once.
    function cacheFilled() {
        if (!('serviceWorker' in navigator)) return Promise.resolve();
        return navigator.serviceWorker.register('sw.js').then((registration) => {
            const worker = registration.installing;
            if (navigator.serviceWorker.controller || registration.active || !worker) return undefined;
            return new Promise((resolve) => {
                navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
                worker.addEventListener('statechange', () => {
                    if (worker.state === 'redundant') resolve();
                });
            });
        }).catch(() => undefined);
    }

    cacheFilled().then(() => {
        const script = document.createElement('script');
        script.src = 'flagtable.js';
        document.body.appendChild(script);
    });
})();
