#!/usr/bin/python3
"""Writes the MIDI fixtures of the chord-detection tests with Debian's python3-mido.

Usage: make_midi_fixtures.py <output folder>

Each file is described by plain note lists (start beat, length in beats, note, velocity), so
the expected chords of a test follow from the lists below and not from our own MIDI code.
"""
import os
import sys

import mido

C, AM, F, G = (48, 52, 55), (57, 60, 64), (53, 57, 60), (55, 59, 62)


def track(name, notes, channel=0, ppq=480, tempos=()):
    """notes: (start, length, note, velocity); tempos: (beat, bpm). Returns a mido track."""
    events = []
    for beat, bpm in tempos:
        events.append((round(beat * ppq), 0, mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(bpm))))
    for start, length, note, velocity in notes:
        on, off = round(start * ppq), round((start + length) * ppq)
        events.append((on, 2, mido.Message('note_on', channel=channel, note=note, velocity=velocity)))
        events.append((off, 1, mido.Message('note_off', channel=channel, note=note, velocity=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    t = mido.MidiTrack()
    if name:
        t.append(mido.MetaMessage('track_name', name=name))
    now = 0
    for tick, _, message in events:
        t.append(message.copy(time=tick - now))
        now = tick
    t.append(mido.MetaMessage('end_of_track', time=0))
    return t


def block(chords, length=2.0, velocity=90, start=0.0):
    notes = []
    for i, chord in enumerate(chords):
        for note in chord:
            notes.append((start + i * length, length, note, velocity))
    return notes


def save(folder, name, tracks, ppq=480):
    f = mido.MidiFile(type=1, ticks_per_beat=ppq)
    f.tracks.extend(tracks)
    f.save(os.path.join(folder, name))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    progression = [C, AM, F, G, C, AM, F, G]

    # Block chords at 100 bpm, one tempo track and one piano track.
    save(folder, 'block_chords.mid', [track('', [], tempos=[(0, 100)]), track('Piano', block(progression))])

    # Arpeggiated chords held under a pedal: root, third and fifth half a beat apart, all held
    # to the end of the bar.
    arpeggio = []
    for bar, chord in enumerate([(50, 53, 57), (55, 59, 62), C, C]):
        for k, note in enumerate(chord):
            arpeggio.append((bar * 4 + k * 0.5, 4 - k * 0.5, note, 80))
    save(folder, 'arpeggiated.mid', [track('Arp', arpeggio, tempos=[(0, 120)])])

    # A dry arpeggio: C, A minor, F and G a bar each as root, third, fifth and the root's octave,
    # one note at a time with a gap between them (no two notes ever sound together).
    dry = []
    for bar, chord in enumerate([C, AM, F, G]):
        for k, note in enumerate(chord + (chord[0] + 12,)):
            dry.append((bar * 4 + k, 0.9, note, 85))
    save(folder, 'dry_arpeggio.mid', [track('Arp', dry, tempos=[(0, 120)])])

    # Two voices whose chords overlap: the upper voice comes in a twentieth of a beat late and
    # the old notes ring a tenth of a beat into the next chord. The voicings never repeat a
    # pitch from one chord to the next: overlapping notes of one pitch on one channel have no
    # single reading in a MIDI file.
    upper, lower = [], []
    voiced = [C, AM, (53, 57, 72), G, C, AM, (53, 57, 72), G]
    for i, chord in enumerate(voiced):
        lower.append((i * 2.0, 2.1, chord[0], 70))
        for note in chord[1:]:
            upper.append((i * 2.0 + 0.05, 2.05, note, 85))
    save(folder, 'overlapping_voices.mid',
         [track('Upper', upper, channel=0, tempos=[(0, 110)]), track('Lower', lower, channel=1)])

    # Block chords on channel 1 and a busy drum part on channel 10 (kick, snare, hats, toms and
    # cymbals, several of them inside the sampled pitch range).
    drums = []
    for beat in range(16):
        drums.append((beat, 0.25, 36 if beat % 2 == 0 else 38, 100))
        drums.append((beat + 0.5, 0.25, 42, 70))
        drums.append((beat, 1.0, [49, 51, 50, 48][beat % 4], 90))
        drums.append((beat + 0.25, 0.5, [57, 59, 53][beat % 3], 60))
    save(folder, 'drum_channel.mid',
         [track('Keys', block(progression), tempos=[(0, 96)]), track('Kit', drums, channel=9)])

    # Tempo changes (120, then 90, then 140 bpm) at 960 ticks per quarter note: chords stay on
    # their beats, the first tempo is the file's tempo.
    save(folder, 'tempo_changes.mid',
         [track('', [], ppq=960, tempos=[(0, 120), (4, 90), (10, 140)]), track('Pad', block(progression), ppq=960)],
         ppq=960)

    # Nine different chords: a MIDI run delivers the first seven.
    nine = [C, AM, F, G, (50, 53, 57), (52, 55, 59), (55, 59, 62, 65), (57, 61, 64), (50, 54, 57)]
    save(folder, 'nine_chords.mid', [track('Piano', block(nine), tempos=[(0, 120)])])

    # A melody of single notes: no chord at all.
    melody = [(i * 0.5, 0.5, note, 90) for i, note in enumerate([60, 62, 64, 65, 67, 69, 71, 72])]
    save(folder, 'single_notes.mid', [track('Lead', melody, tempos=[(0, 120)])])

    # A file cut off in the middle of its note track.
    with open(os.path.join(folder, 'block_chords.mid'), 'rb') as f:
        data = f.read()
    with open(os.path.join(folder, 'truncated.mid'), 'wb') as f:
        f.write(data[: len(data) // 2])

    # Text that only pretends to be MIDI by its name.
    with open(os.path.join(folder, 'not_midi.mid'), 'w') as f:
        f.write('These are no MIDI data.\n')


if __name__ == '__main__':
    main(sys.argv[1])
