/*
 * Builds the controls of the master effect panels and places them. MasterEffectCtrls::create picks
 * a panel class by the module's type. The constructors shown here make their controls through
 * addKnob, addNumber or by hand, store them by key in the shared controls map, then add them as
 * children and register them for the fade. Later layoutControls finds the same controls by key and
 * hands them to the row helpers or a grid. A parameter the module lacks gives a null control,
 * which the helpers accept, so a panel still works with part of its controls.
 */
#include "ui/fx/MasterControls.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/fx/FXIcons.h"
#include "ui/fx/OTTCompCtrls.h"

namespace brc
{
MasterEffectCtrls::MasterEffectCtrls (Engine& e, EditorInterface& ed, ModuleInfo module, const juce::Colour& c) :
    FXControls (e, ed, std::move (module), c)
{
}

MasterEffectCtrls::~MasterEffectCtrls() = default;

// Uses find rather than operator[], which would insert an empty entry for each unknown key. The
// null it returns for a missing key is passed straight on to show, fadeWith and the layout
// helpers, which all accept it.
juce::Component* MasterEffectCtrls::getControl (const juce::String& key) const
{
    const auto found = controls.find (key);
    return found != controls.end() ? found->second.get() : nullptr;
}

// Makes a knob only when the module has an id and the engine knows the parameter; otherwise it
// returns null and the map stays untouched. The key is both the parameter's suffix and the name
// under which layoutControls finds the knob again, so the two must be spelled alike. Adding the
// same key twice would destroy the first knob. An empty caption leaves the label as the knob set
// it.
ParamKnob* MasterEffectCtrls::addKnob (const juce::String& key, Style style, std::string_view help,
                                       const juce::String& caption)
{
    const auto id = paramId (key);
    if (moduleInfo.id.isEmpty() || engine.getParam (id) == nullptr)
        return nullptr;

    auto knob = std::make_unique<ParamKnob> (engine, editor, id, colour, style);
    knob->helpText = help;
    if (caption.isNotEmpty())
        knob->setLabelText (caption);
    // The plain pointer is taken before the move, which empties the unique_ptr. The map owns the
    // knob from then on.
    auto* raw = knob.get();
    controls[key] = std::move (knob);
    return raw;
}

// Follows the same rules as addKnob for a missing parameter and for ownership, and also switches
// the field to its caption layout.
ParamNumberSlider* MasterEffectCtrls::addNumber (const juce::String& key, Style style, std::string_view help,
                                                 const juce::String& caption)
{
    const auto id = paramId (key);
    if (moduleInfo.id.isEmpty() || engine.getParam (id) == nullptr)
        return nullptr;

    auto slider = std::make_unique<ParamNumberSlider> (engine, editor, id, colour, style);
    slider->setCaptionLayout (true);
    slider->helpText = help;
    if (caption.isNotEmpty())
        slider->setLabelText (caption);
    auto* raw = slider.get();
    controls[key] = std::move (slider);
    return raw;
}

// The box is kept outside the controls map, so getControl can't find it: each panel has to pass
// presetBox to show, fadeWith and its layout itself.
void MasterEffectCtrls::addPresetBox (const juce::StringArray& names)
{
    presetBox = std::make_unique<FXPresetBox> (engine, moduleInfo, colour, names);
}

// With visible false the component still becomes a child, but addChildComponent leaves its
// visibility flag alone, and a new JUCE component starts hidden. A later setVisible (true) is then
// enough to bring it up, which is how DelayCtrls switches between its two time knobs.
void MasterEffectCtrls::show (juce::Component* component, bool visible)
{
    if (component == nullptr)
        return;
    if (visible)
        addAndMakeVisible (*component);
    else
        addChildComponent (*component);
}

// The cast gives null both for a null pointer and for a component that isn't a FadingComp; neither
// is registered.
void MasterEffectCtrls::fadeWith (juce::Component* component)
{
    if (auto* fading = dynamic_cast<FadingComp*> (component))
        addFadingComp (fading);
}

// The trim is capped at the area's height: a grid area 10 px high loses 10 px, not 24, and leaves
// an empty row.
juce::Rectangle<float> MasterEffectCtrls::knobRowArea() const
{
    return gridArea.withTrimmedTop (juce::jmin (24.0f, gridArea.getHeight()));
}

// The width is kept from going negative when trimRight exceeds the strip.
juce::Rectangle<float> MasterEffectCtrls::topRowArea (float trimRight) const
{
    return { topStrip.getX(), topStrip.getY() - 1.0f, juce::jmax (0.0f, topStrip.getWidth() - trimRight),
             topStrip.getHeight() };
}

namespace
{
    /** A one-row grid of the given columns (0: 1 fr) and items (null: an empty cell). */
    /** A cell of the top row: its component (null: an empty cell), height and bottom margin. */
    struct TopItem
    {
        juce::Component* component;
        int height;
        int bottomMargin = 0;
    };

    // Lays out one row with 12 px gaps. A column width of 0 means "take what is left". For the
    // columns 150, 0, 80, 80 the fixed need is 3 * 12 + 310 = 346 px; in an area 320 px wide the
    // row is 26 px short, so the first column drops to 124 px and the others keep their width.
    // Items fill the columns from left to right, so their order must match that of the columns.
    void layoutTopRow (juce::Rectangle<float> area, std::initializer_list<int> columns, std::initializer_list<TopItem> items)
    {
        // In a cell narrower than the fixed columns, the first column gives up the difference.
        int fixed = 12 * ((int) columns.size() - 1);
        for (const int width : columns)
            fixed += juce::jmax (0, width);
        const int shortBy = juce::jmax (0, fixed - juce::roundToInt (area.getWidth()));

        juce::Grid grid;
        bool first = true;
        for (const int width : columns)
        {
            // The first column never gets narrower than 60 px. It has to be a fixed one: a 0 here
            // would become 60 px instead of a stretching column.
            const int w = first ? juce::jmax (60, width - shortBy) : width;
            first = false;
            grid.templateColumns.add (width > 0 ? juce::Grid::TrackInfo (juce::Grid::Px (w))
                                                : juce::Grid::TrackInfo (juce::Grid::Fr (1)));
        }
        grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
        grid.columnGap = juce::Grid::Px (12);
        grid.rowGap = juce::Grid::Px (12);
        grid.alignItems = juce::Grid::AlignItems::center;

        for (const auto& item : items)
        {
            // An empty item still takes up its cell. Leaving it out would move each later item one
            // column to the left.
            if (item.component == nullptr)
                grid.items.add (juce::GridItem());
            else
                grid.items.add (juce::GridItem (*item.component)
                                    .withHeight ((float) item.height)
                                    .withMargin (juce::GridItem::Margin (0.0f, 0.0f, (float) item.bottomMargin, 0.0f)));
        }

        grid.performLayout (area.toNearestInt());
    }

    // A null component gives an empty item of the same size and margin, so the other knobs stay
    // where they would be if it were there.
    juce::FlexItem knobItem (juce::Component* component, float w, float h, float rightMargin)
    {
        auto item = component != nullptr ? juce::FlexItem (*component) : juce::FlexItem();
        return item.withWidth (w).withHeight (h).withMargin (juce::FlexItem::Margin (0.0f, rightMargin, 0.0f, 0.0f));
    }

    void layoutKnobRow (juce::Rectangle<float> area, std::initializer_list<juce::FlexItem> items)
    {
        juce::FlexBox row;
        row.flexDirection = juce::FlexBox::Direction::row;
        row.justifyContent = juce::FlexBox::JustifyContent::center;
        row.alignItems = juce::FlexBox::AlignItems::center;
        for (const auto& item : items)
            row.items.add (item);
        row.performLayout (area);
    }

    constexpr std::string_view cutHelp = "Cut lows and highs from effect output";
    // The cut fields are wide enough for their longest value ("20.0 kHz") in the number font.
    constexpr int cutFieldWidth = 80;
    constexpr int numberHeight = 40;
    constexpr int presetHeight = FXPresetBox::captionHeight + FXPresetBox::captionGap + 28;
} // namespace

// Types are compared exactly, including case: "Eq" matches, "EQ" doesn't. The plain FXControls at
// the end means the caller gets a panel for an unknown type too, never null.
std::unique_ptr<FXControls> MasterEffectCtrls::create (Engine& e, EditorInterface& ed, const ModuleInfo& m,
                                                       const juce::Colour& c)
{
    const auto& type = m.type;
    if (type == "Reverb") return std::make_unique<ReverbCtrls> (e, ed, m, c);
    if (type == "Shimmer") return std::make_unique<ShimmerCtrls> (e, ed, m, c);
    if (type == "Delay") return std::make_unique<DelayCtrls> (e, ed, m, c);
    if (type == "Eq") return std::make_unique<EqCtrls> (e, ed, m, c);
    if (type == "Grains") return std::make_unique<GrainsCtrls> (e, ed, m, c);
    if (type == "OTTCompressor") return std::make_unique<OTTCompCtrls> (e, ed, m, c);
    return std::make_unique<FXControls> (e, ed, m, c);
}

//==============================================================================
ReverbCtrls::ReverbCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    MasterEffectCtrls (e, ed, std::move (m), c)
{
    addKnob ("Room", 2, "Room size / character");
    addKnob ("Decay", 4, "How long the reverb lasts");
    addKnob ("Early", 2, "Early reflections level");
    addKnob ("Detune", 2, "Pitch drift inside the reverb");
    addNumber ("Low", 0, cutHelp, "Low");
    addNumber ("High", 0, cutHelp, "High");
    addPresetBox ({ "Default", "Intimate", "Studio Room", "Concert Hall", "Cathedral", "Plate", "Ambient Wash",
                    "Dark Ambient", "Drum Chamber" });

    // Runs after the controls are made, because getControl gives null before that and show would
    // skip them without a sign. The order of the keys is the order of the children.
    for (const auto* key : { "Room", "Decay", "Early", "Detune", "Low", "High" })
    {
        show (getControl (key));
        fadeWith (getControl (key));
    }
    show (presetBox.get());
    fadeWith (presetBox.get());
}

void ReverbCtrls::layoutControls()
{
    layoutTopRow (topRowArea(), { 150, 0, cutFieldWidth, cutFieldWidth },
                  { { presetBox.get(), presetHeight }, { nullptr, 0 }, { getControl ("Low"), numberHeight },
                    { getControl ("High"), numberHeight } });
    // Decay is the large knob, the other three are small. With the gaps the row takes 100 + 3 * 54
    // + 3 * 16 = 310 px and is centred in the area.
    layoutKnobRow (knobRowArea(), { knobItem (getControl ("Decay"), 100, 148, 16), knobItem (getControl ("Room"), 54, 98, 16),
                                    knobItem (getControl ("Early"), 54, 98, 16), knobItem (getControl ("Detune"), 54, 98, 0) });
}

//==============================================================================
ShimmerCtrls::ShimmerCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    MasterEffectCtrls (e, ed, std::move (m), c)
{
    addKnob ("Decay", 3, "How long it takes for shimmer to decay");
    addKnob ("Pitch", 2, "Tuning of the shimmer");
    addKnob ("Input", 2, "How much signal goes into shimmer");
    addKnob ("DelayMs", 2, {});
    addNumber ("Low", 0, "low cut filter coming from the shimmer");
    addNumber ("High", 0, "high cut filter coming from the shimmer");
    addPresetBox ({ "Default", "Pitched Reverb", "Lush Synths", "Infinite Space" });

    for (const auto* key : { "Decay", "Pitch", "Input", "DelayMs", "Low", "High" })
    {
        show (getControl (key));
        fadeWith (getControl (key));
    }
    show (presetBox.get());
    fadeWith (presetBox.get());
}

void ShimmerCtrls::layoutControls()
{
    layoutTopRow (topRowArea(), { 150, 0, cutFieldWidth, cutFieldWidth },
                  { { presetBox.get(), presetHeight }, { nullptr, 0 }, { getControl ("Low"), numberHeight },
                    { getControl ("High"), numberHeight } });
    // Same sizes and gaps as the reverb's row, so both panels line up when one effect is swapped
    // for the other.
    layoutKnobRow (knobRowArea(), { knobItem (getControl ("Decay"), 100, 148, 16), knobItem (getControl ("Input"), 54, 98, 16),
                                    knobItem (getControl ("Pitch"), 54, 98, 16), knobItem (getControl ("DelayMs"), 54, 98, 0) });
}

//==============================================================================
DelayCtrls::DelayCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    MasterEffectCtrls (e, ed, std::move (m), c), pingPongButton (e, "Pingpong"), tempoSyncButton (e, "Temposync")
{
    addNumber ("Low", 0, cutHelp, "Low");
    addNumber ("High", 0, cutHelp, "High");
    addKnob ("Feedback", 2, "How much of the echo feeds back", "Fback");
    addKnob ("DelayTimeMs", 4, "Set delay time in milliseconds");
    addKnob ("DelayTimeRhythm", 4, "Set delay time as a beat division");

    // Gives null when the module has no id, when the parameter is missing, or when it isn't a
    // BoolParam. setUpToggle accepts null.
    auto boolParam = [this] (const char* key) -> AudioParam* {
        auto* param = moduleInfo.id.isEmpty() ? nullptr : engine.getParam (paramId (key));
        return dynamic_cast<BoolParam*> (param) != nullptr ? param : nullptr;
    };
    tempoSyncParam = boolParam ("Temposync");
    pingPongParam = boolParam ("Pingpong");

    tempoSyncIcon = FXIcons::createTempoSync();
    pingPongIcon = FXIcons::createPingPong();
    // setUpToggle gets a plain pointer to the icon while the panel keeps the ownership, so the
    // icons have to be made first.
    setUpToggle (pingPongButton, pingPongParam, "Send echoes left/right in turn", pingPongIcon.get(), 6);
    setUpToggle (tempoSyncButton, tempoSyncParam, "Turn on to sync delay time to tempo", tempoSyncIcon.get(), 7);
    tempoSyncButton.iconOffsets[0] = { 0.0f, -1.0f };
    tempoSyncButton.addListener (this);

    // Read after setUpToggle has copied the parameter's state into the button. Without a
    // tempo-sync parameter the button is off, and the milliseconds knob is the one shown.
    const bool synced = tempoSyncButton.getToggleState();
    show (getControl ("Feedback"));
    show (&pingPongButton);
    show (getControl ("DelayTimeMs"), ! synced);
    show (getControl ("DelayTimeRhythm"), synced);
    show (&tempoSyncButton);
    show (getControl ("Low"));
    show (getControl ("High"));

    for (auto* component : { getControl ("Feedback"), (juce::Component*) &pingPongButton, (juce::Component*) &tempoSyncButton,
                             getControl ("DelayTimeMs"), getControl ("DelayTimeRhythm"), getControl ("Low"), getControl ("High") })
        fadeWith (component);
}

DelayCtrls::~DelayCtrls()
{
    tempoSyncButton.removeListener (this);
    tempoSyncButton.onClick = nullptr;
    pingPongButton.onClick = nullptr;
}

// Styles an icon-only toggle and ties it to its parameter. Clearing the text leaves the
// component's name alone, which the click handler uses to name the undo step.
void DelayCtrls::setUpToggle (RoundedButton& button, AudioParam* param, std::string_view help,
                              const juce::Drawable* icon, int placement)
{
    button.setButtonText ({});
    button.setClickingTogglesState (true);
    button.buttonStyle = 3;
    button.mainColour = colour;
    button.secondColour = Palette::textDim;
    button.pillShape = true;
    button.setPadding (0.0f, 0.0f);
    button.setIcon (icon, placement);
    button.helpText = help;

    // Sets the state without a notification, so building the panel neither writes the parameter
    // nor opens an undo step.
    if (param != nullptr)
        button.setToggleStateInstantly (param->convertFrom0to1 (param->getValue()) == 1.0f, juce::dontSendNotification);

    // The new transaction has to begin before the value is stored; otherwise the change would join
    // the previous undo step. JUCE flips the toggle before it calls onClick, so getToggleState is
    // already the new state. With a null parameter the button still flips, but nothing is stored.
    button.onClick = [this, &button, param] {
        if (param == nullptr)
            return;
        engine.getUndoManager().beginNewTransaction (button.getName());
        param->setValueAndStore (button.getToggleState() ? 1.0f : 0.0f, ParamChangeSource::control);
    };
}

// JUCE calls listeners before onClick, so the parameter isn't written yet at this point. The
// button's own state is used for that reason. Only visibility changes here, as both time knobs
// already have the same bounds.
void DelayCtrls::buttonClicked (juce::Button* button)
{
    if (button != &tempoSyncButton)
        return;

    const bool synced = tempoSyncButton.getToggleState();
    if (auto* ms = getControl ("DelayTimeMs"))
        ms->setVisible (! synced);
    if (auto* rhythm = getControl ("DelayTimeRhythm"))
        rhythm->setVisible (synced);
}

void DelayCtrls::layoutControls()
{
    layoutTopRow (topRowArea(), { cutFieldWidth, cutFieldWidth, 0, 36, 36 },
                  { { getControl ("Low"), numberHeight }, { getControl ("High"), numberHeight }, { nullptr, 0 },
                    { &pingPongButton, 36 }, { &tempoSyncButton, 36 } });
    layoutKnobRow (knobRowArea(), { knobItem (getControl ("DelayTimeMs"), 100, 148, 24), knobItem (getControl ("Feedback"), 64, 110, 0) });

    auto* ms = getControl ("DelayTimeMs");
    auto* rhythm = getControl ("DelayTimeRhythm");
    // The rhythm knob isn't part of the row above; it takes over the bounds of the milliseconds
    // knob. When that knob is missing, the row is laid out again with the rhythm knob in its
    // place. Both passes use the same widths, 100 + 24 + 64 = 188 px, so Feedback lands on the
    // same spot.
    if (rhythm != nullptr)
    {
        if (ms != nullptr)
            rhythm->setBounds (ms->getBounds());
        else
            layoutKnobRow (knobRowArea(), { knobItem (rhythm, 100, 148, 24), knobItem (getControl ("Feedback"), 64, 110, 0) });
    }
}

//==============================================================================
EqCtrls::EqCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    MasterEffectCtrls (e, ed, std::move (m), c)
{
    addNumber ("Freq_1", 2, "Low frequency");
    addNumber ("Freq_2", 2, "Mid frequency");
    addNumber ("Freq_3", 2, "High frequency");
    addKnob ("Gain_1", 4, "Low gain");
    addKnob ("Gain_2", 4, "Mid gain");
    addKnob ("Gain_3", 4, "High gain");

    for (const auto* key : { "Freq_1", "Freq_2", "Freq_3", "Gain_1", "Gain_2", "Gain_3" })
    {
        show (getControl (key));
        fadeWith (getControl (key));
    }
}

// This panel has no top row, so it works from its local bounds, with insets of 24 px at the sides
// and bottom and 36 px at the top. The two rows need 54 + 24 + 110 = 188 px and are centred in the
// height that remains.
void EqCtrls::layoutControls()
{
    juce::Grid grid;
    for (int i = 0; i < 3; ++i)
        grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (54)));
    grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (110)));
    grid.columnGap = juce::Grid::Px (24);
    grid.rowGap = juce::Grid::Px (24);
    grid.alignContent = juce::Grid::AlignContent::center;

    struct Cell
    {
        const char* key;
        int row, column, width;
        juce::GridItem::JustifySelf justify;
    };
    using J = juce::GridItem::JustifySelf;
    // The frequency fields take their column's width up to 88 px, room for "20.0 kHz".
    const int freqWidth = juce::jlimit (72, 88, (getWidth() - 48 - 2 * 24) / 3);
    // The width subtracts both side insets and both column gaps: a panel 330 px wide gives (330 -
    // 96) / 3 = 78 px, one of 300 px gives 68, raised to 72. Rows and columns count from 1. As
    // each cell is placed explicitly, a missing control leaves a hole without moving the others.
    const Cell cells[] = { { "Freq_1", 1, 1, freqWidth, J::start }, { "Freq_2", 1, 2, freqWidth, J::center }, { "Freq_3", 1, 3, freqWidth, J::end },
                           { "Gain_1", 2, 1, 64, J::start }, { "Gain_2", 2, 2, 64, J::center }, { "Gain_3", 2, 3, 64, J::end } };

    for (const auto& cell : cells)
        if (auto* component = getControl (cell.key))
        {
            auto item = juce::GridItem (*component).withArea (cell.row, cell.column).withWidth ((float) cell.width);
            item.justifySelf = cell.justify;
            grid.items.add (item);
        }

    const auto b = getLocalBounds();
    grid.performLayout ({ b.getX() + 24, b.getY() + 36, juce::jmax (0, b.getWidth() - 48), juce::jmax (0, b.getHeight() - 60) });
}

// Derived from the knobs' current bounds, so the result is right only after layoutControls. A knob
// at x 148 gives a line at x 126. Each line starts 16 px above its knob, within the 24 px row gap,
// and has the knob's height. A missing knob gives no line.
std::vector<juce::Rectangle<float>> EqCtrls::getSeparators() const
{
    std::vector<juce::Rectangle<float>> lines;
    for (const auto* key : { "Gain_2", "Gain_3" })
        if (auto* knob = getControl (key))
        {
            const auto k = knob->getBounds().toFloat();
            lines.emplace_back (k.getX() - 22.0f, k.getY() - 16.0f, 1.0f, k.getHeight());
        }
    return lines;
}

void EqCtrls::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.2f));
    for (const auto& line : getSeparators())
        g.drawRect (line, 1.0f);
}

//==============================================================================
GrainsCtrls::GrainsCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    MasterEffectCtrls (e, ed, std::move (m), c), freezeModLook (&e.getPropertyStorage())
{
    addPresetBox ({ "Default", "Reverse Delay", "Smooth Delay", "Infinite Freeze" });

    const auto freezeId = paramId ("Freeze");
    // The toggle and the box are built by hand because addKnob and addNumber make other classes,
    // but the same rule holds: no id or no parameter, no control.
    if (! moduleInfo.id.isEmpty() && engine.getParam (freezeId) != nullptr)
    {
        auto toggle = std::make_unique<ParamIconToggle> (engine, freezeId);
        toggle->buttonStyle = 3;
        toggle->mainColour = colour;
        toggle->secondColour = Palette::textDim;
        toggle->pillShape = true;
        toggle->setPadding (0.0f, 0.0f);
        freezeIcon = FXIcons::createFreeze();
        toggle->setIcon (freezeIcon.get(), 6);
        toggle->helpText = "Freeze the buffer for a static texture";
        controls["Freeze"] = std::move (toggle);
    }

    const auto freezeModId = paramId ("FreezeMod");
    if (! moduleInfo.id.isEmpty() && engine.getParam (freezeModId) != nullptr)
    {
        auto box = std::make_unique<ParamComboBox> (engine, freezeModId);
        box->helpText = "How fast the frozen buffer updates";
        // The look gets its colours before the box gets the look, since setting a colour on a
        // LookAndFeel doesn't tell the components that use it.
        freezeModLook.setColour (juce::ComboBox::focusedOutlineColourId, colour);
        freezeModLook.setColour (juce::PopupMenu::highlightedTextColourId, colour);
        freezeModLook.setColour (juce::Label::textColourId, colour);
        freezeModLook.setColour (juce::ComboBox::textColourId, colour);
        freezeModLook.popupLook.setHighlightedTextColour (colour);
        freezeModLook.showArrow = false;
        box->comboBox.setLookAndFeel (&freezeModLook);
        controls["FreezeMod"] = std::move (box);
    }

    addKnob ("Reverb", 3, "Add reverb to the grains");
    addKnob ("Pitch", 4, "Shift grain pitch");
    addKnob ("Position", 1, "Where in the sample grains come from", "Pos");
    addKnob ("Size", 1, "Grain length");
    addKnob ("Density", 1, "How many grains play at once");
    addKnob ("Feedback", 1, "How much grains feed back", "Fback");

    show (presetBox.get());
    for (const auto* key : { "Position", "Size", "Density", "Feedback", "Reverb", "Pitch", "Freeze", "FreezeMod" })
        show (getControl (key));

    for (const auto* key : { "Position", "Size", "Density", "Feedback", "Reverb", "Pitch", "Freeze", "FreezeMod" })
        fadeWith (getControl (key));
    fadeWith (presetBox.get());
    // The look isn't in the controls map, so the loop above doesn't reach it and it is registered
    // by itself.
    addFadingComp (&freezeModLook);
}

// The caption is placed from the box's bounds, in the space layoutControls trims off above it.
// Without the box there is no caption.
void GrainsCtrls::paint (juce::Graphics& g)
{
    if (auto* box = getControl ("FreezeMod"))
    {
        const auto b = box->getBounds();
        FXPresetBox::paintCaption (g, "Retrig", { b.getX(), b.getY() - FXPresetBox::captionGap - FXPresetBox::captionHeight,
                                                  juce::jmax (b.getWidth(), 60), FXPresetBox::captionHeight }, alpha);
    }
}

// freezeModLook belongs to this class and is destroyed before the base class's controls map, which
// owns the box. The box must let go of the look first, or it would outlive a look it still uses.
GrainsCtrls::~GrainsCtrls()
{
    if (auto* box = dynamic_cast<ParamComboBox*> (getControl ("FreezeMod")))
        box->comboBox.setLookAndFeel (nullptr);
}

void GrainsCtrls::layoutControls()
{
    // FreezeMod gets the preset box's full height, caption included, so that both align in the
    // centred row. The trim below then takes the caption's share off the top. It doesn't add up
    // over repeated layouts, as the grid sets the bounds anew each time.
    layoutTopRow (topRowArea (9.0f), { 150, 0, 60, 42 },
                  { { presetBox.get(), presetHeight }, { nullptr, 0 }, { getControl ("FreezeMod"), presetHeight },
                    { getControl ("Freeze"), 42, 2 } });

    // The retrigger box lies under its caption, as the preset box does.
    if (auto* box = getControl ("FreezeMod"))
        box->setBounds (box->getBounds().withTrimmedTop (FXPresetBox::captionHeight + FXPresetBox::captionGap));

    juce::FlexBox small;
    small.flexDirection = juce::FlexBox::Direction::row;
    small.flexWrap = juce::FlexBox::Wrap::wrap;
    small.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    for (const auto* key : { "Density", "Position", "Feedback", "Size" })
        small.items.add (knobItem (getControl (key), 60, 64, 0));

    // The small knobs keep two to a row; in a cell too narrow for that the gaps between the
    // large knobs close first (down to 4 px each).
    const auto area = knobRowArea();
    const auto spare = area.getWidth() - (100.0f + 64.0f + 2.0f * 60.0f);
    // The two gaps want 24 + 32 = 56 px. At a width of 320 px spare is 36, so squeeze is 20 and
    // the gaps become about 15.7 and 20.3 px, again 36 together. The shares 20 and 28 add up to
    // 48, so each squeezed pixel comes off one of the gaps. From 340 px up nothing is squeezed; at
    // 292 px both reach 4.
    const auto squeeze = juce::jlimit (0.0f, 48.0f, 56.0f - spare);
    const auto pitchGap = 24.0f - squeeze * 20.0f / 48.0f;
    const auto reverbGap = 32.0f - squeeze * 28.0f / 48.0f;

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.items.add (knobItem (getControl ("Pitch"), 100, 148, pitchGap));
    row.items.add (knobItem (getControl ("Reverb"), 64, 110, reverbGap));
    // The item refers to the nested box instead of copying it, so small must be filled by now and
    // live until performLayout returns. The minimum of 120 px keeps two 60 px knobs side by side.
    row.items.add (juce::FlexItem (small).withFlex (1.0f).withMinWidth (2.0f * 60.0f).withAlignSelf (juce::FlexItem::AlignSelf::stretch));
    row.performLayout (area);
}
} // namespace brc
