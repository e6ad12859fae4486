/*
 * Starts the extraction for the context's file, shows an animation meanwhile and turns the outcome
 * into a change of page. The page passes itself as listener, and the result returns through a
 * callback that stores either chords or an error text in the shared context before asking for the
 * next page. The context's processing flag ties these steps together: it decides whether the
 * animation starts and whether the destructor has a run to cancel. Files that cannot be analysed
 * take a separate path that posts the change to the error page.
 */
#include "ui/lab/ChordDetectionProcessingState.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "detect/ChordExtraction.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/looks/PackColours.h"

namespace brc
{
namespace
{
std::unique_ptr<juce::Drawable> numberBadge (int number)
{
    auto composite = std::make_unique<juce::DrawableComposite>();
    auto pill = std::make_unique<juce::DrawablePath>();
    juce::Path shape;
    // The corner radius of 20 is half the width of 40, which makes both ends full half circles.
    shape.addRoundedRectangle (0.0f, 0.0f, 40.0f, 72.0f, 20.0f);
    pill->setPath (shape);
    pill->setFill (juce::Colours::white);
    // Releasing the pointer is right here, because a DrawableComposite deletes its children when
    // it is destroyed. The text below is handed over in the same way.
    composite->addAndMakeVisible (pill.release());

    auto text = std::make_unique<juce::DrawableText>();
    text->setText (juce::String (number));
    text->setColour (juce::Colours::black);
    text->setFontHeight (28.0f);
    text->setJustification (juce::Justification::centred);
    text->setBoundingBox (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 72.0f)));
    composite->addAndMakeVisible (text.release());
    return composite;
}

// Blends one colour over another where either may be transparent. Dividing by the combined alpha
// turns the weighted sum back into a plain channel value, and the early return avoids a division
// by zero. With a top alpha of 0.3 over an opaque pack, channels of 0.1 and 0.6 give 0.6 * 0.7 +
// 0.1 * 0.3 = 0.45.
juce::Colour overPackColour (juce::Colour top, juce::Colour pack)
{
    const float a1 = top.getFloatAlpha(), a2 = pack.getFloatAlpha();
    const float alpha = a1 + a2 * (1.0f - a1);

    if (alpha <= 0.0f)
        return juce::Colours::transparentBlack;

    const auto channel = [&] (float c1, float c2) { return (c2 * a2 * (1.0f - a1) + c1 * a1) / alpha; };
    return juce::Colour::fromFloatRGBA (channel (top.getFloatRed(), pack.getFloatRed()),
                                        channel (top.getFloatGreen(), pack.getFloatGreen()),
                                        channel (top.getFloatBlue(), pack.getFloatBlue()), alpha);
}
} // namespace

ChordDetectionProcessingState::ChordDetectionProcessingState (Engine& e, ChordDetectionContext& c) :
    ChordDetectionState (e, c)
{
    std::vector<std::unique_ptr<juce::Drawable>> icons;
    // The notes are drawn light: the box lies on the dark page, where black notes would vanish.
    for (int i = 0; i < 2; ++i)
        icons.push_back (labicons::quarterNote (Palette::text));

    for (int i = 0; i < 2; ++i)
        icons.push_back (labicons::beamedNotes (Palette::text));

    for (int digit = 1; digit <= 7; ++digit)
        icons.push_back (numberBadge (digit));

    fallingIcons.setIcons (std::move (icons));
    fallingIcons.setMessages ({ "Processing", "Figuring out the musical notes", "Analysing the file" });
    addAndMakeVisible (fallingIcons);
}

ChordDetectionProcessingState::~ChordDetectionProcessingState()
{
    // A result must never reach a page that is gone.
    if (context.isProcessing)
        engine.getChordExtraction().cancelChordExtraction ([] {});
}

void ChordDetectionProcessingState::resized()
{
    // Centres a fixed size: a page of 700 by 500 puts it at 60, 40. On a page narrower than 580
    // the x becomes negative and both sides are cut off equally.
    fallingIcons.setBounds ((getWidth() - 580) / 2, (getHeight() - 420) / 2, 580, 420);
}

void ChordDetectionProcessingState::onEnter()
{
    fallingIcons.setVisible (true);
    lastError.clear();
    context.errorText.clear();
    const auto path = context.filePath;
    auto& front = engine.getChordExtraction();
    // The path may still be relative at this point, and the normal File constructor expects an
    // absolute one, so the name is taken without that check.
    const auto name = juce::File::createFileWithoutCheckingPath (path).getFileName();

    if (! isAcceptedChordSourceFile (path))
    {
        fail ("\"" + name + "\" cannot be analysed. " + chordSourceRefusalText());
    }
    else if (! juce::File::isAbsolutePath (path))
    {
        fail ("\"" + name + "\" cannot be found: its path is not a full path.");
    }
    else
    {
        // The flag is set before the run starts. If the front answers before the start call
        // returns, extractionFinished clears it, and setting it afterwards would mark a finished
        // run as still going.
        context.isProcessing = true;

        if (isMidiChordSourceFile (path))
            front.startMidiChordExtraction (juce::File (path), this);
        else
            front.startAudioChordExtraction (juce::File (path), this);
    }

    // The animation is opaque: without a pack colour under it, the page's own background is.
    auto colour = overPackColour (Palette::background.withAlpha (0.3f), PackColours::backdrop (engine));

    // A transparent pack colour leaves only the 0.3 alpha of the first blend; a second blend over
    // the page background makes the result opaque.
    if (! colour.isOpaque())
        colour = overPackColour (colour, Palette::background);

    fallingIcons.backgroundColour = colour;
    fallingIcons.resized();

    // A refused file, or a run that has already answered, has cleared the flag, so no animation
    // starts.
    if (context.isProcessing)
        fallingIcons.start();
}

void ChordDetectionProcessingState::fail (const juce::String& reason)
{
    lastError = reason;
    juce::Logger::writeToLog ("Chord detection did not start: " + reason);
    context.isProcessing = false;
    context.chords.clear();
    context.errorText = reason;
    // The posted call may run after the page has been deleted; the safe pointer is null by then
    // and the call does nothing. Posting also lets onEnter finish before the state changes.
    juce::Component::SafePointer<ChordDetectionProcessingState> page (this);

    juce::MessageManager::callAsync ([page]
    {
        if (page != nullptr && page->context.changeState != nullptr)
            page->context.changeState (ChordDetectionStateId::FinishedError, true);
    });
}

// Only the animation ends here; a run in progress is cancelled in the destructor.
void ChordDetectionProcessingState::onLeave()
{
    fallingIcons.stop();
    fallingIcons.setVisible (false);
    fallingIcons.respawnIcons();
}

// Success needs an empty error text and a list with at least one chord. A null pointer or an empty
// optional without an error text also ends on the error page, with an empty message for which that
// page shows its default text.
void ChordDetectionProcessingState::extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords,
                                                        std::unique_ptr<DetectedNoteList>, DetectedKey,
                                                        const juce::String& errorText)
{
    context.isProcessing = false;
    lastError = errorText;

    // A run that ends without a chord is no success, whatever the run said.
    if (errorText.isEmpty() && chords != nullptr && chords->has_value() && (*chords)->isEmpty())
        lastError = "No chords were found in the file.";

    if (lastError.isEmpty() && chords != nullptr && chords->has_value())
    {
        context.errorText.clear();
        context.chords = **chords;

        // Ten chords become seven by removing three from index 7 on.
        if (context.chords.size() > maxChords)
            context.chords.removeRange (maxChords, context.chords.size() - maxChords);

        // The context is filled before this call, because the next page reads it on entry.
        if (context.changeState != nullptr)
            context.changeState (ChordDetectionStateId::FinishedSuccess, true);

        return;
    }

    context.chords.clear();
    context.errorText = lastError;

    if (context.changeState != nullptr)
        context.changeState (ChordDetectionStateId::FinishedError, true);
}

void ChordDetectionProcessingState::progressChanged (ExtractionProgress)
{
    repaint();
}
} // namespace brc
