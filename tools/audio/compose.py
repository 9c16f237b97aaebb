"""The five clips of the app, written as scores for synth.py.

Usage: compose.py OUT_DIR   (writes <name>.wav for every clip)
"""

import random
import sys
import os

import synth
from synth import note, Mix

# The opening's eight bars must last exactly 17.4 s, since the loop is
# started 17.4 s after it; the loop keeps the same tempo for the hand-over.
BAR_START = 17.4 / 8
BEAT_START = BAR_START / 4

CHORDS = {
    "G": ("G3", "B3", "D4"), "Em": ("E3", "G3", "B3"), "C": ("C3", "E3", "G3"),
    "D": ("D3", "F#3", "A3"), "D7": ("D3", "F#3", "C4"), "Bm": ("B2", "D3", "F#3"),
    "Am": ("A2", "C3", "E3"), "F": ("F3", "A3", "C4"), "E": ("E3", "G#3", "B3"),
    "E7": ("E3", "G#3", "D4"), "Dm": ("D3", "F3", "A3"),
}


class Score:
    def __init__(self, mix, beat, seed):
        self.mix = mix
        self.beat = beat
        self.rng = random.Random(seed)

    def _human(self, gain):
        # a few milliseconds and a few percent of looseness so it breathes
        return self.rng.uniform(-0.004, 0.004), gain * self.rng.uniform(0.92, 1.05)

    def hit(self, inst, midi, beat, beats, gain, pan=0.0, seed=1, tight=False):
        dt, g = (0.0, gain) if tight else self._human(gain)
        self.mix.play(inst, midi, max(0.0, beat * self.beat + dt), beats * self.beat, g, pan, seed)

    def line(self, inst, text, start, gain, pan=0.0, legato=0.95):
        """'D5/1 B4/0.5 r/1 G3+B3/2@0.8': notes (or + chords) / beats @ velocity."""
        pos = start
        for tok in text.split():
            vel = 1.0
            if "@" in tok:
                tok, v = tok.split("@")
                vel = float(v)
            pitches, length = tok.split("/")
            length = float(length)
            if pitches != "r":
                for i, p in enumerate(pitches.split("+")):
                    self.hit(inst, note(p), pos, length * legato, gain * vel, pan, seed=i + 1)
            pos += length
        return pos


def chord_notes(name, octave_shift=0):
    return [note(n) + 12 * octave_shift for n in CHORDS[name]]


def finish(mix, wrap, reverb_wet, rms_db, peak_db, fade_out=0.0):
    left, right = synth.reverb(mix.left, mix.right, reverb_wet, wrap)
    if fade_out:
        synth.fade_edges(left, right, 0.0, fade_out)
    return synth.normalise(left, right, rms_db=rms_db, peak_db=peak_db)


# ---------------------------------------------------------------- MusicStart

def music_start():
    beat = BEAT_START
    mix = Mix(8 * BAR_START, wrap=False)
    lead = Mix(8 * BAR_START, wrap=False)
    s = Score(mix, beat, 11)
    ls = Score(lead, beat, 12)
    bars = ["G", "G", "G", "C", "Em", "D", "C", "D7"]

    # bar 1 rising glockenspiel call, bar 2 marimba answer
    ls.line("glock", "G4/0.5 B4/0.5 D5/0.5 G5/0.5 B5/1.5 r/0.5", 0, 0.5, 0.2)
    ls.line("mallet", "A5/0.5 G5/0.5 E5/0.5 D5/0.5 B4/1 D5/1", 4, 0.55, -0.2)
    melody = ("D5/1 B4/0.5 D5/0.5 G5/1.5 F#5/0.5 "
              "E5/1 G5/0.5 E5/0.5 C5/2 "
              "B4/0.5 C5/0.5 D5/0.5 E5/0.5 G5/1 B5/1 "
              "A5/1.5 G5/0.5 F#5/1 D5/1 "
              "E5/0.5 F#5/0.5 G5/0.5 A5/0.5 B5/1 G5/1 "
              "A5/1.5 F#5/0.5 D5/0.5 E5/0.5 F#5/0.5 A5/0.5")
    ls.line("epiano", melody, 8, 0.55, 0.0, legato=0.9)
    ls.line("glock", melody, 8, 0.16, 0.3)

    for b, name in enumerate(bars):
        start = 4 * b
        ch = chord_notes(name)
        last = b == 7
        # pad ends half a bar early in the last bar so nothing is cut at 17.4 s
        for m in ch:
            s.hit("pad", m, start, 2.5 if last else 4, 0.10, pan=0.0, tight=True)
        if b >= 2:
            for k in range(4):
                if last and k == 3:
                    break
                for m in ch:
                    s.hit("epiano", m + 12, start + k + 0.5, 0.3, 0.12, pan=-0.35)
        if b >= 1:
            root = ch[0] - 12
            fifth = root + 7
            pattern = [(0, root, 1), (1, root, 0.5), (1.5, fifth, 0.5), (2, root + 12, 1), (3, fifth, 1)]
            if last:
                pattern = [(0, root, 1), (1, root, 0.5), (1.5, fifth, 0.5), (2, root + 12, 0.5), (2.5, fifth, 0.5)]
            for at, m, ln in pattern:
                s.hit("bass", m, start + at, ln * 0.9, 0.5, seed=m % 3 + 1)
            s.hit("kick", 36, start, 0.5, 0.55)
            s.hit("kick", 36, start + 2, 0.5, 0.5)
            for k in range(8):
                s.hit("shaker", 0, start + k * 0.5, 0.2, 0.08 if k % 2 else 0.05, pan=0.4,
                      seed=(8 * b + k) % 16 + 1)
        if b >= 2:
            s.hit("snare", 0, start + 1, 0.3, 0.22, pan=0.1)
            if not last:
                s.hit("snare", 0, start + 3, 0.3, 0.22, pan=0.1)
    # a little fill hands over to the loop's first bar
    for k, g in enumerate((0.12, 0.16, 0.2, 0.26)):
        s.hit("snare", 0, 28 + 3 + k * 0.25, 0.2, g, pan=0.1, seed=k + 1)

    left, right = synth.echo(lead.left, lead.right, 0.75 * beat, 0.25, 0.22, wrap=False)
    mix.left = [a + b for a, b in zip(mix.left, left)]
    mix.right = [a + b for a, b in zip(mix.right, right)]
    return finish(mix, False, 0.3, -19.0, -3.0, fade_out=0.04)


# ---------------------------------------------------------------- MusicLoop

def music_loop():
    beat = BEAT_START
    bars = ["G", "Em", "C", "D", "G", "Bm", "C", "D", "Em", "Bm", "C", "G", "Am", "D", "G", "D7"]
    length = len(bars) * 4 * beat
    mix = Mix(length, wrap=True)
    lead = Mix(length, wrap=True)
    s = Score(mix, beat, 21)
    ls = Score(lead, beat, 22)

    melody = ("r/1 D5/0.5 E5/0.5 G5/1.5 A5/0.5 "
              "B5/1.5 A5/0.5 G5/1 E5/1 "
              "G5/3 E5/0.5 D5/0.5 "
              "D5/2 r/1 A4/0.5 B4/0.5 "
              "D5/1 G5/1 B5/1 A5/0.5 G5/0.5 "
              "F#5/2 D5/1 B4/1 "
              "E5/1.5 G5/0.5 C6/1 B5/0.5 A5/0.5 "
              "A5/3 r/1 "
              "r/1 B4/0.5 D5/0.5 E5/1 G5/1 "
              "F#5/1.5 E5/0.5 D5/2 "
              "E5/1 G5/1 A5/1 G5/0.5 E5/0.5 "
              "D5/3 r/1 "
              "C5/1 E5/1 A5/1.5 G5/0.5 "
              "F#5/1 A5/1 D6/1 C6/0.5 A5/0.5 "
              "B5/2 G5/1 D5/1 "
              "C5/1.5 A4/0.5 F#4/1 r/1")
    ls.line("flute", melody, 0, 0.42, 0.1, legato=0.92)
    # the glockenspiel doubles the second half an octave up, quietly
    tokens = melody.split()
    half = next(i for i in range(len(tokens))
                if sum(float(t.split("/")[1]) for t in tokens[:i]) >= 32)
    ls.line("glock", " ".join(tokens[half:]), 32, 0.12, -0.3)

    arp = [0, 2, 3, 4, 5, 4, 3, 2]  # into the chord and the same chord an octave up
    for b, name in enumerate(bars):
        start = 4 * b
        ch = chord_notes(name)
        for m in ch:
            s.hit("pad", m, start, 4, 0.07, tight=True)
        tones = ch + [m + 12 for m in ch]
        for k, idx in enumerate(arp):
            s.hit("epiano", tones[idx] + 12, start + 0.5 * k, 0.5, 0.13 if k % 2 == 0 else 0.10, pan=-0.3)
        root = ch[0] - 12 if ch[0] >= note("C3") else ch[0]
        for at, m, ln in ((0, root, 1.8), (2, root, 1.4), (3.5, root + 7, 0.5)):
            s.hit("bass", m, start + at, ln, 0.45, seed=2)
        s.hit("kick", 36, start, 0.5, 0.42)
        s.hit("kick", 36, start + 2.5, 0.5, 0.3)
        s.hit("rim", 0, start + 1, 0.2, 0.16, pan=0.2)
        s.hit("rim", 0, start + 3, 0.2, 0.16, pan=0.2)
        for k in range(8):
            s.hit("shaker", 0, start + k * 0.5, 0.2, 0.06 if k % 2 else 0.035, pan=0.45,
                  seed=(8 * b + k) % 16 + 1)

    left, right = synth.echo(lead.left, lead.right, 0.75 * beat, 0.32, 0.3, wrap=True)
    mix.left = [a + b for a, b in zip(mix.left, left)]
    mix.right = [a + b for a, b in zip(mix.right, right)]
    return finish(mix, True, 0.35, -20.0, -3.0)


# ---------------------------------------------------------------- MusicRound

def music_round():
    beat = 0.5  # 120 beats a minute
    bars = ["Am", "Am", "F", "E", "Am", "Am", "Dm", "E", "F", "Dm", "E", "E7"]
    length = len(bars) * 4 * beat
    mix = Mix(length, wrap=True)
    s = Score(mix, beat, 31)

    for b, name in enumerate(bars):
        start = 4 * b
        ch = chord_notes(name)
        if ch[0] > note("D3"):
            ch = [m - 12 for m in ch]
        lo, mid, hi = ch
        # plucked ostinato that never settles
        for k, m in enumerate((lo + 12, hi + 12, lo + 24, hi + 12, mid + 12, hi + 12, lo + 24, hi + 12)):
            s.hit("pizz", m, start + 0.5 * k, 0.4, 0.22 if k % 2 == 0 else 0.15,
                  pan=-0.25, seed=k % 3 + 1)
        for m in ch:
            s.hit("pad", m + 12, start, 4, 0.06, tight=True)
        # tick-tock clock
        for k in range(4):
            s.hit("block", note("B6") if k % 2 == 0 else note("F#6"), start + k, 0.1,
                  0.12 if k % 2 == 0 else 0.09, pan=0.35, tight=True)
        s.hit("bass", lo - 12, start, 0.9, 0.5, seed=1)
        s.hit("bass", lo - 12, start + 1.5, 0.4, 0.35, seed=2)
        # a heartbeat kick and busy hats; both quieter in the first bars so
        # the texture grows without a jump where the loop wraps
        busy = b >= 4
        s.hit("kick", 36, start, 0.4, 0.45 if busy else 0.3)
        s.hit("kick", 36, start + 0.5, 0.4, 0.3 if busy else 0.2)
        for k in range(16):
            if k % 4 and (busy or k % 2 == 0):
                s.hit("hat", 0, start + 0.25 * k, 0.1, (0.05 if k % 2 else 0.035) * (1 if busy else 0.7),
                      pan=-0.1, seed=(16 * b + k) % 16 + 1)

    # a question in the first bars, then a curious, slightly chromatic tune
    s.line("glock", "r/2 E6/0.5 r/1.5 r/2 D#6/0.5 E6/0.5 r/1 "
           "r/2 C6/0.5 r/1.5 r/1 B5/0.5 C6/0.5 B5/0.5 G#5/0.5 r/1", 0, 0.22, 0.3)
    s.line("mallet", "E5/0.5 r/0.5 E5/0.5 F5/0.5 E5/1 C5/1 "
           "D5/0.5 r/0.5 C5/0.5 B4/0.5 C5/1 A4/1 "
           "D5/0.5 r/0.5 F5/0.5 A5/0.5 G#5/1 F5/1 "
           "E5/1.5 D5/0.5 B4/1 G#4/1 "
           "A4/0.5 C5/0.5 F5/0.5 E5/0.5 F5/1 A5/1 "
           "D5/0.5 F5/0.5 A5/0.5 G#5/0.5 A5/2 "
           "B5/1 G#5/1 E5/1 D5/1 "
           "D5/0.5 C5/0.5 B4/0.5 G#4/0.5 B4/1 r/1", 16, 0.5, 0.15, legato=0.8)
    return finish(mix, True, 0.28, -20.0, -3.0)


# ---------------------------------------------------------------- effects

def sound_fx():
    """Time is up: a rising bell call, a chord, then two brighter strikes
    after the first second so the preview from 1 s still says it all."""
    mix = Mix(2.6, wrap=False)
    for t, m in ((0.0, "E5"), (0.14, "G5"), (0.28, "C6")):
        mix.play("glock", note(m), t, 0.3, 0.45, pan=-0.2)
    for i, m in enumerate(("C5", "E5", "G5", "C6")):
        mix.play("glock", note(m), 0.48, 1.0, 0.35, pan=-0.3 + 0.2 * i)
        mix.play("epiano", note(m) - 12, 0.48, 0.9, 0.25, pan=-0.3 + 0.2 * i)
    for t in (1.05, 1.3):
        for i, m in enumerate(("G5", "C6", "E6")):
            mix.play("glock", note(m), t, 0.6, 0.38, pan=0.2 - 0.2 * i)
    for i, m in enumerate(("C4", "G4", "C5", "E5")):
        mix.play("pad", note(m), 1.3, 0.6, 0.22, pan=-0.2 + 0.15 * i)
    mix.play("kick", 36, 0.48, 0.3, 0.5)
    return finish(mix, False, 0.3, None, -1.5, fade_out=0.3)


def sound_fx2():
    """A soft wooden tick."""
    mix = Mix(0.08, wrap=False)
    mix.play("block", note("E6"), 0.0, 0.08, 1.0)
    left, right = mix.left, mix.right
    synth.fade_edges(left, right, 0.0, 0.02)
    return synth.normalise(left, right, peak_db=-6.0)


CLIPS = {
    "MusicStart": music_start,
    "MusicLoop": music_loop,
    "MusicRound": music_round,
    "Sound_FX": sound_fx,
    "Sound_FX2": sound_fx2,
}


def main():
    out_dir = sys.argv[1]
    only = sys.argv[2:] or list(CLIPS)
    for name in only:
        left, right = CLIPS[name]()
        synth.write_wav(os.path.join(out_dir, name + ".wav"), left, right)
        peak, rms = synth.level(left, right)
        print(f"{name}: {len(left) / synth.SR:.3f} s")


if __name__ == "__main__":
    main()
