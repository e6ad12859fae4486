// The chords editor heard through the whole engine (the modules the product ships, rendered
// offline): a clicked chord sounds its three notes as a palette preview key, and a note dragged
// to another pitch on the roll sounds the changed chord until the mouse lets go.

#include "EngineTestRig.h"
#include "OscillatorMeasurements.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Identifiers.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteEditDialog.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::enginetest::EngineRig;
using orvelle::osctest::noteFrequency;
using orvelle::osctest::strongestPeakBins;

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 512;

juce::MouseEvent rollEvent (PianoRoll& roll, juce::Point<float> at, juce::Point<float> down, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll, now,
                             down, now, clicks, false);
}

struct EditorSound : ::testing::Test
{
    EngineRig rig { false, EngineOptions {} };
    ChordManager& manager = rig.engine().getChordManager();
    std::unique_ptr<ChordPaletteEditDialog> dialog;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        rig.openSignalPath();
        rig.set ("Synth-Engines1-Selected", 2.0f); // the analogue oscillator
        rig.set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
        rig.set ("Synth-Engines2-On", 0.0f); // one layer plays the notes as they are
        rig.set ("Synth-ADSR2-Level", 0.0f);
        manager.getTransformerPlayer().deactivate();
        manager.setChordMode (true);
        rig.engine().getPresetManager().setSessionKey (0);
        manager.setPaletteKey (0);

        Chord chord;
        chord.notes = { 60, 64, 67 };
        chord.root = 60;
        chord.noteLengths = { 1.0, 1.0, 1.0 };
        ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);

        dialog = std::make_unique<ChordPaletteEditDialog> (rig.engine());
        dialog->setBounds (0, 0, 1440, 740);
        dialog->refresh();
        render (rate / 10); // settles the parameters
    }

    void TearDown() override { dialog.reset(); }

    std::vector<float> render (int samples)
    {
        std::vector<float> left;

        for (int done = 0; done < samples; done += blockSize)
        {
            buffer.clear();
            midi.clear();
            rig.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return left;
    }

    // The strongest three peaks of a held stretch, past the attack.
    std::vector<double> heldPeaks()
    {
        const auto left = render (rate / 4 + 32768);
        const std::vector<float> held (left.begin() + rate / 4, left.end());
        return strongestPeakBins (orvelle::osctest::powerSpectrum (held, rate), 100.0, 2000.0, 3);
    }

    static double rms (const std::vector<float>& s)
    {
        double sum = 0.0;

        for (float v : s)
            sum += static_cast<double> (v) * v;

        return std::sqrt (sum / static_cast<double> (juce::jmax<size_t> (1, s.size())));
    }

    const PianoRoll::Note* rollNote (int pitch)
    {
        for (const auto& n : dialog->getRollEditor().getRoll().getNotes())
            if (n.pitch == pitch)
                return &n;

        return nullptr;
    }

    static void expectNotes (const std::vector<double>& peaks, std::initializer_list<int> notes)
    {
        ASSERT_EQ (peaks.size(), notes.size()) << "silent";
        size_t i = 0;

        for (int note : notes)
        {
            const double expected = noteFrequency (note);
            EXPECT_NEAR (peaks[i++], expected, expected * 0.01) << "note " << note;
        }
    }
};
} // namespace

TEST_F (EditorSound, AClickedChordSoundsItsNotesAsAPreviewKey)
{
    auto& roll = dialog->getRollEditor().getRoll();
    const auto* note = rollNote (64);
    ASSERT_NE (note, nullptr);
    const auto at = roll.noteBounds (*note).getCentre();
    roll.mouseDown (rollEvent (roll, at, at, 1));
    roll.mouseUp (rollEvent (roll, at, at, 1));
    ASSERT_EQ (dialog->getPreviewNote(), 60);

    expectNotes (heldPeaks(), { 60, 64, 67 });

    dialog->stopPreviewNote();
    render (rate);
    EXPECT_LT (rms (render (rate / 4)), 1.0e-3) << "the released key goes quiet";
}

TEST_F (EditorSound, ADraggedPitchSoundsTheChangedChordUntilTheMouseLetsGo)
{
    auto& roll = dialog->getRollEditor().getRoll();
    const auto* note = rollNote (64);
    ASSERT_NE (note, nullptr);
    const auto down = roll.noteBounds (*note).getCentre();
    const auto to = juce::Point<float> (down.x, PianoRoll::rowTop (63) + PianoRoll::rowHeight (63) * 0.5f);

    roll.mouseDown (rollEvent (roll, down, down, 1));
    roll.mouseDrag (rollEvent (roll, to, down, 1));
    EXPECT_EQ (dialog->getPreviewNote(), -1) << "the chord preview makes way for the audition";
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog->getAuditionNotes().isEmpty(); }));

    expectNotes (heldPeaks(), { 60, 63, 67 });

    roll.mouseUp (rollEvent (roll, to, down, 1));
    EXPECT_TRUE (dialog->getAuditionNotes().isEmpty());
    EXPECT_EQ (manager.getPalette().getObject (0)->getNotes().chord.notes, (juce::Array<int> { 60, 63, 67 }));
    render (rate);
    EXPECT_LT (rms (render (rate / 4)), 1.0e-3) << "the audition ends with the drag";
}

// The roll shows a palette moved by the session key against that palette's own key, the key the
// chord manager moves it by when it plays: the keyboard header's palette in C under a session
// in D shows and sounds D major; a Lab page's palette, kept in the session key, shows and sounds
// its chords as stored, whatever key the current palette is in.
TEST_F (EditorSound, TheRollShowsTheChordItsPreviewSounds)
{
    struct Case
    {
        const char* what;
        bool ownPalette;
        juce::Array<int> shown;
        const char* slotName;
    };

    ChordPalette own (nullptr, manager.getChordStyles(), juce::ValueTree (ids::CHORD_PALETTE_LIST));
    Chord chord;
    chord.notes = { 60, 64, 67 };
    chord.root = 60;
    chord.name = "C";
    chord.noteLengths = { 1.0, 1.0, 1.0 };
    ChordItem::createFromChord (own, chord, 120.0f);
    manager.getPalette().getObject (0)->chordName = "C";

    rig.engine().getPresetManager().setSessionKey (2); // D; the current palette stays in C
    own.setPaletteKey (2);                              // a Lab page's palette follows the session key
    own.rebuildChordsCache();
    orvelle::test::runTimersFor (50); // the chord manager reads the new session key
    render (rate / 10);

    for (const auto& c : { Case { "the current palette", false, { 62, 66, 69 }, "D" },
                           Case { "a palette of its own", true, { 60, 64, 67 }, "C" } })
    {
        SCOPED_TRACE (c.what);
        dialog->paletteProvider = c.ownPalette ? std::function<ChordPalette*()> ([&own] { return &own; }) : nullptr;
        dialog->refresh();

        juce::Array<int> shown;

        for (const auto& n : dialog->getRollEditor().getRoll().getNotes())
            shown.add (n.pitch);

        shown.sort();
        EXPECT_EQ (shown, c.shown);
        EXPECT_EQ (dialog->getRollEditor().getSlotNames(), juce::StringArray (c.slotName));

        dialog->getRollEditor().selectPaletteChord (0);
        dialog->triggerSelectedChord (true);
        ASSERT_EQ (dialog->getPreviewNote(), 60);
        expectNotes (heldPeaks(), { c.shown[0], c.shown[1], c.shown[2] });

        dialog->stopPreviewNote();
        render (rate);
    }

    dialog.reset(); // lets go of the palette of its own before it goes
}
