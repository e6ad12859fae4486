/*
 * Assembles the card of one insert effect: animation, type box, Amount and Drywet, plus a panel of
 * advanced controls that slides over them. createControls() makes the parts the module's type and
 * parameters call for, so each of them may be null and later code tests for that. resized()
 * computes the areas and then calls setExtraControlsVisible(), which derives the panel's bounds
 * from them and, on a click, animates between open and closed. For the chorus, Amount is kept out
 * of the common fade and follows both the slot's on state and the mode reported by the controls
 * panel.
 */
#include "ui/fx/InsertFX.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/fx/FXIcons.h"
#include "ui/fx/InsertControls.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/visual/FXAnimation.h"

namespace brc
{
namespace
{
    /** A rounded rectangle with only its bottom corners rounded. */
    juce::Path bottomRounded (juce::Rectangle<float> r, float corner)
    {
        // The four flags stand for top left, top right, bottom left and bottom right, in that
        // order.
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, false, false, true, true);
        return p;
    }
} // namespace

InsertFX::InsertFX (Engine& e, EditorInterface& ed, ModuleInfo module, FX::Ptr slotFx, juce::String chain,
                    SwapCallback onSwap, Siblings& slotSiblings, const juce::Colour& c) :
    FXModuleBase (e, ed, std::move (module), std::move (slotFx), std::move (chain), std::move (onSwap), slotSiblings, c),
    extraControlsButton (e, ""),
    popupLookAndFeel (&e.getPropertyStorage())
{
    // Added before the panel and its button, so both lie above it. Amount, the animation and the
    // type box are sent to the back later, so the open panel covers them.
    addAndMakeVisible (extraControlsBackground);

    // The type box's list: no tick column, short rows in text style 25.
    popupLookAndFeel.setHighlightedTextColour (colour);
    popupLookAndFeel.iconSize = 0.0f;
    popupLookAndFeel.itemFont = getFont (25);
    popupLookAndFeel.itemHeight = 32;
    showSwapMenu();
    // Has to run before the handler is installed below, as it creates controls and amountSlider.
    createControls();

    extraControlsButton.buttonStyle = 3;
    extraControlsButton.setPadding (0.0f, 0.0f);
    extraControlsButton.pillShape = true;
    // A click flips the button's own toggle state before onClick runs, so
    // setExtraControlsVisible() usually finds it already matching.
    extraControlsButton.setClickingTogglesState (true);
    extraControlsButton.mainColour = Palette::text;
    extraControlsButton.secondColour = Palette::textDim;
    const auto onIcon = FXIcons::createCaretDown();
    const auto offIcon = FXIcons::createSliders();
    extraControlsButton.setIcons (onIcon.get(), 9, offIcon.get(), 7);
    extraControlsButton.iconOffsets[0] = extraControlsButton.iconOffsets[1] = { 0.0f, 1.0f };
    extraControlsButton.helpText = "Show or hide advanced controls";
    extraControlsButton.onClick = [this] { setExtraControlsVisible (! extraControlsVisible, true); };
    addAndMakeVisible (extraControlsButton);
    addFadingComp (&extraControlsButton);

    // Installed only now, after the chorus panel made its first report from its constructor; the
    // call at the end of this constructor repeats that report.
    if (controls != nullptr)
        controls->onAmountEnabledChanged = [this] (bool enabled, bool animate) {
            if (amountSlider == nullptr || ! amountFollowsMode)
                return;
            // Kept so that setFadedOut() can combine it with the slot's state when the effect is
            // switched later.
            amountEnabled = enabled;
            // The chorus's fixed flavours set their own depth: the dimmed Amount says so.
            amountSlider->helpText = enabled ? std::string_view ("Effect amount")
                                             : std::string_view ("Juno I and Juno II set their own amount: pick Clean or Juno III to set it");
            // Amount is bright only when both conditions hold: a mode that allows it does not
            // brighten it while the effect is off.
            if (enabled && isEffectOn())
                amountSlider->fadeOut (animate);
            else
                amountSlider->fadeIn (animate);
        };

    finishConstruction();

    // The chorus's mode rule holds from the start: a fixed flavour dims Amount at once.
    if (auto* chorus = dynamic_cast<ChorusCtrls*> (controls.get()))
        chorus->reportAmountEnabled (false);
}

InsertFX::~InsertFX()
{
    // Unhooks the look before the members are destroyed, so the box does not hold on to it during
    // teardown.
    if (typeBox != nullptr)
        typeBox->setLookAndFeel (nullptr);
}

// Gives the parameter suffix and help text of the type box on the card. The keys are the same as
// those of the choice boxes in the advanced panels, so both boxes show one parameter.
InsertFX::TypeBoxSpec InsertFX::getTypeBoxSpec (const juce::String& type)
{
    static constexpr std::pair<const char*, TypeBoxSpec> specs[] = {
        { "Crusher", { "Type", "Pick bit-crush algorithm" } },
        { "Waveshaper", { "Shape", "Pick shaping type" } },
        { "Noise", { "Noise_type", "Pick noise type" } },
        { "TubeDistortion", { "Type", "Pick distortion type" } },
        { "Chorus", { "Mode", "Pick chorus flavor" } },
        { "Vintage", { "Type", "Pick distortion type" } },
    };
    for (const auto& [name, spec] : specs)
        if (type == name)
            return spec;
    // Empty strings and not null pointers, since createControls() reads the first character of the
    // key to see whether there is a box. Lazer and TapeDrive end up here.
    return { "", "" };
}

void InsertFX::showSwapMenu()
{
    fillSwapMenu ({ "Chorus", "Crush", "Distort", "Lazer", "Noise", "Shaper", "Tape", "Vintage" }, { "Noise", "Shaper" },
                  [] (const juce::String& name) {
                      if (name == "Tape") return 23.5f;
                      if (name == "Distort") return 22.5f;
                      if (name == "Chorus") return 23.0f;
                      if (name == "Lazer") return 24.0f;
                      if (name == "Vintage") return 25.5f;
                      return 20.0f;
                  });
}

void InsertFX::createControls()
{
    animation = FXAnimation::create (engine, moduleInfo, colour);
    if (animation != nullptr)
        addAndMakeVisible (*animation, 0);

    controls = InsertEffectCtrls::create (engine, editor, moduleInfo, colour);
    // True for the chorus alone. It decides below whether Amount joins the common fade or is
    // driven by the mode.
    amountFollowsMode = moduleInfo.type == "Chorus";
    if (controls != nullptr)
    {
        addChildComponent (*controls);
        // Starts hidden and fully transparent, so the first animated opening fades in from
        // nothing.
        controls->setAlpha (0.0f);
    }

    if (const auto spec = getTypeBoxSpec (moduleInfo.type); *spec.key != 0 && moduleInfo.id.isNotEmpty())
    {
        typeBox = std::make_unique<FXComboBox> (engine, moduleInfo.id + "-" + spec.key);
        typeBox->helpText = spec.helpText;
        typeBox->ignoreUiChanges = false;
        typeBox->accentColour = colour;
        typeBox->setLookAndFeel (&popupLookAndFeel);
        addAndMakeVisible (*typeBox);
        // Each later toBack() goes beneath the earlier ones: the type box is sent first, then the
        // animation, then Amount, which ends up lowest.
        typeBox->toBack();
        addFadingComp (typeBox.get());
    }

    // Back to front: Amount, the animation, the type box, the header.
    if (animation != nullptr)
        animation->toBack();

    if (moduleInfo.id.isNotEmpty() && engine.getParam (moduleInfo.id + "-Amount") != nullptr)
    {
        amountSlider = std::make_unique<ParamSlider> (engine, editor, moduleInfo.id + "-Amount", colour);
        amountSlider->setMacroDotPlacement (1, 8);
        amountSlider->helpText = "Effect amount";
        addAndMakeVisible (*amountSlider);
        amountSlider->toBack();
        // The chorus's Amount stays out of the shared fade, which would otherwise brighten it with
        // the slot even in a mode that dims it.
        if (! amountFollowsMode)
            addFadingComp (amountSlider.get());
    }

    if (moduleInfo.id.isNotEmpty() && engine.getParam (moduleInfo.id + "-Drywet") != nullptr)
    {
        drywetSlider = std::make_unique<ParamNumberSlider> (engine, editor, moduleInfo.id + "-Drywet", colour, 0);
        drywetSlider->setCaptionLayout (true);
        drywetSlider->helpText = "Mix effect with dry sound";
        addAndMakeVisible (*drywetSlider);
        addFadingComp (drywetSlider.get());
    }
}

// Despite the name, a true first argument stands for the bright state: Amount's dimming is lifted
// when on is true and the mode allows it, and applied in the other cases.
void InsertFX::setFadedOut (bool on, bool animate)
{
    FXModuleBase::setFadedOut (on, animate);

    if (amountFollowsMode && amountSlider != nullptr)
    {
        if (on && amountEnabled)
            amountSlider->fadeOut (animate);
        else
            amountSlider->fadeIn (animate);
    }
}

void InsertFX::setExtraControlsVisible (bool show, bool animate)
{
    extraControlsVisible = show;
    // Open, the panel reaches from 8 px below the header to the bottom; closed, it shrinks to
    // start at the master row. With a header ending at 40 and a height of 300, the open panel
    // starts at 48 and is 252 high.
    const float panelTop = show ? headerArea.getBottom() + 8.0f : masterRowArea.getY();
    extraPanelArea = { 0.0f, panelTop, (float) getWidth(), juce::jmax (0.0f, (float) getHeight() - panelTop) };

    // Keeps a 32 px button 12 px from the right edge: a card 200 px wide puts it at x = 156. It
    // travels with the panel's top edge.
    const auto buttonBounds = juce::Rectangle<float> (extraPanelArea.getRight() - 12.0f - 32.0f,
                                                      extraPanelArea.getY() + (show ? 12.0f : 8.0f), 32.0f, 32.0f)
                                  .toNearestInt();
    // The controls begin one master row height below the panel's top, which leaves room for the
    // button, and are inset 12 px at both sides. The limits at 0 keep a very small card from
    // producing negative sizes.
    const auto panelBounds = juce::Rectangle<float> (extraPanelArea.getX() + 12.0f, extraPanelArea.getY() + masterRowArea.getHeight(),
                                                     juce::jmax (0.0f, extraPanelArea.getWidth() - 24.0f),
                                                     juce::jmax (0.0f, animationArea.getHeight() + controlsArea.getHeight() - 8.0f))
                                 .toNearestInt();
    const auto backgroundBounds = extraPanelArea.toNearestInt();

    // When animating, an already matching state is left alone, so a click does not restart the
    // button's change; without animation the state is set instantly in any case.
    if (extraControlsButton.getToggleState() != show || ! animate)
    {
        if (animate)
            extraControlsButton.setToggleState (show, juce::dontSendNotification);
        else
            extraControlsButton.setToggleStateInstantly (show, juce::dontSendNotification);
    }

    auto& animator = juce::Desktop::getInstance().getAnimator();
    if (animate)
    {
        animator.animateComponent (&extraControlsButton, buttonBounds, 1.0f, 200, false, 0.0, 1.0);
        // Made visible before the animation starts, since a hidden component would show nothing
        // while its alpha rises.
        extraControlsBackground.setVisible (true);
        animator.animateComponent (&extraControlsBackground, backgroundBounds, show ? 1.0f : 0.0f, 200, false, 0.0, 1.0);
        if (controls != nullptr)
        {
            controls->setVisible (true);
            animator.animateComponent (controls.get(), panelBounds, show ? 1.0f : 0.0f, 200, false, 0.0, 1.0);
        }
        // These are the desktop animator's fades, which hide and show the component, unlike the
        // slider's own fadeOut() and fadeIn(), which change its dimming.
        if (amountSlider != nullptr)
        {
            if (show)
                animator.fadeOut (amountSlider.get(), 200);
            else
                animator.fadeIn (amountSlider.get(), 200);
        }

        // A hidden panel must not take clicks meant for the controls under it.
        if (! show)
        {
            // Waits 20 ms longer than the 200 ms animation. The flag is tested again inside
            // because the user may have reopened the panel meanwhile: a click 100 ms after closing
            // leaves it true, and nothing is hidden.
            SafeAsyncCall::after (220, this, [this] {
                if (! extraControlsVisible)
                {
                    extraControlsBackground.setVisible (false);
                    if (controls != nullptr)
                        controls->setVisible (false);
                }
            });
        }
    }
    else
    {
        extraControlsButton.setBounds (buttonBounds);
        extraControlsBackground.setBounds (backgroundBounds);
        extraControlsBackground.setVisible (show);
        extraControlsBackground.setAlpha (show ? 1.0f : 0.0f);
        if (controls != nullptr)
        {
            controls->setBounds (panelBounds);
            controls->setVisible (show);
            controls->setAlpha (show ? 1.0f : 0.0f);
        }
        if (amountSlider != nullptr)
        {
            amountSlider->setVisible (! show);
            // Restores full opacity whatever an earlier fade left behind; visibility alone decides
            // whether Amount shows.
            amountSlider->setAlpha (1.0f);
        }
    }
}

void InsertFX::ExtraControlsPanelBackground::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillPath (bottomRounded (getLocalBounds().toFloat(), 16.0f));
}

void InsertFX::resized()
{
    layoutColumn (132.0f, 52.0f);
    // Trimmed before setExtraControlsVisible() runs, because the closed panel's top and the
    // controls' offset are taken from this area.
    masterRowArea = masterRowArea.withTrimmedBottom (12.0f);
    // The animation stands 8 px inside its band, above the type box when there is one.
    if (animation != nullptr)
        animation->setBounds (juce::Rectangle<float> (animationArea.getX(), animationArea.getY() + 8.0f, animationArea.getWidth(),
                                                      juce::jmax (0.0f, juce::jmax (0.0f, animationArea.getHeight() - 16.0f)
                                                                            - (typeBox != nullptr ? 32.0f : 0.0f)))
                                  .toNearestInt());

    if (amountSlider != nullptr)
        amountSlider->setBounds (controlsArea.toNearestInt());
    if (drywetSlider != nullptr)
        drywetSlider->setBounds (juce::Rectangle<float> (masterRowArea.getX(), masterRowArea.getY() + 2.0f, 58.0f,
                                                         masterRowArea.getHeight()).toNearestInt());
    // The box ends 4 px above the bottom of the animation's band. In a band from 0 to 132 the
    // animation covers 8 to 92 and the box 96 to 128, so they do not overlap.
    if (typeBox != nullptr)
    {
        const int w = typeBox->getIdealWidth();
        typeBox->setBounds (juce::roundToInt (animationArea.getCentreX() - (float) w / 2.0f),
                            juce::roundToInt (animationArea.getBottom() - 36.0f), w, 32);
    }

    // Puts the panel at its place for the new size without animation, open or closed as it was. It
    // depends on the areas set above.
    setExtraControlsVisible (extraControlsVisible, false);

    // Covers the controls area and the 52 px beneath it, with the same 16 px corner as the panel's
    // background, so the two outlines agree at the bottom.
    backgroundPath = bottomRounded ({ 0.0f, controlsArea.getY(), (float) getWidth(), controlsArea.getHeight() + 52.0f }, 16.0f);
}
} // namespace brc
