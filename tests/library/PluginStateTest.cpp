// The host's plug-in state, the preset switch flags and the session scale tables of the preset
// manager.

#include "core/Identifiers.h"
#include "core/SettingsManager.h"
#include "LibraryFixtures.h"
#include "library/PresetManager.h"
#include "library/presets/StateFraming.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <limits>
#include <thread>

namespace
{
// Each call builds a new tree without a parent. That matters where tests compare with ==, which
// for a ValueTree asks whether both handles refer to the same node, while isEquivalentTo compares
// the contents.
juce::ValueTree makePreset (const juce::String& name, int numVoices)
{
    juce::ValueTree preset (brc::ids::PRESET);
    preset.setProperty (brc::ids::name, name, nullptr);
    juce::ValueTree settings (brc::ids::SETTINGS);
    settings.setProperty (brc::ids::numVoice, numVoices, nullptr);
    preset.appendChild (settings, nullptr);
    return preset;
}

/** A preset manager with instance settings, as the engine sets it up. */
struct Instance
{
    // A ValueTree is a handle to shared data, so tests can change settings afterwards and find the
    // change in what the manager saves. The chord_mode switch is there so that a restore has a
    // plain flag to carry across.
    Instance()
    {
        settings.setProperty (brc::ids::chord_mode, true, nullptr);
        presets.setInstanceSettings (settings);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        presets.getStateInformation (block);
        return block;
    }

    // loadPresetFromMemory only takes the block in; the state is applied later by the message
    // loop. Pumping until the flag falls lets the checks after this call see the finished state.
    void restore (const juce::MemoryBlock& block)
    {
        presets.loadPresetFromMemory (block.getData(), (int) block.getSize());
        orvelle::test::pumpUntil ([this] { return ! presets.isRestoringHostState(); });
    }

    brc::PresetManager presets;
    juce::ValueTree settings { brc::ids::INSTANCESETTINGS };
};

// Builds a block by hand: magic, length, text, closing zero. The default magic, written low byte
// first, is 56 43 32 21 in hex, which reads "VC2!". The length argument changes only the number in
// the header, not the bytes that follow, and being optional it lets 0 be passed as a real length.
juce::MemoryBlock frame (const juce::String& xmlText, juce::uint32 magic = 0x21324356, std::optional<juce::int32> length = {})
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (length.value_or ((juce::int32) xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST (PluginState, IsWrittenAsSingleLineXmlInTheBinaryFraming)
{
    Instance instance;
    instance.presets.updatePresetState (makePreset ("Bells", 12));
    const auto block = instance.save();
    const auto* bytes = static_cast<const char*> (block.getData());

    // Nine bytes are the frame itself: four of magic, four of length and the closing zero. The
    // check stops the test before the reads at fixed offsets, and before size - 9, which is
    // unsigned, could wrap around.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The stored length counts the text alone, without header or closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t) block.getSize() - 9);
    // A space stands between the XML declaration and the root element where a line break would
    // otherwise be.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PLUGINSTATE>")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Has to hold before the children are used, because getChildElement gives null for an index
    // that does not exist. The order of the three parts is checked along with their names.
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PRESET");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "Bells");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "PRESETEXTRAS");
    // The key of a manager nobody has changed.
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("sessionKey"), "C");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "INSTANCESETTINGS");
}

TEST (PluginState, ARoundTripRestoresPresetExtrasAndSettings)
{
    Instance source;
    source.presets.updatePresetState (makePreset ("Pads", 7));
    source.presets.getPresetExtras()->setQuantizeNotesToScale (true);
    source.presets.setSessionKey (2);
    source.settings.setProperty (brc::ids::standaloneBpm, 133.0, nullptr);

    Instance target;
    // Shows that the two sides differ beforehand, so the equalities after the restore can only
    // come from the restore.
    ASSERT_FALSE (target.presets.getPresetState().isEquivalentTo (source.presets.getPresetState()));
    ASSERT_FALSE (target.settings.isEquivalentTo (source.settings));

    const auto block = source.save();
    // Called directly and not through restore(), because that would pump the message loop and hide
    // the state in between.
    target.presets.loadPresetFromMemory (block.getData(), (int) block.getSize());

    // Applied later, on the message thread; meanwhile no queued load may start.
    EXPECT_TRUE (target.presets.isRestoringHostState());
    EXPECT_FALSE (target.presets.isPresetLoading());
    // Queuing is still accepted during a restore; only the start is refused, and the request stays
    // queued rather than being lost.
    target.presets.queuePresetLoad (makePreset ("Other", 3));
    EXPECT_FALSE (target.presets.startQueuedPresetLoad());
    EXPECT_TRUE (target.presets.isPresetLoadQueued());

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! target.presets.isRestoringHostState(); }));
    EXPECT_TRUE (target.presets.getPresetState().isEquivalentTo (source.presets.getPresetState()));
    // The restored preset must be detached from the PLUGINSTATE tree it was read from, since a
    // ValueTree node can have only one parent.
    EXPECT_FALSE (target.presets.getPresetState().getParent().isValid());
    EXPECT_TRUE (target.presets.shouldQuantizeNotesToScale());
    EXPECT_EQ (target.presets.getSessionKeyRoot(), 2);
    EXPECT_EQ ((double) target.settings[brc::ids::standaloneBpm], 133.0);
    // Saving the restored state gives the same bytes again. The queued "Other" has no part in it,
    // because nobody has started that load successfully.
    EXPECT_TRUE (target.save() == block);
}

// A state may hold any tempo: what is restored is one the instrument can play, within the clock
// slider's range, and no number at all reads as the default.
TEST (PluginState, ARestoredTempoIsHeldToTheClockRange)
{
    const auto inf = std::numeric_limits<double>::infinity();
    // Finite numbers are clamped to 20 to 250, so 251 becomes 250 and -40 becomes 20. Infinities
    // are not clamped: -inf does not turn into 20 but is removed like NaN and text, and then plays
    // at 120.
    const struct
    {
        juce::var stored;
        juce::var restored; // void: removed, so readers use 120
        // What standaloneBpmOf makes of the restored settings, including the default when the
        // property is gone.
        double played;
    } cases[] = {
        { inf, {}, 120.0 },
        { -inf, {}, 120.0 },
        { std::numeric_limits<double>::quiet_NaN(), {}, 120.0 },
        { "fast", {}, 120.0 },
        { 1.0e308, 250.0, 250.0 },
        { 251.0, 250.0, 250.0 },
        { 0.0, 20.0, 20.0 },
        { -40.0, 20.0, 20.0 },
        { 133.5, 133.5, 133.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        Instance source;
        source.presets.updatePresetState (makePreset ("Pads", 7));
        source.settings.setProperty (brc::ids::standaloneBpm, c.stored, nullptr);

        Instance target;
        // A value that no row expects. If an unusable tempo were merely skipped, 90 would remain
        // and the hasProperty check would fail.
        target.settings.setProperty (brc::ids::standaloneBpm, 90.0, nullptr);
        target.restore (source.save());

        EXPECT_EQ (target.settings.hasProperty (brc::ids::standaloneBpm), ! c.restored.isVoid());

        if (! c.restored.isVoid())
        {
            // Both sides are cast so that the numbers are compared, whatever type the var holds
            // after its way through XML text.
            EXPECT_EQ ((double) target.settings[brc::ids::standaloneBpm], (double) c.restored);
        }

        EXPECT_EQ (brc::SettingsManager::standaloneBpmOf (target.settings), c.played);
        EXPECT_EQ ((bool) target.settings[brc::ids::chord_mode], true) << "the switches arrive as they were";
    }
}

TEST (PluginState, BlocksThatHoldNoStateChangeNothing)
{
    // The lambda runs at once, and its Instance is gone before the targets are made; just the
    // bytes remain.
    const auto good = [] { Instance i; i.presets.updatePresetState (makePreset ("Good", 9)); return i.save(); }();
    // Cuts off the eight header bytes and the closing zero, so that frame() can wrap the same text
    // in altered headers.
    const auto goodText = juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (good.getData()) + 8), good.getSize() - 9);

    struct Case
    {
        const char* label;
        juce::MemoryBlock block;
        bool restores;
    };

    // A refused block fails on its size, its length or its content: 0x80000010 is -2147483632 as a
    // signed length, and a well-formed state without a PRESET child is refused too. The last two
    // rows are accepted: the magic is not compared when reading, and a length 500 bytes too large
    // still restores the text that is there.
    const std::vector<Case> cases {
        { "eightBytes", juce::MemoryBlock (good.getData(), 8), false },
        { "lengthZero", frame (goodText, 0x21324356, 0), false },
        { "lengthWithTheTopBitSet", frame (goodText, 0x21324356, (juce::int32) 0x80000010), false },
        { "notXml", frame ("this is no state"), false },
        { "noPresetChild", frame ("<PLUGINSTATE><INSTANCESETTINGS/></PLUGINSTATE>"), false },
        { "anyMagic", frame (goodText, 0x12345678), true },
        { "aLengthBeyondTheData", frame (goodText, 0x21324356, (juce::int32) goodText.getNumBytesAsUTF8() + 500), true },
    };

    for (const auto& c : cases)
    {
        Instance target;
        // Gives the target a known name, so that "nothing changed" can be told from "reset to a
        // default".
        target.presets.updatePresetState (makePreset ("Before", 3));
        target.restore (c.block);

        // The flag must fall for refused blocks as well, since a load cannot start while it is
        // set.
        EXPECT_FALSE (target.presets.isRestoringHostState()) << c.label;
        EXPECT_EQ (target.presets.getPresetState()[brc::ids::name].toString(), c.restores ? "Good" : "Before") << c.label;
    }
}

TEST (PluginState, AMissingPartKeepsWhatWasThere)
{
    Instance target;
    // Keys are counted in semitones above C, so 5 is F, and the "E" restored further down reads
    // back as 4.
    target.presets.setSessionKey (5);
    target.settings.setProperty (brc::ids::standaloneBpm, 88.0, nullptr);

    // Each part is applied on its own. This block has neither extras nor settings, so both keep
    // their values; the next one adds extras and still leaves the tempo at 88.
    target.restore (frame ("<PLUGINSTATE><PRESET name=\"OnlyPreset\"/></PLUGINSTATE>"));
    EXPECT_EQ (target.presets.getPresetState()[brc::ids::name].toString(), "OnlyPreset");
    EXPECT_EQ (target.presets.getSessionKeyRoot(), 5);
    EXPECT_EQ ((double) target.settings[brc::ids::standaloneBpm], 88.0);

    target.restore (frame ("<PLUGINSTATE><PRESET name=\"Second\"/><PRESETEXTRAS sessionKey=\"E\"/></PLUGINSTATE>"));
    EXPECT_EQ (target.presets.getSessionKeyRoot(), 4);
    EXPECT_EQ ((double) target.settings[brc::ids::standaloneBpm], 88.0);
}

TEST (PluginState, APostedRestoreForADeletedManagerIsDropped)
{
    const auto block = [] { Instance i; return i.save(); }();
    {
        // Destroyed at the end of this scope while its restore is still waiting, because nothing
        // pumps the message loop in between.
        Instance doomed;
        doomed.presets.loadPresetFromMemory (block.getData(), (int) block.getSize());
    }

    // Gives the waiting restore its chance to run after the manager is gone.
    orvelle::test::runTimersFor (30); // must not touch the freed manager
    // There is no value to compare: the test passes by getting here without touching freed memory.
    SUCCEED();
}

//==============================================================================
TEST (PresetSwitch, AQueuedLoadRunsThroughTheAudioThreadsStart)
{
    brc::PresetManager presets;
    // The call returns true only when it turns a queued load into a running one. The flags
    // (queued, loading) go from (false, false) to (true, false) on queuing, to (false, true) on
    // the start, and back to (false, false) once the message loop has finished the load.
    EXPECT_FALSE (presets.startQueuedPresetLoad()); // nothing queued, nothing to start
    EXPECT_FALSE (presets.isPresetLoading());

    const auto first = makePreset ("First", 4);
    presets.queuePresetLoad (first);
    presets.queuePresetLoad (makePreset ("Second", 5)); // dropped: the first queued wins
    EXPECT_TRUE (presets.isPresetLoadQueued());
    EXPECT_FALSE (presets.isPresetLoading());

    // Nothing happens without the audio thread.
    orvelle::test::runTimersFor (30);
    EXPECT_TRUE (presets.isPresetLoadQueued());

    // The test plays the audio thread's part here; queuing alone never gets a load going, as the
    // pumping above shows.
    EXPECT_TRUE (presets.startQueuedPresetLoad());
    EXPECT_FALSE (presets.isPresetLoadQueued());
    EXPECT_TRUE (presets.isPresetLoading());
    EXPECT_FALSE (presets.startQueuedPresetLoad()); // a load already runs

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! presets.isPresetLoading(); }));
    // Compares handles, not contents: the very tree that was queued is now the state, neither a
    // copy nor "Second".
    EXPECT_EQ (presets.getPresetState(), first);
}

TEST (PresetSwitch, ASynchronousLoadIsRefusedDuringARestore)
{
    Instance instance;
    // Taken before "Now" is loaded, so the block holds the state of a fresh instance.
    const auto block = instance.save();

    // Completes before it returns, so the new name can be read without pumping the message loop.
    EXPECT_TRUE (instance.presets.loadPresetSync (makePreset ("Now", 2)));
    EXPECT_EQ (instance.presets.getPresetState()[brc::ids::name].toString(), "Now");
    EXPECT_FALSE (instance.presets.isPresetLoading());

    instance.presets.loadPresetFromMemory (block.getData(), (int) block.getSize());
    // Refused outright with false. It is not put off until later, so "Blocked" must not turn up
    // once the restore has ended.
    EXPECT_FALSE (instance.presets.loadPresetSync (makePreset ("Blocked", 2)));
    orvelle::test::pumpUntil ([&] { return ! instance.presets.isRestoringHostState(); });
    EXPECT_NE (instance.presets.getPresetState()[brc::ids::name].toString(), "Blocked");

    // With an empty catalogue, choosing from the filtered list does nothing.
    const auto before = instance.presets.getPresetState();
    // Index 0 is already past the end of an empty list. Both values of the flag must leave the
    // current tree in place and queue nothing.
    instance.presets.loadPresetFromFilteredList (0, false);
    instance.presets.loadPresetFromFilteredList (0, true);
    EXPECT_EQ (instance.presets.getPresetState(), before);
    EXPECT_FALSE (instance.presets.isPresetLoadQueued());
}

//==============================================================================
struct ScaleCase
{
    const char* key;
    const char* scale;
    // May lie outside 0 to 127; such a note is brought to the nearest end of the range first, so
    // -5 gives 0 and 200 gives 127.
    int note;
    int expected;
};

TEST (SessionScale, MovesNotesToTheNearestNoteBelowOrInTheOctave)
{
    // The nearest scale note wins, upwards too: in C harmonic minor 70 lies two above Ab (68) and
    // one below B (71), so it moves to 71. On a tie the lower one wins: in C major 66 lies between
    // 65 and 67 and gives 65.
    const ScaleCase cases[] {
        { "C", "Major", 61, 60 },   // a tie between C and D goes to the lower
        { "C", "Major", 60, 60 },
        { "C", "Major", 0, 0 },
        { "C", "Major", 127, 127 }, // G
        { "C", "Major", -5, 0 },
        { "C", "Major", 200, 127 },
        { "A", "Major", 0, 1 },     // C -> C#, the only note at distance 1
        { "A", "Major", 71, 71 },   // B
        { "C", "Minor", 64, 63 },   // E -> Eb (F is one away too: the lower wins)
        { "C", "Harmonic Minor", 70, 71 },
        { "D", "Dorian", 61, 60 },  // C# between C and D: the lower
        { "Z", "Major", 61, 60 },   // an unknown key is C
        { "C", "Nonsense", 66, 65 },// an unknown scale is Major
    };

    brc::PresetManager presets;
    auto& extras = presets.getPresetExtras()->getState();

    for (const auto& c : cases)
    {
        // The texts go straight into the tree because the setters take numbers and could not store
        // names such as "Z" or "Nonsense". The tables are rebuilt after both are written and
        // before a note is asked for.
        extras.setProperty (brc::ids::sessionKey, c.key, nullptr);
        extras.setProperty (brc::ids::sessionScale, c.scale, nullptr);
        presets.rebuildScaleTables();
        EXPECT_EQ (presets.getScaleNote (c.note), c.expected) << c.key << " " << c.scale << " " << c.note;
    }
}

TEST (SessionScale, ABNeverMovesUpAnOctaveToC)
{
    // C# harmonic minor holds A and C (its B#) but neither A# nor B: every B maps to the A two
    // semitones below, not to the C one semitone above, which lies in the next octave.
    brc::PresetManager presets;
    // Unlike the direct writes in the test above, the setters need no separate call to
    // rebuildScaleTables.
    presets.setSessionKey (1);
    presets.setSessionScale (11);

    // Plain distance would choose 72, one away, over 69, two away. The search stays within the
    // note's own octave, so 69 is the result.
    EXPECT_EQ (presets.getScaleNote (71), 69);
    EXPECT_EQ (presets.getScaleNote (70), 69);
    EXPECT_EQ (presets.getScaleNote (72), 72);
    EXPECT_TRUE (presets.isNoteInScale (72));
    EXPECT_TRUE (presets.isNoteInScale (69));
    EXPECT_FALSE (presets.isNoteInScale (71));
}
} // namespace

//==============================================================================
namespace
{
// Keeps the message names in the order of arrival, so a test can check the sequence as well as the
// presence.
class MessageRecorder : public brc::MessageListener
{
public:
    void messageReceived (const brc::Message& message) override { received.add (message.getMessageID()); }
    juce::StringArray received;
};

TEST (SessionScale, SettingTheKeyAnnouncesItOnlyUnderTheKeyLock)
{
    brc::PresetManager presets;
    MessageRecorder recorder;
    presets.addListener (&recorder, true);

    presets.setSessionKey (2); // lock off: written, not announced
    EXPECT_EQ (presets.getPresetExtras()->getState().getProperty (brc::ids::sessionKey).toString(), "D");
    EXPECT_EQ (presets.getSessionKeyRoot(), 2);

    // Turning the lock on is itself announced, which is why KeyLockChanged comes first in the
    // recorded list.
    presets.setKeyLock (true);
    presets.setSessionKey (2); // locked: announced, although the key did not change

    // The posts arrive in order: once the locked one is in, the unlocked one would be too.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.received.contains ("SessionKeyChanged"); }));
    // The exact list also rules out a message from the unlocked call, which would have put a
    // SessionKeyChanged in front.
    EXPECT_EQ (recorder.received.joinIntoString (","), "KeyLockChanged,SessionKeyChanged");

    // Values outside the keys and modes: the key becomes "C", the scale an empty text (Major).
    presets.setSessionKey (12);
    presets.setSessionScale (0);
    EXPECT_EQ (presets.getPresetExtras()->getState().getProperty (brc::ids::sessionKey).toString(), "C");
    EXPECT_EQ (presets.getPresetExtras()->getState().getProperty (brc::ids::sessionScale).toString(), "");
    // Modes are numbered from 1, and an empty scale text reads back as mode 1, Major. So E (64) is
    // in the scale and F sharp (66) is not.
    EXPECT_EQ (presets.getSessionScale(), 1);
    EXPECT_TRUE (presets.isNoteInScale (64));
    EXPECT_FALSE (presets.isNoteInScale (66));

    // The recorder is declared after the manager and so destroyed before it; it has to be taken
    // off the list while it still exists.
    presets.removeListener (&recorder);
}

TEST (PluginStateFraming, MatchesTheFramingOfJucesOwnStateHelpers)
{
    Instance instance;
    // Letters outside ASCII, and characters that XML has to escape, so that the comparison covers
    // the text encoding as well as the header.
    auto preset = makePreset ("Grüße & <Co>", 5);
    preset.setProperty ("note", "a \"quoted\" text", nullptr);
    instance.presets.updatePresetState (preset);
    const auto block = instance.save();

    // The same element framed by JUCE's helper gives the same bytes, and JUCE reads ours back.
    const auto xml = brc::content::readFramedXml (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock theirs;
    juce::AudioProcessor::copyXmlToBinary (*xml, theirs);
    // Byte equality covers the magic, the length, the layout of the text and the closing zero in
    // one check.
    EXPECT_EQ (theirs, block);

    const auto back = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (back, nullptr);
    // The false argument makes the order of attributes count as well.
    EXPECT_TRUE (back->isEquivalentTo (xml.get(), false));
}

/** A palette side that reports a fixed palette path and the thread of every extras change. */
struct FakePalette : public brc::PresetManager::PaletteStateSource,
                     public juce::ValueTree::Listener
{
    // An empty path stands for a palette that exists only inside the preset.
    juce::String getCurrentPaletteFilePath() const override { return path; }

    // ValueTree listeners are called synchronously on the thread that makes the change, so the
    // thread seen here is the one that wrote to the tree.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        changesOffTheMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
    }

    juce::String path;
    // Atomic because the callback could run on the host thread, while the test reads the count on
    // its own.
    std::atomic<int> changesOffTheMessageThread { 0 };
};

// Reads the block back and returns one part of it. An unreadable block or an absent part gives an
// invalid tree, whose properties are void and so read as false or as empty text.
juce::ValueTree savedChild (const juce::MemoryBlock& block, const char* type)
{
    const auto xml = brc::content::readFramedXml (block.getData(), (int) block.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName (type) : juce::ValueTree();
}

TEST (PluginStatePalette, TheStateRecordsThePaletteInUseWithoutWritingTheLiveTreeFromTheHostThread)
{
    Instance instance;
    auto preset = makePreset ("WithChords", 4);
    // The palette path is also kept in this child, so the preset needs one for that copy to be
    // checked.
    preset.getOrCreateChildWithName ("CHORD_MANAGER", nullptr);
    instance.presets.updatePresetState (preset);

    FakePalette palette;
    palette.path = "Starter/Pads.palette";
    instance.presets.setPaletteStateSource (&palette);
    instance.presets.getPresetExtras()->setChordLock (true);
    auto extras = instance.presets.getPresetExtras()->getState();
    // Attached after the setup, so its own writes are not counted. JUCE ties a listener to this
    // particular ValueTree object, so extras has to stay alive until the listener is removed.
    extras.addListener (&palette);

    juce::MemoryBlock block;
    std::thread host ([&] { instance.presets.getStateInformation (block); });
    // The block and the counter are read only after the host thread has ended, so the two threads
    // never use the block at the same time.
    host.join();

    EXPECT_EQ (palette.changesOffTheMessageThread.load(), 0);
    // The saved copy already names the palette, although the host thread changed no property of
    // the live extras.
    EXPECT_EQ (savedChild (block, "PRESETEXTRAS")[brc::ids::currentPalettePath].toString(), "Starter/Pads.palette");
    EXPECT_FALSE ((bool) savedChild (block, "PRESETEXTRAS")[brc::ids::isInlinePalette]);
    EXPECT_EQ (savedChild (block, "PRESET").getChildWithName ("CHORD_MANAGER")["chord_palette_file_path"].toString(),
               "Starter/Pads.palette");

    // The live state follows on the message thread.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return instance.presets.getPresetExtras()->getCurrentPalettePath() == palette.path; }));
    EXPECT_EQ (instance.presets.getPresetState().getChildWithName ("CHORD_MANAGER")["chord_palette_file_path"].toString(), palette.path);
    EXPECT_EQ (palette.changesOffTheMessageThread.load(), 0);

    // A palette that lives only in the preset.
    palette.path = {};
    const auto inlineBlock = instance.save();
    EXPECT_TRUE ((bool) savedChild (inlineBlock, "PRESETEXTRAS")[brc::ids::isInlinePalette]);
    EXPECT_EQ (savedChild (inlineBlock, "PRESETEXTRAS")[brc::ids::currentPalettePath].toString(), "");
    // Read right after the save without pumping: a save from this thread updates the live extras
    // at once, unlike the one from the host thread.
    EXPECT_TRUE (instance.presets.getPresetExtras()->getIsInlinePalette());

    // Both links are cut before the palette is destroyed, which happens before the manager goes.
    extras.removeListener (&palette);
    instance.presets.setPaletteStateSource (nullptr);
}

TEST (PluginStatePack, ARestoredPresetTakesThePackOfTheCatalogueEntryWithItsUuid)
{
    orvelle::librarytest::ScopedDataFolder data;
    // The pack is on disk before the manager is created, and no refreshPacks call follows, so the
    // order matters.
    auto pack = orvelle::librarytest::writePack (data.presets(), "Starter", "Starter");
    const juce::String known ("44444444444444444444444444444444");
    orvelle::librarytest::writePreset (pack, orvelle::librarytest::presetTree ("Known", "Keys", known));

    Instance instance;
    // The block names no pack; the uuid is its only link to the catalogue entry.
    instance.restore (frame ("<PLUGINSTATE><PRESET name=\"Known\" uuid=\"" + known + "\"/></PLUGINSTATE>"));
    EXPECT_EQ (instance.presets.getCurrentPreset()->getPack(), "Starter");

    instance.restore (frame ("<PLUGINSTATE><PRESET name=\"Stranger\" uuid=\"55555555555555555555555555555555\"/></PLUGINSTATE>"));
    // An unknown uuid falls back to "My Sounds" and does not keep "Starter" from the restore
    // before.
    EXPECT_EQ (instance.presets.getCurrentPreset()->getPack(), "My Sounds");
}
} // namespace
