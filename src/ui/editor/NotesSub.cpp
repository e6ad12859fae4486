/*
 * Connects the controls of the note settings page with two stores: the application's
 * PropertyStorage and the ValueTree of this instance. A user's change goes from a control's
 * callback into its store. Changes made elsewhere come back as action messages or tree callbacks
 * and are put into the controls without notification, so that reading a setting never writes it
 * again. The clock row, and the tree listener that serves it, exist only in the standalone.
 */
#include "ui/editor/NotesSub.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"
#include "core/SettingsManager.h"

namespace brc
{
NotesSub::NotesSub (Engine& e)
    : engine (e),
      octaveControl (e, "Chords Octave"),
      transformerOffSwitch (e, "Disable transformers on playback start", 1),
      midiOutSwitch (e, "Output Transformer MIDI", 1),
      dawEditSwitch (e, "DAW Edit Mode", 1),
      comboLook (&e.getPropertyStorage())
{
    auto& storage = engine.getPropertyStorage();
    auto& instance = engine.getInstanceSettings();

    // Without a processor the page is built as in a plugin, with no clock. clockSlider being null
    // is what the rest of the class tests for that.
    if (auto* processor = engine.getProcessor(); processor != nullptr && processor->isStandalone())
    {
        clockSlider = std::make_unique<NumberSlider> (engine, Palette::accent.getARGB(), 1);
        // An interval of 1 gives whole BPM steps, and a skew of 1 keeps the travel linear.
        clockSlider->setNormalisableRange (juce::NormalisableRange<double> (SettingsManager::minStandaloneBpm, SettingsManager::maxStandaloneBpm, 1.0, 1.0));
        clockSlider->setDoubleClickReturnValue (true, SettingsManager::defaultStandaloneBpm);
        clockSlider->setTextValueSuffix (" BPM");
        // Set before onValueChange is attached and without notification, so that opening the page
        // does not write the property.
        clockSlider->setValue (SettingsManager::standaloneBpmOf (instance), juce::dontSendNotification);
        clockSlider->onValueChange = [this]
        {
            engine.getInstanceSettings().setProperty (ids::standaloneBpm, clockSlider->getValue(), nullptr);
        };
        clockRow = std::make_unique<CaptionedRow> ("Internal Clock", *clockSlider);
        addAndMakeVisible (*clockRow);
        instance.addListener (this);
    }

    octaveControl.helpText = "Octave where chords start. Other octaves play shifted versions";
    octaveControl.comboBox.setLookAndFeel (&comboLook);

    // Item ids are the octave plus one, because a combo box uses id 0 for "nothing selected".
    // Octave 3 would be shown as "C3" under id 4, and onChange stores 4 - 1 = 3. This holds as
    // long as the lowest octave is not negative.
    for (int i = PropertyStorage::lowestChordPaletteOctave; i <= PropertyStorage::highestChordPaletteOctave; ++i)
        octaveControl.comboBox.addItem ("C" + juce::String (i), i + 1);

    addAndMakeVisible (octaveControl);
    octaveControl.comboBox.onChange = [this]
    {
        // An id of 0 means that no item is selected; nothing is stored then.
        if (const int id = octaveControl.comboBox.getSelectedId(); id > 0)
            engine.getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, id - 1);
    };

    setUpSettingsSwitch (transformerOffSwitch, "Deactivate transformers each time the playback starts or the playhead moves back in time");
    setUpSettingsSwitch (midiOutSwitch, "Enable MIDI output of transformer notes");
    setUpSettingsSwitch (dawEditSwitch, "When on, black keys activate transformers while held. When off, tap to toggle on/off.");

    transformerOffSwitch.onClick = [this]
    {
        engine.getPropertyStorage().setValue (PropertyStorage::disableTransformerOnPlayback, transformerOffSwitch.getToggleState());
    };
    midiOutSwitch.onClick = [this]
    {
        engine.getPropertyStorage().setValue (PropertyStorage::outputTransformerMidi, midiOutSwitch.getToggleState());
    };
    dawEditSwitch.onClick = [this]
    {
        const bool on = dawEditSwitch.getToggleState();
        // The property keeps the mode with the instance, while the call below hands it to the
        // chord manager directly.
        engine.getInstanceSettings().setProperty (ids::transformerMomentaryMode, on, nullptr);
        engine.getChordManager().setTransformerMomentaryMode (on, -1);
    };

    // This switch belongs to the instance, so it gets its state here; followSettings() covers only
    // the application's settings.
    dawEditSwitch.setToggleState ((bool) instance.getProperty (ids::transformerMomentaryMode, false), juce::dontSendNotification);
    addAndMakeVisible (transformerOffSwitch);
    addAndMakeVisible (midiOutSwitch);
    addAndMakeVisible (dawEditSwitch);

    // Gives the octave and the other two switches their first state.
    followSettings();
    storage.addActionListener (this);
}

NotesSub::~NotesSub()
{
    engine.getPropertyStorage().removeActionListener (this);

    // clockSlider exists exactly when the constructor added the tree listener.
    if (clockSlider != nullptr)
        engine.getInstanceSettings().removeListener (this);

    // comboLook is declared after octaveControl and so is destroyed before it. The combo box must
    // let go of it first, or it would be left pointing at a destroyed look.
    octaveControl.comboBox.setLookAndFeel (nullptr);
}

// Copies the three application settings into their controls. All updates are silent, as onChange
// and onClick would otherwise write the values straight back.
void NotesSub::followSettings()
{
    auto& storage = engine.getPropertyStorage();
    octaveControl.comboBox.setSelectedId (storage.getChordPaletteOctave() + 1, juce::dontSendNotification);

    // The defaults used when nothing is stored differ: transformers are switched off on playback,
    // and MIDI output stays off.
    const bool off = (bool) storage.getValue (PropertyStorage::disableTransformerOnPlayback, true);
    const bool midi = (bool) storage.getValue (PropertyStorage::outputTransformerMidi, false);

    // A switch already in that state is left alone by juce itself.
    transformerOffSwitch.setToggleState (off, juce::dontSendNotification);
    midiOutSwitch.setToggleState (midi, juce::dontSendNotification);
}

void NotesSub::visibilityChanged()
{
    // Settings written by another instance's editor show when the page comes into view.
    if (isVisible())
        followSettings();
}

void NotesSub::actionListenerCallback (const juce::String& message)
{
    // The message is the key name of the setting that changed. Other keys pass by, and any of
    // these three refreshes all three controls.
    if (message == PropertyStorage::getKeyName (PropertyStorage::chordPaletteOctave)
        || message == PropertyStorage::getKeyName (PropertyStorage::disableTransformerOnPlayback)
        || message == PropertyStorage::getKeyName (PropertyStorage::outputTransformerMidi))
        followSettings();
}

void NotesSub::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, so both the tree and the property are
    // checked. The slider's own write arrives here as well.
    if (clockSlider == nullptr || tree != engine.getInstanceSettings() || property != ids::standaloneBpm)
        return;

    clockSlider->setValue (SettingsManager::standaloneBpmOf (tree), juce::dontSendNotification);
}

void NotesSub::resized()
{
    auto r = getLocalBounds();
    // Takes a gap and then a row from the top of what is left. Both are limited to the remaining
    // height, so on a short page the last rows shrink to nothing instead of running past the
    // bottom.
    auto row = [&r] (juce::Component& c, int w, int h, int gapBefore)
    {
        r.removeFromTop (juce::jmin (gapBefore, r.getHeight()));
        c.setBounds (r.removeFromTop (juce::jmin (h, r.getHeight())).withWidth (w));
    };

    // With the clock the octave row starts at y 54 + 24 = 78, and without it at 0. The switches
    // follow at 164, 238 and 312, or at 86, 160 and 234.
    if (clockRow != nullptr)
    {
        row (*clockRow, 312, 54, 0);
        r.removeFromTop (juce::jmin (24, r.getHeight()));
    }

    row (octaveControl, 148, 62, 0);
    row (transformerOffSwitch, switchRowWidth (transformerOffSwitch, 302), 50, 24);
    row (midiOutSwitch, switchRowWidth (midiOutSwitch, 302), 50, 24);
    row (dawEditSwitch, switchRowWidth (dawEditSwitch, 202), 50, 24);
}
} // namespace brc
