#!/usr/bin/env python3
"""Writes Mp3Tables.cpp: the constant numbers of MPEG-1/2 audio that the MP3 decoder needs
(the Layer III Huffman codes, the scale-factor band edges of the nine sampling rates, the
Layer II bit-allocation tables and the polyphase synthesis window).

The numbers are facts of the MPEG audio standard. This machine holds them as data arrays in
JUCE's module source (package juce-modules-source); this script reads only those arrays, by
name, and writes them in the decoder's own form:
  - each Huffman code tree (a flat array where a negative entry -n branches: bit 0 goes to the
    next entry, bit 1 skips n entries further; any other entry is a leaf value) is walked into
    (code word, length, value) triples, sorted by length and code word;
  - the band edges are the long-block and short-block (per window) line offsets;
  - each allocation table becomes per-subband allocation widths and, per allocation index, a
    quantiser class of the seventeen (levels, bits, grouped);
  - the window is the first 257 taps of the synthesis window's smooth prototype (the rest
    follow from its symmetry; the decoder negates every other run of 64 taps).

Usage: make_mp3_tables.py [--juce FILE] OUTPUT       writes the file
       make_mp3_tables.py [--juce FILE] --check FILE exits 1 unless FILE is what would be
                                                     written, 77 (skipped) without the source
"""

import re
import sys

DEFAULT_SOURCE = "/usr/share/juce/modules/juce_audio_formats/codecs/juce_MP3AudioFormat.cpp"
SKIPPED = 77

RATES = [44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000]


def array_body(text, name):
    """The text between the braces of the array definition called name."""
    match = re.search(r"\b" + re.escape(name) + r"\s*\[[^\]]*\]\s*=\s*\{", text)
    if match is None:
        raise SystemExit("make_mp3_tables: no array named " + name)
    depth, start = 1, match.end()
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start:i]
    raise SystemExit("make_mp3_tables: unterminated array " + name)


def numbers(body):
    """Every number of an initialiser."""
    values = []
    for item in re.split(r"[,{}\s]+", body):
        if not item:
            continue
        if re.fullmatch(r"-?\d+\.\d*", item):
            values.append(float(item))
        else:
            values.append(int(item))
    return values


def tokens(body):
    """Numbers of an initialiser, each product such as '4 * 3' taken as its value."""
    body = re.sub(r"(\d+)\s*\*\s*(\d+)", lambda m: str(int(m.group(1)) * int(m.group(2))), body)
    return numbers(body)


def expand_tree(tree):
    """(code, length, value) for every leaf of a flat code tree."""
    codes = []

    def walk(at, code, length):
        if at >= len(tree):
            raise SystemExit("make_mp3_tables: a branch leaves its tree")
        entry = tree[at]
        if entry >= 0:
            codes.append((code, length, entry))
            return
        walk(at + 1, code << 1, length + 1)
        walk(at + 1 - entry, (code << 1) | 1, length + 1)

    walk(0, 0, 0)
    return sorted(codes, key=lambda c: (c[1], c[0]))


def huffman_tables(text):
    """The 32 big-value tables as (linbits, codes or None) and the two count1 tables."""
    mapping = array_body(text, "huffmanTables1")
    pairs = re.findall(r"\{\s*(\d+)\s*,\s*(\w+)\s*\}", mapping)
    if len(pairs) != 32:
        raise SystemExit("make_mp3_tables: expected 32 table entries")
    trees = {}
    tables = []
    for index, (linbits, name) in enumerate(pairs):
        if name not in trees:
            trees[name] = tokens(array_body(text, name))
        tree = trees[name]
        # Table 0 is the empty code (no bits, value 0); tables 4 and 14 do not exist and are
        # given as table 0.
        tables.append((int(linbits), None if tree == [0] else expand_tree(tree), name))
    quad_pairs = re.findall(r"\{\s*\d+\s*,\s*(\w+)\s*\}", array_body(text, "huffmanTables2"))
    quads = [expand_tree(tokens(array_body(text, name))) for name in quad_pairs]
    return tables, quads


def band_edges(text):
    values = tokens(array_body(text, "bandInfo"))
    per_rate = 23 + 22 + 14 + 13
    if len(values) != per_rate * 9:
        raise SystemExit("make_mp3_tables: unexpected band table size")
    rates = []
    for r in range(9):
        chunk = values[r * per_rate:(r + 1) * per_rate]
        long_edges, long_widths = chunk[0:23], chunk[23:45]
        short_lines, short_widths = chunk[45:59], chunk[59:72]
        if any(long_edges[i + 1] - long_edges[i] != long_widths[i] for i in range(22)):
            raise SystemExit("make_mp3_tables: long band widths disagree with their edges")
        if any(s % 3 for s in short_lines):
            raise SystemExit("make_mp3_tables: short band edges are not whole windows")
        short_edges = [s // 3 for s in short_lines]
        if any(short_edges[i + 1] - short_edges[i] != short_widths[i] for i in range(13)):
            raise SystemExit("make_mp3_tables: short band widths disagree with their edges")
        rates.append((long_edges, short_edges))
    return rates


def allocation_tables(text):
    """Per table: [(allocation bits, [(levels, bits, grouped) per allocation index 1..])]."""
    tables = []
    for name in ["allocTable0", "allocTable1", "allocTable2", "allocTable3", "allocTable4"]:
        entries = re.findall(r"\{\s*(-?\d+)\s*,\s*(-?\d+)\s*\}", array_body(text, name))
        entries = [(int(b), int(d)) for b, d in entries]
        subbands = []
        at = 0
        while at < len(entries):
            width, marker = entries[at]
            if marker != 0 or not 2 <= width <= 4:
                raise SystemExit("make_mp3_tables: " + name + " is not a list of subbands")
            classes = []
            for bits, d in entries[at + 1:at + (1 << width)]:
                if d > 0:
                    classes.append((d, bits, 1))                 # grouped: d levels in 'bits' per three
                else:
                    levels = (1 << bits) - 1
                    if d != -(levels // 2):
                        raise SystemExit("make_mp3_tables: an offset that is not half the levels")
                    classes.append((levels, bits, 0))
            if len(classes) != (1 << width) - 1:
                raise SystemExit("make_mp3_tables: " + name + " ends inside a subband")
            subbands.append((width, classes))
            at += 1 << width
        tables.append(subbands)
    return tables


def window(text):
    values = tokens(array_body(text, "decodeWindow"))
    if len(values) != 257:
        raise SystemExit("make_mp3_tables: the window should hold 257 coefficients")
    return values


def render(text):
    tables, quads = huffman_tables(text)
    edges = band_edges(text)
    allocations = allocation_tables(text)
    coefficients = window(text)

    quantisers = sorted({c for table in allocations for _, classes in table for c in classes})
    out = []
    w = out.append
    w("// Generated by make_mp3_tables.py from the numbers of MPEG-1/2 audio; do not edit.")
    w("")
    w('#include "detect/audio/Mp3Tables.h"')
    w("")
    w("namespace brc::mp3")
    w("{")
    w("namespace")
    w("{")
    written = set()
    for linbits, codes, name in tables:
        if codes is None or name in written:
            continue
        written.add(name)
        w("constexpr HuffmanCode " + name.replace("huffmanTab", "pairCodes") + "[] {")
        for code, length, value in codes:
            w("    { 0x%x, %d, %d }," % (code, length, value))
        w("};")
    for i, codes in enumerate(quads):
        w("constexpr HuffmanCode quadCodes%d[] {" % i)
        for code, length, value in codes:
            w("    { 0x%x, %d, %d }," % (code, length, value))
        w("};")
    w("} // namespace")
    w("")
    w("const HuffmanTable pairTables[32] {")
    for index, (linbits, codes, name) in enumerate(tables):
        if codes is None:
            w("    { nullptr, 0, 0 }, // %d" % index)
        else:
            array = name.replace("huffmanTab", "pairCodes")
            w("    { %s, %d, %d }, // %d" % (array, len(codes), linbits, index))
    w("};")
    w("")
    w("const HuffmanTable quadTables[2] {")
    for i, codes in enumerate(quads):
        w("    { quadCodes%d, %d, 0 }," % (i, len(codes)))
    w("};")
    w("")
    w("const BandEdges bandEdges[9] {")
    for rate, (long_edges, short_edges) in zip(RATES, edges):
        w("    { // %d Hz" % rate)
        w("        { " + ", ".join(str(v) for v in long_edges) + " },")
        w("        { " + ", ".join(str(v) for v in short_edges) + " } },")
    w("};")
    w("")
    w("const Layer2Quantiser layer2Quantisers[%d] {" % len(quantisers))
    for levels, bits, grouped in quantisers:
        w("    { %d, %d, %s }," % (levels, bits, "true" if grouped else "false"))
    w("};")
    w("")
    w("const Layer2Allocation layer2Allocations[5] {")
    for table in allocations:
        w("    { %d," % len(table))
        w("      { " + ", ".join(str(width) for width, _ in table) + " },")
        w("      {")
        for width, classes in table:
            row = [0] + [quantisers.index(c) for c in classes]
            w("          { " + ", ".join(str(v) for v in row) + " },")
        w("      } },")
    w("};")
    w("")
    w("const double synthesisWindow[257] {")
    for i in range(0, 257, 8):
        w("    " + " ".join("%.9f," % v for v in coefficients[i:i + 8]))
    w("};")
    w("} // namespace brc::mp3")
    return "\n".join(out) + "\n"


def main(argv):
    source = DEFAULT_SOURCE
    if len(argv) >= 2 and argv[0] == "--juce":
        source, argv = argv[1], argv[2:]
    check = len(argv) == 2 and argv[0] == "--check"
    if not check and len(argv) != 1:
        raise SystemExit(__doc__)
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        print("make_mp3_tables: skipped: JUCE's module source is not installed here (" + source
              + "; Debian package juce-modules-source)")
        return SKIPPED
    generated = render(text)
    if check:
        with open(argv[1], encoding="utf-8") as f:
            committed = f.read()
        if committed != generated:
            print("make_mp3_tables: " + argv[1] + " differs from what the tables give")
            return 1
        print("make_mp3_tables: " + argv[1] + " is what the tables give")
        return 0
    with open(argv[0], "w", encoding="utf-8") as f:
        f.write(generated)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
