/*
 * Turns queued audio into one GL quad per frame. Each draw sends a changed line colour, then
 * either empties the trace or folds in new samples, uploads the window and draws. Atomic flags
 * carry requests from other threads to the next frame, and pictureChanged carries the answer back.
 * sentWindow holds the values last chosen for the shader and is the reference for deciding whether
 * the picture moved.
 */
#include "ui/visual/OscilloscopeRenderProgram.h"

#include "ui/visual/ShaderSources.h"

#include <cmath>

namespace brc
{
OscilloscopeRenderProgram::OscilloscopeRenderProgram (int fifoCapacity, double initialSampleRate, juce::Colour colour)
    : AudioVisualizerRenderProgram (fifoCapacity, 2, initialSampleRate, true),
      scratch0 ((size_t) juce::jmax (2, fifoCapacity), 0.0f),
      scratch1 ((size_t) juce::jmax (2, fifoCapacity), 0.0f),
      lineColour (colour)
{
    registerUniform (lineColourUniform);
    registerUniform (resolutionUniform);
    registerUniform (originUniform);
    registerUniform (pixelScaleUniform);
}

OscilloscopeRenderProgram::~OscilloscopeRenderProgram() = default;

void OscilloscopeRenderProgram::prepare()
{
    trace.prepare (getSampleRate());
}

bool OscilloscopeRenderProgram::compileShaders (juce::OpenGLShaderProgram& program)
{
    return program.addVertexShader (ShaderSources::quadVertex())
        && program.addFragmentShader (ShaderSources::oscilloscopeFragment());
}

void OscilloscopeRenderProgram::createResources()
{
    // A newly linked GL program has zeroed uniforms, so the line colour must be sent again even if
    // nobody changed it.
    colourChanged.store (true);
}

void OscilloscopeRenderProgram::releaseResources() {}

void OscilloscopeRenderProgram::setViewport (juce::Rectangle<float> area)
{
    pictureChanged.store (true);

    if (auto* u = resolutionUniform.get())
        u->set (area.getWidth(), area.getHeight());

    if (auto* u = originUniform.get())
        u->set (area.getX() + originOffset.x, area.getY() + originOffset.y);

    if (auto* u = pixelScaleUniform.get())
    {
        // A viewport 600 pixels wide for a logical width of 300 gives 2. The width is read only
        // here, so a new one counts from the next call.
        const float logical = logicalWidth.load();
        u->set (logical > 0.0f ? area.getWidth() / logical : 1.0f);
    }
}

void OscilloscopeRenderProgram::setBackgroundColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> lock (colourLock);
    backgroundColour = colour;
}

void OscilloscopeRenderProgram::setLineColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> lock (colourLock);
    lineColour = colour;
    colourChanged.store (true);
}

juce::Colour OscilloscopeRenderProgram::getBackgroundColour() const
{
    const std::lock_guard<std::mutex> lock (colourLock);
    return backgroundColour;
}

juce::Colour OscilloscopeRenderProgram::getLineColour() const
{
    const std::lock_guard<std::mutex> lock (colourLock);
    return lineColour;
}

bool OscilloscopeRenderProgram::updateFromAudio() noexcept
{
    // Before prepare the points have no size, so the samples are left in the FIFO.
    if (trace.getSamplesPerPoint() <= 0 || getNumReady() <= 0)
        return false;

    const int ready = readAudio (scratch0.data(), scratch1.data(), (int) scratch0.size());
    trace.process (scratch0.data(), scratch1.data(), ready);
    return ready > 0;
}

void OscilloscopeRenderProgram::draw()
{
    using namespace juce::gl;

    glDisable (GL_BLEND);
    juce::OpenGLHelpers::clear (getBackgroundColour());

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    bool expected = true;

    // The flag is taken before the colour is read: a setter running in between raises it again, so
    // the newest colour still goes out. Without a uniform the flag is put back for the next frame.
    if (colourChanged.compare_exchange_strong (expected, false))
    {
        if (auto* u = lineColourUniform.get())
        {
            pictureChanged.store (true);
            const auto colour = getLineColour();
            u->set (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());
        }
        else
        {
            colourChanged.store (true);
        }
    }

    if (clearPending.exchange (false))
    {
        // One read takes at most a scratch buffer's worth, hence the loop; samples left behind
        // would be folded into the emptied trace by a later frame.
        while (getNumReady() > 0)
            readAudio (scratch0.data(), scratch1.data(), (int) scratch0.size());

        trace.clear();
        sentWindow.fill (0.0f);
        pictureChanged.store (true);

        if (auto* u = audioVisualData.get())
            u->set (sentWindow.data(), OscilloscopeTrace::windowSize);
    }
    else if (! held.load() && updateFromAudio())
    {
        // Only a visible change counts: a value moving by less than a quarter of a pixel of
        // the tallest view (the noise of a decayed voice, a crossing found in it) does not.
        const auto& window = trace.getWindow();
        bool moved = false;

        // Compared with sentWindow, not with the previous frame's trace, so slow drift adds up:
        // steps of 0.0001 pass the limit of 0.00025 on the third frame.
        for (size_t k = 0; k < window.size() && ! moved; ++k)
            moved = std::abs (window[k] - sentWindow[k]) > visibleChange;

        if (moved)
        {
            sentWindow = window;
            pictureChanged.store (true);
        }

        if (auto* u = audioVisualData.get())
            u->set (sentWindow.data(), OscilloscopeTrace::windowSize);
    }

    framesDrawn.fetch_add (1, std::memory_order_relaxed);

    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisable (GL_BLEND);
}
} // namespace brc
