#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"

namespace brc
{
class Engine;

/**
    The editor's message box: a title with an optional status icon at its right end, a message
    that the box grows or shrinks with, an OK button and, when asked for, a Cancel button. OK and
    Return run onConfirm (else onDismiss), Cancel runs onCancel (else onDismiss), Escape and a
    click outside run onDismiss. The editor keeps one and reuses it.

    Message thread only.
*/
class MessageDialog : public DialogBase
{
public:
    enum IconType
    {
        none = 0,
        success = 1,
        error = 2,
        warning = 3
    };

    MessageDialog (Engine& engine, int iconType);
    ~MessageDialog() override;

    float getDialogHeight() override;

    void setTitle (const juce::String& text);
    void setMessage (const juce::String& text);
    void setIconType (int type);
    void setCancelVisible (bool visible);

    int getIconType() const noexcept { return iconType; }
    const juce::Drawable* getIcon() const noexcept { return icon.get(); }

    /** The icon's square: 32 x 32 at the right end of the title row. */
    juce::Rectangle<float> getIconArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    Engine& engine;
    juce::Label titleLabel;
    juce::Label messageLabel;
    RoundedButton okButton;
    RoundedButton cancelButton;

private:
    void updateIcon();
    float messageBlockHeight();

    int iconType;
    std::unique_ptr<juce::Drawable> icon;
    bool cancelVisible = false;
};
} // namespace brc
