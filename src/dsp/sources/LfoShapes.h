#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace brcdsp
{
/** Points per stored LFO wave: 256 steps of a cycle plus a closing entry. */
inline constexpr int lfoShapePoints = 257;

/** The stored waves, in the order of the LFO's "shape" choices. */
inline constexpr int numLfoShapes = 5;

using LfoShapeTable = std::array<float, (size_t) lfoShapePoints>;

/** The embedded comma-separated text of a wave (0 Sine, 1 Triangle, 2 Saw, 3 Square,
    4 Noise); an empty text for any other index. Any thread. */
const char* getLfoShapeText (int shapeIndex) noexcept;

/** The wave's name as the "shape" choices spell it; empty for any other index. */
const char* getLfoShapeName (int shapeIndex) noexcept;

/** Reads a wave text: one value per comma-separated token, leading white space skipped, an
    empty token 0; entries the text does not reach stay 0 and tokens beyond the table are
    ignored. Any thread; no allocation. */
LfoShapeTable parseLfoShapeText (const char* text);
} // namespace brcdsp
