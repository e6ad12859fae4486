/*
 * Runs a popup for browsing samples: a folder list feeds a sample list, with a preview bar above
 * them and a menu for adding files. Action messages from the tables and the preset manager, and
 * messages from the sampler and the sample manager, lead to refreshing the lists, marking the
 * loaded sample, previewing or closing. Menus, file dialogs, previews and posted calls finish
 * later, so their callbacks first check that the popup still exists. The launcher places and
 * toggles the popup beside a button, while the closer hides it on a click elsewhere.
 */
#include "ui/sampler/SampleBrowserPopup.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "library/SamplerInterface.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Holds the same types as the wildcard in `choose`. addFiles does no filtering of its own, so a
// new type has to be added in both places.
const juce::StringArray& addableExtensions()
{
    static const juce::StringArray list { "wav", "aif", "aiff", "flac", "mp3", "aac", "mp4" };
    return list;
}
} // namespace

//==============================================================================
SampleBrowserPopup::SampleBrowserPopup (Engine& engineToUse, EditorInterface& editorToUse, SamplerInterface& samplerToUse, juce::Colour accent)
    : PopupComponentBetter (editorToUse.getMainWindow()),
      engine (engineToUse),
      editor (editorToUse),
      sampler (samplerToUse),
      topBar (engineToUse, Palette::text.withAlpha (0.3f), PropertyStorage::playSamplePreview),
      folderTable (engineToUse, samplerToUse, accent),
      sampleTable (engineToUse, &folderTable, samplerToUse, accent),
      moreButton (engineToUse, {}),
      menuLookAndFeel (&engineToUse.getPropertyStorage())
{
    hideOnMouseExit = false; // opened and closed by clicks
    title.setText ("Samples", juce::dontSendNotification);
    auto titleFont = getFont (23);
    titleFont.setHeight (26.4f);
    title.setFont (titleFont);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setColour (juce::Label::textColourId, Palette::textDim);

    moreButton.buttonStyle = 12;
    moreButton.setPadding (0, 0);
    moreButton.pillShape = true;
    auto dots = SamplerIcons::create (SamplerIcons::Icon::threeDots, 32.0f);
    moreButton.setIcon (dots.get(), 8);
    moreButton.onClick = [this] { importSamples(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &title, &moreButton, &topBar, &folderTable, &sampleTable })
        addAndMakeVisible (c);

    folderTable.addActionListener (this);
    sampleTable.addActionListener (this);
    sampler.addListener (this, true);
    engine.getSampleManager().addListener (this, true);
    engine.getPresetManager().addActionListener (this);

    choose = [this, weak = std::weak_ptr<bool> (alive)] (bool directories, std::function<void (const juce::Array<juce::File>&)> answer) {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // Kept in a member because launchAsync returns at once: a local FileChooser would be
        // destroyed while its dialog was still open. A cancelled dialog answers with an empty
        // array.
        fileChooser = directories ? std::make_unique<juce::FileChooser> ("Please select a folder to add samples...", home, "*")
                                  : std::make_unique<juce::FileChooser> ("Please select audio files to add samples...", home,
                                                                         "*.wav; *.aif; *.aiff; *.flac; *.mp3; *.aac; *.mp4");
        const int chooserFlags = juce::FileBrowserComponent::openMode
                          | (directories ? juce::FileBrowserComponent::canSelectDirectories
                                         : juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems);
        fileChooser->launchAsync (chooserFlags, [weak, answer] (const juce::FileChooser& fc) {
            if (! weak.expired())
                answer (fc.getResults());
        });
    };
}

SampleBrowserPopup::~SampleBrowserPopup()
{
    *alive = false;
    // The managers and the sampler are only referenced here and can outlive the popup, so they
    // must not keep a pointer to it.
    engine.getPresetManager().removeActionListener (this);
    engine.getSampleManager().removeListener (this);
    sampler.removeListener (this);
    sampleTable.removeActionListener (this);
    folderTable.removeActionListener (this);
}

void SampleBrowserPopup::importSamples()
{
    juce::PopupMenu menu;
    // The menu stays on screen after this method returns and does not own its look-and-feel, so
    // that has to be a member.
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (1, "Add Folder");
    menu.addItem (2, "Add Files");
    std::weak_ptr<bool> weak = alive;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreButton).withPreferredPopupDirection (
                            juce::PopupMenu::Options::PopupDirection::downwards),
                        [this, weak] (int result) {
                            if (! weak.expired())
                                handleAddMenuResult (result);
                        });
}

void SampleBrowserPopup::handleAddMenuResult (int result)
{
    // A menu dismissed without a choice reports 0 and ends here.
    if (result != 1 && result != 2)
        return;

    std::weak_ptr<bool> weak = alive;
    const bool folder = result == 1;
    choose (folder, [this, weak, folder] (const juce::Array<juce::File>& chosen) {
        if (weak.expired() || chosen.isEmpty())
            return;
        if (folder)
            addFolder (chosen.getFirst());
        else
            addFiles (chosen);
    });
}

juce::Array<juce::File> SampleBrowserPopup::audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> found;
    // Folder links are not followed and no folder is listed twice: a link to ".." or a link to
    // itself would otherwise list the same files again and again, or never end.
    for (const auto& file : FileAccess::listFolder (folder, juce::File::findFiles, true))
    {
        // The list is compared case-sensitively, hence the lower-casing: "Kick.WAV" gives "wav". A
        // file without an extension gives an empty string, which is not in the list.
        const auto ext = file.getFileExtension().substring (1).toLowerCase();
        if (addableExtensions().contains (ext))
            found.add (file);
    }
    // File systems list files in no fixed order, so sorting makes the import order repeatable.
    found.sort();
    return found;
}

void SampleBrowserPopup::addFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    // Every file found is passed under the chosen folder's own name, such as "Drums", even if it
    // lies in a subfolder.
    engine.getSampleManager().importFiles (audioFilesIn (folder), folder.getFileName());
}

void SampleBrowserPopup::addFiles (const juce::Array<juce::File>& files)
{
    engine.getSampleManager().importFiles (files, "Imported");
}

void SampleBrowserPopup::showFirstFolder()
{
    // Refreshed first, so that the row count and row 0 belong to the current folders. With no
    // folders nothing is selected, but the sample list's mark is still cleared.
    folderTable.refreshFolders();
    if (folderTable.getNumRows() > 0)
    {
        folderTable.loadedRow = -1;
        folderTable.listBox.selectRow (0);
    }
    sampleTable.loadedRow = -1;
    sampleTable.listBox.repaint();
}

void SampleBrowserPopup::updateLoadedSample()
{
    const auto samples = sampler.getSamples();
    if (samples.isEmpty() || samples.getFirst() == nullptr)
    {
        showFirstFolder();
        return;
    }

    // Name and tag are copied because the posted call runs later, when the sampler may hold
    // another sample. The popup may also be deleted in between, which turns `safe` null.
    const auto name = samples.getFirst()->descriptor.name;
    const auto tag = samples.getFirst()->descriptor.primaryTag;
    juce::Component::SafePointer<SampleBrowserPopup> safe (this);
    juce::MessageManager::callAsync ([safe, name, tag] {
        if (safe == nullptr)
            return;
        auto& p = *safe;
        p.sampleTable.refreshSamples();
        p.folderTable.refreshFolders();
        int found = -1;
        // With rows "Bass", "Drums", "Keys" and the tag "Drums", found becomes 1. An unknown tag
        // leaves -1, and then no row is selected here.
        for (size_t i = 0; i < p.folderTable.rows.size(); ++i)
            if (p.folderTable.rows[i] == tag)
            {
                found = (int) i;
                break;
            }
        if (found >= 0)
        {
            p.folderTable.loadedRow = found;
            p.folderTable.listBox.selectRow (found);
            // The list shows that tag now (not after the posted message), so it can be marked.
            p.sampleTable.actionListenerCallback ("SampleFolderTable::selectedRowChanged");
        }
        else
        {
            p.folderTable.listBox.repaint();
        }
        p.folderTable.listBox.updateContent();
        p.sampleTable.markLoadedSample (name);
    });
}

void SampleBrowserPopup::closeNow()
{
    hide (true, false);
}

void SampleBrowserPopup::actionListenerCallback (const juce::String& message)
{
    if (message.startsWith ("SampleSelected:"))
    {
        // "SampleSelected:12" splits into two parts and means row 12. The row is checked against
        // the table because action messages are delivered after they are sent, and the list may
        // have shrunk by then.
        juce::StringArray parts;
        parts.addTokens (message, ":", {});
        if (parts.size() != 2)
            return;
        const int row = parts[1].getIntValue();
        if (row < 0 || row >= sampleTable.getNumRows())
            return;
        const auto& r = sampleTable.rows[(size_t) row];
        const auto file = engine.getSampleManager().getSampleFile (r.descriptor);
        std::weak_ptr<bool> weak = alive;
        // If the preview comes back null, the waveform keeps what it showed.
        engine.getAudioPreviewManager().getAudioPreview (file, r.uuid, [this, weak] (AudioPreview::Ptr preview) {
            if (! weak.expired() && preview != nullptr)
                topBar.waveform.setPreview (preview);
        });
    }
    else if (message == "SampleRowComp::AddItem")
    {
        engine.getAudioPreviewManager().stopPreview();
        closeNow();
    }
    else if (message == "PresetManager::presetLoadFinished")
    {
        updateLoadedSample();
    }
    else if (message == "SampleFolderTable::selectedRowChanged")
    {
        const auto samples = sampler.getSamples();
        if (! samples.isEmpty() && samples.getFirst() != nullptr)
        {
            const auto name = samples.getFirst()->descriptor.name;
            juce::Component::SafePointer<SampleBrowserPopup> safe (this);
            // The list takes the new tag's rows from the same message; mark after it.
            juce::MessageManager::callAsync ([safe, name] {
                if (safe != nullptr)
                    safe->sampleTable.markLoadedSample (name);
            });
        }
    }
}

void SampleBrowserPopup::messageReceived (const Message& message)
{
    if (message.is ("AvailableSamplesUpdated"))
        folderTable.refreshFolders();
    else if (message.is ("SampleLoaded"))
        updateLoadedSample();
}

void SampleBrowserPopup::visibilityChanged()
{
    // Also covers an outside click and the launcher's toggle, which do not stop the preview
    // themselves, so the sound ends with the popup.
    if (! isShowing())
        engine.getAudioPreviewManager().stopPreview();
}

void SampleBrowserPopup::resized()
{
    const auto content = getLocalBounds().reduced (16);
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    juce::FlexBox header, body;
    header.alignItems = juce::FlexBox::AlignItems::center;
    const float titleWidth = (float) title.getFont().getStringWidth (title.getText()) + 4.0f;
    header.items.add (juce::FlexItem (title).withWidth (titleWidth).withHeight (40.0f).withMargin ({ 0, 8, 0, 0 }));
    header.items.add (juce::FlexItem (topBar).withFlex (1.0f).withHeight (40.0f).withMargin ({ 0, 8, 0, 0 }));
    header.items.add (juce::FlexItem (moreButton).withWidth (32.0f).withHeight (32.0f));
    body.items.add (juce::FlexItem (folderTable).withFlex (1.0f).withMargin ({ 0, 24, 0, 0 }));
    body.items.add (juce::FlexItem (sampleTable).withFlex (1.0f));
    column.items.add (juce::FlexItem (header).withHeight (40.0f).withMargin ({ 0, 0, 8, 0 }));
    column.items.add (juce::FlexItem (body).withFlex (1.0f));
    column.performLayout (content);

    // Runs after the layout because it needs the sample table's final x: the bar keeps its right
    // end and starts level with that table. In a popup 600 px wide the tables get 272 px each, the
    // second starts at 312 and the bar ends at 544, so it becomes 232 px wide.
    const int right = topBar.getRight();
    topBar.setBounds (sampleTable.getX(), topBar.getY(), juce::jmax (0, right - sampleTable.getX()), topBar.getHeight());

    // A visible scroll bar gets extra width in the gap beside its table, so the rows keep theirs.
    // performLayout sets both widths afresh on each pass, so the extra does not add up.
    const int barWidth = getLookAndFeel().getDefaultScrollbarWidth();
    if (folderTable.listBox.getVerticalScrollBar().isVisible())
        folderTable.setSize (folderTable.getWidth() + barWidth, folderTable.getHeight());
    if (sampleTable.listBox.getVerticalScrollBar().isVisible())
        sampleTable.setSize (sampleTable.getWidth() + barWidth, sampleTable.getHeight());
}

void SampleBrowserPopup::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 8.0f, 1.0f);
    g.setColour (Palette::text.withAlpha (0.2f));
    // Lies near the middle of the 24 px gap, measured from an edge that the scroll bar widening
    // does not move.
    g.drawRect ((float) sampleTable.getX() - 13.0f, (float) sampleTable.getY(), 1.0f, (float) sampleTable.getHeight(), 1.0f);
}

//==============================================================================
SampleBrowserPopupCloser::SampleBrowserPopupCloser (SampleBrowserPopup* popupToClose, juce::Component* ignoredComponent, Engine&)
    : popup (popupToClose), ignored (ignoredComponent)
{
}

void SampleBrowserPopupCloser::mouseDown (const juce::MouseEvent& e)
{
    // If a press on this component closed the popup, a toggle on the same click would find it
    // hidden and open it again.
    if (e.eventComponent == ignored.getComponent() || e.originalComponent == ignored.getComponent())
        return;
    if (popup == nullptr)
        return;
    if (popup->getScreenBounds().contains (e.getScreenPosition()))
        return;
    popup->closeNow();
}
} // namespace brc

namespace brc
{
SampleBrowserLauncher::SampleBrowserLauncher (Engine& engine, EditorInterface& editorToUse, SamplerInterface& sampler, juce::Colour accent,
                                              juce::Button& browseButton)
    : editor (editorToUse), button (browseButton), popup (engine, editorToUse, sampler, accent), closer (&popup, &browseButton, engine)
{
    // The popup can close from a sample row, an outside click or toggle, so the button and the
    // closer are reset here for all of them.
    popup.onHide = [this] {
        closer.setActive (false);
        button.setToggleState (false, juce::dontSendNotification);
    };
}

SampleBrowserLauncher::~SampleBrowserLauncher()
{
    // The popup member is destroyed after this body, and a hide at that point must not call back
    // into a launcher being torn down.
    popup.onHide = nullptr;
    closer.setActive (false);
}

void SampleBrowserLauncher::place()
{
    popup.setSize (popupWidth, popupHeight);
    auto* window = editor.getMainWindow();
    if (window == nullptr)
        return;
    popup.setOwner (window);
    const auto b = window->getLocalArea (button.getParentComponent(), button.getBounds());
    // Below the button, or above it when that would pass the window's lower edge. In a 700 px
    // window with a 400 px popup and a button from 500 to 530, 538 + 400 is too much, so y = 500 -
    // 8 - 400 = 92.
    int y = b.getBottom() + 8;
    if (y + popupHeight > window->getHeight())
        y = b.getY() - 8 - popupHeight;
    // The inner jmax keeps the range valid in a window narrower than the popup, which then sits at
    // x 0.
    const int x = juce::jlimit (0, juce::jmax (0, window->getWidth() - popupWidth), b.getX());
    popup.setTopLeftPosition (x, juce::jmax (0, y));
}

void SampleBrowserLauncher::toggle()
{
    if (popup.isShown())
    {
        popup.closeNow();
        return;
    }
    place();
    // With a sample loaded this only posts the work, so its folder and row are marked shortly
    // after the popup opens.
    popup.updateLoadedSample();
    closer.setActive (true);
    popup.show (true);
    button.setToggleState (true, juce::dontSendNotification);
}
} // namespace brc
