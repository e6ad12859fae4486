#pragma once

#include "chords/Chord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;

/** The pages of the detection component, in their order. */
enum class ChordDetectionStateId : int
{
    Idle = 0,
    Processing = 1,
    FinishedSuccess = 2,
    FinishedError = 3
};

/** What the detection pages hand each other: the file, whether a run is under way, the chords
    found (at most seven), why the last run found none (empty when it gave no reason) and the
    way to the next page. Message thread only. */
struct ChordDetectionContext
{
    explicit ChordDetectionContext (Engine& e) : engine (e) {}

    Engine& engine;
    juce::String filePath;
    bool isProcessing = false;
    juce::Array<Chord> chords;
    juce::String errorText;
    std::function<void (ChordDetectionStateId, bool animate)> changeState;
};

/** The file types chord detection takes, the same on every page: ".wav", ".mp3", ".aiff" and
    ".aif" audio, ".mid" and ".midi"; any case. FLAC (and every other type) is refused
    everywhere. */
bool isAcceptedChordSourceFile (const juce::String& path);

/** What a page says when a drag holds no file of those types. */
juce::String chordSourceRefusalText();
bool isMidiChordSourceFile (const juce::String& path);

/** Whether any file of a drag is accepted. */
bool isInterestedInChordSourceFiles (const juce::StringArray& files);

/** The dashed outline of a rounded box: one arc per corner and evenly spread dashes of about
    dashLength along each side, each dash its own sub-path. Empty for a box or sizes that are not
    positive. */
juce::Path buildDashedBorderPath (juce::Rectangle<float> bounds, float cornerRadius, float strokeWidth, float dashLength);

/** A page of the detection component. */
class ChordDetectionState : public juce::Component
{
public:
    ChordDetectionState (Engine& engine, ChordDetectionContext& context);
    ~ChordDetectionState() override;

    /** The page has become the shown one / stops being it. */
    virtual void onEnter() {}
    virtual void onLeave() {}

    /** Where the page sits in the component: a 580 x 420 box centred in the area. */
    virtual juce::Rectangle<int> getSlideBounds (juce::Rectangle<int> area) const;

protected:
    /** A drop's first file goes to the processing page. */
    void startWithDroppedFiles (const juce::StringArray& files);

    Engine& engine;
    ChordDetectionContext& context;
};

/** A finished page that takes a new file: while one is dragged over it, its title reads
    "Try again" (and the page draws its drop icon while isFileHovering); a drop starts a new
    detection. Message thread only. */
class ChordDetectionRetryState : public ChordDetectionState,
                                 public juce::FileDragAndDropTarget
{
public:
    using ChordDetectionState::ChordDetectionState;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::Label titleLabel;

protected:
    bool isFileHovering = false;

private:
    juce::String savedTitle;
};
} // namespace brc
