#pragma once

#include "core/CompressorBandMeters.h"
#include "ui/fx/MasterControls.h"
#include "ui/toolkit/controls/PlainSliders.h"

namespace brc
{
class OTTCompressor;

/**
    The three-band compressor's panel: a column of the low/mid crossover, the three band strips
    (upward ratio, threshold bar with the band's live level, downward ratio, make-up gain) and
    the mid/high crossover in the 432-pixel top area, and the preset box under them. Attack and
    release have no control here (the presets set them).

    The band bars read the slot's compressor module 50 times a second: a timer of the panel
    copies the module's per-band level and gain (the louder of the two engine streams) into
    the meters the bars show. A slot without a compressor module shows no level.

    Message thread only.
*/
class OTTCompCtrls : public MasterEffectCtrls
{
public:
    OTTCompCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    ~OTTCompCtrls() override;

    void layoutControls() override;

    OTTCompParamSlider* getThreshold (int band) const;
    const OTTCompressor* getCompressor() const noexcept { return compressor; }
    bool isReadingMeters() const { return meterTimer.isTimerRunning(); }

    /** Copies the module's band readings into the meters (the timer's work). */
    void updateMeters();

    CompressorBandMeters meters;

private:
    struct MeterTimer : juce::Timer
    {
        explicit MeterTimer (OTTCompCtrls& o) : owner (o) {}
        void timerCallback() override { owner.updateMeters(); }
        OTTCompCtrls& owner;
    };

    MeterTimer meterTimer { *this };
    OTTCompressor* compressor = nullptr;
};
} // namespace brc
