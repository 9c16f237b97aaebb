"""A small additive/plucked/FM synthesiser and mixer, standard library only.

Everything is deterministic: noise comes from seeded random.Random objects and
there is no wall-clock or platform dependence, so a re-run gives the same WAVs.
"""

import math
import random
import struct
import wave

SR = 44100
TABLE_BITS = 12
TABLE_SIZE = 1 << TABLE_BITS
TABLE_MASK = TABLE_SIZE - 1
TWO_PI = 2.0 * math.pi


def midi_freq(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C4' -> 60, 'F#3' -> 54, 'Bb2' -> 46."""
    base = _NAMES[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        base += 1 if name[i] == "#" else -1
        i += 1
    return base + 12 * (int(name[i:]) + 1)


# ---------------------------------------------------------------- oscillators

_tables = {}


def harmonic_table(partials, freq):
    """One period holding the given (harmonic, amplitude) pairs, dropping any
    partial that would fold back above 18 kHz at this pitch."""
    limit = 18000.0 / freq
    usable = tuple((h, a) for h, a in partials if h <= limit) or ((1, 1.0),)
    cached = _tables.get(usable)
    if cached is None:
        cached = [0.0] * TABLE_SIZE
        for h, a in usable:
            step = TWO_PI * h / TABLE_SIZE
            for i in range(TABLE_SIZE):
                cached[i] += a * math.sin(step * i)
        peak = max(abs(v) for v in cached) or 1.0
        cached = [v / peak for v in cached]
        _tables[usable] = cached
    return cached


def envelope(n, attack, decay, sustain, release_at, release):
    """Attack ramp, exponential fall to the sustain level, exponential release
    starting at sample release_at; all times in seconds."""
    env = [0.0] * n
    a = max(1, int(attack * SR))
    dk = math.exp(-1.0 / max(1.0, decay * SR))
    rk = math.exp(-1.0 / max(1.0, release * SR / 4.0))
    level = 0.0
    over = 1.0  # part above sustain
    for i in range(n):
        if i < a:
            level = i / a
        elif i < release_at:
            over *= dk
            level = sustain + (1.0 - sustain) * over
        else:
            level *= rk
        env[i] = level
    return env


def wavetable_voice(freq, n, partials, env, detune=0.0, vibrato=(0.0, 0.0)):
    tab = harmonic_table(partials, freq)
    inc = freq * TABLE_SIZE / SR
    out = [0.0] * n
    vib_depth, vib_rate = vibrato
    if detune:
        inc2 = inc * 2.0 ** (detune / 1200.0)
        p1 = 0.0
        p2 = TABLE_SIZE * 0.37
        for i in range(n):
            out[i] = (tab[int(p1) & TABLE_MASK] + tab[int(p2) & TABLE_MASK]) * 0.5 * env[i]
            p1 += inc
            p2 += inc2
    elif vib_depth:
        p = 0.0
        w = TWO_PI * vib_rate / SR
        depth = 2.0 ** (vib_depth / 1200.0) - 1.0
        for i in range(n):
            # vibrato fades in over the first 0.3 s so short notes stay steady
            fade = min(1.0, i / (0.3 * SR))
            out[i] = tab[int(p) & TABLE_MASK] * env[i]
            p += inc * (1.0 + depth * fade * math.sin(w * i))
    else:
        p = 0.0
        for i in range(n):
            out[i] = tab[int(p) & TABLE_MASK] * env[i]
            p += inc
    return out


def pluck(freq, n, seed, brightness=0.5, decay=0.996):
    """Karplus-Strong string: a burst of noise in a delay line averaged each pass."""
    rng = random.Random(seed)
    period = max(2, int(round(SR / freq)))
    buf = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    # soften the excitation so the attack is not harsh
    for _ in range(int((1.0 - brightness) * 4)):
        buf = [(buf[i] + buf[i - 1]) * 0.5 for i in range(period)]
    mean = sum(buf) / period
    buf = [v - mean for v in buf]
    peak = max(abs(v) for v in buf) or 1.0
    buf = [v / peak for v in buf]
    out = [0.0] * n
    idx = 0
    prev = buf[-1]
    for i in range(n):
        cur = buf[idx]
        out[i] = cur
        buf[idx] = decay * 0.5 * (cur + prev)
        prev = cur
        idx += 1
        if idx == period:
            idx = 0
    # a short fade at the end avoids a click when the note is cut
    tail = min(n, int(0.01 * SR))
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def fm_bell(freq, n, ratio=3.5, index=2.5, decay=1.2, seed=0):
    """Two-operator FM: an inharmonic modulator gives a struck-metal tone whose
    brightness fades faster than its loudness."""
    out = [0.0] * n
    wc = TWO_PI * freq / SR
    wm = wc * ratio
    a = int(0.002 * SR)
    for i in range(n):
        t = i / SR
        amp = math.exp(-t / decay) * (min(1.0, i / a) if a else 1.0)
        mod = index * math.exp(-t / (decay * 0.35)) * math.sin(wm * i)
        out[i] = amp * math.sin(wc * i + mod)
    return out


def noise_burst(n, seed, attack, decay, highpass=1):
    rng = random.Random(seed)
    out = [0.0] * n
    prev = 0.0
    a = max(1, int(attack * SR))
    k = math.exp(-1.0 / (decay * SR))
    env = 1.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        y = x - prev if highpass else x
        prev = x
        if i < a:
            e = i / a
        else:
            env *= k
            e = env
        out[i] = y * e
    return out


# ---------------------------------------------------------------- instruments
# Each takes (midi, seconds, seed) and returns mono samples, peak about 1.

def inst_epiano(m, dur, seed):
    f = midi_freq(m)
    n = int((dur + 0.6) * SR)
    env = envelope(n, 0.004, 0.45, 0.25, int(dur * SR), 0.5)
    bright = wavetable_voice(f, n, ((1, 1.0), (2, 0.35), (3, 0.12), (4, 0.1), (7, 0.03)), env, detune=6)
    return bright


def inst_mallet(m, dur, seed):
    f = midi_freq(m)
    n = int((min(dur, 1.0) + 1.0) * SR)
    env = envelope(n, 0.002, 0.22, 0.0, n, 0.1)
    return wavetable_voice(f, n, ((1, 1.0), (4, 0.28), (10, 0.04)), env)


def inst_glock(m, dur, seed):
    f = midi_freq(m)
    n = int(2.2 * SR)
    return fm_bell(f, n, ratio=3.5, index=1.2, decay=0.5)


def inst_flute(m, dur, seed):
    f = midi_freq(m)
    n = int((dur + 0.25) * SR)
    env = envelope(n, 0.05, 0.3, 0.8, int(dur * SR), 0.2)
    rng = random.Random(seed)
    breath = noise_burst(n, rng.randrange(1 << 30), 0.03, 0.08)
    tone = wavetable_voice(f, n, ((1, 1.0), (2, 0.18), (3, 0.08), (4, 0.03)), env, vibrato=(9.0, 5.2))
    return [t + 0.05 * b for t, b in zip(tone, breath)]


def inst_pad(m, dur, seed):
    f = midi_freq(m)
    n = int((dur + 1.0) * SR)
    env = envelope(n, 0.5, 1.0, 0.8, int(dur * SR), 0.9)
    partials = tuple((h, 1.0 / h ** 1.6) for h in range(1, 9))
    return wavetable_voice(f, n, partials, env, detune=9)


def inst_bass(m, dur, seed):
    f = midi_freq(m)
    n = int((dur + 0.08) * SR)
    s = pluck(f, n, seed, brightness=0.3, decay=0.997)
    # a sine underneath keeps the fundamental solid on small speakers
    env = envelope(n, 0.004, 0.5, 0.5, int(dur * SR), 0.08)
    sub = wavetable_voice(f, n, ((1, 1.0), (2, 0.2)), env)
    return [0.6 * a + 0.7 * b for a, b in zip(s, sub)]


def inst_pizz(m, dur, seed):
    f = midi_freq(m)
    n = int(0.6 * SR)
    s = pluck(f, n, seed, brightness=0.55, decay=0.990)
    return s


def inst_kick(m, dur, seed):
    n = int(0.6 * SR)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = 45.0 + 75.0 * math.exp(-t / 0.03)
        ph += TWO_PI * f / SR
        out[i] = math.sin(ph) * math.exp(-t / 0.12) * min(1.0, i / 40.0)
    return out


def inst_shaker(m, dur, seed):
    n = int(0.12 * SR)
    return noise_burst(n, seed, 0.008, 0.03)


def inst_hat(m, dur, seed):
    n = int(0.08 * SR)
    return noise_burst(n, seed, 0.001, 0.015)


def inst_rim(m, dur, seed):
    n = int(0.08 * SR)
    out = [0.0] * n
    nz = noise_burst(n, seed, 0.0005, 0.006)
    for i in range(n):
        t = i / SR
        out[i] = 0.6 * math.sin(TWO_PI * 1700.0 * t) * math.exp(-t / 0.01) + 0.5 * nz[i]
    return out


def inst_snare(m, dur, seed):
    n = int(0.25 * SR)
    nz = noise_burst(n, seed, 0.001, 0.07)
    out = [0.0] * n
    for i in range(n):
        t = i / SR
        out[i] = 0.5 * nz[i] + 0.5 * math.sin(TWO_PI * 185.0 * t) * math.exp(-t / 0.04)
    return out


def inst_block(m, dur, seed):
    """Wood block; the pitch comes from the note so ticks and tocks differ."""
    f = midi_freq(m)
    n = int(0.09 * SR)
    out = [0.0] * n
    nz = noise_burst(n, seed, 0.0003, 0.003)
    for i in range(n):
        t = i / SR
        e = math.exp(-t / 0.018) * min(1.0, i / 20.0)
        out[i] = e * (math.sin(TWO_PI * f * t) + 0.35 * math.sin(TWO_PI * f * 1.52 * t)) + 0.3 * nz[i]
    return out


INSTRUMENTS = {
    "epiano": inst_epiano,
    "mallet": inst_mallet,
    "glock": inst_glock,
    "flute": inst_flute,
    "pad": inst_pad,
    "bass": inst_bass,
    "pizz": inst_pizz,
    "kick": inst_kick,
    "shaker": inst_shaker,
    "hat": inst_hat,
    "rim": inst_rim,
    "snare": inst_snare,
    "block": inst_block,
}


# ---------------------------------------------------------------- mixing

class Mix:
    """A stereo bus of fixed length. With wrap=True anything that runs past
    the end continues at the start, which is what makes a loop seamless."""

    def __init__(self, seconds, wrap):
        self.n = int(round(seconds * SR))
        self.wrap = wrap
        self.left = [0.0] * self.n
        self.right = [0.0] * self.n
        self._cache = {}

    def _add(self, buf, start, samples, gain):
        n = self.n
        pos = start
        j = 0
        total = len(samples)
        while j < total:
            if pos >= n:
                if not self.wrap:
                    return
                pos -= n
            if pos < 0:
                skip = -pos
                j += skip
                pos = 0
                continue
            span = min(total - j, n - pos)
            chunk = samples[j:j + span]
            buf[pos:pos + span] = [a + b * gain for a, b in zip(buf[pos:pos + span], chunk)]
            j += span
            pos += span

    def play(self, inst, midi, start_s, dur_s, gain, pan=0.0, seed=1):
        key = (inst, midi, round(dur_s, 4), seed)
        samples = self._cache.get(key)
        if samples is None:
            samples = INSTRUMENTS[inst](midi, dur_s, seed)
            # whatever is left of a voice at its end fades over 20 ms, not a click
            tail = min(len(samples), int(0.02 * SR))
            for i in range(tail):
                samples[-1 - i] *= i / tail
            self._cache[key] = samples
        # constant-power pan, pan in [-1, 1]
        angle = (pan + 1.0) * math.pi / 4.0
        start = int(round(start_s * SR))
        self._add(self.left, start, samples, gain * math.cos(angle))
        self._add(self.right, start, samples, gain * math.sin(angle))

    def add_bus(self, other, gain=1.0):
        self.left = [a + b * gain for a, b in zip(self.left, other.left)]
        self.right = [a + b * gain for a, b in zip(self.right, other.right)]


def _periodic(process, signal, wrap):
    """Runs a feedback effect; for a loop it runs over two periods and keeps
    the second, so the effect's state at the join is the steady state."""
    if wrap:
        out = process(signal + signal)
        return out[len(signal):]
    return process(signal)


def reverb(left, right, wet, wrap, room=0.8, damp=0.35):
    """Gentle Schroeder reverb on the mono sum, spread to stereo by two
    slightly different all-pass chains."""
    mono = [(a + b) * 0.5 for a, b in zip(left, right)]

    def process(x):
        n = len(x)
        acc = [0.0] * n
        for d in (1116, 1188, 1277, 1356):
            buf = [0.0] * d
            idx = 0
            store = 0.0
            for i in range(n):
                y = buf[idx]
                store = y * (1.0 - damp) + store * damp
                buf[idx] = x[i] + store * room
                acc[i] += y
                idx += 1
                if idx == d:
                    idx = 0
        return acc

    wet_mono = _periodic(process, mono, wrap)

    def allpass_chain(x, delays):
        def process_ap(sig):
            y = sig
            for d in delays:
                buf = [0.0] * d
                idx = 0
                out = [0.0] * len(y)
                for i in range(len(y)):
                    b = buf[idx]
                    v = y[i]
                    out[i] = b - v * 0.5
                    buf[idx] = v + b * 0.5
                    idx += 1
                    if idx == d:
                        idx = 0
                y = out
            return y
        return _periodic(process_ap, x, wrap)

    wl = allpass_chain(wet_mono, (556, 441))
    wr = allpass_chain(wet_mono, (579, 464))
    g = wet * 0.25
    return ([a + g * b for a, b in zip(left, wl)], [a + g * b for a, b in zip(right, wr)])


def echo(left, right, delay_s, feedback, mix, wrap):
    """Ping-pong echo: repeats alternate between the sides."""
    d = int(round(delay_s * SR))
    mono = [(a + b) * 0.5 for a, b in zip(left, right)]

    def process(x):
        n = len(x)
        yl = [0.0] * n
        yr = [0.0] * n
        for i in range(d, n):
            # left hears the dry signal delayed once, right hears left's repeat
            yl[i] = x[i - d] + feedback * yr[i - d]
            yr[i] = feedback * yl[i - d]
        return yl, yr

    if wrap:
        yl, yr = process(mono + mono)
        yl, yr = yl[len(mono):], yr[len(mono):]
    else:
        yl, yr = process(mono)
    return ([a + mix * b for a, b in zip(left, yl)], [a + mix * b for a, b in zip(right, yr)])


# ---------------------------------------------------------------- output

def level(left, right):
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    rms = math.sqrt((sum(v * v for v in left) + sum(v * v for v in right)) / (2 * len(left)))
    return peak, rms


def normalise(left, right, rms_db=None, peak_db=-1.0):
    """Scales to the wanted RMS, but never past the peak ceiling."""
    peak, rms = level(left, right)
    gain = 10 ** (peak_db / 20.0) / peak
    if rms_db is not None:
        gain = min(gain, 10 ** (rms_db / 20.0) / rms)
    return [v * gain for v in left], [v * gain for v in right]


def fade_edges(left, right, fade_in_s, fade_out_s):
    n = len(left)
    fi = int(fade_in_s * SR)
    fo = int(fade_out_s * SR)
    for i in range(fi):
        g = i / fi
        left[i] *= g
        right[i] *= g
    for i in range(fo):
        g = i / fo
        left[n - 1 - i] *= g
        right[n - 1 - i] *= g


def write_wav(path, left, right=None):
    channels = 1 if right is None else 2
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        frames = bytearray()
        if right is None:
            for v in left:
                frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
        else:
            for a, b in zip(left, right):
                frames += struct.pack("<hh", int(max(-1.0, min(1.0, a)) * 32767),
                                      int(max(-1.0, min(1.0, b)) * 32767))
        w.writeframes(bytes(frames))
