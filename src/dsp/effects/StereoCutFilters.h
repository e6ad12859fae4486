#pragma once

#include "dsp/effects/ButterworthFilter.h"

#include <array>

namespace brcdsp
{
/**
    The low cut and high cut of a stereo insert: on each channel a Butterworth high-pass at the
    low cut and a Butterworth low-pass at the high cut, their cut-offs gliding per block (see
    ButterworthFilter).

    Threads: prepare and jumpTo where the owner prepares or resets; process on the audio thread,
    without allocation.
*/
class StereoCutFilters
{
public:
    /** The rate in Hz, and a cut-off glide of rampBlocks blocks (no glide pending). */
    void prepare (double sampleRate, int rampBlocks) noexcept
    {
        for (auto& f : filters)
        {
            f.setSampleRate (static_cast<float> (sampleRate));
            f.resetCutoffSmoother (rampBlocks);
        }
    }

    /** Both cut-offs (Hz) jump to their values. */
    void jumpTo (float lowCutHz, float highCutHz) noexcept
    {
        for (size_t f = 0; f < filters.size(); ++f)
            filters[f].setCutoffImmediately (f < 2 ? lowCutHz : highCutHz);
    }

    /** n samples of both channels in place, the cut-offs gliding one step towards these (Hz). */
    void process (float* left, float* right, int n, float lowCutHz, float highCutHz) noexcept
    {
        float* channels[2] { left, right };

        for (size_t f = 0; f < filters.size(); ++f)
            filters[f].process (channels[f % 2], channels[f % 2], n, f < 2 ? lowCutHz : highCutHz, false);
    }

private:
    // High-pass left, high-pass right, low-pass left, low-pass right.
    std::array<ButterworthFilter, 4> filters { ButterworthFilter (butterworthHighPass), ButterworthFilter (butterworthHighPass),
                                               ButterworthFilter (butterworthLowPass), ButterworthFilter (butterworthLowPass) };
};
} // namespace brcdsp
