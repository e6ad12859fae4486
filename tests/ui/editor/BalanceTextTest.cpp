// The crossfader's balance text: the middle, whole percents of the half range with the
// fraction dropped, and the side.

#include "ui/fx/SoundPanelCallbacks.h"

#include <gtest/gtest.h>

TEST (BalanceText, NamesTheMiddleAndTheSideWithWholePercents)
{
    struct Case { float value; const char* text; };
    for (auto c : { Case { 0.5f, "Bal." }, Case { 0.75f, "50% R" }, Case { 0.25f, "50% L" }, Case { 1.0f, "100% R" },
                    Case { 0.0f, "100% L" }, Case { 0.5001f, "0% R" }, Case { 0.4999f, "0% L" },
                    Case { 0.599f, "19% R" },            // 19.8: dropped, not rounded
                    Case { 0.5000001f, "0% R" } })       // too small for plain notation
        EXPECT_EQ (brc::SoundPanelCallbacks::formatBalance (c.value), juce::String (c.text)) << c.value;
}
