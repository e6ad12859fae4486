/*
 * Lets the user choose a sample's root note as a pitch class plus an octave, on two independent
 * rows of radio buttons. The constructor builds the buttons and readSample then marks the detected
 * and current notes on them. A click goes through selectNote or selectOctave, which updates one
 * half of the choice, writes the combined note to the sample at once and restacks the overlapping
 * keys. launch wraps the picker in a call-out box, and the picker's destructor reports the
 * dismissal.
 */
#include "ui/sampler/RootNotePicker.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// The index in these tables is the pitch class, that is the MIDI note modulo 12.
const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
constexpr bool isWhite[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
constexpr int blackKeys[5] = { 1, 3, 6, 8, 10 };
} // namespace

RootNotePicker::RNPButton::RNPButton (const juce::String& buttonText, bool white, juce::Colour c)
    : juce::Button (buttonText), whiteKey (white), colour (c)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void RootNotePicker::RNPButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();
    g.setColour (Palette::panel);
    g.fillRect (b);

    auto base = on ? colour : Palette::panel;

    // Hover changes the fill only of a key that is not selected, so the selected key keeps its
    // full colour.
    if (highlighted && ! on)
        base = detected ? colour.withAlpha (0.4f) : Palette::panel.brighter (0.3f);

    g.setColour (base);
    g.fillRect (b);

    if (! on)
    {
        g.setColour (detected ? colour : Palette::textDim);
        g.drawRect (b, 1.0f);
    }

    g.setColour (on ? Palette::panel : detected ? colour : highlighted ? Palette::text : Palette::textDim);
    g.setFont (getFont (28));
    // Black keys cover the top of the white ones, so a white key's name goes into its lowest 31
    // px.
    const auto textArea = whiteKey ? getLocalBounds().removeFromBottom (std::min (getHeight(), 31)) : getLocalBounds();
    g.drawFittedText (getButtonText(), textArea, juce::Justification::centred, 1);
}

//==============================================================================
RootNotePicker::RootNotePicker (Engine& engineToUse, Sample::Ptr sampleToUse, juce::Colour accent)
    : engine (engineToUse), sample (sampleToUse), colour (accent), titleFont (getFont (23))
{
    for (int i = 0; i < 12; ++i)
    {
        auto& b = noteButtons[(size_t) i];
        b = std::make_unique<RNPButton> (noteNames[i], isWhite[i], colour);
        b->setClickingTogglesState (true);
        // A radio group keeps one key on at a time. Notes use 456 and octaves 457, so choosing a
        // note leaves the octave alone.
        b->setRadioGroupId (456);
        // Enter and exit events of the keys are passed to the picker too, so the help text also
        // appears while the mouse is over a key.
        b->addMouseListener (this, false);
        b->onClick = [this, i] { selectNote (i); };
        addAndMakeVisible (*b);
    }

    for (int i = 0; i < 7; ++i)
    {
        auto& b = octaveButtons[(size_t) i];
        b = std::make_unique<RNPButton> (juce::String (i), false, colour);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (457);
        b->addMouseListener (this, false);
        b->onClick = [this, i] { selectOctave (i); };
        addAndMakeVisible (*b);
    }

    readSample();
}

RootNotePicker::~RootNotePicker()
{
    if (onDismiss)
        onDismiss();
}

int RootNotePicker::octaveOf (int note) noexcept
{
    // floor is needed below middle C: note 59 gives -1 + 3 = 2, where integer division would give
    // 3. Note 60 gives 3. The limit matches the seven octave buttons, so note 127 gives 8 and is
    // shown as 6.
    const int octave = (int) std::floor ((note - 60) / 12.0) + 3;
    return juce::jlimit (0, 6, octave);
}

void RootNotePicker::readSample()
{
    if (sample == nullptr)
        return;

    // The outline uses the library's own pitch-to-note rule, so it marks the note that
    // detection would set as the root.
    const double hz = sample->descriptor.detectedPitch;
    const int detected = hz > 0.0 ? juce::jlimit (0, 127, Sample::rootNoteForPitch (hz)) : 0;

    for (auto& b : noteButtons)
        b->detected = false;
    for (auto& b : octaveButtons)
        b->detected = false;

    detectedNote = detected % 12;
    detectedOctave = octaveOf (detected);
    noteButtons[(size_t) detectedNote]->detected = true;
    octaveButtons[(size_t) detectedOctave]->detected = true;
    reorder();

    const int root = juce::jlimit (0, 127, sample->getRootNote());
    selectedNote = root % 12;
    selectedOctave = octaveOf (root);
    // Set without notification, so that showing the sample's root does not run selectNote and
    // write it back.
    noteButtons[(size_t) selectedNote]->setToggleState (true, juce::dontSendNotification);
    octaveButtons[(size_t) selectedOctave]->setToggleState (true, juce::dontSendNotification);
    reorder();
}

void RootNotePicker::writeRoot()
{
    // Inverse of octaveOf within the button range: octave 3 with note 0 gives 60. The buttons
    // reach from 24 to 107. Callers must have checked that the sample is not null.
    sample->setRootNote ((selectedOctave + 2) * 12 + selectedNote);
}

void RootNotePicker::selectNote (int index)
{
    // A key that its radio group switches off can report a click as well. Only the key that is now
    // on may write, or the old note would be stored again.
    if (sample == nullptr || ! noteButtons[(size_t) index]->getToggleState())
        return;

    selectedNote = index;
    writeRoot();
    reorder();
}

void RootNotePicker::selectOctave (int index)
{
    if (sample == nullptr || ! octaveButtons[(size_t) index]->getToggleState())
        return;

    selectedOctave = index;
    writeRoot();
    reorder();
}

void RootNotePicker::reorder()
{
    // Each call puts its key above the earlier ones, so the sequence below sets the stacking:
    // marked white keys, then the black keys that must cover them, then marked black keys. The
    // selected key follows the detected one, so its edges win where they overlap. Passing false
    // leaves keyboard focus alone.
    auto front = [] (RNPButton& b) { b.toFront (false); };

    if (isWhite[detectedNote])
        front (*noteButtons[(size_t) detectedNote]);
    if (isWhite[selectedNote])
        front (*noteButtons[(size_t) selectedNote]);
    for (int k : blackKeys)
        front (*noteButtons[(size_t) k]);
    if (! isWhite[detectedNote])
        front (*noteButtons[(size_t) detectedNote]);
    if (! isWhite[selectedNote])
        front (*noteButtons[(size_t) selectedNote]);
    front (*octaveButtons[(size_t) detectedOctave]);
    front (*octaveButtons[(size_t) selectedOctave]);
}

void RootNotePicker::resized()
{
    const auto b = getLocalBounds();
    const int keysLeft = b.getX() + 23;
    const int keysWidth = std::max (b.getWidth() - 40, 0);
    juce::ignoreUnused (keysWidth);

    int top = b.getY() + 10;
    const int bottom = b.getBottom() - 20;
    top += (int) (titleFont.getHeight() * 1.25f);
    top += 15;
    const int keysTop = top;
    // Space left above the bottom margin, never negative, so rows shrink to nothing in a low
    // component instead of getting negative heights.
    auto remaining = [&] (int from) { return std::max (0, bottom - from); };

    const int blackHeight = std::min (remaining (keysTop), 47);
    // White keys start 20 px above the lower edge of the black ones. With keysTop at 60 and full
    // heights, black keys span 60 to 107 and white keys 87 to 137.
    const int whiteTop = keysTop + blackHeight - 20;
    const int whiteHeight = std::min (remaining (whiteTop), 50);

    const int whites[7] = { 0, 2, 4, 5, 7, 9, 11 };

    for (int i = 0; i < 7; ++i)
    {
        const int x = keysLeft + 31 * i;
        // Keys are 33 px wide but only 31 px apart, so neighbours share 2 px and their outlines
        // merge. This overlap is one reason why reorder matters.
        noteButtons[(size_t) whites[i]]->setBounds (x - 2, whiteTop, 33, whiteHeight);
    }

    // The -1 leaves the gap between E and F, which has no black key, while the later keys keep
    // their spacing.
    const int blackSlots[6] = { 1, 3, -1, 6, 8, 10 };

    for (int i = 0; i < 6; ++i)
        if (blackSlots[i] >= 0)
            noteButtons[(size_t) blackSlots[i]]->setBounds (keysLeft + 15 + 31 * i - 2, keysTop, 33, blackHeight);

    const int gapTop = whiteTop + whiteHeight;
    const int octaveTop = gapTop + std::min (remaining (gapTop), 18);
    const int octaveHeight = std::min (remaining (octaveTop), 32);

    for (int i = 0; i < 7; ++i)
        octaveButtons[(size_t) i]->setBounds (keysLeft + 31 * i - 2, octaveTop, 33, octaveHeight);
}

void RootNotePicker::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    const float px = (float) (b.getX() + (b.getWidth() - panelWidth) / 2);
    const float py = (float) (b.getY() + (b.getHeight() - panelHeight) / 2);
    const juce::Rectangle<float> panel (px, py, (float) panelWidth, (float) panelHeight);

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (panel.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (Palette::textDim);
    g.setFont (titleFont);
    g.drawText ("Root Note Picker", juce::Rectangle<float> (px + 16.0f, py + 15.0f, 228.0f, 20.0f), juce::Justification::centredLeft, true);
}

void RootNotePicker::mouseEnter (const juce::MouseEvent&)
{
    // There may be no active editor, and then no help is shown.
    if (auto* editor = getActiveEditorInterface (engine))
        editor->showHelpText ("Pick the root note and octave. The outlined one is auto-detected", true);
}

void RootNotePicker::mouseExit (const juce::MouseEvent& event)
{
    // Moving from one key to its neighbour leaves a button but not the picker.
    if (getLocalBounds().contains (event.getEventRelativeTo (this).getPosition()))
        return;

    if (auto* editor = getActiveEditorInterface (engine))
        editor->hideHelpText (true);
}

juce::CallOutBox& RootNotePicker::launch (Engine& engine, Sample::Ptr sample, juce::Colour colour, juce::Rectangle<int> target,
                                          juce::Component* parent, std::function<void()> dismissed)
{
    auto picker = std::make_unique<RootNotePicker> (engine, sample, colour);
    // The callback and size must be set before the picker is moved into the box, which takes
    // ownership and arranges itself around the content's size.
    picker->onDismiss = std::move (dismissed);
    picker->setSize (panelWidth, panelHeight);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (picker), target, parent);
    box.setAlpha (0.0f);
    // The target bounds are the present ones, so only the opacity changes, from 0 to 1 in 200 ms.
    // The box deletes itself when dismissed, so the returned reference must not be kept beyond
    // that.
    juce::Desktop::getInstance().getAnimator().animateComponent (&box, box.getBounds(), 1.0f, 200, false, 0.6, 1.0);
    return box;
}
} // namespace brc
