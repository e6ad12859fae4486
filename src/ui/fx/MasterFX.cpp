/*
 * Assembles the slot of a master effect: swap menu, animation, the type's control panel and a
 * bottom row with two sends and the output gain. The constructor creates the parts, and resized
 * places them in the areas of the shared column layout. Parts that a type or module lacks stay
 * null, and resized allows for each of them.
 */
#include "ui/fx/MasterFX.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/fx/MasterControls.h"
#include "ui/visual/FXAnimation.h"

namespace brc
{
MasterFX::MasterFX (Engine& e, EditorInterface& ed, ModuleInfo module, FX::Ptr slotFx, juce::String chain,
                    SwapCallback onSwap, Siblings& slotSiblings, const juce::Colour& c) :
    FXModuleBase (e, ed, std::move (module), std::move (slotFx), std::move (chain), std::move (onSwap), slotSiblings, c)
{
    // Virtual calls in a constructor reach this class's own versions, not those of a class derived
    // from it. finishConstruction comes last, when the menu and controls exist.
    showSwapMenu();
    createControls();
    finishConstruction();
}

MasterFX::~MasterFX() = default;

void MasterFX::showSwapMenu()
{
    // These entries aren't the type strings: createControls compares with "Eq" and
    // "OTTCompressor", not "EQ" and "OTT".
    fillSwapMenu ({ "Delay", "EQ", "Grains", "OTT", "Reverb", "Shimmer" }, { "Reverb" },
                  [] (const juce::String& name) { return name == "OTT" ? 23.0f : 20.0f; });
}

void MasterFX::createControls()
{
    // Set before the panel is made, as it is passed on to it below, and used again in resized.
    // Other types keep the value they had.
    if (moduleInfo.type == "OTTCompressor")
        backgroundOffset = -432.0f;
    else if (moduleInfo.type == "Eq")
        backgroundOffset = 0.0f;

    animation = FXAnimation::create (engine, moduleInfo, colour);
    // Index 0 puts the animation behind the other children.
    if (animation != nullptr)
        addAndMakeVisible (*animation, 0);

    controls = MasterEffectCtrls::create (engine, editor, moduleInfo, colour);
    controls->backgroundOffset = (int) backgroundOffset;
    addAndMakeVisible (*controls);

    struct Send
    {
        std::unique_ptr<ParamNumberSlider>& slider;
        const char* key;
        juce::Colour colour;
        std::string_view help;
        const char* caption; // empty: the parameter's short name
    };
    // Both sends' parameters are named "Mix"; their captions say which engine they take.
    const Send sends[] = {
        { drywetASlider, "DrywetA", Palette::teal, "How much of Engine A goes into this effect", "Send A" },
        { drywetBSlider, "DrywetB", Palette::orange, "How much of Engine B goes into this effect", "Send B" },
        { outGainSlider, "OutGain", colour, "Effect output volume", "" },
    };

    // Each entry refers to the member pointer itself, so the loop fills the members. A skipped
    // parameter leaves its member null.
    for (const auto& send : sends)
    {
        const auto id = moduleInfo.id + "-" + send.key;
        if (moduleInfo.id.isEmpty() || engine.getParam (id) == nullptr)
            continue;
        send.slider = std::make_unique<ParamNumberSlider> (engine, editor, id, send.colour, 2);
        send.slider->setCaptionLayout (true);
        if (*send.caption != 0)
            send.slider->setLabelText (send.caption);
        send.slider->helpText = send.help;
        addAndMakeVisible (*send.slider);
        addFadingComp (send.slider.get());
    }
}

void MasterFX::resized()
{
    // The animation's band: its preferred height when it has one, else 204 px; none without an
    // animation (the compressor, whose band strips start right under the header).
    float band = 0.0f;
    if (auto* fxAnimation = dynamic_cast<FXAnimation*> (animation.get()))
        band = fxAnimation->preferredHeight.value_or (204.0f);
    else if (animation != nullptr)
        band = 204.0f;
    layoutColumn (band, 66.0f);

    if (controls != nullptr)
        controls->setBounds (controlsArea.toNearestInt());
    if (animation != nullptr)
        animation->setBounds (animationArea.withTrimmedTop (juce::jmin (8.0f, animationArea.getHeight())).toNearestInt());

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    // A null slider still takes its width, so the other fields don't move.
    auto item = [] (ParamNumberSlider* s, float width) {
        return s != nullptr ? juce::FlexItem (*s).withWidth (width) : juce::FlexItem().withWidth (width);
    };
    row.items.add (item (drywetASlider.get(), 76.0f));
    row.items.add (item (drywetBSlider.get(), 76.0f));
    row.items.add (juce::FlexItem().withFlex (1.0f));
    // The output field, at the right edge, is as wide as its longest value ("-60.0 dB") needs.
    row.items.add (item (outGainSlider.get(), 104.0f));
    row.performLayout (masterRowArea.withHeight (juce::jmax (0.0f, masterRowArea.getHeight() - 12.0f)));

    // The height of the lower background, measured up from the bottom edge. With an offset of
    // -432, controls of 480 px and a row of 66 px it is 114 px. At zero or less the path stays
    // empty. Only the bottom corners are rounded.
    const int n = (int) (backgroundOffset + controlsArea.getHeight() + masterRowArea.getHeight());
    backgroundPath.clear();
    if (n > 0)
        backgroundPath.addRoundedRectangle (0.0f, (float) (getHeight() - n), (float) getWidth(), (float) n, 16.0f, 16.0f, false,
                                            false, true, true);
}
} // namespace brc
