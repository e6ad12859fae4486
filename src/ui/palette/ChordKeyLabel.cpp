/*
 * Moves chord names between keys and builds the text shown for a chord. chordKeyLabel is the
 * display path: with the preset lock on, it shifts the name from the palette's key to the
 * session's and restores the musical accidental signs. The two name functions above it work on
 * plain "#" and "b" spelling and keep flats as flats.
 */
#include "ui/palette/ChordKeyLabel.h"

#include "chords/ChordItem.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/palette/PaletteMidiFile.h"

namespace brc
{
namespace
{
const juce::juce_wchar sharpSign = 0x266f;

juce::String sharpName (int pitchClass)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double modulo brings negative pitch classes into range: -1 becomes 11, which is B.
    return juce::String (names[((pitchClass % 12) + 12) % 12]).replaceCharacter ('#', sharpSign);
}
} // namespace

juce::String transposeNoteName (const juce::String& name, int semitones)
{
    // Text that does not begin with a capital A to G comes back unchanged.
    if (name.isEmpty() || name[0] < 'A' || name[0] > 'G')
        return name;

    static const int letterPitch[] = { 9, 11, 0, 2, 4, 5, 7 }; // A .. G
    int pitchClass = letterPitch[name[0] - 'A'];
    int end = 1;

    int accidentals = 0;

    for (; end < name.length() && (name[end] == '#' || name[end] == 'b'); ++end)
        accidentals += name[end] == '#' ? 1 : -1;

    // A name spelt with flats keeps flats ("Ebmaj7" by 2 is "Fmaj7", "Ab" by 2 "Bb"), so a name
    // typed with a flat in the shown key comes back with it.
    static const char* const sharps[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const char* const flats[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    // "F#m7" by 1 gives 5 + 1 + 1 = 7, hence "Gm7". A shift of 0 still respells: "Cb" comes back
    // as "B".
    const int moved = (((pitchClass + accidentals + semitones) % 12) + 12) % 12;
    return juce::String ((accidentals < 0 ? flats : sharps)[moved]) + name.substring (end);
}

juce::String transposeChordName (const juce::String& name, int semitones)
{
    const int slash = name.indexOfChar ('/');

    if (slash < 0)
        return transposeNoteName (name, semitones);

    // Both sides move on their own, so "C/E" by 2 is "D/F#". In "C6/9" the "9" is no note name and
    // stays, giving "D6/9".
    return transposeNoteName (name.substring (0, slash), semitones) + "/" + transposeNoteName (name.substring (slash + 1), semitones);
}

juce::String transposeChordLabel (const juce::String& name, int semitones)
{
    // Negative and large shifts wrap to 0..11, so -7 becomes 5 and a whole octave leaves the name
    // untouched.
    const int t = ((semitones % 12) + 12) % 12;

    if (t == 0)
        return name;

    const int slash = name.indexOfChar ('/');
    const auto rootPart = slash >= 0 ? name.substring (0, slash) : name;
    const auto root = readNoteNameRoot (rootPart);

    if (!root.has_value())
        return name;

    auto quality = rootPart.substring (root->length);

    if (quality.startsWithChar (' '))
        quality = quality.substring (1);

    // The result is spelt with sharps whatever the input used: pitch class 8 moved by 2 is A
    // sharp, not B flat.
    auto label = sharpName (root->pitchClass + t) + quality;

    if (slash >= 0)
        if (const auto bass = readNoteNameRoot (name.substring (slash + 1)))
            label << "/" << sharpName (bass->pitchClass + t);

    return label;
}

juce::String chordKeyLabel (Engine& engine, const ChordItem& item)
{
    const auto name = item.chordName.get();
    auto& presets = engine.getPresetManager();

    if (!presets.getLock() || name.isEmpty())
        return normalizeChordDisplayName (name);

    const auto palette = item.state.getParent();
    // A palette without a stored key counts as being in C.
    const int paletteKey = pitchClassForNoteName (palette.getProperty (ids::chord_palette_key, "C").toString());
    const auto moved = transposeChordLabel (name, presets.getSessionKeyRoot() - paletteKey);

    if (moved == name)
        return normalizeChordDisplayName (name);

    // The display form reads accidentals written "#" and "b"; the moved root and bass are then
    // shown with their signs again.
    const juce::String sharp = juce::String::charToString (0x266f), flat = juce::String::charToString (0x266d);
    auto shown = normalizeChordDisplayName (moved.replace (sharp, "#").replace (flat, "b"));

    // Changes just the accidental right after a capital letter at the given index, so the "b" in a
    // quality such as "7b5" stays as typed.
    const auto signAfter = [&] (int letter)
    {
        if (letter >= 0 && letter + 1 < shown.length() && (shown[letter + 1] == '#' || shown[letter + 1] == 'b')
            && juce::CharacterFunctions::isUpperCase (shown[letter]))
            shown = shown.substring (0, letter + 1) + (shown[letter + 1] == '#' ? sharp : flat) + shown.substring (letter + 2);
    };

    signAfter (0);

    // The bass letter follows the three characters of " / ": in "F# / A#" the separator is at 2
    // and the letter at 5.
    if (const int bass = shown.lastIndexOf (" / "); bass >= 0)
        signAfter (bass + 3);

    return shown;
}
} // namespace brc
