#pragma once

#include "ui/visual/AudioVisualizerRenderProgram.h"
#include "ui/visual/OscilloscopeTrace.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace brc
{
/**
    The oscilloscope: channel 0 of the FIFO is drawn, channel 1 triggers. Each frame reads what
    the audio thread wrote, folds it into the trace (OscilloscopeTrace) and draws the 256 values
    of the window as a glowing line computed per pixel in the fragment shader, over the
    background colour.

    Threads: the colour setters on the message thread (under the colour lock); the drawing on the
    GL thread under the program lock; pushAudio on the audio thread.
*/
class OscilloscopeRenderProgram : public AudioVisualizerRenderProgram
{
public:
    OscilloscopeRenderProgram (int fifoCapacity, double initialSampleRate, juce::Colour initialLineColour);
    ~OscilloscopeRenderProgram() override;

    /** Points of 9 x (sample rate / 44100, rounded) samples. Program lock held. */
    void prepare() override;

    bool compileShaders (juce::OpenGLShaderProgram& program) override;
    void createResources() override;
    void releaseResources() override;
    void draw() override;
    void setViewport (juce::Rectangle<float> glViewport) override;

    /** Message thread (any thread); takes the colour lock. */
    void setBackgroundColour (juce::Colour colour);
    void setLineColour (juce::Colour colour);
    juce::Colour getBackgroundColour() const;
    juce::Colour getLineColour() const;

    /** The view's width in design pixels (before the editor's zoom and the display's scale):
        the trace's 20-pixel margin above and below is scaled by viewport width / this, so the
        picture keeps its proportions at every zoom. 0 (unset): no scaling. Any thread. */
    void setLogicalWidth (float width) noexcept { logicalWidth.store (width); }

    /** Added to the viewport origin sent to the shader. GL thread (before drawing). */
    void setOriginOffset (juce::Point<float> offset) noexcept { originOffset = offset; }

    /** Reads the FIFO and folds the samples into the trace, as a frame does before drawing.
        Program lock held (or no GL thread running); true when samples were read. */
    bool updateFromAudio() noexcept;

    /** The trace (window, rings). Program lock held. */
    const OscilloscopeTrace& getTrace() const noexcept { return trace; }

    /** While held, frames draw the last picture again and leave the waiting samples alone (the
        view is covered by a dialog). Any thread. */
    void setHeld (bool shouldHold) noexcept { held.store (shouldHold); }
    bool isHeld() const noexcept { return held.load(); }

    /** True once after a frame whose picture differed from the one before (new values in the
        window, a new colour or viewport); cleared by the call. The view keeps asking for frames
        while this or the sounding count moves. Any thread. */
    bool takePictureChanged() noexcept { return pictureChanged.exchange (false); }

    /** Asks the next frame to forget the trace and the samples waiting in the FIFO and to draw
        the flat line (a new preset: what was drawn and what waits belong to the sound before).
        Done even while held. Any thread. */
    void clearPicture() noexcept { clearPending.store (true); }
    bool isClearPending() const noexcept { return clearPending.load(); }

    /** The smallest change of a window value that counts as a new picture. */
    static constexpr float visibleChange = 2.5e-4f;

    /** Frames drawn. Any thread. */
    int getNumFramesDrawn() const noexcept { return framesDrawn.load(); }

private:
    std::vector<float> scratch0, scratch1;
    OscilloscopeTrace trace;

    mutable std::mutex colourLock;
    juce::Colour backgroundColour { 0xff000000 };
    juce::Colour lineColour;
    std::atomic<bool> colourChanged { true };

    OpenGLUtil::UniformHandle lineColourUniform { "lineColour" };
    OpenGLUtil::UniformHandle resolutionUniform { "resolution" };
    OpenGLUtil::UniformHandle originUniform { "origin" };
    OpenGLUtil::UniformHandle pixelScaleUniform { "pixelScale" };
    std::atomic<float> logicalWidth { 0.0f };
    juce::Point<float> originOffset;
    std::array<float, OscilloscopeTrace::windowSize> sentWindow {};
    std::atomic<bool> held { false }, pictureChanged { true }, clearPending { false };
    std::atomic<int> framesDrawn { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeRenderProgram)
};
} // namespace brc
