#!/usr/bin/python3
"""Measurements of rendered synthesizer WAV files for the audio tests.

  synth_check.py stats WAV START END     RMS, peak frequency and L-R difference
                                         of samples [START, END) as JSON
  synth_check.py blocks WAV BLOCK        RMS of every BLOCK samples (both
                                         channels summed) as a JSON list
  synth_check.py bursts WAV BLOCK THRESH starts of the runs of blocks whose
                                         RMS exceeds THRESH, as a JSON list
"""
import json
import sys
import wave

import numpy as np


def load(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
        return data.reshape(-1, 2).astype(np.float64), w.getframerate()


def peak_hz(x, rate):
    if len(x) < 16 or not np.any(x):
        return 0.0
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x))))
    k = int(np.argmax(spectrum[1:])) + 1
    # Parabolic interpolation of the log spectrum around the peak.
    if 1 <= k < len(spectrum) - 1 and spectrum[k - 1] > 0 and spectrum[k + 1] > 0:
        a, b, c = np.log(spectrum[k - 1]), np.log(spectrum[k]), np.log(spectrum[k + 1])
        k = k + 0.5 * (a - c) / (a - 2 * b + c)
    return float(k * rate / len(x))


def rms(x):
    return float(np.sqrt(np.mean(x * x))) if len(x) else 0.0


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    d, rate = load(path)
    if cmd == "stats":
        s, e = int(sys.argv[3]), int(sys.argv[4])
        seg = d[s:e]
        print(json.dumps({
            "rms_l": rms(seg[:, 0]), "rms_r": rms(seg[:, 1]),
            "hz_l": peak_hz(seg[:, 0], rate), "hz_r": peak_hz(seg[:, 1], rate),
            "max_lr_diff": float(np.max(np.abs(seg[:, 0] - seg[:, 1]))) if len(seg) else 0.0,
            "max_abs": float(np.max(np.abs(seg))) if len(seg) else 0.0,
        }))
    elif cmd in ("blocks", "bursts"):
        n = int(sys.argv[3])
        mono = d[:, 0] + d[:, 1]
        count = len(mono) // n
        levels = [rms(mono[i * n:(i + 1) * n]) for i in range(count)]
        if cmd == "blocks":
            print(json.dumps(levels))
        else:
            thresh = float(sys.argv[4])
            starts, on = [], False
            for i, v in enumerate(levels):
                if v > thresh and not on:
                    starts.append(i * n)
                on = v > thresh
            print(json.dumps(starts))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
