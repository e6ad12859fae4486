#pragma once

#include "ui/lab/ChordDetectionComponent.h"
#include "ui/lab/ChordsViaText.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
class EditorInterface;

/**
    One of the two large buttons of the Lab's landing page: an icon square on the left, a title
    and a description, a caret on the right, an optional badge over its top-left corner (painted
    by the parent). A click is a press and a release inside the button. While highlighted it
    shows an accent outline that fades in over 0.1 s; its fade amount greys it. Message thread.
*/
class LandingPageButton : public juce::Component,
                          public FadingComp,
                          private AnimationTimer
{
public:
    LandingPageButton();
    ~LandingPageButton() override;

    void setTitle (const juce::String&);
    void setDescription (const juce::String&);
    void setIcon (std::unique_ptr<juce::Drawable>);
    void setBadgeIcon (std::unique_ptr<juce::Drawable>);
    void setBadgeText (const juce::String&);
    void setShowBadge (bool);
    void setHighlighted (bool);

    bool isHighlighted() const noexcept { return highlighted; }
    float getHighlightAmount() const noexcept { return highlightAmount.position; }
    bool isShowingBadge() const noexcept { return showBadge; }
    bool isHighlightRunning() const { return isTimerRunning(); }

    /** The badge's rectangle in the parent, empty without a badge. */
    juce::Rectangle<int> getBadgeBounds() const;
    void paintBadge (juce::Graphics&, juce::Rectangle<int> area) const;

    /** One tick of the highlight animation (seconds). */
    void advanceHighlight (float seconds);

    /** Where the title and description go: right of the icon square, left of the caret. */
    juce::Rectangle<float> getTextArea() const;

    /** The description's lines in the text area: 1, or 2 when one line cannot hold it. */
    int getDescriptionLines() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void onAlphaChanged() override { repaint(); }

    std::function<void()> onClick;

private:
    void advanceAnimation() override;

    juce::String title, description, badgeText { "Beta" };
    std::unique_ptr<juce::Drawable> icon, chevron, badgeIcon;
    juce::Path iconAreaPath;
    bool hovered = false, pressed = false, showBadge = false, highlighted = false;
    AnimatedValue highlightAmount { 0.0f, true, 0, 0.1f };
};

/** The Lab's entry page: "Chord Sampler" (detection) above "From Scratch" (chords as text).
    A file dragged over it highlights "Chord Sampler" and greys "From Scratch"; a dropped
    accepted file goes straight into detection. Message thread. */
class LabTabLandingPage : public juce::Component,
                          public juce::FileDragAndDropTarget,
                          public FadingCompContainer
{
public:
    LabTabLandingPage();
    ~LabTabLandingPage() override;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    std::function<void()> onChordSamplerClicked, onFromScratchClicked;
    std::function<void (const juce::String&)> onFileDropped;

    /** A drop whose first file is of a type detection does not take. */
    std::function<void()> onFileRefused;

    juce::Label titleLabel;
    LandingPageButton fromScratchButton, chordSamplerButton;
};

/** The note that says which files the Lab takes: a pill with one line of text, shown over
    the tab while a refused drag is over it and for a while after a refused drop. It never takes
    the mouse. Message thread. */
class LabDropNote : public juce::Component
{
public:
    LabDropNote();

    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    /** The pill's width for the text. */
    int getIdealWidth() const;

    void paint (juce::Graphics&) override;

private:
    juce::String text;
};

/**
    The content of the sound panel's "Lab" tab: the landing page, chord detection and chords as
    text, one at a time, changed with a 400 ms horizontal slide; a round back button returns to
    the landing page.

    A drag of files none of which the Lab takes falls through the pages to the tab, which shows
    a note naming the types it takes while the drag is over it, and for four seconds after such
    a drop (also after a drop on the landing page whose first file is refused). Message thread.
*/
class LabTab : public juce::Component,
               public juce::FileDragAndDropTarget
{
public:
    enum class Page : int
    {
        landing = 0,
        detection = 1,
        textEntry = 2
    };

    LabTab (Engine& engine, EditorInterface& editor);
    ~LabTab() override;

    /** The only way pages change; the same page (or a value outside the three) does nothing.
        During an animated change the current page stays the old one until the slide ends. */
    void changePage (Page page, bool animate);
    Page getCurrentPage() const noexcept { return currentPage; }

    /** The box a page takes in the tab: 860 x 500 for the text page, 720 x 500 else, centred. */
    juce::Rectangle<int> getPageBox (Page page) const;
    juce::Component* getPageComponent (Page page);

    void resized() override;

    /** Interested only in drags that hold no file the Lab takes (the pages take the others). */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Shows the note for that long (0: until hideDropNote). */
    void showDropNote (int milliseconds);
    void hideDropNote();

    static constexpr int slideMilliseconds = 400;
    static constexpr int dropNoteMilliseconds = 4000;

    LabTabLandingPage landingPage;
    ChordDetectionComponent chordDetection;
    ChordsViaText chordsViaText;
    RoundedButton backButton;
    LabDropNote dropNote;

private:
    void handleDrop (const juce::String& path);
    void placeDropNote();

    int dropNoteShows = 0;

    Engine& engine;
    Page currentPage = Page::landing;
    juce::String pendingDropPath;
};
} // namespace brc
