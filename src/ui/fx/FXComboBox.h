#pragma once

#include "params/AudioParam.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

namespace brc
{
class Engine;

/**
    A flat combo box bound to one choice parameter of an effect module: its items are the
    parameter's choices (ids from 1), choosing one writes that index with the editor's source,
    and it follows the parameter when it changes elsewhere (changes from other threads are
    picked up on the message thread). It draws only its text and a caret, brightening on hover.

    An id that names no choice parameter gives an empty, inert box: no items, nothing written.

    Message thread only, apart from the parameter callback.
*/
class FXComboBox : public juce::ComboBox,
                   public juce::ComboBox::Listener,
                   public AnimationTimer,
                   public AudioParam::Listener,
                   public FadingComp
{
public:
    FXComboBox (Engine& engine, const juce::String& parameterId);
    ~FXComboBox() override;

    /** The widest item text in the box's font plus 29 pixels; 29 without items. */
    int getIdealWidth() const;

    /** The bound parameter; null when the id names no choice parameter. */
    ChoiceParam* getParameter() const noexcept { return parameter; }

    void comboBoxChanged (juce::ComboBox*) override;
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void advanceAnimation() override;
    void onAlphaChanged() override { repaint(); }

    /** Delivers a pending change from another thread now (tests). */
    void flushPendingChange() { follower.handleUpdateNowIfNeeded(); }

    std::string_view helpText;
    juce::Colour accentColour;
    juce::Font font;
    AnimatedValue hover;
    bool ignoreUiChanges = true;

private:
    struct Follower : juce::AsyncUpdater
    {
        explicit Follower (FXComboBox& b) : box (b) {}
        void handleAsyncUpdate() override { box.followParameter(); }
        FXComboBox& box;
    };

    void followParameter();

    Engine& engine;
    ChoiceParam* parameter = nullptr;
    std::unique_ptr<brc::Drawable> arrowIcon;
    bool updatingFromParameter = false;
    Follower follower { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXComboBox)
};
} // namespace brc
