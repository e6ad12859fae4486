#pragma once

#include "ui/sampler/CreateInstrumentDialog.h"
#include "ui/sampler/InstrumentEditor.h"
#include "ui/toolkit/dialogs/MessageDialog.h"

namespace brc
{
/**
    An engine column's multi-key panel: the instrument editor, filling the panel, and a drop
    target of its own for audio files. Audio dropped here (instrument files go to the editor)
    highlights the editor's display, asks for a name (the one file's name, else the first file's
    folder, else "New Instrument") and becomes a new instrument in the user's "My Samplers" /
    "Multi Keys" folder, loaded into the engine at once. Only files this build's decoders read
    count; a drop of none says "Invalid Files". The confirmation names the instrument as the
    library saved it (a taken name gets a number) and says when files could not be added; a
    creation that left no instrument is reported as a failure.

    Message thread only.
*/
class ChromatSamplerPanel : public FadingCompContainer,
                            public juce::Component,
                            public juce::FileDragAndDropTarget
{
public:
    ChromatSamplerPanel (Engine& engine, EditorInterface& editor, InstrumentManager& manager, juce::Colour colour,
                         const juce::String& enginesPanelId, const juce::String& multiSamplerPrefix);
    ~ChromatSamplerPanel() override;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Fills the create dialog for these files (full paths, drop order) and shows it. */
    void showCreateDialog (const juce::StringArray& files);

    /** Builds the instrument through the manager and shows what came of it. */
    void createInstrument (const juce::String& name, const juce::Array<juce::File>& files);

    /** Lower-case extensions, dot included, that a drop takes: the usual audio extensions this
        build decodes. */
    static juce::StringArray supportedExtensions();

    /** True for a path with one of the supported extensions (case ignored). */
    static bool isSupportedAudioFile (const juce::String& path);

    /** The name the create dialog proposes for these files. */
    static juce::String defaultName (const juce::StringArray& files);

    /** "WAV, AIFF, ..." of the supported formats, as the invalid-drop message lists them. */
    static juce::String supportedFormatNames();

    /** The confirmation's text for an instrument of that name made of those files. */
    static juce::String createdMessage (const juce::String& name, const juce::Array<juce::File>& files, const juce::String& primaryTag,
                                        const juce::String& secondaryTag);

    Engine& engine;
    InstrumentManager& instrumentManager;
    EditorInterface& editor;
    juce::Colour colour;
    InstrumentEditor instrumentEditor;
    AnimatedValue dropHighlight;
    std::unique_ptr<juce::Drawable> dropIcon;
    const juce::String primaryTag { "My Samplers" };
    const juce::String secondaryTag { "Multi Keys" };
    juce::StringArray pendingFiles;
    CreateInstrumentDialog createDialog;
    MessageDialog createdDialog;

private:
    struct DragAnimTimer : public AnimationTimer
    {
        explicit DragAnimTimer (ChromatSamplerPanel& p) : owner (p) {}
        void advanceAnimation() override;
        ChromatSamplerPanel& owner;
    };

    void startHighlight (bool rising);

    DragAnimTimer dragAnimTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromatSamplerPanel)
};
} // namespace brc
