#pragma once

#include <array>

namespace brc
{
/**
    One of the eleven session-scale modes as its seven step codes (0 a whole tone, 1 a semitone,
    2 an augmented second): 1 Major, 2 Minor, 3 Ionian, 4 Dorian, 5 Phrygian, 6 Lydian,
    7 Mixolydian, 8 Aeolian, 9 Locrian, 10 Melodic Minor, 11 Harmonic Minor. Any other mode has
    no steps. Plain value; any thread.
*/
class Scale
{
public:
    explicit Scale (int modeNumber) noexcept :
        mode (modeNumber)
    {
        static constexpr int table[11][7] = {
            { 0, 0, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 1, 0, 0 }, { 0, 0, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 0, 1, 0 },
            { 1, 0, 0, 0, 1, 0, 0 }, { 0, 0, 0, 1, 0, 0, 1 }, { 0, 0, 1, 0, 0, 1, 0 }, { 0, 1, 0, 0, 1, 0, 0 },
            { 1, 0, 0, 1, 0, 0, 0 }, { 0, 1, 0, 0, 0, 0, 1 }, { 0, 1, 0, 0, 1, 2, 1 },
        };

        if (mode >= 1 && mode <= 11)
        {
            for (int i = 0; i < 7; ++i)
                steps[static_cast<size_t> (i)] = table[mode - 1][i];

            numSteps = 7;
        }
    }

    int getMode() const noexcept { return mode; }
    int getNumSteps() const noexcept { return numSteps; }
    int getStep (int index) const noexcept { return steps[static_cast<size_t> (index)]; }

    /** Bit k set when the scale holds the note k semitones above its key: bit 0, and every
        running sum of the steps below 12 (0xAB5 for major). A mode without steps gives 1. */
    int getMask() const noexcept
    {
        int mask = 1;
        int sum = 0;

        for (int i = 0; i < numSteps; ++i)
        {
            const int code = steps[static_cast<size_t> (i)];
            sum += code == 1 ? 1 : (code == 0 ? 2 : 3);

            if (sum < 12)
                mask |= 1 << sum;
        }

        return mask;
    }

private:
    int mode;
    std::array<int, 7> steps {};
    int numSteps = 0;
};
} // namespace brc
