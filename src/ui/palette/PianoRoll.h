#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    The palette editor's note grid: rows of pitches 21..108 (108 at the top) that line up with
    the keys of a right-facing keyboard beside it (white keys keyWidth = 16 px long along the
    keyboard, black keys 0.58 of that, placed as juce::KeyboardComponentBase places them; each
    row is the part of its key seen beside its neighbours), time left to right at pixelsPerBeat, the notes of a row of chords, each chord owning a
    span of beats. The roll changes no model: every gesture is reported through a callback and the
    owner hands the rebuilt notes back (setNotes), which clears the gesture state.

    Gestures (snapping rounds to quarter beats; Alt switches it off):
    - a click on a note or inside a chord span reports the chord (onChordClicked);
    - dragging a note's body moves it: its pitch follows at once, its start only after 14 px of
      horizontal travel, kept inside the chord; reported on release (onNoteMoved);
    - dragging within min(width / 3, 6) px of a note's left or right end resizes that end (at
      least 0.25 beat long, never past the chord's end); reported on release (onNoteResized);
    - a double click on a note deletes it (onNoteDeleted); on empty space inside a chord it adds
      a note of at most one beat there (onNoteAdded).
    Starts and lengths in callbacks are beats from the chord's start.

    The note under the mouse is drawn brighter with a white outline, and over a note's resize
    edges the cursor becomes a bracket opening (start edge) or closing (end edge) the note.

    Message thread only.
*/
class PianoRoll : public juce::Component
{
public:
    static constexpr int lowestPitch = 21;
    static constexpr int highestPitch = 108;

    struct Note
    {
        int pitch = 60;
        double start = 0.0;  ///< beats on the roll's time line
        double length = 1.0; ///< beats
        int velocity = 100;
        int chord = -1;      ///< owning chord, -1 none (drawn, never picked)
        int noteInChord = -1;
        /** 0 a note of a chord as written, 2 a note of a transformed chord (a style or an
            inversion applied), 1 drawn but never picked. */
        int status = 0;
        bool isLocked() const noexcept { return status == 1; }
    };

    struct Span
    {
        Span (double startBeat = 0.0, double endBeat = 0.0) : start (startBeat), end (endBeat) {}

        double start = 0.0;
        double end = 0.0;
        int root = -1;          ///< the chord's root pitch as shown, -1 none
        juce::String name;      ///< the chord's name as shown
        juce::Array<int> pitchClasses;
    };

    PianoRoll();

    void setNotes (juce::Array<Note> notes, juce::Array<Span> chordSpans);
    const juce::Array<Note>& getNotes() const noexcept { return notes; }
    const juce::Array<Span>& getChordSpans() const noexcept { return spans; }

    void setPixelsPerBeat (double ppb);
    double getPixelsPerBeat() const noexcept { return pixelsPerBeat; }
    /** One status per note in list order (see Note::status); missing entries count as 0. */
    void setNoteStatuses (juce::Array<int> statuses);
    void setSelectedChord (int index);
    int getSelectedChord() const noexcept { return selectedChord; }
    void setSlotBoundaries (juce::Array<double> beats);
    const juce::Array<double>& getSlotBoundaries() const noexcept { return boundaries; }
    /** The play head (beats on the roll's time line, -1 none) and the chord whose notes light up
        as it passes their starts (-1 every chord). */
    void setPlayhead (double beat, int chord = -1);
    double getPlayhead() const noexcept { return playheadBeat; }
    int getPlayheadChord() const noexcept { return playheadChord; }

    /** The chord whose notes flash (-1 none) and the time since it started sounding, in the unit
        of the glow duration (beats). */
    void setChordPlaybackProgress (int chord, double elapsed);
    int getPlayingChord() const noexcept { return playingChord; }
    double getPlayingElapsed() const noexcept { return playingElapsed; }

    /** How long a note stays lit after the play head passes its start or its chord starts
        sounding, in beats (at least 0.0001; 0.3 until set). */
    void setGlowDuration (double beats);
    double getGlowDuration() const noexcept { return glowDuration; }

    /** How lit a note is drawn, 1 as it starts sounding fading to 0 over the glow duration. */
    float glowOf (const Note& note) const noexcept;

    /** Length of a white key along the keyboard and the black keys' share of it. */
    static constexpr float keyWidth = 16.0f;
    static constexpr float blackNoteWidthProportion = 0.58f;

    /** Where a key starts, measured from the low end of key 21, and how long it is. */
    static float keyStart (int pitch) noexcept;
    static float keyLength (int pitch) noexcept;
    /** The keyboard's whole length (the roll's height). */
    static float totalHeight() noexcept;
    /** The top of a key on screen (pitch 108 at the top). */
    static float keyTop (int pitch) noexcept;
    static bool isBlackKey (int pitch) noexcept;

    /** A pitch's row: its top and height, and the pitch whose row centre is nearest a height
        (the lower on a tie, 21..108). */
    static float rowTop (int pitch) noexcept;
    static float rowHeight (int pitch) noexcept;
    static int pitchAt (float y) noexcept;

    /** Where a note lies on screen (its row and beats). */
    juce::Rectangle<float> noteBounds (const Note& note) const;

    /** The zone of the note under a point: 1 body, 2 start edge, 3 end edge; the note's index
        (last drawn wins), or -1 and zone 0. */
    int hitTestNote (juce::Point<float> position, int& zone) const;

    /** The note drawn as hovered (-1 none) and the cursor zone shown (0 normal, 2 resize start,
        3 resize end). */
    int getHoveredNote() const noexcept { return hoveredNote; }
    int getCursorZone() const noexcept { return cursorMode; }

    /** The bracket cursors' 16 x 16 images: an opening bracket at x 4 (start) or a closing one
        at x 12 (end), black 3 px under white 1.5 px. Allocates. */
    static juce::Image makeResizeCursorImage (bool start);

    std::function<void (int chord)> onChordClicked;
    std::function<void (int chord, int note, int pitch, double start, double length)> onNoteMoved;
    std::function<void (int chord, int note, double start, double length)> onNoteResized;
    std::function<void (int chord, int pitch, double start, double length)> onNoteAdded;
    std::function<void (int chord, int note)> onNoteDeleted;
    std::function<void (int chord, int note, int pitch)> onNotePitchDragged;
    std::function<void()> onDragEnded;

    /** The pitch of the note under the mouse (or being dragged) changed; -1 for none. */
    std::function<void (int pitch)> onHoveredPitchChanged;

    /** The mouse left the roll. */
    std::function<void()> onMouseExit;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    struct Drag
    {
        int note = -1;
        int mode = 0; // 1 move, 2 resize start, 3 resize end
        int initialPitch = 0, pitch = 0;
        double chordStart = 0.0, chordLength = 0.0;
        double initialOffset = 0.0, offset = 0.0;
        double initialLength = 0.0, length = 0.0;
        double grab = 0.0;
        float downX = 0.0f;
        bool startFollows = false;
    };

    int spanAt (double beat) const;
    static double snap (double beats, bool free) { return free ? beats : std::round (beats * 4.0) / 4.0; }
    void updateWidth();
    void reportHoveredPitch (int pitch);
    void updateHover (juce::Point<float> position);
    void showCursorZone (int zone);

    juce::Array<Note> notes;
    juce::Array<Span> spans;
    juce::Array<double> boundaries;
    double pixelsPerBeat = 18.0;
    int selectedChord = -1;
    double playheadBeat = -1.0;
    int playheadChord = -1;
    int playingChord = -1;
    double playingElapsed = 0.0;
    double glowDuration = 0.3;
    Drag drag;
    int hoveredPitch = -2; // -2: nothing reported yet
    int hoveredNote = -1;
    int cursorMode = 0;
    juce::MouseCursor resizeStartCursor, resizeEndCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};
} // namespace brc
