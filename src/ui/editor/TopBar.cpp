/*
 * Lays out the strip at the top of the main window and joins its controls to the engine, the
 * presets and the current page. Macro knobs and master slider share the area to the right of the
 * preset button: one is in place while the other is parked a bar height above. A page change
 * arrives as a change message, and positionMovableComps slides the two past each other. The macro
 * names are bound to the current preset's state tree, so they are bound again when that tree is
 * replaced. The dice randomises what the stored options allow and then resets the voices.
 */
#include "ui/editor/TopBar.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/PanelManager.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"

namespace brc
{
TopBar::MacroKnobs::MacroKnobs (Engine& engine, EditorInterface& editor)
    : knobA (engine, editor, "macroA"), knobB (engine, editor, "macroB")
{
    addAndMakeVisible (knobA);
    addAndMakeVisible (knobB);
}

void TopBar::MacroKnobs::paint (juce::Graphics& g)
{
    g.setColour (Palette::background.withAlpha (0.1f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
}

// TopBar makes this panel 332 px wide; the 8 px border leaves 316, exactly the two knobs of 158,
// so spaceBetween has a gap to share out only at a larger width.
void TopBar::MacroKnobs::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    box.items.add (juce::FlexItem (knobA).withWidth (158).withHeight (42));
    box.items.add (juce::FlexItem (knobB).withWidth (158).withHeight (42));
    box.performLayout (getLocalBounds().reduced (8));
}

//==============================================================================
TopBar::TopBar (Engine& e, EditorInterface& ed, PanelManager& p)
    : engine (e), editor (ed), panels (p),
      logoButton (e),
      macroKnobs (e, ed),
      masterSlider (e, ed),
      dice (e, "dice"), diceOptions (e, "diceOptions"), killButton (e, "Kill"),
      animator (juce::Desktop::getInstance().getAnimator())
{
    addAndMakeVisible (logoButton);

    // Icon buttons: their names are for finding them, not to be drawn.
    dice.setButtonText ({});
    diceOptions.setButtonText ({});

    dieIcon = createEditorDrawable (EditorIcon::die);
    dice.buttonStyle = 12;
    dice.pillShape = true;
    dice.onContentColour = dice.offContentColour = Palette::text;
    dice.setPadding (0, 0);
    dice.iconSize = 28.0f;
    // setIcon gets a plain pointer; dieIcon keeps the ownership. The same holds for caretIcon
    // below.
    dice.setIcon (dieIcon.get(), 7);
    dice.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The enter and exit events of the dice and its arrow come to this bar, which fades the arrow
    // with them.
    dice.addMouseListener (this, false);
    addAndMakeVisible (dice);
    dice.onClick = [this] { randomize(); };

    caretIcon = createEditorDrawable (EditorIcon::caretDown);
    diceOptions.buttonStyle = 8;
    diceOptions.pillShape = true;
    diceOptions.mainColour = diceOptions.secondColour = Palette::text;
    diceOptions.setPadding (0, 0);
    diceOptions.iconSize = 14.0f;
    diceOptions.setIcon (caretIcon.get(), 5);
    diceOptions.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Transparent but still visible to JUCE, so the arrow receives the mouse even before it has
    // faded in.
    diceOptions.setAlpha (0.0f);
    diceOptions.addMouseListener (this, false);
    addAndMakeVisible (diceOptions);
    // Calling an empty std::function would throw, so a click does nothing until a handler is set.
    diceOptions.onClick = [this] { if (onShowRandomizeOptions) onShowRandomizeOptions(); };

    killButton.buttonStyle = 12;
    killButton.pillShape = true;
    killButton.onContentColour = killButton.offContentColour = Palette::text;
    killButton.setPadding (8, 0);
    killButton.helpText = "Stop every sounding note at once";
    addAndMakeVisible (killButton);
    killButton.onClick = [this] { engine.killAllVoices(); };

    presetButton.addActionListener (this);
    addAndMakeVisible (presetButton);
    addAndMakeVisible (macroKnobs);
    addAndMakeVisible (masterSlider);
    // Binds the names of the preset that is already loaded; the listener added below hears only of
    // later ones.
    bindMacroNames();

    engine.getPresetManager().addPresetStateListener (this);
    engine.getPresetManager().addActionListener (this);
    panels.addChangeListener (this);
}

TopBar::~TopBar()
{
    panels.removeChangeListener (this);
    presetButton.removeActionListener (this);
    engine.getPresetManager().removeActionListener (this);
    engine.getPresetManager().removePresetStateListener (this);
    dice.removeMouseListener (this);
    diceOptions.removeMouseListener (this);
}

// Ties the two name editors to the label properties of the preset's tree. Both sides then share
// one value, and edits go through the engine's undo manager.
void TopBar::bindMacroNames()
{
    auto macros = engine.getPresetManager().getPresetState().getChildWithName ("MACROMAPPINGS");

    // An invalid tree has no properties to bind to.
    if (! macros.isValid())
        return;

    macroKnobs.knobA.nameEditor.getTextValue().referTo (macros.getPropertyAsValue ("macro_a_label", &engine.getUndoManager()));
    macroKnobs.knobB.nameEditor.getTextValue().referTo (macros.getPropertyAsValue ("macro_b_label", &engine.getUndoManager()));
}

void TopBar::presetStateReplaced (juce::ValueTree&)
{
    // Typing in a name ends with the preset it belonged to: an Escape afterwards would put the
    // old preset's name into the new one.
    if (macroKnobs.hasKeyboardFocus (true))
        macroKnobs.giveAwayKeyboardFocus();

    // Comes after the focus has gone, so that what ends the typing still meets the old preset's
    // values.
    bindMacroNames();
}

void TopBar::resized()
{
    juce::FlexBox inner;
    inner.flexDirection = juce::FlexBox::Direction::row;
    inner.alignItems = juce::FlexBox::AlignItems::center;
    inner.items.add (juce::FlexItem (logoButton).withWidth (176).withHeight (76).withMargin (juce::FlexItem::Margin (0, 32, 0, 0)));

    juce::FlexBox outer;
    outer.flexDirection = juce::FlexBox::Direction::row;
    outer.alignItems = juce::FlexBox::AlignItems::center;
    outer.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    // The item keeps only a reference to inner, which therefore has to stay alive until
    // performLayout below has run.
    outer.items.add (juce::FlexItem (inner).withFlex (1.0f).withMargin (juce::FlexItem::Margin (0, 0, 0, 12)));
    outer.items.add (juce::FlexItem (presetButton).withWidth (592).withHeight (76));
    // This empty item has the same flex as the logo's side and reserves the place of the knobs and
    // the slider.
    outer.items.add (juce::FlexItem().withHeight (76).withFlex (1.0f));
    outer.performLayout (juce::Rectangle<int> (48, 0, juce::jmax (0, getWidth() - 96), getHeight()));

    // Dice (42 px), a 4 px gap and the arrow (24 px) make 70 px, centred between logo and preset
    // button. If the logo ends at 236 and the preset button starts at 510, mid is 373, the dice
    // stands at 338 and the arrow at 384.
    const int mid = (logoButton.getRight() + presetButton.getX()) / 2;
    const int top = (getHeight() - 42) / 2;
    dice.setBounds (mid - 35, top, 42, 42);
    diceOptions.setBounds (mid + 11, top, 24, 42);

    // The Kill button takes the middle of what is left between the dice's arrow and the preset
    // button, 12 px clear of each.
    const int killLeft = diceOptions.getRight() + 12, killRight = presetButton.getX() - 12;
    // At most 58 px, and zero when there is no room. With the arrow ending at 408 and the preset
    // button at 510, 78 px are free from 420 to 498, so the button is 58 px wide at x = 430.
    const int killWidth = juce::jlimit (0, 58, killRight - killLeft);
    killButton.setBounds ((killLeft + killRight - killWidth) / 2, top, killWidth, 42);

    // performLayout fills in currentBounds, so this must come after it. Index 2 is the empty item
    // on the right.
    movableArea = outer.items.getReference (2).currentBounds;
    const bool onMacro = EditorSettings::readOpenPanel (engine.getPropertyStorage(), PanelID::blob) == PanelID::blob;
    positionMovableComps (onMacro, false);
}

// Places the knobs and the slider, both aligned to the right edge of movableArea. The one that is
// not in use goes up by the bar's height: in a bar of 100 px, an area 76 px high at y = 12 moves
// to y = -88 and ends at -12, out of sight.
void TopBar::positionMovableComps (bool onMacroPage, bool animate)
{
    const auto a = movableArea;
    const float h = (float) getHeight();
    const juce::Rectangle<float> knobsTarget (a.getRight() - 332.0f, a.getY() - (onMacroPage ? h : 0.0f), 332.0f, a.getHeight());
    const juce::Rectangle<float> sliderTarget (a.getRight() - 180.0f, a.getY() - (onMacroPage ? 0.0f : h), 180.0f, a.getHeight());

    if (! animate)
    {
        // Counting up here too makes a delayed slide that is still waiting drop out, so that it
        // can't move a piece after this direct placement.
        ++slideGeneration;
        macroKnobs.setBounds (knobsTarget.toNearestInt());
        masterSlider.setBounds (sliderTarget.toNearestInt());
        return;
    }

    auto slide = [this] (juce::Component* c, juce::Rectangle<int> target)
    {
        // 400 ms to full alpha, without a proxy image; the speeds 1.0 and 0.0 make the piece slow
        // down to a stop.
        animator.animateComponent (c, target, 1.0f, 400, false, 1.0, 0.0);
    };

    // A delayed slide belongs to the page change that started it: a newer change drops it, so
    // quick page switches never end with a bar piece parked on the wrong page's place.
    const int generation = ++slideGeneration;
    auto later = [this, slide, generation] (juce::Component* c, juce::Rectangle<int> target)
    {
        SafeAsyncCall::after (200, this, [this, slide, c, target, generation]
        {
            if (generation == slideGeneration)
                slide (c, target);
        });
    };

    // The piece that leaves starts at once and the one that comes in follows 200 ms later, halfway
    // through the first slide.
    if (onMacroPage)
    {
        slide (&macroKnobs, knobsTarget.toNearestInt());
        later (&masterSlider, sliderTarget.toNearestInt());
    }
    else
    {
        slide (&masterSlider, sliderTarget.toNearestInt());
        later (&macroKnobs, knobsTarget.toNearestInt());
    }

    // Otherwise a macro name could keep taking keystrokes while its knob slides away.
    if (macroKnobs.hasKeyboardFocus (true))
        macroKnobs.giveAwayKeyboardFocus();
}

void TopBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const bool onMacro = EditorSettings::readOpenPanel (engine.getPropertyStorage(), -1) == PanelID::blob;
    positionMovableComps (onMacro, true);
}

void TopBar::actionListenerCallback (const juce::String& message)
{
    // Matches the exact message text; other messages are ignored. The knobs are faded out while
    // the preset browser is open.
    if (message == "show preset browser")
        animator.fadeOut (&macroKnobs, 100);
    else if (message == "hide preset browser")
        animator.fadeIn (&macroKnobs, 100);
}

void TopBar::mouseEnter (const juce::MouseEvent& e)
{
    // The bounds stay the same, so only the alpha moves, to 1 within 150 ms.
    if (e.eventComponent == &dice || e.eventComponent == &diceOptions)
        animator.animateComponent (&diceOptions, diceOptions.getBounds(), 1.0f, 150, false, 1.0, 1.0);
}

void TopBar::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != &dice && e.eventComponent != &diceOptions)
        return;

    // getUnion leaves out an empty rectangle by itself.
    const auto area = dice.getBounds().getUnion (diceOptions.getBounds());

    // The union also covers the 4 px gap between dice and arrow, so the arrow doesn't fade while
    // the pointer crosses it. The event is converted because it arrives in the coordinates of the
    // component that was left.
    if (! area.contains (e.getEventRelativeTo (this).getPosition()))
        animator.animateComponent (&diceOptions, diceOptions.getBounds(), 0.0f, 150, false, 1.0, 1.0);
}

// Each group has its own stored switch, and one that was never stored counts as on. Envelopes
// follow the switch for sounds.
void TopBar::randomize()
{
    auto& storage = engine.getPropertyStorage();

    if ((bool) storage.getValue (PropertyStorage::randomizeChords, true))
        engine.getChordManager().randomizeChordRhythms();

    if ((bool) storage.getValue (PropertyStorage::randomizeSounds, true))
    {
        engine.randomizeSounds (0.3f, -1);
        engine.randomizeEnvelopes (0.3f, -1);
    }

    if ((bool) storage.getValue (PropertyStorage::randomizeEffects, true))
        engine.randomizeEffects (0.3f);

    // Runs last, after all changes are made, and also when every switch is off.
    engine.resetAllVoices();
}
} // namespace brc
