#pragma once

#include "library/samples/SampleDescriptor.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;
class SamplerInterface;

/**
    What the single-sample panel shows while its sample's file is gone: the file name, "Relink"
    (choose the file elsewhere; it is copied into the library's samples folder and the sample
    reloads from there) and "Forget" (the loaded preset stops naming the sample).

    A relink never overwrites a file of the samples folder other than the chosen file itself:
    when another file already has the name, the copy takes a free sibling name.

    Message thread only.
*/
class SampleMissingState : public juce::Component
{
public:
    SampleMissingState (Engine& engine, SamplerInterface& sampler, juce::Colour colour);
    ~SampleMissingState() override;

    /** The file name part of the record's local path. */
    juce::String getFileName() const;
    juce::String getTitle() const;
    juce::String getSubtitle() const;

    void chooseRelinkFile();

    /** Copies the file into the samples folder under the record's tag, rewrites the record and
        loads the sample again; false (nothing changed) when the copy fails. */
    bool relinkTo (const juce::File& file);

    void forget();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Opens a file chooser (title, start, pattern) and calls back with the choice (or an empty
        file); default the native asynchronous chooser. Replaceable for tests. */
    std::function<void (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)>)> chooser;

    SampleDescriptor missingSample;
    RoundedButton relinkButton, forgetButton;

    /** The missing file's picture in the engine colour (null only when its drawing failed). */
    std::unique_ptr<juce::Drawable> icon;

private:
    Engine& engine;
    SamplerInterface& sampler;
    juce::Colour colour;
    std::unique_ptr<juce::FileChooser> nativeChooser;
};
} // namespace brc
