/*
 * Builds and runs one engine column, whose three engine pages and controls page are stacked in
 * nearly the same area while fadePages brings one of them forward. The page buttons change
 * showingControls directly, but a menu choice only writes the selected parameter. The parameter
 * callback sets an atomic flag, and handleAsyncUpdate then updates the header, menu and page from
 * the parameter's current value. The on parameter takes the same route and ends in a fade instead.
 * currentEngine is an index into enginePanels, so the order in which the panels are added matters.
 */
#include "ui/editor/sound/MultiEnginePanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/SimplerManager.h"
#include "ui/editor/EmptyPlaces.h"
#include "ui/editor/sound/FilterPanel.h"
#include "ui/editor/sound/SynthPanel.h"
#include "ui/sampler/ChromatSamplerPanel.h"
#include "ui/sampler/SimplerSamplerPanel.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MenuItems.h"

#include <algorithm>

namespace brc
{
namespace
{
constexpr int pageFadeMilliseconds = 100;

const char* const keysIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 256 256'><path fill='#000000' d='"
    "M32 40h192v176H32zM48 56v144h40v-56H76V56zM104 144v56h48v-56h-12V56h-24v88zM180 56v88h-12v56h40V56z'/></svg>";

const char* const barsIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 256 256'><path fill='#000000' d='"
    "M28 104h24v48H28zM78 64h24v128H78zM128 32h24v192h-24zM178 80h24v96h-24zM228 112h-4v32h4z'/></svg>";

const char* const waveCircleIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 256 256'>"
    "<circle cx='128' cy='128' r='104' fill='none' stroke='#000000' stroke-width='16'/>"
    "<path fill='none' stroke='#000000' stroke-width='16' stroke-linecap='round' d='M56 128c24-56 48-56 72 0s48 56 72 0'/></svg>";

struct MenuIcon
{
    const char* name;
    const char* svg;
    int size;
    float offsetX, offsetY;
};

// Names are compared with the parameter's choices after their spaces are removed. A choice without
// an entry here gets no menu item.
const MenuIcon menuIcons[] = {
    { "Instruments", keysIcon, 18, 1.5f, 0.0f },
    { "Sampler", barsIcon, 22, 0.0f, 0.0f },
    { "Synth", waveCircleIcon, 22, 0.0f, -0.5f },
};

void styleTabButton (RoundedButton& b, juce::Colour colour)
{
    b.setClickingTogglesState (true);
    // The shared group id makes the two page buttons exclusive. A radio group only reaches buttons
    // under the same parent, so a second column using this id keeps its own state.
    b.setRadioGroupId (10293847);
    b.buttonStyle = 11;
    b.pillShape = true;
    b.mainColour = colour.withAlpha (1.0f);
    b.secondColour = Palette::textDim;
    b.setPadding (8.0f, 0.0f);
    b.font = getFont (26);
}
} // namespace

EngineColumnIds EngineColumnIds::forEngine (int engineIndex)
{
    // Any index other than 0 selects engine B: 0 gives "Synth-Engines1", while 1 gives
    // "Synth-Engines2".
    const bool a = engineIndex == 0;
    const juce::String n = a ? "1" : "2";
    EngineColumnIds ids;
    ids.instrumentEditorKey = a ? "Synth-Engines-EnginesA" : "Synth-Engines-EnginesB";
    ids.samplerStateId = a ? "SIMPLERA" : "SIMPLERB";
    ids.engines = "Synth-Engines" + n;
    ids.sampler = "Synth-Sampler" + n;
    ids.oscillator = "Synth-AnalogOscillator" + n;
    ids.eq = "Synth-Eq" + n;
    ids.filter = "Synth-AnalogFilter" + n;
    ids.ampEnvelope = a ? "Synth-ADSR1" : "Synth-ADSR4";
    ids.filterEnvelope = a ? "Synth-ADSR2" : "Synth-ADSR5";
    ids.pitchEnvelope = a ? "Synth-ADSR3" : "Synth-ADSR6";
    ids.multiSampler = "Synth-MultiSampler" + n;
    ids.simplerManager = a ? "Simpler-A" : "Simpler-B";
    ids.instrumentManager = a ? "Instrument-A" : "Instrument-B";
    return ids;
}

MultiEnginePanel::MultiEnginePanel (Engine& e, EditorInterface& ed, juce::Colour c, const EngineColumnIds& columnIds)
    : InnerPanel (e, ed, "Multi engine panel", c),
      ids (columnIds),
      engineButton (e, "Engine"),
      controlsButton (e, "Controls"),
      menuLook (&e.getPropertyStorage()),
      animator (juce::Desktop::getInstance().getAnimator())
{
    // The filter and envelopes page, and the panels of the three engine types.
    controlsPanel = std::make_unique<ControlsPanel> (*this, ids.filter, ids.ampEnvelope, ids.filterEnvelope, ids.pitchEnvelope);
    // When a manager is absent, an EmptyPlace takes the slot. Without it the later panels would
    // move down one index and the selected type would show the wrong page.
    if (auto* instruments = engine.getInstrumentManager (ids.instrumentManager))
        addEnginePanel (std::make_unique<ChromatSamplerPanel> (engine, editor, *instruments, colour, ids.instrumentEditorKey, ids.multiSampler));
    else
        addEnginePanel (std::make_unique<EmptyPlace> ("ChromatSamplerPanel"));
    if (auto* simpler = engine.getSimplerManager (ids.simplerManager))
        addEnginePanel (std::make_unique<SimplerSamplerPanel> (engine, editor, *simpler, colour, ids.samplerStateId.toString(), ids.sampler,
                                                               ids.engines));
    else
        addEnginePanel (std::make_unique<EmptyPlace> ("SimplerSamplerPanel"));
    addEnginePanel (std::make_unique<SynthPanel> (engine, editor, colour, ids.oscillator, ids.engines));

    for (auto* b : { &engineButton, &controlsButton })
    {
        styleTabButton (*b, colour);
        addFadingComp (b);
        addAndMakeVisible (*b);
    }
    // Both handlers are set before the toggle below sends its notification, and fadePages needs
    // the controls panel and engine panels, which exist by this point.
    engineButton.onClick = [this] { showingControls = false; fadePages(); };
    controlsButton.onClick = [this] { showingControls = true; fadePages(); };
    engineButton.setToggleStateInstantly (true, juce::sendNotification);

    addChildComponent (*controlsPanel);
    // The controls page's fading children join this column's own list, so the column's fade covers
    // them. The engine panels are not added here, because followOnState fades each one as a
    // container of its own.
    if (auto* fading = dynamic_cast<FadingCompContainer*> (controlsPanel.get()))
        for (auto* child : fading->getFadingChildren())
            addFadingComp (child);

    // A missing parameter or one of another type leaves a null pointer here, so later uses depend
    // on a check or on a pending flag that is only set for a non-null parameter.
    onParameter = dynamic_cast<BoolParam*> (engine.getParam (ids.engines + "-On"));
    selectedParameter = dynamic_cast<ChoiceParam*> (engine.getParam (ids.engines + "-Selected"));
    if (onParameter != nullptr)
        onParameter->addListener (this);
    if (selectedParameter != nullptr)
        selectedParameter->addListener (this);

    header = std::make_unique<ModuleOnParamComponent> (engine, onParameter, selectedParameter, colour);
    header->addListener (this);
    header->powerButton.helpText = "Turn the engine on or off";
    if (header->labelButton != nullptr)
        header->labelButton->setHelpText ("Swap this engine for another");
    addAndMakeVisible (*header);

    const int stored = selectedParameter != nullptr ? selectedParameter->getIndex() : 0;
    // The unsigned cast lets one min handle both ends. With three panels, index 3 becomes 2, and
    // -1 turns into a huge number that also becomes 2.
    currentEngine = std::min (enginePanels.size() - 1, (size_t) (unsigned int) stored);

    menuLook.setHighlightedTextColour (colour);
    engineMenu.setLookAndFeel (&menuLook);

    // The first page is set without animation, and toFront (false) avoids taking the keyboard
    // focus while the column is being built.
    for (size_t i = 0; i < enginePanels.size(); ++i)
    {
        enginePanels[i]->setVisible (i == currentEngine && ! showingControls);
        if (enginePanels[i]->isVisible())
            enginePanels[i]->toFront (false);
    }
    controlsPanel->setVisible (showingControls);
    if (showingControls)
        controlsPanel->toFront (false);
    repaint();
}

MultiEnginePanel::~MultiEnginePanel()
{
    // Drops a queued update first, so that it cannot run on a half-destroyed column. The menu then
    // lets go of menuLook, and the pages are deleted while this object is still whole, since the
    // controls panel was constructed with a reference to it.
    cancelPendingUpdate();
    engineMenu.setLookAndFeel (nullptr);
    stopListeningToAllParams();
    header->removeListener (this);
    controlsPanel = nullptr;
    enginePanels.clear();
}

// Appends a panel as a hidden child, and its position becomes its engine index. Moving the
// unique_ptr transfers ownership but leaves the component at the same address, so the child link
// stays valid.
void MultiEnginePanel::addEnginePanel (std::unique_ptr<juce::Component> panel)
{
    addChildComponent (*panel);
    panel->setVisible (false);
    enginePanels.push_back (std::move (panel));
}

// Expects currentEngine and showingControls to be set beforehand, then fades every page towards
// that state. Fading out also makes a page invisible, so it stops taking mouse clicks.
void MultiEnginePanel::fadePages()
{
    for (size_t i = 0; i < enginePanels.size(); ++i)
    {
        auto* panel = enginePanels[i].get();
        if (i == currentEngine && ! showingControls)
        {
            animator.fadeIn (panel, pageFadeMilliseconds);
            panel->toFront (true);
        }
        else
        {
            animator.fadeOut (panel, pageFadeMilliseconds);
        }
    }

    if (showingControls)
    {
        animator.fadeIn (controlsPanel.get(), pageFadeMilliseconds);
        controlsPanel->toFront (true);
    }
    else
    {
        animator.fadeOut (controlsPanel.get(), pageFadeMilliseconds);
    }
    repaint();
}

void MultiEnginePanel::buildEngineMenu()
{
    engineMenu.clear();

    // The heading names the menu and is not a choice.
    juce::PopupMenu::Item heading ("Select Engine");
    heading.itemID = headingItemId;
    heading.isEnabled = false;
    heading.customComponent = new SectionHeaderComponent ("Select Engine", Palette::textDim);
    engineMenu.addItem (heading);

    if (selectedParameter == nullptr)
        return;

    const auto& choices = selectedParameter->getChoices();
    for (int i = 0; i < choices.size(); ++i)
    {
        const auto name = choices[i].removeCharacters (" ");
        const auto* icon = std::find_if (std::begin (menuIcons), std::end (menuIcons),
                                         [&] (const MenuIcon& m) { return name == m.name; });
        if (icon == std::end (menuIcons))
            continue;

        auto drawable = juce::Drawable::createFromImageData (icon->svg, std::strlen (icon->svg));
        auto item = std::make_unique<AdjustableIconItem> (drawable.get(), name, 18.0f, icon->size, 0,
                                                          (int) icon->offsetX, (int) icon->offsetY);
        // The constructor above takes whole numbers, so 1.5 arrives as 1 and -0.5 as 0. Setting
        // the fields afterwards restores the exact offsets.
        item->iconOffsetX = icon->offsetX;
        item->iconOffsetY = icon->offsetY;
        const bool ticked = (size_t) i == currentEngine;
        item->useCustomColour = ticked;
        item->customColour = colour;

        juce::PopupMenu::Item entry (name);
        // The id comes from the choice index, not the menu position, so a skipped choice does not
        // shift the ids after it. Adding 1 keeps 0 free for a dismissed menu.
        entry.itemID = i + 1;
        entry.isTicked = ticked;
        entry.customComponent = item.release();
        engineMenu.addItem (entry);
    }
}

void MultiEnginePanel::labelClicked()
{
    buildEngineMenu();

    auto area = header->getScreenBounds();
    // Shifts the menu's anchor by 5 percent of the header's size, left and down. A header of 200
    // by 40 moves it 10 pixels left and 2 down.
    area = area.translated ((int) (-0.05 * area.getWidth()), (int) (0.05 * area.getHeight()));
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (header.get())
                       .withTargetScreenArea (area)
                       .withMaximumNumColumns (1)
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // The menu answers later, when the column may already be gone. The safe pointer becomes null
    // in that case and the result is dropped.
    juce::Component::SafePointer<MultiEnginePanel> safe (this);
    engineMenu.showMenuAsync (options, [safe] (int result)
    {
        if (safe != nullptr)
            safe->chooseEngine (result);
    });
}

void MultiEnginePanel::chooseEngine (int resultId)
{
    if (selectedParameter == nullptr || resultId < 1 || resultId > selectedParameter->getChoices().size())
        return;

    // A new transaction keeps this choice from merging with earlier edits into one undo step. Id 3
    // stores the value 2, and the page is not changed here but in followSelection, once the
    // parameter reports the change.
    if (auto* undo = selectedParameter->getUndoManager())
        undo->beginNewTransaction ("Select Engine");
    selectedParameter->beginChangeGesture();
    selectedParameter->setValueAndStore ((float) (resultId - 1), ParamChangeSource::control);
    selectedParameter->endChangeGesture();
}

void MultiEnginePanel::audioParamChanged (const juce::String& parameterID, int, float, int source)
{
    if (selectedParameter != nullptr && parameterID == selectedParameter->getParameterID())
    {
        selectionPending = true;
    }
    else if (onParameter != nullptr && parameterID == onParameter->getParameterID())
    {
        // Stored before the pending flag, so that whoever sees the flag also sees how this change
        // should be shown.
        onStateAnimated = source != ParamChangeSource::presetBinding;
        onStatePending = true;
    }
    else
    {
        return;
    }

    // On the message thread the change is followed at once. Other threads must not touch
    // components, so they only queue an update.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void MultiEnginePanel::handleAsyncUpdate()
{
    // Exchange clears the flag as it reads it, so several changes before one update are followed
    // once. An update left in the queue after a direct call finds both flags clear and does
    // nothing.
    if (selectionPending.exchange (false))
        followSelection();
    if (onStatePending.exchange (false))
        followOnState (onStateAnimated);
}

void MultiEnginePanel::followSelection()
{
    const int index = selectedParameter->getIndex();
    header->labelButton->setButtonText (selectedParameter->getChoices()[index]);
    // The header's width depends on its label text, so a new name needs a new layout.
    resized();

    currentEngine = std::min (enginePanels.size() - 1, (size_t) (unsigned int) index);

    // The menu's items follow the new type: item k (0 the heading) ticked when it is the type.
    size_t k = 0;
    for (juce::PopupMenu::MenuItemIterator it (engineMenu); it.next(); ++k)
    {
        auto& item = it.getItem();
        item.isTicked = k == currentEngine + 1;
        if (auto* icon = dynamic_cast<AdjustableIconItem*> (item.customComponent.get()))
            icon->useCustomColour = item.isTicked;
    }

    showingControls = false;
    fadePages();
    // Sent without a notification because the page change has already been started above.
    engineButton.setToggleState (true, juce::dontSendNotification);
}

void MultiEnginePanel::followOnState (bool animate)
{
    // The fade runs opposite to the state: on fades the effect out, off fades it in. The engine
    // panels that are fading containers follow along, hidden ones included, so a later page change
    // shows the right state.
    const bool isOn = onParameter->get() > 0.5f;
    for (auto& panel : enginePanels)
        if (auto* fading = dynamic_cast<FadingCompContainer*> (panel.get()))
            isOn ? fading->fadeOut (animate) : fading->fadeIn (animate);
    isOn ? fadeOut (animate) : fadeIn (animate);
}

void MultiEnginePanel::paint (juce::Graphics& g)
{
    if (! isNested)
    {
        g.setColour (Palette::background);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    }
}

void MultiEnginePanel::resized()
{
    juce::FlexBox row;
    const auto labelWidth = header->labelButton != nullptr ? PowerNameHeader::getLabelWidth (*header->labelButton) : 36;
    // The header gets its label's width plus 24, or 60 in total without a label button. The empty
    // flexible item after it takes up the spare width and pushes the page buttons to the right
    // edge.
    row.items.add (juce::FlexItem (*header).withWidth ((float) (labelWidth + 24)));
    row.items.add (juce::FlexItem().withFlex (1.0f));
    row.items.add (juce::FlexItem (engineButton).withWidth ((float) engineButton.getIdealWidth()));
    row.items.add (juce::FlexItem (controlsButton).withWidth ((float) controlsButton.getIdealWidth()));
    row.performLayout (juce::Rectangle<int> (12, 8, std::max (0, getWidth() - 24), 24));

    // The button row ends at y 32, where the engine pages begin, while the controls page starts 8
    // pixels lower. At a height of 300 they are 268 and 260 tall, and the max calls stop a tiny
    // column from giving negative heights.
    for (auto& panel : enginePanels)
        panel->setBounds (0, 32, getWidth(), std::max (0, getHeight() - 32));
    controlsPanel->setBounds (0, 40, getWidth(), std::max (0, getHeight() - 40));
}
} // namespace brc
