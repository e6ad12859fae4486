/*
 * Builds and lays out the advanced controls of the insert effects from a static table with one row
 * per effect type. create() picks the panel class, whose constructor passes its type name to the
 * base; the base makes a control for each entry whose parameter exists, and layoutControls() reads
 * the same row again to place them. The controls map owns the components, and box is a bare
 * pointer to the choice box inside it. The chorus adds its own rule: applyMode() turns the mode
 * into help texts, dimming and a report to the slot.
 */
#include "ui/fx/InsertControls.h"

#include "core/Engine.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"

namespace brc
{
namespace
{
    enum Kind
    {
        number,
        choice,
        toggle
    };

    constexpr int fontRow = -1; // a row as high as the box's font plus 6

    // One control of a panel. The key is both the parameter's suffix in "<module id>-<key>" and
    // the key in the controls map, so it has to be unique within its panel.
    struct ControlSpec
    {
        const char* key;
        Kind kind;
        const char* help;
        const char* caption; // empty: the parameter's short name
        // Grid lines count from 1 and the end line is exclusive, as in CSS grid: columns 1 to 4
        // cover three columns. Equal start and end lines, as in 2, 1, 2, 1, mean a single cell.
        int row, column, rowEnd, columnEnd; // 0: placed by the grid
    };

    // One effect's panel. The order of controls sets the creation order and the order in which the
    // grid fills free cells; fadeOrder separately sets the order in which controls join the
    // panel's fade, and a control left out of it does not join.
    struct PanelSpec
    {
        const char* type;
        std::vector<ControlSpec> controls;
        std::vector<const char*> fadeOrder;
        int columns;
        std::vector<int> rows;
        int columnGap, rowGap;
        // True when the choice box is to be resized to its ideal width and centred in its cell
        // after the grid has run.
        bool recentreBox;
    };

    const char* const cutHelp = "Cut lows and highs from effect output";

    const std::vector<PanelSpec>& panelSpecs()
    {
        // Built on the first call and kept until the program ends, so the pointers findSpec()
        // hands out stay valid. In the Crusher row, Type fills row 1 and Low and High sit in row
        // 3, so the two entries with zeros flow into row 2. The chorus has an empty fade order
        // because its number fields join modeFade instead.
        static const std::vector<PanelSpec> specs = {
            { "Chorus",
              { { "Rate", number, "Speed of the chorus motion", "", 2, 1, 2, 1 },
                { "Depth", number, "How wide the chorus swings", "", 3, 1, 3, 1 },
                { "Fb", number, "Amount of chorus feedback", "", 2, 2, 2, 2 },
                { "Mode", choice, "", "", 1, 1, 1, 4 } },
              {}, 2, { fontRow, 40, 40 }, 8, 10, false },
            { "Crusher",
              { { "Decimation", number, "Reduce sample rate", "", 0, 0, 0, 0 },
                { "Bitmode", number, "Reduce bit depth", "", 0, 0, 0, 0 },
                { "Type", choice, "", "", 1, 1, 1, 3 },
                { "High", number, cutHelp, "", 3, 2, 3, 2 },
                { "Low", number, cutHelp, "", 3, 1, 3, 1 } },
              { "Decimation", "Bitmode", "Type", "High", "Low" }, 2, { fontRow, 40, 40 }, 4, 10, true },
            { "Noise",
              { { "Balance", number, "Pan noise left/right", "", 0, 0, 0, 0 },
                { "High", number, cutHelp, "", 0, 0, 0, 0 },
                { "Low", number, cutHelp, "", 0, 0, 0, 0 },
                { "Noise_type", choice, "", "", 1, 1, 1, 4 } },
              { "Balance", "Noise_type", "High", "Low" }, 2, { fontRow, 40, 40 }, 8, 10, true },
            { "TapeDrive",
              { { "Drive", number, "Amount of tape drive", "", 1, 1, 1, 1 },
                { "Noise", number, "Amount of hiss/tape noise", "", 1, 2, 1, 2 },
                { "Wobble", number, "Pitch wobble for vintage feel", "", 2, 1, 2, 1 },
                { "High", number, cutHelp, "", 3, 2, 3, 2 },
                { "Low", number, cutHelp, "", 3, 1, 3, 1 } },
              { "Drive", "Noise", "Wobble", "High", "Low" }, 2, { 40, 40, 40 }, 8, 6, false },
            { "TubeDistortion",
              { { "Drive", number, "Add harmonics and limit sound", "", 2, 1, 2, 1 },
                { "Type", choice, "Pick distortion type", "", 1, 1, 1, 4 },
                { "Blend", number, "Blend distorted and clean sound", "", 2, 2, 2, 2 },
                { "Mids", number, "Mid level of distortion output", "", 2, 3, 2, 3 } },
              { "Type", "Drive", "Mids", "Blend" }, 3, { fontRow, 40, 40 }, 4, 10, true },
            { "Waveshaper",
              { { "Gain", number, "Waveshaper output level", "", 0, 0, 0, 0 },
                { "Shape", choice, "", "", 1, 1, 1, 4 },
                { "Low", number, cutHelp, "", 3, 1, 3, 1 },
                { "High", number, cutHelp, "", 3, 2, 3, 2 } },
              { "Gain", "Shape", "Low", "High" }, 2, { fontRow, 40, 40 }, 8, 10, true },
            { "Lazer",
              { { "Shift", number, "Pitch or frequency shift", "", 0, 0, 0, 0 },
                { "Feedback", number, "How much the effect feeds back", "", 0, 0, 0, 0 },
                { "Spread", number, "Stereo spread of the shifted signal", "", 0, 0, 0, 0 } },
              { "Shift", "Spread", "Feedback" }, 2, { 40, 40 }, 0, 10, false },
            { "Vintage",
              { { "Type", choice, "", "", 1, 1, 1, 4 },
                { "Threshold", number, "Threshold for the reverb gate", "Threshold", 2, 1, 2, 1 },
                { "Release", number, "Release time for the gate", "Release", 2, 2, 2, 2 },
                { "Gateon", toggle,
                  "Turn on the gated reverb...when sound goes above threshold it add reverb and distortion based on amount slider",
                  "Gate", 3, 1, 3, 1 } },
              { "Type", "Release", "Threshold", "Gateon" }, 2, { fontRow, 40, 40 }, 8, 10, true },
        };
        return specs;
    }

    // Returns null for an unknown type; callers then leave the panel empty or skip the layout.
    const PanelSpec* findSpec (const juce::String& type)
    {
        for (const auto& spec : panelSpecs())
            if (type == spec.type)
                return &spec;
        return nullptr;
    }
} // namespace

InsertEffectCtrls::InsertEffectCtrls (Engine& e, EditorInterface& ed, ModuleInfo module, const juce::Colour& c,
                                      const juce::String& type) :
    FXControls (e, ed, std::move (module), c), effectType (type)
{
    const auto* spec = findSpec (effectType);
    // Without a module id there are no parameters to bind to, so the panel stays empty and box
    // stays null.
    if (spec == nullptr || moduleInfo.id.isEmpty())
        return;

    for (const auto& control : spec->controls)
    {
        const auto id = paramId (control.key);
        if (engine.getParam (id) == nullptr)
            continue; // a module without that parameter gets no control

        std::unique_ptr<juce::Component> made;
        switch (control.kind)
        {
            case number:
            {
                auto slider = std::make_unique<ParamNumberSlider> (engine, editor, id, colour, 0);
                slider->setCaptionLayout (true);
                slider->helpText = control.help;
                // An empty caption leaves the slider's own label alone.
                if (*control.caption != 0)
                    slider->setLabelText (control.caption);
                made = std::move (slider);
                break;
            }
            case choice:
            {
                auto comboBox = std::make_unique<FXComboBox> (engine, id);
                comboBox->helpText = control.help;
                comboBox->accentColour = colour;
                comboBox->setLookAndFeel (&comboLookAndFeel);
                comboBox->ignoreUiChanges = false;
                // The chorus does not listen to its box: ChorusCtrls follows the mode parameter
                // itself through its bridge, so changes made elsewhere reach it too.
                if (effectType != "Chorus")
                    comboBox->addListener (this);
                // Taken before the pointer moves on; the component is owned by the controls map
                // from the end of this pass.
                box = comboBox.get();
                made = std::move (comboBox);
                break;
            }
            case toggle:
            {
                auto button = std::make_unique<ToggleButtonSwitch> (engine, id, control.caption, 0);
                button->trackOnColour = colour;
                button->helpText = control.help;
                made = std::move (button);
                break;
            }
        }

        // Has to come before the move below, which leaves made empty.
        addAndMakeVisible (*made);
        order.push_back (control.key);
        controls[control.key] = std::move (made);
    }

    // Runs after all controls exist, since the fade order differs from the creation order. A key
    // whose control was skipped gives null here, and the cast then drops it.
    for (const auto* key : spec->fadeOrder)
        if (auto* fading = dynamic_cast<FadingComp*> (getControl (key)))
            addFadingComp (fading);
}

InsertEffectCtrls::~InsertEffectCtrls()
{
    // The box is still alive here because the controls map is destroyed after this body. Removing
    // the listener does no harm for the chorus, which never added one.
    if (box != nullptr)
    {
        box->removeListener (this);
        box->setLookAndFeel (nullptr);
    }
}

juce::Component* InsertEffectCtrls::getControl (const juce::String& key) const
{
    const auto found = controls.find (key);
    return found != controls.end() ? found->second.get() : nullptr;
}

void InsertEffectCtrls::layoutControls()
{
    const auto* spec = findSpec (effectType);
    if (spec == nullptr)
        return;

    // The box's font sets the height of the fontRow rows and of the recentred box; 16 stands in
    // when the panel has no box.
    const int fontHeight = box != nullptr ? (int) box->font.getHeight() : 16;

    juce::Grid grid;
    // Equal fractions: the columns share the width that is left after the gaps.
    for (int i = 0; i < spec->columns; ++i)
        grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
    // A fontRow entry becomes the font height plus 6, so a font 16 px high gives a row of 22 px;
    // other entries are pixel heights as they stand.
    for (const int row : spec->rows)
        grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (row == fontRow ? fontHeight + 6 : row)));
    grid.columnGap = juce::Grid::Px (spec->columnGap);
    grid.rowGap = juce::Grid::Px (spec->rowGap);
    grid.autoFlow = juce::Grid::AutoFlow::row;

    std::vector<juce::Component*> placed;
    for (const auto& control : spec->controls)
    {
        auto* component = getControl (control.key);
        if (component == nullptr)
            continue;
        juce::GridItem item (*component);
        // Controls without a row keep automatic placement. If one of them is missing, the later
        // ones move up into its cell, while controls with a fixed area stay where they are.
        if (control.row > 0)
            item = item.withArea (control.row, control.column, control.rowEnd, control.columnEnd);
        grid.items.add (item);
        placed.push_back (component);
    }

    grid.performLayout (getLocalBounds());

    // Has to follow performLayout(), which sets the cell bounds read here. With a 16 px font the
    // box is 32 px high in a 22 px row, so it starts 5 px above the row and ends 5 px below it. In
    // a cell 200 px wide, a box of ideal width 120 is moved in by 40.
    if (spec->recentreBox && box != nullptr)
    {
        const auto cell = box->getBounds();
        const int w = box->getIdealWidth();
        const int h = fontHeight + 16;
        box->setBounds (cell.getX() + (cell.getWidth() - w) / 2, cell.getY() + (cell.getHeight() - h) / 2, w, h);
    }
}

// The names compared here have to match the type names in the table, so a new effect needs a table
// row, a panel class and a branch here.
std::unique_ptr<FXControls> InsertEffectCtrls::create (Engine& e, EditorInterface& ed, const ModuleInfo& m, const juce::Colour& c)
{
    const auto& type = m.type;
    if (type == "Chorus") return std::make_unique<ChorusCtrls> (e, ed, m, c);
    if (type == "Crusher") return std::make_unique<InsertCrusherCtrls> (e, ed, m, c);
    if (type == "Noise") return std::make_unique<InsertNoiseCtrls> (e, ed, m, c);
    if (type == "TapeDrive") return std::make_unique<InsertTapeDriveCtrls> (e, ed, m, c);
    if (type == "TubeDistortion") return std::make_unique<InsertTubeDistortionCtrls> (e, ed, m, c);
    if (type == "Waveshaper") return std::make_unique<InsertWaveshaperCtrls> (e, ed, m, c);
    if (type == "Lazer") return std::make_unique<LazerCtrls> (e, ed, m, c);
    if (type == "Vintage") return std::make_unique<VintageCtrls> (e, ed, m, c);
    return nullptr;
}

//==============================================================================
InsertTapeDriveCtrls::InsertTapeDriveCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    InsertEffectCtrls (e, ed, std::move (m), c, "TapeDrive")
{
    juce::Logger::writeToLog ("InsertTapeDriveCtrls called");
}

InsertTapeDriveCtrls::~InsertTapeDriveCtrls()
{
    juce::Logger::writeToLog ("~InsertTapeDriveCtrls called");
}

//==============================================================================
ChorusCtrls::ChorusCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    InsertEffectCtrls (e, ed, std::move (m), c, "Chorus")
{
    // The base constructor has already made the controls, so they can be looked up here. They join
    // modeFade and not the panel's own fade, so that the mode can dim them independently of the
    // slot.
    for (const auto* key : { "Rate", "Depth", "Fb" })
        if (auto* fading = dynamic_cast<FadingComp*> (getControl (key)))
            modeFade.addFadingComp (fading);

    // Null when the parameter is missing or is not a choice; applyMode() then takes index 0, which
    // leaves the controls enabled.
    modeParameter = dynamic_cast<ChoiceParam*> (engine.getParam (paramId ("Mode")));
    // The callback ignores the values it is given and lets applyMode() read the current index from
    // the parameter.
    if (modeParameter != nullptr)
        modeBridge = std::make_unique<ParamUiBridge> (modeParameter, [this] (float, int) { applyMode (true); });

    // Sets the state for the mode found at construction, without animation. No handler for Amount
    // is installed yet, so the owner has to call reportAmountEnabled() again once it has set one.
    applyMode (false);
}

ChorusCtrls::~ChorusCtrls()
{
    // The bridge's callback captures this, so it goes first, while everything applyMode() touches
    // still exists.
    modeBridge = nullptr;
}

void ChorusCtrls::applyMode (bool animate)
{
    const int index = modeParameter != nullptr ? modeParameter->getIndex() : 0;
    // Index 0 and 3 leave the controls free, 1 and 2 fix them. Going from 3 to 1, for example,
    // makes this false, swaps in the "fixed" texts and dims the three fields.
    allowsControls = index == 0 || index == 3;

    // Dimmed controls say why: Juno I (the default) and Juno II bring their own sweep.
    struct Texts { const char* key; std::string_view free, fixed; };
    static constexpr Texts texts[] = {
        { "Rate", "Speed of the chorus motion", "Juno I and Juno II sweep at their own speed: pick Clean or Juno III to set it" },
        { "Depth", "How wide the chorus swings", "Juno I and Juno II sweep their own width: pick Clean or Juno III to set it" },
        { "Fb", "Amount of chorus feedback", "Juno I and Juno II have no feedback: pick Clean or Juno III to set it" },
    };

    for (const auto& t : texts)
        if (auto* control = dynamic_cast<ParamControlBase*> (getControl (t.key)))
            control->helpText = allowsControls ? t.free : t.fixed;

    // These fades act on the dimming: fadeOut lifts it, fadeIn applies it.
    if (allowsControls)
        modeFade.fadeOut (animate);
    else
        modeFade.fadeIn (animate);

    // While the mode allows the controls, they show the panel's own fade.
    if (allowsControls && ! animate)
        onAlphaChanged();

    // Comes last, so the handler sees allowsControls and the fades already updated.
    reportAmountEnabled (animate);
}

void ChorusCtrls::reportAmountEnabled (bool animate)
{
    if (onAmountEnabledChanged)
        onAmountEnabledChanged (allowsControls, animate);
}

void ChorusCtrls::onAlphaChanged()
{
    // The chorus box is in no fade list, so it gets the panel's alpha by hand.
    if (box != nullptr)
        box->alpha = alpha;

    // While a fixed mode holds, or while modeFade is still dimming, the children are left to
    // modeFade; writing the panel's alpha here would brighten them again.
    if (allowsControls && modeFade.getState() != FadingCompContainer::fadingIn)
        for (auto* child : modeFade.getFadingChildren())
        {
            // The stronger dimming wins: with the panel at 0.2 and modeFade at 0.6 a field gets
            // 0.6, and once modeFade reaches 0 it rests at the panel's 0.2.
            child->alpha = juce::jmax (alpha, modeFade.alpha);
            child->onAlphaChanged();
        }

    repaint();
}
} // namespace brc
