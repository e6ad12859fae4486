/*
 * Edits one macro mapping in place: the range slider and the invert toggle share juce::Values with
 * the mapping's own state, so a move writes to the tree through the undo manager with no copying
 * back. The constructor looks the mapping up, open shows the popup and registers a global mouse
 * listener, and the badge, "Clear" and an outside click all end in close. That method guards
 * against re-entry with a flag, stops the listener and runs the opener's callback last.
 */
#include "ui/editor/macros/MacroConfigPopup.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Returns the first mapping whose target is paramID, whichever macro drives it, or null when there
// is none.
MacroMapping* findMapping (Engine& engine, const juce::String& paramID)
{
    for (auto* m : engine.getMacroManager().getMappingList().getObjects())
        if (m->targetParameterId.get() == paramID)
            return m;

    return nullptr;
}
} // namespace

//==============================================================================
MacroConfigPopup::RangeRow::RangeRow (Engine& engine, EditorInterface& editor, const juce::String& id,
                                      MacroMapping* m, std::function<void()> closePopup)
    : mapping (m), macroID (id),
      slider (engine, editor, engine.getParameterManager().getParam (id),
              engine.getParameterManager().getParam (m->targetParameterId.get())),
      invertToggle (engine, "Assign Invert"),
      clearButton (engine, "Clear")
{
    // The initialiser list has already read m->targetParameterId, so the row needs a non-null
    // mapping; the popup builds a row only after findMapping found one.
    auto* undo = &engine.getUndoManager();
    slider.setRange (0.0, 1.0, 0.0);
    // After referTo the slider's minimum and maximum are the mapping's stored start and end: a
    // thumb drag edits the tree undoably, and an undo comes back through valueChanged, which
    // places the thumbs again.
    slider.getMinValueObject().referTo (mapping->state.getPropertyAsValue (ids::mapping_range_start, undo));
    slider.getMaxValueObject().referTo (mapping->state.getPropertyAsValue (ids::mapping_range_end, undo));
    // Added after the binding, so the row is not called back by referTo while it is still being
    // built.
    slider.getMinValueObject().addListener (this);
    slider.getMaxValueObject().addListener (this);
    slider.helpText = "Pick the range this macro will change";
    addAndMakeVisible (slider);

    auto off = createEditorDrawable (EditorIcon::rampUp);
    off->replaceColour (juce::Colours::black, Palette::textDim);
    auto on = createEditorDrawable (EditorIcon::rampDown);
    on->replaceColour (juce::Colours::black, Palette::accent);
    // Four images for the off state, then four for the on state, each in the order normal, over,
    // pressed, disabled.
    invertToggle.setImages (off.get(), off.get(), nullptr, nullptr, on.get(), on.get(), nullptr, nullptr);
    invertToggle.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    invertToggle.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    invertToggle.setEdgeIndent (6);
    invertToggle.helpText = "Flip the macro range";
    invertToggle.setClickingTogglesState (true);
    invertToggle.getToggleStateValue().referTo (mapping->state.getPropertyAsValue (ids::mapping_inverse_range, undo));
    // The row listens only to the range's two ends, not to the inverse flag, so a click on the
    // toggle has to repaint the slider itself.
    invertToggle.onClick = [this] { slider.repaint(); };
    addAndMakeVisible (invertToggle);

    clearButton.setButtonText ("Clear");
    clearButton.buttonStyle = 3;
    clearButton.mainColour = Palette::text;
    clearButton.secondColour = Palette::textDim;
    clearButton.setPadding (4.0f, 0.0f);
    clearButton.helpText = "Remove this macro";
    // closePopup comes last because it leads to the opener's callback; nothing of the row is
    // touched after it.
    clearButton.onClick = [&engine, this, closePopup]
    {
        engine.getMacroManager().removeMapping (mapping->targetParameterId.get(), macroID);

        if (closePopup)
            closePopup();
    };
    addAndMakeVisible (clearButton);
}

MacroConfigPopup::RangeRow::~RangeRow()
{
    // The slider is a member and still exists here, since members are destroyed after this body
    // has run.
    slider.getMinValueObject().removeListener (this);
    slider.getMaxValueObject().removeListener (this);
}

void MacroConfigPopup::RangeRow::resized()
{
    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    grid.templateRows = { Track (juce::Grid::Fr (1)) };
    // The slider takes what the fixed columns leave: in a 264 px row with a 50 px "Clear" button
    // it gets 264 - 32 - 50 - 2 * 8 = 166 px.
    grid.templateColumns = { Track (juce::Grid::Fr (1)), Track (juce::Grid::Px (32)),
                             Track (juce::Grid::Px (clearButton.getIdealWidth())) };
    grid.columnGap = grid.rowGap = juce::Grid::Px (8);
    grid.items = { juce::GridItem (slider), juce::GridItem (invertToggle), juce::GridItem (clearButton) };
    grid.performLayout (getLocalBounds());
}

//==============================================================================
MacroConfigPopup::ExitButton::ExitButton (Engine& e, const juce::String& letter)
    : AnimatedButton (e, letter), letterColour (Palette::background), closeIcon (createEditorDrawable (EditorIcon::cross))
{
    closeIcon->replaceColour (juce::Colours::black, letterColour);
    setButtonText (letter);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MacroConfigPopup::ExitButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto b = getLocalBounds().toFloat();
    // Inset by 4 px so that the shadow, radius 4, has room inside the button: a 32 px button draws
    // a 24 px circle.
    const juce::Rectangle<float> r (b.getX() + 4.0f, b.getY() + 4.0f, juce::jmax (0.0f, b.getWidth() - 8.0f),
                                    juce::jmax (0.0f, b.getHeight() - 8.0f));
    juce::Path badge;
    badge.addEllipse (r);
    juce::DropShadow (juce::Colours::black.withAlpha (0.75f), 4, {}).drawForPath (g, badge);
    g.setColour (MacroDropTarget::packColourOrAccent (engine));
    g.fillPath (badge);

    // The letter at rest, cross-fading to the cross while hovered.
    const float h = hover.position;
    // hover.position runs from 0 to 1 and the two opacities add up to 1: at 0.25 the letter is
    // drawn at 0.75 and the cross at 0.25.
    g.setColour (letterColour.withAlpha (1.0f - h));
    g.setFont (getFont (14, false));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
    closeIcon->drawWithin (g, juce::Rectangle<float> (12.0f, 12.0f).withCentre (r.getCentre()), juce::RectanglePlacement::centred, h);
}

//==============================================================================
void MacroConfigPopup::Closer::mouseDown (const juce::MouseEvent& e)
{
    // The listener is global, so the event's local position belongs to whichever component was
    // hit; all the tests here are made in screen coordinates.
    const auto p = e.getScreenPosition();

    if (popup.getScreenBounds().contains (p))
        return;

    // Only the dial area of a knob is exempt: a press elsewhere on the knob closes the popup.
    // Either knob may be null.
    for (auto* knob : { popup.editor.getMacroKnobA(), popup.editor.getMacroKnobB() })
        if (knob != nullptr && knob->localAreaToGlobal (knob->dialArea.toNearestInt()).contains (p))
            return;

    popup.close (true);
}

//==============================================================================
MacroConfigPopup::MacroConfigPopup (Engine& e, EditorInterface& ed, const juce::String& id, const juce::String& macroID,
                                    std::function<void()> closed, juce::Component* ownerComponent)
    : PopupComponentBetter (ownerComponent), engine (e), editor (ed), paramID (id),
      exitButton (e, macroID == "macroA" ? "A" : "B"), onClose (std::move (closed))
{
    hideOnMouseExit = false; // opened and closed by clicks
    // A dot clicked after its mapping went away gets a popup without content.
    if (auto* mapping = findMapping (engine, paramID))
    {
        // "Clear" closes at once, while the badge and an outside click fade the popup out.
        rangeControl = std::make_unique<RangeRow> (engine, editor, macroID, mapping, [this] { close (false); });
        addAndMakeVisible (*rangeControl);
    }

    exitButton.onClick = [this] { close (true); };
    addAndMakeVisible (exitButton);
    setSize (300, 80);
    setAlwaysOnTop (true);
}

MacroConfigPopup::~MacroConfigPopup()
{
    // The desktop holds a pointer to closer, a member of this popup, so it must be unregistered
    // before the popup goes.
    setWatching (false);
}

void MacroConfigPopup::setWatching (bool watch)
{
    // The flag mirrors the registration, so repeated calls are harmless: close stops the watching,
    // and popupHidden may ask for the same again.
    if (watch == watching)
        return;

    watching = watch;

    if (watch)
        juce::Desktop::getInstance().addGlobalMouseListener (&closer);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&closer);
}

void MacroConfigPopup::open()
{
    // Re-arms close, which does nothing while this flag is still set from the previous closing.
    closing = false;
    show (true);
    setWatching (true);
}

void MacroConfigPopup::close (bool fade)
{
    if (closing)
        return;

    // Set before hiding and before the callback, so a nested call returns early and onClose runs
    // once per opening. The callback is run from a local copy, which stays valid even if onClose
    // is replaced or the popup destroyed meanwhile.
    closing = true;
    setWatching (false);

    if (fade)
        hide (true, false);
    else
        hideNow();

    // Every close path ends the opener's highlight (Clear included).
    if (auto callback = onClose)
        callback();
}

void MacroConfigPopup::popupHidden()
{
    // Also covers a hide that did not start in close, so that the global listener does not stay
    // registered for a hidden popup.
    setWatching (false);
}

void MacroConfigPopup::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The panel is smaller than the component to leave room for the shadow: at 300 x 80 the body
    // is 280 x 50 at (10, 15).
    const juce::Rectangle<float> body (b.getX() + 10.0f, b.getY() + 15.0f, juce::jmax (0.0f, b.getWidth() - 20.0f),
                                       juce::jmax (0.0f, b.getHeight() - 30.0f));
    juce::Path path;
    path.addRoundedRectangle (body, 8.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 10, { 0, 5 }).drawForPath (g, path);
    g.setColour (Palette::panel);
    g.fillPath (path);
    g.setColour (Palette::text.withAlpha (0.3f));
    // Half a pixel in on each side, so the 1 px outline lies wholly inside the body.
    g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, body.getWidth() - 1.0f, body.getHeight() - 1.0f, 8.0f, 1.0f);
}

void MacroConfigPopup::resized()
{
    const auto b = getLocalBounds();

    // Keeps 8 px between the row and the painted body: at 300 x 80 the row is 264 x 34 at (18,
    // 23), inside a body starting at (10, 15). Change these insets together with those in paint.
    if (rangeControl != nullptr)
        rangeControl->setBounds (b.getX() + 18, b.getY() + 23, juce::jmax (0, b.getWidth() - 36), juce::jmax (0, b.getHeight() - 46));

    // Centred near the body's top left corner. The button spans x from -4 to 28, but its circle is
    // inset by 4 px and starts at x = 0, so the popup's edge does not cut it.
    exitButton.setBounds (juce::Rectangle<int> (32, 32).withCentre ({ b.getX() + 12, b.getY() + 17 }));
}
} // namespace brc
