#pragma once

#include "core/Message.h"
#include "ui/sampler/SampleEditor.h"
#include "ui/sampler/SampleEmptyState.h"
#include "ui/sampler/SampleMissingState.h"

namespace brc
{
/**
    An engine column's single-sample panel: the sample editor while a sample is loaded and its
    file exists, the missing state while its file is gone, the empty state without a sample.
    WAV and AIFF files dropped on it are imported into the library ("Imported") and the first
    becomes the sampler's sample; the drag shows the copying cursor only for a drop that will
    import something.

    Message thread only.
*/
class SimplerSamplerPanel : public juce::Component,
                            public FadingCompContainer,
                            public juce::FileDragAndDropTarget,
                            public MessageListener
{
public:
    SimplerSamplerPanel (Engine& engine, EditorInterface& editor, SamplerInterface& sampler, juce::Colour colour,
                         const juce::String& viewId, const juce::String& samplerPrefix, const juce::String& enginesPrefix);
    ~SimplerSamplerPanel() override;

    void updateSampleState();
    void messageReceived (const Message& message) override;
    void resized() override;

    /** The dropped files a drop would import, in drop order. */
    static juce::Array<juce::File> filesToImport (const juce::StringArray& paths);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The cursor the drag shows (the copying cursor while over the panel with a drop that acts). */
    bool showsCopyCursor = false;

    SampleEditor sampleEditor;
    SampleMissingState missingState;
    SampleEmptyState emptyState;

private:
    void showCopyCursor (bool show);

    Engine& engine;
    SamplerInterface& sampler;
};
} // namespace brc
