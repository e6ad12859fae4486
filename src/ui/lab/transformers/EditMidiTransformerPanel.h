#pragma once

#include "ui/lab/transformers/MidiTransformerSettings.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The floating card of the transformer dialog: a header (type icon, type name, close button)
    over the settings page of the edited transformer, chosen from its type. Sizes itself from the
    page's preferred size.

    The page always belongs to the configuration shown: a reverse transformer, which has no
    settings, gets the bare page bound to its own configuration (never the page of the
    transformer shown before).

    The close button sends the action "hide midi transformer dialog" and posts
    "CloseTransformerEditor" on the chord manager. Message thread only.
*/
class EditMidiTransformerPanel : public juce::Component,
                                 public juce::ActionBroadcaster
{
public:
    explicit EditMidiTransformerPanel (Engine& engine);
    ~EditMidiTransformerPanel() override;

    /** Shows the configuration's page; null only forgets the configuration. */
    void setTransformer (juce::ReferenceCountedObjectPtr<TransformerConfig> config);

    /** Width max(262, page width), height page height + 72, at (0, 0). */
    juce::Rectangle<int> getPreferredSize() const;

    TransformerConfig* getTransformer() const noexcept { return config.get(); }
    MidiTransformerSettings& getPage() const noexcept { return *page; }
    const juce::Label& getTypeName() const noexcept { return typeName; }
    RoundedButton& getCloseButton() noexcept { return closeButton; }
    bool hasIcon() const noexcept { return icon != nullptr; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Engine& engine;
    juce::ReferenceCountedObjectPtr<TransformerConfig> config;
    std::unique_ptr<juce::Drawable> icon;
    juce::Label typeName;
    RoundedButton closeButton;
    float iconInset = 0.0f;
    juce::Rectangle<int> iconCell;
    std::unique_ptr<MidiTransformerSettings> page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditMidiTransformerPanel)
};
} // namespace brc
