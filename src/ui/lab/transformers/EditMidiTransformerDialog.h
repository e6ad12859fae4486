#pragma once

#include "core/Message.h"
#include "ui/lab/transformers/EditMidiTransformerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class PaletteBlackKey;
/**
    The overlay in which the transformer of a black palette key is edited. It covers the main
    window, draws nothing of its own but the connector, and holds the edit panel, placed as a
    card above the edited key and linked to it by a line and a ring revealed downwards.

    Opening: a key asks for it with editTransformer (its transformer's index in the chord
    manager's configuration list and its type), or by posting "EditingTransformer" with the
    key's "pitch" on the chord manager. Closing: the panel's close button, or a press outside
    the panel, sends "hide midi transformer dialog" and posts "CloseTransformerEditor"; the
    panel then fades out. The dialog re-sends the panel's action messages, so its owner listens
    to the dialog alone.

    Presses on the palette keyboard beneath the dialog go through to the keyboard's keys.

    Where the keys are is asked of keyBoundsForPitch (bounds in the dialog's coordinates, empty
    when there is no such key); without it the panel keeps its place and only takes its size.

    Message thread only.
*/
class EditMidiTransformerDialog : public juce::Component,
                                  public juce::ActionBroadcaster,
                                  private MessageListener,
                                  private juce::ActionListener,
                                  private juce::Timer
{
public:
    explicit EditMidiTransformerDialog (Engine& engine);
    ~EditMidiTransformerDialog() override;

    /** The entry point of a transformer key: edits the configuration at that index of the
        configuration list when it has that type, else the first configuration of the type.
        False (nothing changes) when there is none. */
    bool editTransformer (int configIndex, int type);

    /** Shows the configuration in the panel, places the panel above its key and starts the
        connector's reveal 200 ms later. */
    void setEditedTransformer (juce::ReferenceCountedObjectPtr<TransformerConfig> config);

    TransformerConfig* getEditedTransformer() const noexcept { return edited.get(); }
    EditMidiTransformerPanel& getPanel() noexcept { return panel; }
    const juce::Path& getConnector() const noexcept { return connector; }
    float getRevealProgress() const noexcept { return progress; }

    /** Places the panel above the edited key (animated over 200 ms, or at once). */
    void positionPanel (bool animate);
    void updateConnectorPath();

    std::function<juce::Rectangle<int> (int pitch)> keyBoundsForPitch;

    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The palette keyboard's component under a point of the dialog (the dialog left out), or
        null: presses there go through to the keys, so the keyboard stays playable and another
        transformer key can be chosen while the card is open. */
    juce::Component* keyboardComponentAt (juce::Point<int> position);
    void visibilityChanged() override;

    /** Escape closes the editor, as a press outside the card does. */
    bool keyPressed (const juce::KeyPress&) override;
    bool hitTest (int x, int y) override;

    /** Runs one tick of the reveal (tests). */
    void tickReveal() { timerCallback(); }

private:
    void messageReceived (const Message&) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;
    juce::Rectangle<int> keyArea() const;
    void showTransformer (juce::ReferenceCountedObjectPtr<TransformerConfig> config, int keyPitch);
    void postClose();
    void switchToKey (PaletteBlackKey& key);

    Engine& engine;
    juce::ReferenceCountedObjectPtr<TransformerConfig> edited;
    juce::Component::SafePointer<juce::Component> pressedThrough;
    juce::Component::SafePointer<juce::Component> hoveredThrough;   // the key the pointer is over
    void hoverKey (juce::Component* key, const juce::MouseEvent& event);
    int editedKeyPitch = -1; ///< the key the card stands above
    EditMidiTransformerPanel panel;
    juce::Path connector;
    bool revealing = false;
    float progress = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (EditMidiTransformerDialog)
};
} // namespace brc
