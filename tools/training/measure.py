#!/usr/bin/python3
"""The chord measure: the program's MIDI run and audio run side by side on the same pieces.

  measure.py --pieces DIR --program build/bench/detect_files [--out results.txt]

DIR holds the pieces of measure_set.py (<name>.mid, <name>.wav, <name>.json). Every MIDI file goes
through the program's MIDI run and every render through its audio run (the program's own code,
through `detect_files`, with the weights it embeds). For each piece and run:
- found: how many of the chords played are among the chords the run shows, by root and quality
  with the bass left out (the chord library's name of the played notes in root position against
  each shown name up to its "/"; "C/E" counts as "C");
- shown: how many distinct chords the run shows (its unique chords);
- right: how many of those shown are chords played (root and quality);
- key: whether the run's key is the piece's (tonic and mode);
- exact: whether the chords shown are exactly the chords played (root and quality).
Totals per family and overall; the audio run's share of the MIDI run's found chords is the goal
figure.
"""

import argparse
import glob
import json
import os
import subprocess
import sys
from collections import defaultdict

FAMILY_ORDER = ["piano", "epiano", "guitar", "strings", "organ", "pad"]


def base(name):
    return name.split("/")[0]


def run_program(program, files):
    out = subprocess.run([program] + files, check=True, capture_output=True, text=True).stdout
    results = {}
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) < 3:
            continue          # the audio run's own line on standard output
        if fields[1] == "!":
            results[fields[0]] = {"error": fields[2] if len(fields) > 2 else "", "key": None, "chords": []}
        else:
            results[fields[0]] = {"error": None, "key": (int(fields[1]), int(fields[2])), "chords": fields[3:]}
    return results


def chord_names(program, note_sets):
    texts = [" ".join(str(n) for n in notes) for notes in note_sets]
    out = subprocess.run([program, "--name"] + texts, check=True, capture_output=True, text=True).stdout
    names = dict(line.split("\t", 1) for line in out.splitlines())
    return [names[t].strip() for t in texts]


def score(played, run, key):
    shown = run["chords"]
    bases = {base(n) for n in shown}
    return {"played": len(played), "found": len(played & bases), "shown": len(shown),
            "right": sum(1 for n in shown if base(n) in played),
            "key": int(run["key"] is not None and run["key"] == (key["mode"], key["tonic"])),
            "exact": int(bases == played), "pieces": 1, "errors": int(run["error"] is not None)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pieces", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", default=None, help="also write the per-piece lines here")
    args = parser.parse_args()

    pieces = sorted(glob.glob(os.path.join(os.path.abspath(args.pieces), "*.json")))
    infos = [json.load(open(p)) for p in pieces]
    stems = [p[:-len(".json")] for p in pieces]
    root_position = [[48 + c["root"] + s for s in c["intervals"]] for info in infos for c in info["chords"]]
    names = iter(chord_names(args.program, root_position))
    played = [[next(names) for _ in info["chords"]] for info in infos]

    midi = run_program(args.program, [s + ".mid" for s in stems])
    audio = run_program(args.program, [s + ".wav" for s in stems])

    totals = {"midi": defaultdict(lambda: defaultdict(int)), "audio": defaultdict(lambda: defaultdict(int))}
    lines = []
    for stem, info, names_played in zip(stems, infos, played):
        wanted = set(base(n) for n in names_played)
        row = [os.path.basename(stem), "played: " + " ".join(names_played)]
        for run_name, results, ext in (("midi", midi, ".mid"), ("audio", audio, ".wav")):
            r = results[stem + ext]
            s = score(wanted, r, info["key"])
            for group in (info["family"], "all"):
                for k, v in s.items():
                    totals[run_name][group][k] += v
            row.append("%s: key %s found %d/%d shown %d: %s%s" % (
                run_name, r["key"], s["found"], s["played"], s["shown"], " ".join(r["chords"]),
                "" if r["error"] is None else " ERROR " + r["error"]))
        lines.append("\n    ".join(row))

    report = []
    report.append("%d pieces, source %s" % (len(infos), ", ".join(sorted({i["source"] for i in infos}))))
    report.append("%-8s %6s | %-30s | %-30s | %s" % ("family", "played", "MIDI run: found shown right key exact",
                                                      "audio run: found shown right key exact", "audio/MIDI found, shown"))
    for group in [f for f in FAMILY_ORDER if f in totals["midi"]] + ["all"]:
        m, a = totals["midi"][group], totals["audio"][group]
        cells = []
        for t in (m, a):
            cells.append("%5d %5d %5d %3d/%-3d %3d" % (t["found"], t["shown"], t["right"], t["key"], t["pieces"], t["exact"]))
        ratio_found = a["found"] / m["found"] if m["found"] else float("nan")
        ratio_shown = a["shown"] / m["shown"] if m["shown"] else float("nan")
        report.append("%-8s %6d | %-30s | %-30s | %5.1f %%  %4.2fx" % (group, m["played"], cells[0], cells[1],
                                                                     100 * ratio_found, ratio_shown))
    a, m = totals["audio"]["all"], totals["midi"]["all"]
    report.append("found of played: MIDI %.1f %%, audio %.1f %%; right of shown: MIDI %.1f %%, audio %.1f %%; "
                  "shown per piece: MIDI %.2f, audio %.2f (played %.2f); errors: MIDI %d, audio %d"
                  % (100 * m["found"] / m["played"], 100 * a["found"] / a["played"],
                     100 * m["right"] / max(1, m["shown"]), 100 * a["right"] / max(1, a["shown"]),
                     m["shown"] / m["pieces"], a["shown"] / a["pieces"], m["played"] / m["pieces"],
                     m["errors"], a["errors"]))
    print("\n".join(report))
    if args.out:
        with open(args.out, "w") as f:
            f.write("\n".join(report) + "\n\n" + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
