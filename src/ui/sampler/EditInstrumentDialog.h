#pragma once

#include "library/instruments/Instrument.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <functional>

namespace brc
{
class Engine;
class InstrumentManager;

/**
    Edits the name, the two tags and the description of one instrument. "Save" checks the name
    with the instrument name check (a refused name shows "Invalid Name" and keeps the dialog)
    and hands the values to onSave, then onClose; the dialog changes nothing by itself. "Cancel"
    and a click outside run onClose.

    Message thread only.
*/
class EditInstrumentDialog : public DialogBase
{
public:
    struct Result
    {
        juce::String name, primaryTag, secondaryTag, description;
    };

    EditInstrumentDialog (Engine& engine, InstrumentManager& manager, Instrument::Ptr instrument);
    ~EditInstrumentDialog() override;

    void trySave();

    float getDialogHeight() override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void (const Result&)> onSave;

    Engine& engine;
    InstrumentManager& manager;
    Instrument::Ptr instrument;

    juce::Label titleLabel, nameLabel;
    juce::TextEditor nameEditor;
    juce::Label primaryTagLabel;
    juce::ComboBox primaryTagBox;
    juce::Label secondaryTagLabel;
    juce::ComboBox secondaryTagBox;
    juce::Label descriptionLabel;
    juce::TextEditor descriptionEditor;
    RoundedButton cancelButton, saveButton;
    MinimalComboBoxLAF comboLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditInstrumentDialog)
};
} // namespace brc
