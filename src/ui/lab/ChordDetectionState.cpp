/*
 * Gives the chord detection pages what they share: the tests that pick source files by extension,
 * the dashed outline path, the page box and the drag and drop handling of the finished pages. A
 * drag is put to the extension tests; a drop stores its first path in the shared context and then
 * asks changeState for the Processing page. The context is held by reference, so what one page
 * stores there the others see.
 */
#include "ui/lab/ChordDetectionState.h"

#include <cmath>

namespace brc
{
bool isMidiChordSourceFile (const juce::String& path)
{
    const auto lower = path.toLowerCase();
    return lower.endsWith (".mid") || lower.endsWith (".midi");
}

bool isAcceptedChordSourceFile (const juce::String& path)
{
    const auto lower = path.toLowerCase();

    for (const char* extension : { ".wav", ".mp3", ".aiff", ".aif" })
        if (lower.endsWith (extension))
            return true;

    return isMidiChordSourceFile (path);
}

juce::String chordSourceRefusalText()
{
    return "Only WAV, MP3, AIFF and MIDI files can be used (.wav, .mp3, .aiff, .aif, .mid, .midi).";
}

bool isInterestedInChordSourceFiles (const juce::StringArray& files)
{
    for (const auto& file : files)
        if (isAcceptedChordSourceFile (file))
            return true;

    return false;
}

juce::Path buildDashedBorderPath (juce::Rectangle<float> bounds, float cornerRadius, float strokeWidth, float dashLength)
{
    juce::Path path;

    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || cornerRadius <= 0.0f || strokeWidth <= 0.0f
        || dashLength <= 0.0f)
        return path;

    // A stroke is centred on its path, so the path runs half a stroke width inside the bounds and
    // the drawn line stays within them.
    const auto inner = bounds.reduced (strokeWidth * 0.5f);

    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return path;

    const float r = juce::jmin (cornerRadius, juce::jmin (inner.getWidth(), inner.getHeight()) * 0.5f);

    if (r <= 0.0f)
        return path;

    const float L = inner.getX(), T = inner.getY(), R = inner.getRight(), B = inner.getBottom();
    // The angle of an arc one dash long, at most a quarter turn: a dash of 8 on a radius of 16
    // gives 0.5 radians.
    const float theta = juce::jlimit (0.0f, juce::MathConstants<float>::halfPi, dashLength / r);
    constexpr float pi = juce::MathConstants<float>::pi;

    struct Corner
    {
        juce::Point<float> centre;
        // Where the arc stops and the next side starts, going clockwise on screen because y grows
        // downwards; 1.5 pi is the top of the upper left corner's circle.
        float endAngle;
    };

    const Corner corners[4] { { { L + r, T + r }, 1.5f * pi }, { { R - r, T + r }, 0.0f },
                              { { R - r, B - r }, 0.5f * pi }, { { L + r, B - r }, pi } };
    const auto pointAt = [r] (const Corner& c, float angle)
    { return c.centre + juce::Point<float> (r * std::cos (angle), r * std::sin (angle)); };

    for (const auto& corner : corners)
    {
        juce::Path arc;
        const int steps = 8;

        for (int i = 0; i <= steps; ++i)
        {
            const auto p = pointAt (corner, corner.endAngle - theta + theta * static_cast<float> (i) / steps);

            if (i == 0)
                arc.startNewSubPath (p);
            else
                arc.lineTo (p);
        }

        path.addPath (arc);
    }

    for (int i = 0; i < 4; ++i)
    {
        const auto from = pointAt (corners[i], corners[i].endAngle);
        const auto& next = corners[(i + 1) % 4];
        const auto to = pointAt (next, next.endAngle - theta);
        const float length = from.getDistanceFrom (to);

        if (length <= 1.0e-6f)
            continue;

        const int n = static_cast<int> (std::floor (length / dashLength));

        if (n <= 0)
            continue;

        // While m is positive no gap is shorter than a dash; a shorter side gets one centred dash.
        // A length of 100 and a dash of 8 give m = 5 and a gap of (100 - 40) / 6 = 10, so dashes
        // start at 10, 28, 46, 64 and 82 and the last ends at 90.
        const int m = static_cast<int> (std::floor ((length - dashLength) / (2.0f * dashLength)));
        const int count = m <= 0 ? 1 : juce::jmin (n, m);
        const float gap = (length - static_cast<float> (count) * dashLength) / static_cast<float> (count + 1);

        if (gap <= 0.0f)
            continue;

        const auto direction = (to - from) / length;

        for (int d = 0; d < count; ++d)
        {
            const float start = gap + static_cast<float> (d) * (gap + dashLength);
            const float end = juce::jmin (length - gap, start + dashLength);
            path.startNewSubPath (from + direction * start);
            path.lineTo (from + direction * end);
        }
    }

    return path;
}

ChordDetectionState::ChordDetectionState (Engine& e, ChordDetectionContext& c) :
    engine (e),
    context (c)
{
}

ChordDetectionState::~ChordDetectionState() = default;

juce::Rectangle<int> ChordDetectionState::getSlideBounds (juce::Rectangle<int> area) const
{
    // The size is fixed: an 800 x 600 area at the origin puts the box at (110, 90), and a smaller
    // area lets it stick out.
    return { area.getX() + (area.getWidth() - 580) / 2, area.getY() + (area.getHeight() - 420) / 2, 580, 420 };
}

void ChordDetectionState::startWithDroppedFiles (const juce::StringArray& files)
{
    if (files.isEmpty())
        return;

    // Stored before the page change, so the path is in place when changeState runs.
    context.filePath = files[0];

    if (context.changeState != nullptr)
        context.changeState (ChordDetectionStateId::Processing, true);
}

bool ChordDetectionRetryState::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestedInChordSourceFiles (files);
}

void ChordDetectionRetryState::fileDragEnter (const juce::StringArray&, int, int)
{
    // A second enter must not save "Try again" as the title to restore.
    if (isFileHovering)
        return;

    isFileHovering = true;
    savedTitle = titleLabel.getText();
    titleLabel.setText ("Try again", juce::dontSendNotification);
    repaint();
}

void ChordDetectionRetryState::fileDragExit (const juce::StringArray&)
{
    isFileHovering = false;
    titleLabel.setText (savedTitle, juce::dontSendNotification);
    repaint();
}

void ChordDetectionRetryState::filesDropped (const juce::StringArray& files, int, int)
{
    isFileHovering = false;
    startWithDroppedFiles (files);
}
} // namespace brc
