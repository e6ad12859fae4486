// The transformer settings pages on a real engine: controls moved with synthetic mouse events
// (or chosen as their pop-up menus choose) write the configuration, and the chord manager,
// rendered offline block by block, plays what the controls say.

#include "ChordTestSupport.h"
#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordGroovesList.h"
#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/TransformerConfigList.h"
#include "chords/TransformerPlayer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/PaletteBlackKey.h"
#include "ui/palette/PaletteWhiteKey.h"
#include "ui/lab/transformers/ArpTransformerSettings.h"
#include "ui/lab/transformers/EditMidiTransformerDialog.h"
#include "ui/lab/transformers/ModRampTransformerSettings.h"
#include "ui/lab/transformers/PlaylistTransformerSettings.h"
#include "ui/lab/transformers/StrumTransformerSettings.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::enginetest::EngineRig;
using orvelle::test::MessageRecorder;

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 512;
// At 120 beats a minute a beat is 48000 * 60 / 120 = 24000 samples. The tempo here must stay the
// one that run() hands to processBlock, or the expected gaps below no longer match what is played.
constexpr double samplesPerBeat = rate * 60.0 / 120.0;

// Builds a single-click event on c. With down set, the left button is added to the extra
// modifiers; otherwise they pass unchanged, as for a release or a plain move. The press position
// is fixed at (20, 20) whatever the position, so a drag is measured from there.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, bool down,
                          juce::ModifierKeys extra = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto mods = down ? extra.withFlags (juce::ModifierKeys::leftButtonModifier) : extra;
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 20.0f, 20.0f },
                             now, 1, false);
}

/** Drags a number field vertically by dy pixels (negative: up, larger values). */
void dragVertically (juce::Slider& slider, float dy)
{
    // The same point that mouseAt gives as the press position, so the distance a slider reads from
    // the event agrees with the path travelled here.
    const juce::Point<float> start (20.0f, 20.0f);
    slider.mouseDown (mouseAt (slider, start, true));

    // The way is covered in eight equal steps, as a hand would move, rather than in one jump: with
    // dy = 400 the pointer goes down 50 pixels at a time and the last step lands exactly on the
    // end point.
    for (int i = 1; i <= 8; ++i)
        slider.mouseDrag (mouseAt (slider, start.translated (0.0f, dy * (float) i / 8.0f), true));

    slider.mouseUp (mouseAt (slider, start.translated (0.0f, dy), false));
}

// The position is the sample within the block being processed, 0 to blockSize - 1, not an absolute
// time. In these tests kind 14 presses a palette key and kind 15 releases it.
MidiEvent note (int kind, int pitch, int position, int velocity = 100)
{
    MidiEvent event (kind, pitch, velocity, 1);
    event.setSamplePosition (position);
    return event;
}

// Owns a complete engine per test and drives its chord manager by hand, one block at a time. The
// references are initialised in the order of their declaration, each from one above it, so the rig
// must stay first and the manager before the player and the configurations.
struct TransformerFixture : ::testing::Test
{
    EngineRig rig;
    Engine& engine = rig.engine();
    ChordManager& manager = engine.getChordManager();
    TransformerPlayer& player = manager.getTransformerPlayer();
    TransformerConfigList& configs = manager.getTransformerConfigs();

    void SetUp() override
    {
        // The deactivation is followed by an empty block before the palette is emptied, so each
        // test begins with a processed block in which nothing was pressed.
        player.deactivate();
        run ({});
        manager.getPalette().clear();

        // Fills the palette with seven major triads, each a semitone above the one before: 60, 64,
        // 67 first and 66, 70, 73 last. Every chord has three notes, which the strum test relies
        // on when it counts note-ons.
        for (int i = 0; i < 7; ++i)
        {
            Chord chord;
            chord.notes = { 60 + i, 64 + i, 67 + i };
            chord.root = 60 + i;
            ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        }

        // Messages posted while the palette was filled are delivered now, so that they do not
        // arrive in the middle of a test.
        orvelle::test::flushMessages();
    }

    TransformerConfig& config (TransformerType type)
    {
        auto* c = configs.findByType ((int) type);
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // Processes exactly one block of 512 samples with the given events and returns the output by
    // value, so a result stays valid after the next block. With no events it simply lets time
    // pass, about 1/47 of a beat.
    EventBuffer run (std::initializer_list<MidiEvent> events)
    {
        EventBuffer in;

        for (const auto& e : events)
            in.addEvent (e);

        return *manager.processBlock (in, rate, blockSize, 120.0);
    }

    /** Activates the transformer, holds the first palette key for that many blocks and returns
        the absolute sample of every transformer note-on (kind 20). */
    std::vector<long> noteOnsWhileHolding (TransformerConfig& c, int blocks)
    {
        // The rate test calls this three times with the same arpeggiator. The transformer is
        // activated only when another key, or none, is active.
        if (player.getActiveKey() != c.getBlackKeyPitch())
            manager.activateTransformer (c.getBlackKeyPitch());

        // One block has to pass between the activation and the look at the active type, since the
        // player is asked only after it has processed something.
        run ({});
        EXPECT_EQ (player.getActiveType(), c.type.get());
        std::vector<long> ons;
        // The absolute position of the current block's first sample, counted from the block in
        // which the key goes down.
        long start = 0;

        // Turns positions within a block into absolute ones: a note-on at sample 100 of the third
        // block is stored as 2 * 512 + 100 = 1124. Gaps that span blocks can then be measured by
        // subtraction.
        auto collect = [&] (const EventBuffer& out)
        {
            for (const auto& e : out)
                if (e.kind == 20)
                    ons.push_back (start + e.getSamplePosition());

            // Moves on after the scan and for silent blocks too; otherwise the notes of later
            // blocks would be placed too early.
            start += blockSize;
        };

        collect (run ({ note (14, 60, 0) }));

        // Starts at 1 because the block with the key press was already collected, so the key is
        // held for the requested number of blocks in total.
        for (int b = 1; b < blocks; ++b)
            collect (run ({}));

        // The release and the four empty blocks after it are run but not collected. They give the
        // player 2048 samples to come to rest before the next measurement, and keep notes from
        // after the release out of the result.
        run ({ note (15, 60, 0, 0) });

        for (int b = 0; b < 4; ++b)
            run ({});

        return ons;
    }

    // Distances between neighbouring note-ons, one fewer than there are notes. With no notes or a
    // single one the result is empty, and a loop over it would check nothing, which is why callers
    // assert the number of notes first.
    static std::vector<double> gaps (const std::vector<long>& ons)
    {
        std::vector<double> result;

        for (size_t i = 1; i < ons.size(); ++i)
            result.push_back ((double) (ons[i] - ons[i - 1]));

        return result;
    }
};
} // namespace

//==============================================================================
TEST_F (TransformerFixture, TheArpeggioRateFollowsTheRateBox)
{
    auto& arp = config (TransformerType::arpeggiator);
    ArpTransformerSettings page (engine, &arp);

    struct Case
    {
        int item;
        double beats;
    };

    // The chosen items stand for 0.125, 0.0625 and 0.25 beats, so the notes must come 3000, 1500
    // and 6000 samples apart.
    for (const auto& c : { Case { 6, 0.125 }, Case { 8, 0.0625 }, Case { 4, 0.25 } })
    {
        // The synchronous notification lets the page write the configuration before this call
        // returns, so the next line can read the new value without running any messages.
        page.rateBox.setSelectedId (c.item, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (arp.arpNoteDuration.get(), (float) c.beats);

        // Forty blocks are 20480 samples. Even at the slowest rate here notes fall at 0, 6000,
        // 12000 and 18000, which gives the four asked for below.
        const auto ons = noteOnsWhileHolding (arp, 40);
        ASSERT_GE (ons.size(), 4u) << "item " << c.item;

        // A gap may be one sample off, which leaves room for rounding to whole samples.
        for (const double gap : gaps (ons))
            EXPECT_NEAR (gap, c.beats * samplesPerBeat, 1.0) << "item " << c.item;
    }
}

// Sets the time by dragging, reads back what the field made of it, and compares the played notes
// with that value. The test therefore does not depend on how much one pixel of dragging is worth.
TEST_F (TransformerFixture, TheStrumSpreadFollowsTheTimeField)
{
    auto& strum = config (TransformerType::strum);
    StrumTransformerSettings page (engine, &strum);
    page.setBounds (page.getPreferredBounds());

    // Humanize dragged all the way down: a strum without random timing.
    dragVertically (page.humanizeSlider, 400.0f);
    // A precondition, hence an assertion: with any random timing left the gaps measured below
    // would be unpredictable.
    ASSERT_DOUBLE_EQ (page.humanizeSlider.getValue(), 0.0);
    EXPECT_FLOAT_EQ (strum.strumRandomness.get(), 0.0f);

    // Up first, then further down than it went up, so that both directions are seen to change the
    // time.
    for (const float dy : { -30.0f, 40.0f })
    {
        const double before = page.timeSlider.getValue();
        dragVertically (page.timeSlider, dy);
        const double time = page.timeSlider.getValue();
        // Guards against a drag that does nothing: the comparisons after it would then merely
        // confirm the old time.
        EXPECT_NE (time, before);
        EXPECT_FLOAT_EQ (strum.strumTime.get(), (float) time);

        // Three notes spread evenly over the strum time.
        const auto ons = noteOnsWhileHolding (strum, (int) (time * samplesPerBeat / blockSize) + 4);
        // The key is held for the blocks the strum time fills, rounded down, plus four. A time of
        // 0.6 is 14400 samples, 28 whole blocks, so 32 blocks or 16384 samples are played and the
        // last note still falls inside.
        ASSERT_EQ (ons.size(), 3u) << "time " << time;

        // Three notes leave two gaps, so each is half the strum time: at 0.6 that is 0.3 * 24000 =
        // 7200 samples.
        for (const double gap : gaps (ons))
            EXPECT_NEAR (gap, time / 2.0 * samplesPerBeat, 2.0) << "time " << time;
    }
}

TEST_F (TransformerFixture, NumberFieldsWriteTheirValuesAndShowTheirTexts)
{
    auto& arp = config (TransformerType::arpeggiator);
    auto& strum = config (TransformerType::strum);
    ArpTransformerSettings arpPage (engine, &arp);
    StrumTransformerSettings strumPage (engine, &strum);

    // Far more movement than the range needs, so the field ends at its top value whatever its
    // sensitivity. The top is 5, shown as "Rand".
    dragVertically (arpPage.directionSlider, -400.0f);
    EXPECT_EQ (arpPage.directionSlider.getTextFromValue (arpPage.directionSlider.getValue()), "Rand");
    EXPECT_EQ (arp.arpDirection.get(), 5);
    // A double-click returns the field to its default, direction 1, and must write it to the
    // configuration as well as show it.
    arpPage.directionSlider.mouseDoubleClick (mouseAt (arpPage.directionSlider, { 10.0f, 10.0f }, false));
    EXPECT_EQ (arp.arpDirection.get(), 1);
    EXPECT_EQ (arpPage.directionSlider.getTextFromValue (1.0), "Up");

    // Holds the slider by reference, so the table can name fields of both pages without copying
    // them, which JUCE components do not allow.
    struct TextCase
    {
        juce::Slider& slider;
        double value;
        const char* text;
    };

    // Only the conversion to text is checked, without moving a slider. The gate is stored as a
    // factor and shown in percent, so 0.1 reads "10%", while times and amounts keep two decimals.
    for (const auto& c : { TextCase { arpPage.gateSlider, 0.1, "10%" }, TextCase { arpPage.gateSlider, 1.0, "100%" },
                           TextCase { strumPage.timeSlider, 0.6, "0.60s" }, TextCase { strumPage.tiltSlider, -1.0, "-1.00" },
                           TextCase { strumPage.humanizeSlider, 0.3, "0.30" },
                           TextCase { arpPage.directionSlider, 3.0, "UpDn" } })
        EXPECT_EQ (c.slider.getTextFromValue (c.value), c.text);

    strumPage.voicingSlider.setValue (-3.0, juce::sendNotificationSync);
    EXPECT_EQ (strum.strumVoicing.get(), -3);

    // An Alt-click returns Humanize to its default.
    strumPage.humanizeSlider.setValue (0.8, juce::sendNotificationSync);
    // The press alone brings the default back; no release follows before the check. The value was
    // moved to 0.8 first so that the return to 0.3 can be seen.
    strumPage.humanizeSlider.mouseDown (mouseAt (strumPage.humanizeSlider, { 10.0f, 10.0f }, true,
                                                 juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    EXPECT_NEAR (strum.strumRandomness.get(), 0.3f, 1.0e-6f);
}

// Covers the four ways into a number field: plain click, Shift-click with typing, wheel and
// double-click. The cases share three pages and run in order, so a field starts from what the case
// before left in it.
TEST_F (TransformerFixture, AFieldTypesOnShiftClickOnlyTakesTheWheelAndKeepsItsCaptionInSight)
{
    auto& arp = config (TransformerType::arpeggiator);
    auto& strum = config (TransformerType::strum);
    auto& grooves = config (TransformerType::playlist);
    ArpTransformerSettings arpPage (engine, &arp);
    StrumTransformerSettings strumPage (engine, &strum);
    PlaylistTransformerSettings groovesPage (engine, &grooves);

    for (auto* page : std::initializer_list<MidiTransformerSettings*> { &arpPage, &strumPage, &groovesPage })
        page->setBounds (page->getPreferredBounds());

    // Presses and releases on the same spot, so a field sees a click and no drag. The modifiers
    // are held through the release as well.
    auto click = [] (SettingsNumberSlider& field, juce::ModifierKeys mods)
    {
        field.mouseDown (mouseAt (field, { 20.0f, 30.0f }, true, mods));
        field.mouseUp (mouseAt (field, { 20.0f, 30.0f }, false, mods));
    };

    // A plain click neither opens a text field nor moves the value.
    click (arpPage.gateSlider, {});
    // Three separate signs that a plain click did nothing: no typing in progress, the value label
    // still hidden, and the gate at its starting value of 1.
    EXPECT_FALSE (arpPage.gateSlider.isTypingValue());
    EXPECT_FALSE (arpPage.gateSlider.valueLabel.isVisible());
    EXPECT_NEAR (arpPage.gateSlider.getValue(), 1.0, 1.0e-9);

    // Shift-click opens the field below the caption; the value is typed in the unit shown.
    struct TypeCase
    {
        SettingsNumberSlider& field;
        const char* typed;
        // The property in which the page must store the typed value; it is looked up in the
        // configuration of the page the field belongs to.
        juce::Identifier property;
        double stored;
        const char* shown;
    };

    // The order matters for "loud": it is no number, so the 1.5 left by "150%" must remain. Other
    // rows show the unit at work: "50" in a percent field is stored as 0.5, a direction can be
    // typed as a name in any case or as its number, and "9" octaves are held to 3.
    const TypeCase cases[] = {
        { arpPage.gateSlider, "50", ids::tc_arp_gate_factor, 0.5, "50%" },
        { arpPage.gateSlider, "150%", ids::tc_arp_gate_factor, 1.5, "150%" },
        { arpPage.gateSlider, "loud", ids::tc_arp_gate_factor, 1.5, "150%" },   // no number: kept
        { arpPage.directionSlider, "rand", ids::tc_arp_direction, 5, "Rand" },
        { arpPage.directionSlider, "2", ids::tc_arp_direction, 2, "Down" },
        { arpPage.octaveSpanSlider, "9", ids::tc_arp_octave_length, 3, "3" },     // held to the range
        { strumPage.timeSlider, "1.25s", ids::tc_strum_time, 1.25, "1.25s" },
        { strumPage.tiltSlider, "-0.25", ids::tc_strum_tilt, -0.25, "-0.25" },
        { groovesPage.timeMultiplierSlider, "Double-Time", ids::tc_groove_time_multiplier, 2.0, "Double-Time" },
        { groovesPage.transposeSlider, "+3", ids::tc_groove_transpose, 3, "3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        click (c.field, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        ASSERT_TRUE (c.field.isTypingValue());
        // The text editor exists only while a value is being typed, so it is fetched anew in each
        // round.
        auto* editor = c.field.valueLabel.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_FALSE (c.field.getLocalArea (editor, editor->getLocalBounds()).intersects (c.field.getCaptionArea()))
            << "the text field covers the caption";

        editor->setText (c.typed, true);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // handled through a posted message
        // The return key takes effect through the message queue, so the messages have to run
        // before the stored value can be looked at.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! c.field.isTypingValue(); }));
        EXPECT_FALSE (c.field.valueLabel.isVisible());
        // A field sits directly on its page, so its parent leads to the configuration. The cast to
        // a reference would throw if a field were ever moved into a container of its own.
        const auto& page = dynamic_cast<MidiTransformerSettings&> (*c.field.getParentComponent());
        // Reads the tree's property itself, which is what gets stored, and not the slider's value
        // or a cached copy.
        EXPECT_NEAR ((double) page.getConfig()->state.getProperty (c.property), c.stored, 1.0e-6);
        EXPECT_EQ (c.field.getTextFromValue (c.field.getValue()), c.shown);
    }

    // The wheel steps a field (one step up here) and writes the value.
    auto& span = arpPage.octaveSpanSlider;
    // The typed "9" left this field at 3, the top of its range, where a step up would have no room
    // to show.
    span.setValue (1.0, juce::sendNotificationSync);
    // The braces set the remaining fields of the wheel event to zero or false, so the small upward
    // movement below is its sole content. One notch of 0.1 must move the field by one whole step,
    // from 1 to 2.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    span.mouseWheelMove (mouseAt (span, { 20.0f, 20.0f }, false), wheel);
    EXPECT_EQ (arp.arpOctaveLength.get(), 2);

    // A double-click while typing drops the typed text and returns the field to its default.
    strumPage.humanizeSlider.setValue (0.8, juce::sendNotificationSync);
    click (strumPage.humanizeSlider, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (strumPage.humanizeSlider.isTypingValue());
    strumPage.humanizeSlider.valueLabel.getCurrentTextEditor()->setText ("0.9", true);
    // Three values compete here: 0.8 set before, 0.9 typed but not confirmed, and the default.
    // Ending at 0.3 shows that the typed text was dropped and not written on the way out.
    strumPage.humanizeSlider.mouseDoubleClick (mouseAt (strumPage.humanizeSlider, { 20.0f, 30.0f }, false));
    EXPECT_FALSE (strumPage.humanizeSlider.isTypingValue());
    EXPECT_NEAR (strum.strumRandomness.get(), 0.3f, 1.0e-6f);
}

// The arpeggiator's values are common to its configurations: an edit made through a page on one of
// them must appear in the other.
TEST_F (TransformerFixture, ArpeggiatorEditsReachEveryArpeggiatorConfiguration)
{
    // A second arpeggiator (a list edited by hand).
    auto second = configs.findByType (1)->state.createCopy();
    // A duration other than the one chosen below, so that the copy can match only by being written
    // to.
    second.setProperty (ids::tc_arp_note_duration, 1.0, nullptr);
    configs.parent.appendChild (second, nullptr);
    // Appending the tree must make the list create an object for it at once; the five
    // configurations of the engine and this one make six. It was appended last, so the last object
    // is the copy.
    ASSERT_EQ (configs.getObjects().size(), 6);
    auto* copy = configs.getObjects().getLast();

    auto& arp = config (TransformerType::arpeggiator);
    ArpTransformerSettings page (engine, &arp);
    page.rateBox.setSelectedId (8, juce::sendNotificationSync);
    page.gateModBox.setSelectedId (3, juce::sendNotificationSync);

    // The edited configuration and the copy have to end up equal. The third item of the modulation
    // box stands for source 2, as the first item is "None" with source 0.
    for (auto* c : { &arp, copy })
    {
        EXPECT_FLOAT_EQ (c->arpNoteDuration.get(), 0.0625f);
        EXPECT_EQ (c->arpGateFactorModSource.get(), 2);
        EXPECT_FLOAT_EQ (c->arpGateFactorModAmount.get(), 1.0f);
        EXPECT_TRUE (c->state.hasProperty (ids::tc_arp_octave_start)) << "all nine values are copied";
    }

    // "None" keeps the arpeggiator's amount.
    page.gateModBox.setSelectedId (1, juce::sendNotificationSync);
    // Choosing "None" sets the source to 0 but leaves the amount of 1 in place, and the copy must
    // follow in both.
    EXPECT_EQ (copy->arpGateFactorModSource.get(), 0);
    EXPECT_FLOAT_EQ (copy->arpGateFactorModAmount.get(), 1.0f);
}

// Drives the modulation boxes of three pages and reads source and amount straight from the trees.
// In every case the stored source is one less than the chosen item.
TEST_F (TransformerFixture, ModulationSelectorsWriteTheirSourceAndAmount)
{
    auto& strum = config (TransformerType::strum);
    auto& playlist = config (TransformerType::playlist);
    auto& ramp = config (TransformerType::keyRamp);
    // Both sources are set before the pages are built, since a page takes what it shows from its
    // configuration when it is created. The 7 has no item to show.
    strum.state.setProperty (ids::tc_strum_time_mod_source, 7, nullptr);
    strum.state.setProperty (ids::tc_strum_tilt_mod_source, 2, nullptr);

    StrumTransformerSettings strumPage (engine, &strum);
    PlaylistTransformerSettings playlistPage (engine, &playlist);
    ModRampTransformerSettings rampPage (engine, &ramp);

    EXPECT_EQ (strumPage.timeModBox.getText(), "None") << "a source outside 1..3 shows None";
    EXPECT_EQ ((int) strum.state[ids::tc_strum_time_mod_source], 7) << "nothing written before a choice";
    EXPECT_EQ (strumPage.tiltModBox.getText(), "Mod Wheel");
    EXPECT_EQ (rampPage.rampTimeModBox.getText(), "None");

    // One choice in one box: the item picked and the two properties it must leave behind.
    struct Case
    {
        juce::ComboBox& box;
        TransformerConfig& config;
        juce::Identifier source, amount;
        int item;
        int expectedSource;
        float expectedAmount;
    };

    // The rows build on each other. After the strum time's source 2 wrote -0.6, choosing "None"
    // must keep that amount, and the groove's time multiplier likewise keeps 1.5. Groove transpose
    // and voicing differ: "None" puts their amounts back to 0. Strum time also shows that the
    // amount can depend on the source: -0.6 for source 2, -1 for source 3. Successive rows on one
    // box pick different items, because a combo box reports no change when its item stays the
    // same.
    const Case cases[] = {
        { strumPage.timeModBox, strum, ids::tc_strum_time_mod_source, ids::tc_strum_time_mod_amount, 3, 2, -0.6f },
        { strumPage.timeModBox, strum, ids::tc_strum_time_mod_source, ids::tc_strum_time_mod_amount, 1, 0, -0.6f },
        { strumPage.timeModBox, strum, ids::tc_strum_time_mod_source, ids::tc_strum_time_mod_amount, 4, 3, -1.0f },
        { strumPage.voicingModBox, strum, ids::tc_strum_voicing_mod_source, ids::tc_strum_voicing_mod_amount, 3, 2, 2.0f },
        { strumPage.tiltModBox, strum, ids::tc_strum_tilt_mod_source, ids::tc_strum_tilt_mod_amount, 2, 1, 0.5f },
        { playlistPage.timeMultiplierModBox, playlist, ids::tc_groove_time_multiplier_mod_source,
          ids::tc_groove_time_multiplier_mod_amount, 3, 2, 1.5f },
        { playlistPage.timeMultiplierModBox, playlist, ids::tc_groove_time_multiplier_mod_source,
          ids::tc_groove_time_multiplier_mod_amount, 1, 0, 1.5f },
        { playlistPage.transposeModBox, playlist, ids::tc_groove_transpose_mod_source,
          ids::tc_groove_transpose_mod_amount, 2, 1, 1.0f },
        { playlistPage.transposeModBox, playlist, ids::tc_groove_transpose_mod_source,
          ids::tc_groove_transpose_mod_amount, 1, 0, 0.0f },
        { playlistPage.voicingModBox, playlist, ids::tc_groove_voicing_mod_source, ids::tc_groove_voicing_mod_amount,
          4, 3, 1.0f },
        { playlistPage.voicingModBox, playlist, ids::tc_groove_voicing_mod_source, ids::tc_groove_voicing_mod_amount,
          1, 0, 0.0f },
        { rampPage.rampTimeModBox, ramp, ids::tc_mr_ramp_time_mod_source, ids::tc_mr_ramp_time_mod_amount, 4, 3, 1.0f },
    };

    for (const auto& c : cases)
    {
        c.box.setSelectedId (c.item, juce::sendNotificationSync);
        EXPECT_EQ ((int) c.config.state[c.source], c.expectedSource) << c.source.toString() << " item " << c.item;
        EXPECT_FLOAT_EQ ((float) c.config.state[c.amount], c.expectedAmount) << c.amount.toString() << " item " << c.item;
    }

    // The ramp's choice is stored in the tree and shown again by a new page.
    ModRampTransformerSettings rebuilt (engine, &ramp);
    // A page built afterwards knows nothing of the first one's choice except through the tree;
    // source 3 comes back as the fourth item.
    EXPECT_EQ (rebuilt.rampTimeModBox.getText(), "Pitch Wheel");
}

TEST_F (TransformerFixture, TheRateBoxShowsTheNearestRate)
{
    struct Case
    {
        float stored;
        const char* text;
    };

    for (const auto& c : { Case { 0.3f, "1/2T" }, Case { 0.75f, "1/1" }, Case { 0.0f, "1/32" }, Case { 0.25f, "1/4" },
                           Case { 0.09f, "1/8T" } })
    {
        auto& arp = config (TransformerType::arpeggiator);
        arp.state.setProperty (ids::tc_arp_note_duration, c.stored, nullptr);
        // Built anew in each round and after the property is set, since it is the page's first
        // display that is being checked.
        ArpTransformerSettings page (engine, &arp);
        EXPECT_EQ (page.rateBox.getText(), c.text) << c.stored;
    }
}

// A tree without the property and a tree holding the default look alike through the page, but not
// to whatever reads the tree. Writing must therefore not be skipped just because the value equals
// the default.
TEST_F (TransformerFixture, WritingCreatesAMissingPropertyEvenWhenTheValueIsTheDefault)
{
    auto& strum = config (TransformerType::strum);
    strum.state.removeProperty (ids::tc_strum_tilt, nullptr);
    StrumTransformerSettings page (engine, &strum);
    page.tiltSlider.setValue (0.5, juce::sendNotificationSync);
    page.tiltSlider.setValue (0.0, juce::sendNotificationSync);
    // Removed a second time, because the slider's way from 0.5 back to 0 has just written it.
    strum.state.removeProperty (ids::tc_strum_tilt, nullptr);

    MidiTransformerSettings::writeValue (strum.state, ids::tc_strum_tilt, 0.0f);
    EXPECT_TRUE (strum.state.hasProperty (ids::tc_strum_tilt));
}

//==============================================================================
TEST_F (TransformerFixture, EachTransformerKeyOpensItsOwnPage)
{
    EditMidiTransformerDialog dialog (engine);
    dialog.setBounds (0, 0, 1000, 700);
    auto& panel = dialog.getPanel();

    struct Case
    {
        TransformerType type;
        const char* name;
        int width, height;
        // A predicate instead of a type name, because the page classes are checked in two
        // different ways.
        std::function<bool (MidiTransformerSettings&)> isPage;
    };

    // The reverse transformer has no settings class of its own and uses the base page. A
    // dynamic_cast would accept every page as that base, so its rows compare the exact type. It
    // comes up twice, the second time after the largest card, so that the change from a full page
    // back to the bare one is covered too.
    const Case cases[] = {
        { TransformerType::strum, "Strum", 280, 364, [] (auto& p) { return dynamic_cast<StrumTransformerSettings*> (&p) != nullptr; } },
        { TransformerType::reverse, "Reverse", 262, 72, [] (auto& p) { return typeid (p) == typeid (MidiTransformerSettings); } },
        { TransformerType::arpeggiator, "Arp", 280, 364, [] (auto& p) { return dynamic_cast<ArpTransformerSettings*> (&p) != nullptr; } },
        { TransformerType::keyRamp, "Modulation Ramp", 300, 158, [] (auto& p) { return dynamic_cast<ModRampTransformerSettings*> (&p) != nullptr; } },
        { TransformerType::playlist, "Grooves", 380, 492, [] (auto& p) { return dynamic_cast<PlaylistTransformerSettings*> (&p) != nullptr; } },
        { TransformerType::reverse, "Reverse", 262, 72, [] (auto& p) { return typeid (p) == typeid (MidiTransformerSettings); } },
    };

    for (const auto& c : cases)
    {
        auto& wanted = config (c.type);
        // The editor is given the position in the list and the type together; the tests further
        // down show what happens when the two disagree.
        const int index = configs.getObjects().indexOf (&wanted);
        ASSERT_TRUE (dialog.editTransformer (index, (int) c.type));

        EXPECT_EQ (dialog.getEditedTransformer(), &wanted);
        EXPECT_EQ (panel.getPage().getConfig(), &wanted) << c.name << ": the page edits the key's own transformer";
        EXPECT_TRUE (c.isPage (panel.getPage())) << c.name;
        EXPECT_EQ (panel.getTypeName().getText(), c.name);
        EXPECT_EQ (panel.getPreferredSize(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.name;
        EXPECT_EQ (panel.hasIcon(), c.type != TransformerType::reverse);
    }

    // New grooves elsewhere rebuild an open grooves page, and only that one.
    auto post = [this] (const juce::String& id)
    {
        // A message is a small tree: its identifier says what happened, and listeners look for the
        // one they know.
        juce::ValueTree m (ids::MESSAGE);
        m.setProperty (ids::messageID, id, nullptr);
        manager.sendMessage (new Message (m), MessageBroadcaster::sendPosted);
        // The message was posted, so nothing reaches the dialog until the queue is run.
        orvelle::test::flushMessages();
    };

    // An index of -1 names no configuration, so the type alone has to find it.
    ASSERT_TRUE (dialog.editTransformer (-1, (int) TransformerType::playlist));
    auto* grooves = &panel.getPage();
    post (messageIds::PlaylistGroovesUpdated);
    // The page object itself must have been replaced, which the address shows; the new one must
    // still edit the same configuration.
    EXPECT_NE (&panel.getPage(), grooves);
    EXPECT_EQ (panel.getPage().getConfig(), &config (TransformerType::playlist));
    ASSERT_TRUE (dialog.editTransformer (0, config (TransformerType::strum).type.get()));
    auto* strumPage = &panel.getPage();
    post (messageIds::PlaylistGroovesUpdated);
    // The strum page does not show grooves, so it must be the very same object after the message.
    EXPECT_EQ (&panel.getPage(), strumPage);

    // An index that holds another type falls back to the first configuration of the type.
    ASSERT_TRUE (dialog.editTransformer (configs.getObjects().indexOf (&config (TransformerType::strum)), 1));
    EXPECT_EQ (dialog.getEditedTransformer(), &config (TransformerType::arpeggiator));
    // For a type no configuration has, the request is refused and the card goes on editing what it
    // had.
    EXPECT_FALSE (dialog.editTransformer (0, 9));
    EXPECT_EQ (dialog.getEditedTransformer(), &config (TransformerType::arpeggiator));

    // The card paints its body and its header icon, once its fade has ended.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&panel); }));
    // Drawn only after the fade, because a half transparent card would mix its colours with the
    // background and match neither.
    const auto image = orvelle::uitest::renderComponent (panel, panel.getWidth(), panel.getHeight(), Palette::background);
    EXPECT_GT (orvelle::uitest::countNear (image, { 4, 40, 200, 20 }, Palette::panel), 1000);
    // The icon is thin and has blended edges, so a tolerance of 30 and a handful of pixels out of
    // 1600 are enough to show that something was drawn there.
    EXPECT_GT (orvelle::uitest::countNear (image, { 16, 16, 40, 40 }, Palette::text, 30), 10);
}

// Follows an edit request from the posted message to the placed card, its connector and the drawn
// line, and then moves the key to the edge to see the card held back.
TEST_F (TransformerFixture, ThePostedEditRequestPicksTheKeysConfigurationAndPlacesTheCard)
{
    EditMidiTransformerDialog dialog (engine);
    dialog.setBounds (0, 0, 1000, 700);
    juce::Rectangle<int> key (300, 600, 40, 64);
    // The rectangle is captured by reference, so assigning a new one to key later moves the key
    // the dialog sees, without setting the callback again.
    dialog.keyBoundsForPitch = [&key] (int) { return key; };

    auto post = [this] (int pitch)
    {
        juce::ValueTree m (ids::MESSAGE);
        m.setProperty (ids::messageID, messageIds::EditingTransformer, nullptr);
        m.setProperty (ids::pitch, pitch, nullptr);
        manager.sendMessage (new Message (m), MessageBroadcaster::sendPosted);
        orvelle::test::flushMessages();
    };

    auto& strum = config (TransformerType::strum);
    post (strum.getBlackKeyPitch());
    ASSERT_EQ (dialog.getEditedTransformer(), &strum);
    auto& panel = dialog.getPanel();
    EXPECT_TRUE (panel.isVisible());
    // The card is centred over the key: 300 + 20 = 320, less half of 280, gives x = 180. Its
    // bottom stays 20 pixels above y = 624, the key's top plus 24, so it ends at 604 and starts at
    // 604 - 364 = 240.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (320 - 140, 624 - 364 - 20, 280, 364));

    // The connector: a ring round the key below its top 24 pixels, and a line up to the card.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog.getConnector().isEmpty(); }));
    // These are the bounds of the whole path, ring and line together. Left and bottom therefore
    // come from the key, 300 and 600 + 64 = 664, while the top is where the line meets the card,
    // at 604.
    const auto ring = dialog.getConnector().getBounds();
    EXPECT_NEAR (ring.getX(), 300.0f, 0.5f);
    EXPECT_NEAR (ring.getBottom(), 664.0f, 0.5f);
    EXPECT_NEAR (ring.getY(), (float) panel.getBottom(), 0.5f);

    // The reveal is stepped by hand instead of waiting for its timer; after eight ticks it must be
    // complete.
    for (int i = 0; i < 8; ++i)
        dialog.tickReveal();

    EXPECT_FLOAT_EQ (dialog.getRevealProgress(), 1.0f);

    // The line is drawn once the card's fade-in has ended (the animator's own timer).
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&panel); }));

    // The revealed line shows below the card, down to the key's ring; nothing is drawn beside it.
    const auto image = orvelle::uitest::renderComponent (dialog, 1000, 700, juce::Colours::black);
    // The strip between the card's bottom at 604 and the ring's top at 624, as wide as the card.
    const juce::Rectangle<int> gap (panel.getX(), panel.getBottom(), panel.getWidth(), 624 - panel.getBottom());
    // Narrows the strip to the eight columns around the card's centre, from 136 to 144, where the
    // line runs.
    EXPECT_GT (orvelle::uitest::countNotNear (image, gap.withWidth (panel.getWidth() / 2 + 4).withTrimmedLeft (panel.getWidth() / 2 - 4), juce::Colours::black), 20);
    // The left part of the strip, ending 20 pixels short of the centre: not one pixel may differ
    // from the black background.
    EXPECT_EQ (orvelle::uitest::countNotNear (image, gap.withWidth (panel.getWidth() / 2 - 20), juce::Colours::black), 0);

    // A key near the left edge: the card is held 40 pixels in.
    key = { 0, 600, 40, 64 };
    post (config (TransformerType::keyRamp).getBlackKeyPitch());
    EXPECT_EQ (dialog.getEditedTransformer(), &config (TransformerType::keyRamp));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&panel); }));
    // Centred over this key the 300 pixel card would start at 20 - 150 = -130, so the limit of 40
    // applies.
    EXPECT_EQ (panel.getX(), 40);

    // A pitch no configuration has changes nothing; a key an octave away finds its transformer.
    post (2);
    EXPECT_EQ (dialog.getEditedTransformer(), &config (TransformerType::keyRamp));
    // Transformers are found by the position of the key within its octave, so twelve semitones up
    // is still the arpeggiator.
    post (config (TransformerType::arpeggiator).getBlackKeyPitch() + 12);
    EXPECT_EQ (dialog.getEditedTransformer(), &config (TransformerType::arpeggiator));
    EXPECT_EQ (dialog.getPanel().getTypeName().getText(), "Arp");
}

// Closes the editor in four ways: button, press outside, Escape, and hiding the dialog. The
// recorder counts the posted messages and the action listener the direct requests; the counts run
// on through the test, so each step expects one more than the last.
TEST_F (TransformerFixture, CloseButtonAndAPressOutsideTheCardCloseTheEditor)
{
    EditMidiTransformerDialog dialog (engine);
    dialog.setBounds (0, 0, 1000, 700);
    MessageRecorder recorder;
    manager.addListener (&recorder, true);

    // Collects the action texts in order, so both their number and their wording can be compared.
    struct ActionRecorder : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { actions.add (m); }
        juce::StringArray actions;
    } actions;

    dialog.addActionListener (&actions);
    dialog.setVisible (true);
    ASSERT_TRUE (dialog.editTransformer (0, config (TransformerType::strum).type.get()));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&dialog.getPanel()); }));
    // Puts the card at a known place: it now covers x from 100 to 380 and y from 100 to 464. The
    // press at (150, 150) is inside it and the one at (900, 650) outside, but still on the dialog.
    dialog.getPanel().setTopLeftPosition (100, 100);

    dialog.getPanel().getCloseButton().triggerClick();
    // triggerClick only posts the click, so the messages must run before anything closes.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.count (messageIds::CloseTransformerEditor) == 1; }));
    EXPECT_EQ (actions.actions, juce::StringArray ("hide midi transformer dialog"));

    // A press inside the card's bounds that reaches the dialog keeps it open.
    dialog.mouseDown (mouseAt (dialog, { 150.0f, 150.0f }, true));
    // Delivers whatever the press may have posted; without this, an unchanged count would show
    // only that nothing had arrived yet.
    orvelle::test::flushMessages();
    EXPECT_EQ (actions.actions.size(), 1);

    dialog.mouseDown (mouseAt (dialog, { 900.0f, 650.0f }, true));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.count (messageIds::CloseTransformerEditor) == 2; }));
    EXPECT_EQ (actions.actions.size(), 2);

    // A key the dialog has no use for must come back as unhandled, so that others can receive it.
    // Escape is taken.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.count (messageIds::CloseTransformerEditor) == 3; }));
    EXPECT_EQ (actions.actions.size(), 3);

    // Hidden from elsewhere: the card still fades out through the posted message.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog.getPanel().isVisible(); }));
    // Opened again after the last fade has ended, so that the hiding below starts from a visible
    // card.
    dialog.editTransformer (0, config (TransformerType::strum).type.get());
    dialog.setVisible (false);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.count (messageIds::CloseTransformerEditor) == 4; }));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog.getPanel().isVisible(); }));

    // Both listeners are locals that go before what they listen to: the action recorder was
    // declared after the dialog, and the manager belongs to the fixture.
    dialog.removeActionListener (&actions);
    manager.removeListener (&recorder);
}

//==============================================================================
namespace
{
// Adds two saved palettes to the base fixture: one whose chords hold grooves and one whose chords
// do not. The playlist reference can be taken during construction because the base part, with its
// engine, is complete by then.
struct PlaylistFixture : TransformerFixture
{
    TransformerConfig& playlist = config (TransformerType::playlist);
    ChordGroovesList& grooves = manager.getGrooves();

    void SetUp() override
    {
        // The base set-up comes first, since it clears the palette and fills it with its own
        // chords; run later, it would replace the ones saved here.
        TransformerFixture::SetUp();

        // Each test starts from an empty library.
        for (const auto& file : manager.getChordsFolder().findChildFiles (juce::File::findFiles, true, "*.palette"))
            file.deleteFile();

        // "Groovy": two of its three chords have notes after the chord's start.
        fillPalette ({ { 0.0, 0.5, 1.0 }, { 0.0, 0.0, 0.0 }, { 0.0, 0.25, 0.0 } });
        ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Groovy", {}));
        // "Flat", the current palette: every note on the chord's start.
        fillPalette ({ { 0.0, 0.0, 0.0 }, { 0.0, 0.0, 0.0 } });
        // Saved second, so that it is "Flat" that remains on the keys and counts as the current
        // palette.
        ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Flat", {}));
        manager.refreshPaletteList();
        orvelle::test::flushMessages();
        // Saving and filling must not be left as undoable steps, or an undo in a test could reach
        // back into this set-up.
        engine.getUndoManager().clearUndoHistory();
    }

    // Replaces the palette with one triad per inner list. The list gives the start of each of the
    // chord's three notes in beats, so it must have three entries to go with the three pitches,
    // velocities and lengths.
    void fillPalette (std::initializer_list<std::initializer_list<double>> starts)
    {
        manager.getPalette().clear();
        int root = 60;

        for (const auto& s : starts)
        {
            Chord chord;
            chord.notes = { root, root + 4, root + 7 };
            // The root is raised only after the notes were built from it, so the chords are 60,
            // 64, 67, then 61, 65, 68, and so on.
            chord.root = root++;
            chord.noteStarts = juce::Array<double> (s);
            chord.velocities = { 100, 100, 100 };
            chord.noteLengths = { 1.0, 1.0, 1.0 };
            // Late enough for the latest note used here, which starts at 1 and lasts 1.
            chord.endBeat = 2.0;
            ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        }
    }

    // The palette's item number in the picker: its place in the ordered list, counted from one,
    // since a combo box keeps 0 for no selection.
    int ordinalOf (const juce::String& name)
    {
        const auto entries = orderedPaletteEntries (manager);

        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i + 1;

        ADD_FAILURE() << "no palette " << name;
        return 0;
    }

    juce::String pathOf (const juce::String& name)
    {
        // Back from the item number, counted from one, to the index of the entry, counted from
        // zero.
        return orderedPaletteEntries (manager)[(size_t) ordinalOf (name) - 1].relativePath;
    }

    // The number of note times in each groove, in list order: a compact picture of the library
    // that can be compared before and after an edit.
    std::vector<int> grooveSizes() const
    {
        std::vector<int> sizes;

        for (auto* g : grooves.getObjects())
            sizes.push_back (g->times.getObjects().size());

        return sizes;
    }
};
} // namespace

// Picking a palette changes two things, the groove library and the stored path. One undo must take
// back both, or the picker would name a palette whose grooves are not in the list.
TEST_F (PlaylistFixture, GroovesLoadedFromAPaletteAndThePalettePathAreOneUndoStep)
{
    PlaylistTransformerSettings page (engine, &playlist);
    page.setBounds (page.getPreferredBounds());
    const auto sizesBefore = grooveSizes();
    const auto pathBefore = playlist.selectedPaletteRelativePath.get();
    // The starting point must differ from the result in both respects; otherwise neither the load
    // nor the undo would be visible.
    ASSERT_NE (sizesBefore, (std::vector<int> { 3, 3 }));
    ASSERT_NE (pathBefore, pathOf ("Groovy"));

    page.palettePicker->setSelectedId (ordinalOf ("Groovy"), juce::sendNotificationSync);
    // The first and third chords of "Groovy" have a note after their start and become grooves; the
    // second, with every note at 0, does not. The third keeps its notes at 0 as well, so its
    // groove also has three times.
    EXPECT_EQ (grooveSizes(), (std::vector<int> { 3, 3 })) << "one groove per chord with a later note, zeros kept";
    EXPECT_EQ (playlist.selectedPaletteRelativePath.get(), pathOf ("Groovy"));
    EXPECT_TRUE (page.groovesList.isVisible());
    EXPECT_FALSE (page.noGroovesLabel.isVisible());
    EXPECT_EQ (page.groovesList.getY(), page.availableLabel.getBottom() + 12);

    // A single undo, and no messages run afterwards: library and path must be back when it
    // returns.
    engine.getUndoManager().undo();
    EXPECT_EQ (grooveSizes(), sizesBefore);
    EXPECT_EQ (playlist.selectedPaletteRelativePath.get(), pathBefore) << "undo restores the grooves and the path together";

    // "Flat" is the palette on the keyboard, which the picker marks.
    EXPECT_EQ (page.palettePicker->getText(), "Flat (ORIGINAL)") << "the picker shows the restored palette";
    page.palettePicker->setSelectedId (ordinalOf ("Groovy"), juce::sendNotificationSync);
    EXPECT_EQ (grooveSizes(), (std::vector<int> { 3, 3 }));

    // The current palette stores the empty path; its chords all start together: no grooves.
    page.palettePicker->setSelectedId (ordinalOf ("Flat"), juce::sendNotificationSync);
    // Palettes without grooves empty the list instead of leaving the previous ones in it, and the
    // label takes the list's place.
    EXPECT_TRUE (grooves.getObjects().isEmpty());
    EXPECT_EQ (playlist.selectedPaletteRelativePath.get(), juce::String());
    EXPECT_FALSE (page.groovesList.isVisible());
    EXPECT_TRUE (page.noGroovesLabel.isVisible());
    EXPECT_EQ (page.noGroovesLabel.getText(), "No grooves in this preset");
}

// A row can be selected by the user or by the page itself, and only the first may switch the mode
// to fixed. The highlight is a separate matter: depending on the mode it comes from the selection
// or from the player's counter.
TEST_F (PlaylistFixture, PickingAGrooveFixesItAndTheModesDecideTheHighlight)
{
    PlaylistTransformerSettings page (engine, &playlist);
    page.setBounds (page.getPreferredBounds());
    page.grooveModeBox.setSelectedId (1, juce::sendNotificationSync);
    page.palettePicker->setSelectedId (ordinalOf ("Groovy"), juce::sendNotificationSync);
    ASSERT_EQ (grooves.getObjects().size(), 2);
    EXPECT_EQ (playlist.grooveMode.get(), 0);
    EXPECT_TRUE (page.isFollowing());

    // The user's pick of row 2 (as a click on it selects it).
    page.groovesList.selectRow (1);
    // The pick is stored by the groove's own identifier and not by its row, and it switches the
    // mode from 0 to 2.
    EXPECT_EQ (playlist.selectedGrooveUuid.get(), grooves.getObjects()[1]->grooveId.get());
    EXPECT_EQ (playlist.grooveMode.get(), 2);
    EXPECT_EQ (page.grooveModeBox.getText(), "Fixed");
    EXPECT_FALSE (page.isFollowing());

    struct Case
    {
        int item;
        // A running count, not a row: with two grooves, 5 stands for row 5 % 2 = 1 and 4 for row
        // 0.
        juce::int64 counter;
        std::vector<bool> highlighted;
    };

    // In random mode, item 4, the highlight follows the counter. In the last case, item 3, the
    // counter of 4 would point to row 0, yet row 1 is lit: the fixed mode goes by the stored pick,
    // which has outlived the random mode in between.
    for (const auto& c : { Case { 4, 5, { false, true } }, Case { 4, 4, { true, false } }, Case { 3, 4, { false, true } } })
    {
        page.grooveModeBox.setSelectedId (c.item, juce::sendNotificationSync);
        // Set after the mode was chosen, so the model has to read the counter when asked and
        // cannot rely on a value taken earlier.
        playlist.grooveCursor.store (c.counter);

        // Asks the list's model directly, with the selection state it would be given when painting
        // a row, so no picture is needed.
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ (page.groovesList.getModel() != nullptr
                           && static_cast<PlaylistTransformerSettings::GroovesListModel*> (page.groovesList.getModel())
                                  ->isHighlighted (row, page.groovesList.isRowSelected (row)),
                       c.highlighted[(size_t) row])
                << "item " << c.item << " row " << row;
    }

    // Random mode left no selection behind, and a selection made by the page is no pick.
    page.grooveModeBox.setSelectedId (4, juce::sendNotificationSync);
    // Random mode clears the selection, and the clearing must not count as a pick: the mode stays
    // 3.
    EXPECT_EQ (page.groovesList.getNumSelectedRows(), 0);
    EXPECT_EQ (playlist.grooveMode.get(), 3);

    // A stored cycling mode (no item of its own) selects the counter's row and follows it.
    playlist.state.setProperty (ids::tc_groove_mode, 1, nullptr);
    // With two grooves the count of 3 means row 3 % 2 = 1, the row expected below. It is stored
    // before the page is built, which selects its row while being created.
    playlist.grooveCursor.store (3);
    PlaylistTransformerSettings cycling (engine, &playlist);
    // Mode 1 has no item in the box, so nothing is selected there; the page must still show and
    // follow it.
    EXPECT_EQ (cycling.grooveModeBox.getSelectedId(), 0);
    EXPECT_TRUE (cycling.isFollowing());
    EXPECT_TRUE (cycling.groovesList.isRowSelected (1));
    EXPECT_EQ (playlist.grooveMode.get(), 1) << "the page's own selection is not a user's pick";
}

// Transpose and voicing are whole numbers in the configuration although sliders deal in doubles;
// the multiplier keeps its fraction.
TEST_F (PlaylistFixture, SlidersWriteRoundedValuesAndTheMultiplierNamesItsSpeed)
{
    PlaylistTransformerSettings page (engine, &playlist);

    page.transposeSlider.setValue (-7.0, juce::sendNotificationSync);
    page.voicingSlider.setValue (2.0, juce::sendNotificationSync);
    page.timeMultiplierSlider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (playlist.grooveTranspose.get(), -7);
    EXPECT_EQ (playlist.grooveVoicing.get(), 2);
    EXPECT_FLOAT_EQ (playlist.grooveTimeMultiplier.get(), 2.0f);

    // The names cover ranges and not single values: 1.5 already reads "Double-Time", as the full 2
    // does.
    for (const auto& [value, text] : { std::pair { 0.5, "Half-Time" }, std::pair { 1.0, "Normal" },
                                       std::pair { 1.5, "Double-Time" } })
        EXPECT_EQ (page.timeMultiplierSlider.getTextFromValue (value), text);

    // Normal speed sits in the middle of the slider's travel. On an even scale from 0.5 to 2 it
    // would be at a third, so the scale has to be skewed.
    EXPECT_NEAR (page.timeMultiplierSlider.valueToProportionOfLength (1.0), 0.5, 1.0e-9);
}

// The dialog covers the whole window, keyboard included, so it receives the mouse first and has to
// pass hovering, presses and slides on to the key beneath. Every event here is therefore sent to
// the dialog, and its effect is looked for on the keys.
TEST_F (TransformerFixture, PressesOnThePaletteKeysBeneathTheDialogReachTheKeys)
{
    juce::Component window;
    window.setBounds (0, 0, 1200, 900);
    Keyboard area (engine); // the keyboard area the keys report to
    ChordPaletteKeyboard keyboard (engine, &area);
    keyboard.setBounds (0, 700, 1200, 200);
    window.addAndMakeVisible (keyboard);
    keyboard.assignChordsToKeys();
    EditMidiTransformerDialog dialog (engine);
    // As large as the window and added after the keyboard, so it lies on top. Since it starts at
    // the window's origin, dialog and window coordinates are the same.
    dialog.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (dialog);
    ASSERT_TRUE (dialog.editTransformer (0, config (TransformerType::strum).type.get()));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&dialog.getPanel()); }));
    dialog.getPanel().setTopLeftPosition (300, 10);
    // The card must not cover the first key, or the presses below would belong to the card.
    ASSERT_FALSE (dialog.getPanel().getBounds().intersects (keyboard.getWhiteKey (0).getBoundsInParent() + keyboard.getPosition()));

    struct ActionRecorder : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { actions.add (m); }
        juce::StringArray actions;
    } actions;

    dialog.addActionListener (&actions);
    auto& key = keyboard.getWhiteKey (0);
    // A point on the key, halfway across and 10 pixels down, expressed in the dialog's
    // coordinates, in which the events are sent.
    const auto onKey = dialog.getLocalPoint (&key, juce::Point<int> (key.getWidth() / 2, 10)).toFloat();
    ASSERT_NE (key.getChord(), nullptr);

    ASSERT_EQ (dialog.keyboardComponentAt (onKey.toInt()), &key);

    // The key under the pointer hovers through the card, and lets go when the pointer leaves it.
    juce::Array<bool> hovers;
    key.onHoverChanged = [&hovers] (bool over) { hovers.add (over); };
    dialog.mouseMove (mouseAt (dialog, onKey, false));
    EXPECT_EQ (dialog.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // A second move on the same key must not report hovering again; the expected list holds one
    // true and, once the pointer is elsewhere, one false.
    dialog.mouseMove (mouseAt (dialog, onKey.translated (1.0f, 0.0f), false));
    dialog.mouseMove (mouseAt (dialog, { 100.0f, 100.0f }, false));
    EXPECT_EQ (dialog.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (hovers, juce::Array<bool> ({ true, false }));
    // The callback is taken away before the presses, which could add further reports to a list
    // that has already been checked.
    key.onHoverChanged = nullptr;
    dialog.mouseDown (mouseAt (dialog, onKey, true));
    EXPECT_TRUE (key.isPressed());
    dialog.mouseUp (mouseAt (dialog, onKey, false));
    EXPECT_FALSE (key.isPressed());
    // A request to close might still be waiting in the queue, so it is run before the list is
    // found empty.
    orvelle::test::flushMessages();
    EXPECT_TRUE (actions.actions.isEmpty()) << "a press on a key does not close the editor";

    // A slide from the first key onto the second hands the press over (the keyboard's glide).
    auto& next = keyboard.getWhiteKey (1);
    const auto onNext = dialog.getLocalPoint (&next, juce::Point<int> (next.getWidth() / 2, 10)).toFloat();
    dialog.mouseDown (mouseAt (dialog, onKey, true));
    ASSERT_TRUE (key.isPressed());
    // The pointer moves with the button still down. The dialog has to notice that another key is
    // now under it and release the first; otherwise its chord would go on sounding.
    dialog.mouseDrag (mouseAt (dialog, onNext, true));
    EXPECT_FALSE (key.isPressed()) << "the first key ends its chord when the slide leaves it";
    dialog.mouseUp (mouseAt (dialog, onNext, false));

    // A press on another transformer key switches the card to that key's transformer and
    // switches the transformer on; pressed again, it stays on (the card is for editing).
    for (const auto type : { TransformerType::arpeggiator, TransformerType::playlist, TransformerType::playlist })
    {
        // The black keys are searched by the configuration they hold, since which slot a
        // transformer has is not fixed here.
        PaletteBlackKey* black = nullptr;

        for (int slot = 0; slot < ChordPaletteKeyboard::numBlackKeys; ++slot)
            if (keyboard.getBlackKey (slot).getTransformerConfig() == &config (type))
                black = &keyboard.getBlackKey (slot);

        ASSERT_NE (black, nullptr);
        // Aims 10 pixels above the key's bottom edge, at its body and away from the upper part.
        const auto onBody = dialog.getLocalPoint (black, juce::Point<int> (black->getWidth() / 2, black->getHeight() - 10)).toFloat();
        ASSERT_EQ (dialog.keyboardComponentAt (onBody.toInt()), black);
        // Checked in every round, because the card changes its size with the transformer and might
        // come to lie over the next key.
        ASSERT_FALSE (dialog.getPanel().getBounds().contains (onBody.toInt()));
        dialog.mouseDown (mouseAt (dialog, onBody, true));
        dialog.mouseUp (mouseAt (dialog, onBody, false));
        EXPECT_EQ (dialog.getEditedTransformer(), &config (type));
        EXPECT_EQ (dialog.getPanel().getPage().getConfig(), &config (type));
        EXPECT_TRUE (black->isSelected());
        // The playlist comes twice in the list: its second press must leave the transformer active
        // and not switch it off.
        EXPECT_EQ (player.getActiveKey(), config (type).getBlackKeyPitch());
    }

    // Looks at every slot, so a selection left behind on the strum's or the arpeggiator's key
    // would be found.
    for (int slot = 0; slot < ChordPaletteKeyboard::numBlackKeys; ++slot)
        EXPECT_EQ (keyboard.getBlackKey (slot).isSelected(), keyboard.getBlackKey (slot).getTransformerConfig() == &config (TransformerType::playlist))
            << "only the edited key stays selected";

    orvelle::test::flushMessages();
    EXPECT_TRUE (actions.actions.isEmpty()) << "a press on a transformer key does not close the editor";

    // Above the keyboard, outside the card: closes.
    dialog.mouseDown (mouseAt (dialog, { 100.0f, 100.0f }, true));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! actions.actions.isEmpty(); }));
    EXPECT_EQ (actions.actions, juce::StringArray ("hide midi transformer dialog"));
    dialog.removeActionListener (&actions);
}

// Each case puts one transformer, or none, into the player, makes one edit on a page and looks at
// whether the player was asked to reload.
TEST_F (TransformerFixture, AnEditReloadsThePlayerOnlyWhenItsTransformerIsActive)
{
    auto& strum = config (TransformerType::strum);
    auto& arp = config (TransformerType::arpeggiator);
    auto& playlist = config (TransformerType::playlist);
    StrumTransformerSettings strumPage (engine, &strum);
    ArpTransformerSettings arpPage (engine, &arp);
    PlaylistTransformerSettings playlistPage (engine, &playlist);
    // Counts the edits so that their values alternate. A slider or box set to the value it already
    // has sends no notification, and such an edit would never reach the configuration.
    int step = 0;

    struct Case
    {
        const char* edit;
        TransformerConfig* active; // null: flat
        bool reloads;
    };

    // The arpeggiator's values are shared by every arpeggiator config, so its edits always ask.
    const Case cases[] = {
        { "strum", &strum, true },       { "strum", &arp, false },       { "strum", nullptr, false },
        { "playlist", &playlist, true }, { "playlist", &strum, false },  { "arp", &strum, true },
        { "arp", &arp, true },           { "arp", nullptr, false },
    };

    // The fifth and sixth cases both activate the strum, so the second activation has to leave it
    // active: with nothing active, an arpeggiator edit asks for no reload, as the last case shows.
    for (const auto& c : cases)
    {
        if (c.active == nullptr)
            player.deactivate();
        else
            manager.activateTransformer (c.active->getBlackKeyPitch());

        // Lets the player take over the change in a block of its own, so that a reload caused by
        // the switch is not mistaken for one caused by the edit.
        run ({});
        const auto before = player.getNumReloadRequests();
        ++step;

        if (juce::String (c.edit) == "strum")
            strumPage.voicingSlider.setValue (step % 2 == 0 ? 2.0 : -2.0, juce::sendNotificationSync);
        else if (juce::String (c.edit) == "playlist")
            playlistPage.transposeSlider.setValue (step % 2 == 0 ? 3.0 : -3.0, juce::sendNotificationSync);
        else
            arpPage.rateBox.setSelectedId (step % 2 == 0 ? 6 : 8, juce::sendNotificationSync);

        // Asks whether the count moved, not by how much; an edit may lead to more than one
        // request.
        EXPECT_EQ (player.getNumReloadRequests() != before, c.reloads)
            << c.edit << " edited with " << (c.active != nullptr ? c.active->type.get() : -1) << " active";
    }
}

// Follows a played chord from the key through the player to the row the page selects, then shows
// that random mode leaves the rows alone.
TEST_F (PlaylistFixture, RecordedModeSelectsTheGrooveThePlayedChordHasAsItsTiming)
{
    // The palette on the keys is "Groovy"'s chords; its grooves fill the list.
    fillPalette ({ { 0.0, 0.5, 1.0 }, { 0.0, 0.0, 0.0 }, { 0.0, 0.25, 0.0 } });
    orvelle::test::flushMessages();
    PlaylistTransformerSettings page (engine, &playlist);
    page.setBounds (page.getPreferredBounds());
    page.grooveModeBox.setSelectedId (1, juce::sendNotificationSync);
    page.palettePicker->setSelectedId (ordinalOf ("Groovy"), juce::sendNotificationSync);
    ASSERT_EQ (grooves.getObjects().size(), 2);
    ASSERT_EQ (playlist.grooveMode.get(), 0);
    // -1 stands for no groove, which is also what a chord without a timing of its own gives later.
    EXPECT_EQ (player.getPlayingGroove(), -1) << "nothing played yet";

    manager.activateTransformer (playlist.getBlackKeyPitch());
    run ({});
    ASSERT_EQ (player.getActiveType(), 2);

    // Presses and releases in two successive blocks, then lets 8 more pass, 4096 samples, so that
    // one chord is done before the next begins.
    auto play = [&] (int pitch)
    {
        run ({ note (14, pitch, 0) });
        run ({ note (15, pitch, 0, 0) });

        for (int b = 0; b < 8; ++b)
            run ({});
    };

    struct Case
    {
        int pitch;        // the white key: C, D, E hold chords 1, 2, 3
        int playing;      // the groove the chord's own timing is
        int selectedRow;  // the list's selection after the page's timer
    };

    // The second chord starts all its notes together: no groove is it, the last row stays.
    EXPECT_TRUE (page.isFollowing()) << "the recorded mode follows the player on a timer";
    // Key 64 plays the third chord, whose timing is the second groove, so row 1 is selected; key
    // 60 plays the first chord and gives row 0. Key 62 plays the chord without a groove: the
    // player reports -1 and row 0 stays from the key before. That is why it comes last.
    for (const auto& c : { Case { 64, 1, 1 }, Case { 60, 0, 0 }, Case { 62, -1, 0 } })
    {
        play (c.pitch);
        EXPECT_EQ (player.getPlayingGroove(), c.playing) << "key " << c.pitch;

        // The page's timer follows the player; one tick of it is what the user sees.
        page.followPlayerNow();

        EXPECT_EQ (page.groovesList.getSelectedRow(), c.selectedRow) << "key " << c.pitch;
        // Following must replace the selection, not add to it.
        EXPECT_EQ (page.groovesList.getNumSelectedRows(), 1) << "key " << c.pitch;
    }

    // The rows were selected by the page while following; had they counted as picks, the mode
    // would have become 2.
    EXPECT_EQ (playlist.grooveMode.get(), 0) << "the page's selection is not a user's pick";

    // In the random mode the index is the groove the player drew, which it stores in the counter.
    page.grooveModeBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (page.groovesList.getNumSelectedRows(), 0);

    // Key 62 holds the chord with no timing of its own, so the groove reported here can come only
    // from the draw. Several rounds are played, and in each the player and the counter must name
    // the same groove.
    for (int i = 0; i < 4; ++i)
    {
        play (62);
        EXPECT_EQ ((juce::int64) player.getPlayingGroove(), (juce::int64) playlist.grooveCursor.load()) << "chord " << i;
    }

    page.followPlayerNow();
    EXPECT_EQ (page.groovesList.getNumSelectedRows(), 0) << "only the recorded mode selects the played groove";
}
