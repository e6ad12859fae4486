/*
 * Draws and runs one row of the preset list. update() gives the row its preset and state, also
 * when the row is reused for another preset, so what depends on the preset is set again there. The
 * two buttons act on the managers, a popup click opens the menu, and other clicks pass to the
 * parent. Messages from the audio preview manager, matched by uuid, keep the play button and
 * waveform in step with what is playing. Two animated values, one for the hover highlight and one
 * for the swap of number and play button, share a single timer.
 */
#include "ui/browser/PresetListBoxComponent.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
PresetListBoxComponent::PresetListBoxComponent (Engine& e) :
    engine (e),
    playButton (e, {}),
    favouriteButton (e, {}),
    waveform (e),
    menuLook (&e.getPropertyStorage()),
    animator (juce::Desktop::getInstance().getAnimator())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Neither the row nor a click on it takes the keyboard focus, so the list box can keep it and
    // go on handling the arrow keys.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    titleLabel.setJustificationType (juce::Justification::bottomLeft);
    titleLabel.setFont (getFont (10, true));
    titleLabel.setBorderSize ({});
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    // Added without being made visible: paint() draws the name, and the label appears only during
    // a rename.
    addChildComponent (titleLabel);

    playIcon = createBrowserDrawable (BrowserIcon::play);
    pauseIcon = createBrowserDrawable (BrowserIcon::pause);
    starOn = createBrowserDrawable (BrowserIcon::starFilled);
    starOff = createBrowserDrawable (BrowserIcon::starOutline);
    loadedMark = createBrowserIcon (BrowserIcon::loadedMark, Palette::accent);

    playButton.buttonStyle = 12;
    playButton.mainColour = playButton.secondColour = Palette::text;
    playButton.offContentColour = playButton.onContentColour = Palette::text; // style 12's pair
    playButton.setClickingTogglesState (true);
    playButton.pillShape = true;
    // The buttons get raw pointers; the row keeps ownership of the drawables.
    playButton.setIcons (pauseIcon.get(), 7, playIcon.get(), 6);
    playButton.setPadding (2, 2);
    // Lets the row see the mouse entering, leaving and pressing the button, so hovering covers the
    // child as well. mouseDown therefore has to sort out presses meant for the buttons.
    playButton.addMouseListener (this, false);
    playButton.setAlpha (0.0f);
    addAndMakeVisible (playButton);

    waveform.addMouseListener (this, false);
    waveform.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (waveform);

    favouriteButton.buttonStyle = 12;
    favouriteButton.mainColour = Palette::accent;
    favouriteButton.secondColour = Palette::accent;
    favouriteButton.offContentColour = favouriteButton.onContentColour = Palette::accent;
    favouriteButton.setClickingTogglesState (true);
    favouriteButton.setIcons (starOn.get(), 5, starOff.get(), 5);
    favouriteButton.setPadding (0, 0);
    favouriteButton.pillShape = true;
    favouriteButton.addMouseListener (this, false);
    favouriteButton.setAlpha (0.0f);
    addAndMakeVisible (favouriteButton);
    favouriteButton.onClick = [this] { favouriteClicked(); };

    menu.setLookAndFeel (&menuLook);
    hoverAnimation.duration = playFade.duration = 0.1f;
    hoverAnimation.rising = playFade.rising = false;

    engine.getAudioPreviewManager().addListener (this, true);
}

PresetListBoxComponent::~PresetListBoxComponent()
{
    stopTimer();
    engine.getAudioPreviewManager().removeListener (this);
    // menuLook is declared after menu and so destroyed before it; the menu must let go of it
    // first.
    menu.setLookAndFeel (nullptr);
}

bool PresetListBoxComponent::isPreviewAvailable() const
{
    return waveform.getPreview() != nullptr && ! waveform.getDisplayValues().isEmpty();
}

void PresetListBoxComponent::update (Preset::Ptr newPreset, juce::Image image, bool isSelected, bool isPreviewPlaying, int n)
{
    if (newPreset == nullptr)
        return;

    // The list also refreshes a row for a mere change of selection. Comparing the records tells
    // that case apart, so a waveform that is running is not reset by it.
    const bool samePreset = preset == newPreset;
    preset = newPreset;
    number = n;
    previewPlaying = isPreviewPlaying;

    // Sent without notification, because a notified toggle counts as a click in JUCE and would run
    // favouriteClicked.
    favouriteButton.setToggleState (preset->isFavorite(), juce::dontSendNotification);
    const bool showStar = preset->isFavorite() || isMouseOverRow();
    favouriteButton.setVisible (showStar);
    favouriteButton.setAlpha (showStar ? 1.0f : 0.0f);

    selected = isSelected;
    titleLabel.setText (preset->getName(), juce::dontSendNotification);
    titleLabel.onTextChange = [this] { commitRename (titleLabel.getText()); };
    packImage = image;

    if (! samePreset)
        waveform.reset();

    // Has to come before the isPreviewAvailable() checks below, which read the preview back from
    // the waveform.
    waveform.setPreview (preset->preview, true);
    playButton.setToggleState (previewPlaying, juce::dontSendNotification);

    if (isPreviewAvailable() && (previewPlaying || isMouseOverRow()))
    {
        // A refreshed row takes its final look at once instead of fading, since it may just have
        // been given another preset.
        playFade.snap (true);
        playButton.setAlpha (1.0f);
        playButton.setVisible (true);
        playButton.onClick = [this] { previewClicked(); };
    }
    else
    {
        playFade.snap (false);
        playButton.setAlpha (0.0f);
        playButton.setVisible (false);

        // The button is hidden but stays wired, because a later mouseEnter shows it without going
        // through update().
        if (isPreviewAvailable())
            playButton.onClick = [this] { previewClicked(); };
        else
            playButton.onClick = nullptr;
    }

    // The menu's actions hold the preset they were built for, and the ticked tag depends on it, so
    // both menus are built again on each update.
    buildMenu();
    repaint();
}

void PresetListBoxComponent::resized()
{
    const auto area = getLocalBounds().reduced (16, 12);
    numberCell = juce::Rectangle<float> (32.0f, 32.0f).withCentre ({ (float) area.getX() + 16.0f, (float) area.getCentreY() });

    // Columns 32, 54, 1fr, 260, 140, 32, 32 with 16-pixel gaps.
    const int fixed = 32 + 54 + 260 + 140 + 32 + 32 + 6 * 16;
    // The name column takes what the fixed 646 pixels leave. A row 1000 wide has 968 inside its
    // margins, so the name gets 322; from 678 downwards it gets 0 and the other columns keep their
    // widths.
    const int flexible = juce::jmax (0, area.getWidth() - fixed);
    int x = area.getX();
    // Each call moves x on by the width plus the gap, so the calls below must stay in order from
    // left to right. At the left margin of 16 the first column spans 16 to 48 and the second
    // starts at 64.
    auto column = [&] (int width) { auto r = juce::Rectangle<int> (x, area.getY(), width, area.getHeight()); x += width + 16; return r.toFloat(); };

    auto playCell = column (32);
    auto imageCell = column (54);
    nameCell = column (flexible);
    auto waveCell = column (260);
    tagCell = column (140);
    auto starCell = column (32);
    auto markColumn = column (32);

    numberCell = juce::Rectangle<float> (32.0f, 32.0f).withCentre (playCell.getCentre());
    // Centred on the cell rather than fitted into it: in a row 70 high the cell is only 46 high,
    // and the picture spans 8 to 62.
    imageRect = juce::Rectangle<float> (54.0f, 54.0f).withCentre (imageCell.getCentre());
    markCell = juce::Rectangle<float> (32.0f, 32.0f).withCentre (markColumn.getCentre());

    playButton.setBounds (numberCell.toNearestInt());
    favouriteButton.setBounds (juce::Rectangle<float> (32.0f, 32.0f).withCentre (starCell.getCentre()).toNearestInt());
    waveform.setBounds (waveCell.withTrimmedLeft (12).withTrimmedRight (24).toNearestInt());
    titleLabel.setBounds (nameCell.withHeight (nameCell.getHeight() / 2.0f).toNearestInt());
}

void PresetListBoxComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.1f * hoverAnimation.position));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    auto numberFont = getFont (19, true).withHeight (26.4f);
    g.setFont (numberFont);
    // The number shares its cell with the play button and fades against it: at a playFade position
    // of 0.25 the number keeps 75% of its opacity while the button has 25%.
    g.setColour ((selected ? Palette::accent : Palette::textDim).withMultipliedAlpha (1.0f - playFade.position));
    g.drawText (juce::String (number), numberCell, juce::Justification::centred, false);

    // Skipped during a rename, as the label's editor covers the same place and the old name would
    // show through its transparent background.
    if (preset != nullptr && ! titleLabel.isBeingEdited())
    {
        g.setFont (getFont (23));
        g.setColour (selected ? Palette::accent : Palette::text);
        g.drawText (preset->getName(), nameCell.withHeight (nameCell.getHeight() / 2.0f), juce::Justification::bottomLeft, false);
    }

    if (preset != nullptr)
    {
        g.setFont (getFont (25));
        g.setColour (Palette::textDim);
        g.drawText (preset->getPack(), nameCell.withTrimmedTop (nameCell.getHeight() / 2.0f), juce::Justification::topLeft, true);
        g.drawText (preset->getTag(), tagCell, juce::Justification::centredLeft, true);
    }

    if (selected && loadedMark != nullptr && *loadedMark)
        loadedMark->get()->drawWithin (g, markCell.reduced (4.0f), juce::RectanglePlacement::centred, 1.0f);

    if (packImage.isValid())
    {
        // Restores the state at the end of the block, so the rounded clip applies to the picture
        // alone.
        juce::Graphics::ScopedSaveState s (g);
        juce::Path clip;
        clip.addRoundedRectangle (imageRect, 8.0f);
        g.reduceClipRegion (clip);
        // Images are drawn with the opacity of the current colour; an opaque one keeps the picture
        // from taking over an earlier alpha.
        g.setColour (juce::Colours::white);
        g.drawImage (packImage, imageRect, juce::RectanglePlacement::stretchToFit);
    }
}

bool PresetListBoxComponent::isMouseOverRow() const
{
    // True also while the pointer is over a child such as a button, which is what the hover logic
    // relies on.
    return isMouseOver (true);
}

void PresetListBoxComponent::mouseEnter (const juce::MouseEvent&)
{
    // Moving from the row to a button and back brings further enter events; only the first one
    // starts the fades.
    if (hovered)
        return;

    if (hoverAnimation.isResting() || (hoverAnimation.position == 0.0f && ! hoverAnimation.rising))
    {
        hoverAnimation.restart (true);
        startAnimationTimer (50);
    }

    if (isPreviewAvailable())
        showPlayButton();

    favouriteButton.setVisible (true);
    animator.fadeIn (&favouriteButton, 100);
    hovered = true;
}

void PresetListBoxComponent::mouseExit (const juce::MouseEvent&)
{
    // Leaving the row for one of its own children is not an exit, and a play button that is held
    // down must not fade away under the press.
    if (playButton.isMouseButtonDown() || isMouseOverRow())
        return;

    // The highlight falls from full strength even if the pointer left while it was still rising.
    hoverAnimation.position = 1.0f;
    hoverAnimation.rising = false;
    startAnimationTimer (50);

    if (! previewPlaying)
        hidePlayButton();

    // A favourite keeps its star. For other presets fadeOut also makes the button invisible, which
    // is why mouseEnter turns visibility on again.
    if (! favouriteButton.getToggleState())
        animator.fadeOut (&favouriteButton, 100);

    hovered = false;
}

void PresetListBoxComponent::showPlayButton()
{
    // Already fully shown, for example when the pointer enters a row whose preview is playing: no
    // new fade is started, so the button does not flicker.
    if (playFade.position == 1.0f)
    {
        playFade.rising = true;
        playButton.setAlpha (1.0f);
        playButton.setVisible (true);
        return;
    }

    playFade.restart (true);
    playButton.setVisible (true);
    startAnimationTimer (50);
}

void PresetListBoxComponent::hidePlayButton()
{
    if (playFade.position == 0.0f)
    {
        playFade.rising = false;
        playButton.setAlpha (0.0f);
        return;
    }

    playFade.restart (false);
    startAnimationTimer (50);
}

void PresetListBoxComponent::advanceAnimation()
{
    // Read before advancing, so the tick on which the highlight reaches its end still counts as
    // moving and repaints. The timer stops on the next tick, and only if playFade is at rest too.
    const bool hoverMoving = ! hoverAnimation.isResting();

    if (hoverMoving)
        hoverAnimation.advance (deltaSeconds);

    if (playFade.isResting())
    {
        if (! hoverMoving)
            stopTimer();

        repaint();
        return;
    }

    playFade.advance (deltaSeconds);
    // Alpha is set after the advance, so the last tick of a fade leaves the button at its end
    // value.
    playButton.setAlpha (playFade.position);
    repaint();
}

void PresetListBoxComponent::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the buttons arrive here through the mouse listener; without this check, using the
    // star or the play button would also select the row and load its preset.
    if (favouriteButton.isMouseButtonDown() || playButton.isMouseButtonDown())
        return;

    // isPopupMenu() already includes ctrl-click on macOS; the second test gives the same gesture
    // on other platforms.
    if (e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown()))
    {
        // The menu answers later, when the list may have deleted this row; the safe pointer is
        // null then and the result is dropped.
        juce::Component::SafePointer<PresetListBoxComponent> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                                juce::Rectangle<int> {}.withPosition (juce::Desktop::getMousePosition())),
                            [self] (int result) { if (self != nullptr) self->handleMenuResult (result); });
        return;
    }

    auto& previews = engine.getAudioPreviewManager();

    // Stops whichever preview is current, not just this row's, before the click can load a preset.
    if (previews.getCurrentPreview() != nullptr)
        previews.stopPreview();

    // JUCE does not pass a press from a child to its parent, so it is forwarded here, with its
    // position converted. The list's own row holder then makes the selection, which leads to the
    // model's selectedRowsChanged.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void PresetListBoxComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (preset != nullptr && engine.getAudioPreviewManager().isPreviewOf (preset->getUuidString()))
    {
        engine.getAudioPreviewManager().stopPreviewOf (preset->getUuidString());
        waveform.reset();
    }

    engine.getPresetManager().sendActionMessage ("hide preset browser");
}

void PresetListBoxComponent::favouriteClicked()
{
    if (preset == nullptr)
        return;

    // The click has already toggled the button, so this is the wanted state. The manager is called
    // only when it differs from the preset's.
    const bool state = favouriteButton.getToggleState();

    if (state != preset->isFavorite())
        engine.getPresetManager().setPresetFavorite (preset, state);
}

void PresetListBoxComponent::previewClicked()
{
    if (preset == nullptr)
        return;

    auto& previews = engine.getAudioPreviewManager();

    // The manager decides between stop and start, not the toggle state, which the click has just
    // flipped.
    if (previews.isPreviewOf (preset->getUuidString()))
    {
        previewPlaying = false;
        previews.stopPreviewOf (preset->getUuidString());
    }
    else
    {
        previewPlaying = true;
        playFade.snap (true);
        playButton.setAlpha (1.0f);
        playButton.setVisible (true);
        previews.playPresetPreview (preset, 1.0f);
        waveform.start();
    }

    repaint();
}

void PresetListBoxComponent::messageReceived (const Message& message)
{
    // Every listening row may hear about any preset's preview; only the row showing that preset
    // reacts.
    if (preset == nullptr || message.tree.getProperty (ids::messageValue).toString() != preset->getUuidString())
        return;

    if (message.is ("PresetPreviewStart"))
    {
        previewPlaying = true;
        // With a notification this would count as a click and run previewClicked, which would stop
        // the preview that has just started.
        playButton.setToggleState (true, juce::dontSendNotification);
        waveform.start();
        showPlayButton();
    }
    else if (message.is ("PresetPreviewStop"))
    {
        previewPlaying = false;
        playButton.setToggleState (false, juce::dontSendNotification);
        waveform.reset();

        // Under the pointer the button stays, now ready to play again; elsewhere the number fades
        // back in.
        if (! isMouseOverRow())
            hidePlayButton();

        repaint();
    }
}

bool PresetListBoxComponent::isEditable() const
{
    return preset != nullptr
        && (preset->isUserPreset() || (bool) engine.getPropertyStorage().getValue (PropertyStorage::soundDesignEnabled, false));
}

void PresetListBoxComponent::buildMenu()
{
    menu.clear();
    tagMenu.clear();

    if (preset == nullptr)
        return;

    auto& presets = engine.getPresetManager();
    juce::StringArray tags;

    for (const auto& t : presets.getAllTags())
        tags.add (t);

    tags.sortNatural();
    // The actions capture this reference rather than the row, so they keep the record alive and
    // still mean this preset when the row has since been given another one.
    Preset::Ptr target = preset;

    for (const auto& tag : tags)
        tagMenu.addItem (tag, true, tag == preset->getTag(), [&presets, target, tag]
                         {
                             juce::Logger::writeToLog ("Updating Tag for preset: " + target->getName());
                             presets.setPresetTag (target, tag);
                         });

    tagMenu.addSeparator();
    tagMenu.addItem ("Create new tag", [&eng = engine, &presets, target]
                     {
                         setPresetForNewTag (eng, target);
                         presets.sendActionMessage ("PresetListBoxComponent::showNewTagDialog");
                     });

    if (! isEditable())
    {
        // This entry shares id 1 with the rename entry; handleMenuResult checks isEditable()
        // first, so choosing it does nothing.
        menu.addItem (1, "No choice for this factory item");
        return;
    }

    menu.addItem (1, "Rename Preset", true, false, createBrowserDrawable (BrowserIcon::pencil));
    menu.addItem (2, "Delete Preset", true, false, createBrowserDrawable (BrowserIcon::trash));
    // addSubMenu takes a copy, so tagMenu has to be complete by now.
    menu.addSubMenu ("Edit Tag", tagMenu, true);
}

void PresetListBoxComponent::handleMenuResult (int result)
{
    // Checked again because the sound design setting or the row's preset can have changed while
    // the menu was open.
    if (! isEditable())
        return;

    if (result == 1)
    {
        // The label is normally hidden and must be visible before its editor can be used.
        titleLabel.setVisible (true);
        titleLabel.showEditor();

        if (auto* ed = titleLabel.getCurrentTextEditor())
        {
            ed->applyFontToAllText (getFont (23));
            ed->setColour (juce::CaretComponent::caretColourId, Palette::text);
            ed->setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
            ed->setColour (juce::TextEditor::textColourId, Palette::text);
            ed->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            ed->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        }

        // Also covers a cancelled or unchanged edit, where onTextChange does not fire and
        // commitRename never runs.
        titleLabel.onEditorHide = [this] { titleLabel.setVisible (false); };
    }
    else if (result == 2)
    {
        // The confirmation answers through a callback, so the preset is held here: the one deleted
        // is the one named in the question, whatever the row shows by then.
        Preset::Ptr target = preset;
        auto& presets = engine.getPresetManager();
        askToConfirm ("Delete Preset", "Delete the preset \"" + target->getName() + "\"? Its file is removed.",
                      [&presets, target] (bool yes)
                      {
                          if (yes)
                              presets.deletePreset (target);
                      });
    }
}

void PresetListBoxComponent::commitRename (const juce::String& newName)
{
    if (preset == nullptr)
        return;

    const auto name = newName.trim();
    Preset::Ptr target = preset;

    // Typing "Bass " for a preset called "Bass" trims to the same name and takes the other branch,
    // so no rename is attempted.
    if (name.isNotEmpty() && ! containsInvalidNameCharacters (name) && name != target->getName())
    {
        // When the manager refuses the name, the label goes back to the old one, silently, so that
        // commitRename is not run again.
        if (! engine.getPresetManager().editPresetName (target, name))
            titleLabel.setText (target->getName(), juce::dontSendNotification);
    }
    else
    {
        titleLabel.setText (target->getName(), juce::dontSendNotification);
    }

    titleLabel.setVisible (false);
}
} // namespace brc
