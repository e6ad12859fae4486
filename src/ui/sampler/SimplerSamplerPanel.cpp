/*
 * Shows one of three stacked child views according to the sampler's sample status, and takes in
 * dropped audio files. Sampler messages lead to updateSampleState(), which sets the visibility of
 * all three views together. The drag callbacks and the drop share filesToImport(), so the cursor
 * and the import follow the same filter. A drop imports through the engine's sample manager and
 * then hands the first result to the sampler by uuid.
 */
#include "ui/sampler/SimplerSamplerPanel.h"

#include "core/Engine.h"
#include "library/SampleManager.h"
#include "library/SamplerInterface.h"
#include "ui/sampler/SampleFormats.h"

namespace brc
{
SimplerSamplerPanel::SimplerSamplerPanel (Engine& engineToUse, EditorInterface& editor, SamplerInterface& samplerToUse, juce::Colour colour,
                                          const juce::String& viewId, const juce::String& samplerPrefix, const juce::String& enginesPrefix)
    : sampleEditor (engineToUse, editor, samplerToUse, viewId, samplerPrefix, enginesPrefix, colour),
      missingState (engineToUse, samplerToUse, colour),
      emptyState (engineToUse, samplerToUse, &editor, colour),
      engine (engineToUse),
      sampler (samplerToUse)
{
    addAndMakeVisible (sampleEditor);
    addAndMakeVisible (missingState);
    addAndMakeVisible (emptyState);
    addFadingComp (&emptyState);
    addFadingComp (&sampleEditor);
    sampler.addListener (this, false);
    // Listening brings later changes; this call picks the view for the status the sampler already
    // has.
    updateSampleState();
}

SimplerSamplerPanel::~SimplerSamplerPanel()
{
    sampler.removeListener (this);
    // Restores the normal cursor in case the panel is destroyed in the middle of a drag.
    showCopyCursor (false);
}

void SimplerSamplerPanel::updateSampleState()
{
    switch (sampler.getSampleStatus())
    {
        case SamplerInterface::statusMissing:
            // The descriptor is stored before the view is shown and repainted, so it draws the
            // sample that is missing now. The repaint also covers a change from one missing sample
            // to another, when visibility stays the same.
            missingState.missingSample = sampler.getMissingSampleDescriptor();
            emptyState.setVisible (false);
            sampleEditor.setVisible (false);
            missingState.setVisible (true);
            missingState.repaint();
            break;
        case SamplerInterface::statusReady:
            emptyState.setVisible (false);
            sampleEditor.setVisible (true);
            missingState.setVisible (false);
            break;
        case SamplerInterface::statusEmpty:
            emptyState.setVisible (true);
            sampleEditor.setVisible (false);
            missingState.setVisible (false);
            break;
        // An unlisted status leaves the current view in place.
        default:
            break;
    }
}

void SimplerSamplerPanel::messageReceived (const Message& message)
{
    if (message.is ("SampleLoaded") || message.is ("SampleRemoved") || message.is ("SamplesRebuilt") || message.is ("AvailableSamplesUpdated"))
        updateSampleState();
}

void SimplerSamplerPanel::resized()
{
    // All three views get the full area, hidden ones included, so a status change needs no new
    // layout.
    sampleEditor.setBounds (getLocalBounds());
    missingState.setBounds (getLocalBounds());
    emptyState.setBounds (getLocalBounds());
}

juce::Array<juce::File> SimplerSamplerPanel::filesToImport (const juce::StringArray& paths)
{
    const auto extensions = SampleFormats::dropExtensions();
    juce::Array<juce::File> files;

    for (auto& path : paths)
    {
        // juce::File expects an absolute path, so relative ones are dropped before a File is made.
        // For example, "/a/kick.wav", "loop.wav" and the folder "/a/Drums" yield just kick.wav,
        // provided it exists.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File f (path);

        if (f.existsAsFile() && SampleFormats::hasExtension (f, extensions))
            files.add (f);
    }

    return files;
}

bool SimplerSamplerPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only a drop that will import something: folders are never searched.
    return ! filesToImport (files).isEmpty();
}

void SimplerSamplerPanel::showCopyCursor (bool show)
{
    showsCopyCursor = show;
    juce::Desktop::getInstance().getMainMouseSource().showMouseCursor (show ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

void SimplerSamplerPanel::fileDragEnter (const juce::StringArray& files, int, int)
{
    showCopyCursor (isInterestedInFileDrag (files));
}

void SimplerSamplerPanel::fileDragMove (const juce::StringArray& files, int, int)
{
    showCopyCursor (isInterestedInFileDrag (files));
}

void SimplerSamplerPanel::fileDragExit (const juce::StringArray&)
{
    showCopyCursor (false);
}

void SimplerSamplerPanel::filesDropped (const juce::StringArray& paths, int, int)
{
    // The drag ends here, so the cursor is reset before the early return below can be taken.
    showCopyCursor (false);
    // Filtered again because one usable file is enough to accept a drag, and the rest of the paths
    // may be unusable.
    const auto files = filesToImport (paths);

    if (files.isEmpty())
        return;

    const auto imported = engine.getSampleManager().importFiles (files, "Imported");

    // Every accepted file is passed to the import, but the sampler holds a single sample and gets
    // the first result. An empty result, or a null first entry, leaves its sample as it was.
    if (! imported.isEmpty() && imported.getFirst() != nullptr)
        sampler.setSample (imported.getFirst()->descriptor.uuid);

    repaint();
}
} // namespace brc
