#pragma once

#include "dsp/effects/TapeFilters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace brcdsp
{
/**
    The tape's magnetic saturation: the Jiles-Atherton hysteresis model integrated once per
    sample by a fourth-order Runge-Kutta step, per channel in double precision. The sample plus
    a bias tone at half the sample rate, times 10000, is the field H; the magnetisation M, times
    1.414e-4, goes out through a 35 Hz high-pass.

    "drive" d (0 .. 1.2) and "sat" s (0 .. 1.2) set the model: Ms = 50000 (0.5 + 1.5 (1 - s)),
    a = Ms / (40 d + 0.01), k 27000, c 0.17, alpha 0.0016; they, and the bias width's complement,
    glide over 10 ms, and while any glide moves the constants follow sample by sample. A
    magnetisation that is not a number or above 100000 is replaced by 0. "os" and "mode" are
    kept as settings but the stage always runs the Runge-Kutta step at the host rate.

    Threads: the owner's audio thread only; prepare and process allocate nothing.
*/
class TapeHysteresis
{
public:
    struct Channel
    {
        double fs = 48000.0, T = 1.0 / 48000.0, Talpha = 1.0 / 48000.0 / 1.9;
        double Ms = 1.0, a = 0.25, alpha = 0.0016, k = 0.47875, c = 0.17, upperLimit = 20.0;
        double nc = 0.83, MsOverA = 4.0, alphaMsOverA = 0.0064, cMsOverA = 0.68, alphaCMsOverA = 0.001088;
        double alphaCMsOverA2 = 0.004352, alpha2CMsOverA2 = 6.9632e-6;
        double Mprev = 0.0, Hprev = 0.0, HdPrev = 0.0;

        /** The model constants of drive d and saturation s. */
        void setModel (float d, float s) noexcept;
    };

    TapeHysteresis() noexcept;

    /** Restarts every state from zero; ramps of 10 ms snap to their targets. */
    void prepare (double sampleRate, int blockSize) noexcept;

    /** The first two channels of buffer, n samples, in place. */
    void process (juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** dM/dt of the model for one channel's constants. */
    static double derivative (const Channel& channel, double M, double H, double Hd) noexcept;

    /** The next magnetisation from the channel's previous values and the new field. */
    static double solveRK4 (const Channel& channel, double H, double Hd) noexcept;

    TapeSetting drive { "drive", 0.0f, 1.2f, 1.0f };
    TapeSetting sat { "sat", 0.0f, 1.2f, 1.0f };
    TapeSetting width { "width", 0.0f, 1.0f, 0.8f };
    int oversamplingIndex = 1; ///< "os": "1x" .. "16x"; not read by the processing
    int modeIndex = 2;         ///< "mode": "RK2" .. "V1"; not read by the processing

    /** Read by the tape chain (its drive mapping uses 1 - split). */
    float driveSplit = 1.0f;

    const Channel& getChannel (int c) const noexcept { return channels[(size_t) c]; }
    double getDriveValue (int c) const noexcept { return driveRamps[(size_t) c].getCurrentValue(); }

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    static void retarget (Ramp& ramp, double target) noexcept;

    std::array<Ramp, 2> driveRamps, satRamps, biasRamps;
    float sampleRate = 44100.0f, biasFrequency = 48000.0f, biasAmplitude = 10.0f;
    bool variantInForce = false, requestedVariant = false;
    std::array<float, 2> biasPhase {};
    std::array<Channel, 2> channels {};
    std::array<TapeHighPass, 2> highPasses {};
};
} // namespace brcdsp
