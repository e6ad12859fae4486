/*
 * Turns dropped audio files into a new instrument and reports the result. filesDropped() filters
 * the paths and showCreateDialog() keeps them in pendingFiles; when the name is confirmed, the
 * dialog's onCreate callback hands both to createInstrument(), which asks the manager to build and
 * then inspects what was saved. Both dialogs live in the main window but belong to this panel.
 * Drag events start a fade in dropHighlight, which the timer advances and paintOverChildren()
 * draws above the editor.
 */
#include "ui/sampler/ChromatSamplerPanel.h"

#include "core/CheckedXml.h"
#include "core/Colours.h"
#include "library/FileManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/SampleFormats.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// The audio extensions a drop is offered; only those the build's decoders read are taken, so an
// instrument never holds samples it cannot play.
const char* const offeredExtensions[] = { ".wav", ".wave", ".aif", ".aiff", ".aifc", ".mp3", ".ogg", ".oga",
                                          ".flac", ".wma", ".m4a", ".mp4", ".aac", ".opus", ".ape", ".wv" };

// The format names the invalid-drop message lists, with the extensions that stand for each.
struct FormatName
{
    const char* name;
    // Unused places hold nullptr, which the reader has to skip; a format with a fourth extension
    // needs a larger array.
    const char* extensions[3];
};

// This table only feeds the message and does not decide what a drop accepts. A newly offered
// extension needs an entry here as well to be named there.
const FormatName formatNames[] = {
    { "WAV", { ".wav", ".wave", nullptr } }, { "AIFF", { ".aif", ".aiff", ".aifc" } }, { "FLAC", { ".flac", nullptr, nullptr } },
    { "MP3", { ".mp3", nullptr, nullptr } }, { "OGG", { ".ogg", ".oga", nullptr } },
};

/** How many samples the instrument's saved mapping holds (0 without a readable mapping). */
int countSavedSamples (const juce::File& mappingFile)
{
    const auto xml = CheckedXml::parseFile (mappingFile);
    if (xml == nullptr)
        return 0;

    int count = 0;
    // A std::function is used because the lambda has to call itself. It finds SAMPLE elements at
    // any depth below the root, but does not look inside one it has counted.
    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
    {
        for (auto* child : e.getChildIterator())
        {
            if (child->hasTagName ("SAMPLE"))
                ++count;
            else
                walk (*child);
        }
    };
    walk (*xml);
    return count;
}
} // namespace

juce::StringArray ChromatSamplerPanel::supportedExtensions()
{
    const auto decodable = SampleFormats::decodableExtensions();
    juce::StringArray result;
    // The decoder list holds extensions without the dot, so ".wav" is looked up as "wav". The
    // result keeps the dot and the order of the offered list.
    for (auto* e : offeredExtensions)
        if (decodable.contains (juce::String (e).substring (1)))
            result.add (e);
    return result;
}

bool ChromatSamplerPanel::isSupportedAudioFile (const juce::String& path)
{
    const juce::File file (path);
    // The directory test keeps out a folder that is itself named like an audio file, such as
    // "Drums.wav".
    return ! file.isDirectory() && supportedExtensions().contains (file.getFileExtension().toLowerCase());
}

juce::String ChromatSamplerPanel::supportedFormatNames()
{
    const auto supported = supportedExtensions();
    juce::StringArray names;
    // The break names a format once even when several of its extensions are supported: ".wav" and
    // ".wave" together give a single "WAV".
    for (const auto& format : formatNames)
        for (auto* e : format.extensions)
            if (e != nullptr && supported.contains (e))
            {
                names.add (format.name);
                break;
            }
    return names.joinIntoString (", ");
}

// One file "Kits/Kick.wav" proposes "Kick"; several files from "Kits" propose "Kits". Only the
// first file's folder counts, even when the others come from elsewhere.
juce::String ChromatSamplerPanel::defaultName (const juce::StringArray& files)
{
    if (files.isEmpty())
        return {};

    const juce::File first (files[0]);
    juce::String name;
    if (files.size() == 1)
    {
        name = first.getFileNameWithoutExtension();
    }
    else
    {
        const auto parent = first.getParentDirectory();
        // A root folder has no name of its own (its "name" is the whole path).
        name = parent.getParentDirectory() == parent ? juce::String() : parent.getFileName();
        if (name.isEmpty())
            name = "New Instrument";
    }
    // File and folder names from disk are cleaned here, as is the fallback, so the proposal holds
    // no characters that are illegal in a file name.
    return juce::File::createLegalFileName (name);
}

juce::String ChromatSamplerPanel::createdMessage (const juce::String& name, const juce::Array<juce::File>& files,
                                                  const juce::String& primary, const juce::String& secondary)
{
    const juce::String q ("\"");
    const int n = files.size();
    // createInstrument() searches for the " with N sample(s)." part of this sentence to correct
    // the number, so the wording has to change in both places together.
    auto text = "Successfully created " + q + name + q + " with " + juce::String (n) + " sample(s).\n\n";

    // Five files are all listed; six give three names and "... and 3 more".
    const int listed = n > 5 ? 3 : n;
    for (int i = 0; i < listed; ++i)
        text << files.getReference (i).getFileName() << "\n";
    if (n > 5)
        text << "... and " << juce::String (n - 3) << " more";

    text << "\n\nSaved to: " << primary << " / " << secondary;
    return text;
}

ChromatSamplerPanel::ChromatSamplerPanel (Engine& engineToUse, EditorInterface& editorToUse, InstrumentManager& manager, juce::Colour c,
                                          const juce::String& enginesPanelId, const juce::String& multiSamplerPrefix)
    : engine (engineToUse),
      instrumentManager (manager),
      editor (editorToUse),
      colour (c),
      instrumentEditor (engineToUse, editorToUse, manager, c, enginesPanelId, multiSamplerPrefix),
      createDialog (engineToUse),
      createdDialog (engineToUse, MessageDialog::success)
{
    addAndMakeVisible (instrumentEditor);
    addFadingComp (&instrumentEditor);

    dropHighlight = AnimatedValue (0.0f, true, 0, 0.1f);
    dropIcon = SamplerIcons::create (SamplerIcons::Icon::plusCircle, 32.0f);
    if (dropIcon != nullptr)
        dropIcon->replaceColour (juce::Colours::black, colour);

    // The dialogs are children of the window rather than of this panel, so they can cover all of
    // it. They are added hidden and shown later through the editor.
    if (auto* window = editor.getMainWindow())
    {
        for (juce::Component* dialog : { static_cast<juce::Component*> (&createDialog), static_cast<juce::Component*> (&createdDialog) })
        {
            window->addChildComponent (dialog);
            dialog->setBounds (window->getLocalBounds());
        }
    }

    createDialog.onCreate = [this] (juce::String name)
    {
        editor.hideDialog (&createDialog);
        juce::Array<juce::File> files;
        // The paths come from the latest showCreateDialog() call, so pendingFiles must stay
        // unchanged while the dialog is open.
        for (const auto& path : pendingFiles)
            files.add (juce::File (path));
        createInstrument (name, files);
    };
    createDialog.onCancel = [this] { editor.hideDialog (&createDialog); };
    createdDialog.onDismiss = [this] { editor.hideDialog (&createdDialog); };
}

ChromatSamplerPanel::~ChromatSamplerPanel()
{
    // The timer and both dialogs are members, so they are stopped and hidden here, while they and
    // the state they use still exist.
    dragAnimTimer.stopTimer();
    editor.hideDialog (&createDialog);
    editor.hideDialog (&createdDialog);
}

void ChromatSamplerPanel::resized()
{
    instrumentEditor.setBounds (getLocalBounds());
}

bool ChromatSamplerPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file is enough to accept a mixed drag; filesDropped() leaves out the rest.
    for (const auto& path : files)
        if (isSupportedAudioFile (path))
            return true;
    return false;
}

// Rising fades the highlight in, falling fades it out. Both directions use the same value and
// timer.
void ChromatSamplerPanel::startHighlight (bool rising)
{
    dropHighlight.restart (rising);
    dragAnimTimer.startAnimationTimer (50);
}

void ChromatSamplerPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    startHighlight (true);
}

void ChromatSamplerPanel::fileDragExit (const juce::StringArray&)
{
    startHighlight (false);
}

void ChromatSamplerPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // JUCE may not call fileDragExit() after a drop, so the highlight has to be faded out here
    // too.
    startHighlight (false);

    juce::StringArray audio;
    for (const auto& path : files)
        if (isSupportedAudioFile (path))
            audio.add (path);

    if (audio.isEmpty())
    {
        showMessageDialog (engine, 2, "Invalid Files", "No valid audio files were dropped.\n\nSupported formats: " + supportedFormatNames());
        return;
    }

    showCreateDialog (audio);
}

void ChromatSamplerPanel::showCreateDialog (const juce::StringArray& files)
{
    pendingFiles = files;
    const juce::String q ("\"");
    createDialog.infoLabel.setText ("Creating instrument from " + juce::String (files.size()) + " sample(s).\n" + "Saved to " + q + primaryTag + q
                                        + " with style " + q + secondaryTag + q + ".",
                                    juce::dontSendNotification);
    createDialog.nameEditor.setText (defaultName (files), true);

    // The window may have been resized since the dialog was last shown, so its bounds are taken
    // again.
    if (auto* window = editor.getMainWindow())
        createDialog.setBounds (window->getLocalBounds());
    // Called directly because setBounds() does not trigger it when the size is unchanged, while
    // the new info text may need another height.
    createDialog.resized();
    editor.showDialog (&createDialog);
}

void ChromatSamplerPanel::createInstrument (const juce::String& name, const juce::Array<juce::File>& files)
{
    instrumentManager.createInstrumentFromFiles (name, primaryTag, secondaryTag, files);

    // The manager reports nothing back: what it saved tells. A taken name is numbered there, so
    // the message names the instrument as it was saved.
    const auto tagFolder = FileManager::childFolderNamed (FileManager::getInstance()->getInstrumentsFolder(), primaryTag);
    const auto current = instrumentManager.getCurrentInstrument();
    const bool saved = current != nullptr && tagFolder != juce::File() && current->getFolder().getParentDirectory() == tagFolder
                    && current->getMappingFile().existsAsFile();

    if (! saved)
    {
        // The same dialog object serves success and failure, so each branch has to set icon, title
        // and message, or text from an earlier result would remain.
        createdDialog.setIconType (MessageDialog::error);
        createdDialog.setTitle ("Creation Failed");
        createdDialog.setMessage ("The instrument \"" + name + "\" could not be created in " + primaryTag + " / " + secondaryTag + ".");
    }
    else
    {
        // Counted from the saved file, since the number of files passed in does not tell how many
        // were added.
        const int added = countSavedSamples (current->getMappingFile());
        auto text = createdMessage (current->getName(), files, primaryTag, secondaryTag);
        // With six files and four saved samples, "with 6 sample(s)." becomes "with 4 sample(s)."
        // and a line says that 2 could not be added. The file names listed are still those passed
        // in.
        if (added < files.size())
            text = text.replace (" with " + juce::String (files.size()) + " sample(s).", " with " + juce::String (added) + " sample(s).")
                 + "\n\n" + juce::String (files.size() - added) + " file(s) could not be added.";
        // A partial result gets the error icon although the title still says the instrument was
        // created.
        createdDialog.setIconType (added < files.size() ? MessageDialog::error : MessageDialog::success);
        createdDialog.setTitle ("Instrument Created");
        createdDialog.setMessage (text);
    }

    if (auto* window = editor.getMainWindow())
        createdDialog.setBounds (window->getLocalBounds());
    editor.showDialog (&createdDialog);
}

void ChromatSamplerPanel::DragAnimTimer::advanceAnimation()
{
    auto& v = owner.dropHighlight;
    if (! v.isResting())
        v.advance (deltaSeconds);
    // Tested again after the step, so the timer stops in the tick that reaches rest. The repaint
    // below still follows and draws that last state.
    if (v.isResting())
        stopTimer();
    owner.repaint();
}

void ChromatSamplerPanel::paintOverChildren (juce::Graphics& g)
{
    const float v = juce::jlimit (0.0f, 1.0f, dropHighlight.position);
    // Eases the linear position at both ends: 0.25 gives about 0.16, 0.5 stays 0.5 and 1 stays 1.
    // The clamp above matters because the curve is only meant for 0 to 1.
    const float s = v * v * (3.0f - 2.0f * v);
    if (s <= 0.0f)
        return;

    // displayArea is relative to the instrument editor, so the editor's own position is added to
    // get this panel's coordinates.
    const auto area = instrumentEditor.displayArea.translated ((float) instrumentEditor.getX(), (float) instrumentEditor.getY()).toNearestInt();
    g.setColour (Palette::background.withAlpha (0.8f * s));
    g.fillRect (area);
    g.setColour (colour.withAlpha (s));
    g.drawRect (area.getX() + 4, area.getY() + 4, juce::jmax (0, area.getWidth() - 8), juce::jmax (0, area.getHeight() - 8), 3);

    const float blockWidth = 0.8f * (float) area.getWidth();
    const float x = (float) area.getX() + ((float) area.getWidth() - blockWidth) / 2.0f;
    // The block is 84 px high: 48 for the icon, 12 for the gap and 24 for the text. In an area 300
    // px high it starts 108 px down and the text 168 px down.
    float y = (float) area.getY() + ((float) area.getHeight() - 84.0f) / 2.0f;
    float remaining = 84.0f;

    if (dropIcon != nullptr)
    {
        dropIcon->drawWithin (g, { x + blockWidth / 2.0f - 24.0f, y, 48.0f, 48.0f }, juce::RectanglePlacement::centred, s);
        y += 48.0f;
        remaining -= 48.0f;
    }

    // Without an icon the gap still applies and the text gets the other 72 px.
    const float gap = juce::jmin (remaining, 12.0f);
    y += gap;
    remaining -= gap;

    g.setFont (getFont (24));
    g.setColour (colour.withAlpha (s));
    g.drawText ("Drop samples to create a new multikeys instrument", juce::Rectangle<float> (x, y, blockWidth, remaining),
                juce::Justification::centredTop, true);
}
} // namespace brc
