#pragma once

namespace brcdsp::tube
{
/** The diode models of the tube distortion's clippers: the saturation current (A) of diode
    type 0, 1, 2 (2.52e-9, 2e-10, 2.64e-9), and 1e-9 for any other index. */
inline float diodeSaturationCurrent (int type) noexcept
{
    switch (type)
    {
        case 0: return 2.52e-9f;
        case 1: return 2.0e-10f;
        case 2: return 2.64e-9f;
        default: return 1.0e-9f;
    }
}

/** The thermal voltage (V) of a chain of `count` diodes. */
inline float diodeThermalVoltage (float count) noexcept { return 0.02585f * count; }
} // namespace brcdsp::tube
