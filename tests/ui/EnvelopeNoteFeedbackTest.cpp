/*
 * Builds an envelope dot alone and inside an ADSR editor. The tests check which graph module its
 * id resolves to, that it paints its whole square, and that a point under it still hits the
 * editor.
 */
#include "UiTestSupport.h"

#include "graph/AudioGraph.h"
#include "ui/toolkit/controls/ADSRParamControl.h"
#include "ui/visual/EnvelopeNoteFeedback.h"

namespace
{
using namespace orvelle::uitest;

class EnvelopeNoteFeedbackSuite : public EngineSuite
{
};

TEST_F (EnvelopeNoteFeedbackSuite, StandsForItsVoiceModuleAndFillsItsSquare)
{
    brc::EnvelopeNoteFeedback dot (juce::Colours::orange, engine(), "Synth-Voice5-ADSR1");
    ASSERT_NE (dot.getModule(), nullptr);
    EXPECT_EQ (dot.getModule(), engine().getGraph().findModule ("Synth-Voice5-ADSR1"));

    brc::EnvelopeNoteFeedback nowhere (juce::Colours::orange, engine(), "Synth-Voice99-ADSR1");
    EXPECT_EQ (nowhere.getModule(), nullptr);

    const auto image = renderComponent (dot, 8, 8);
    EXPECT_EQ (countNear (image, { 0, 0, 8, 8 }, juce::Colours::orange, 2), 64); // corners included
}

TEST_F (EnvelopeNoteFeedbackSuite, ClicksOnADotReachTheEnvelopeEditor)
{
    const juce::Colour accent (0xff00ccff);
    brc::ADSRParamControl editor (engine(), accent, "Synth-ADSR1-Attack", "Synth-ADSR1-Decay", "Synth-ADSR1-Sustain",
                                  "Synth-ADSR1-Release", "", "", "Synth-ADSR1", nullptr, nullptr, nullptr, nullptr);
    editor.setBounds (0, 0, 300, 200);
    editor.setVisible (true);
    // The index is the voice number itself: dot 4 belongs to Voice4, with no shift by one.
    auto& dot = editor.getDot (4);
    EXPECT_EQ (dot.getModule(), engine().getGraph().findModule ("Synth-Voice4-ADSR1"));
    EXPECT_EQ (dot.colour, accent.brighter (0.95f));
    EXPECT_EQ (dot.getBounds().getWidth(), 8);

    // JUCE skips hidden components in hit tests, so a hidden dot would pass the last check without
    // proving anything.
    dot.setVisible (true);
    ASSERT_EQ (editor.getComponentAt (juce::Point<int> (150, 40)), &editor) << "an empty spot of the editor";
    // Eight pixels from 146 cover columns 146 to 153, so x 150 is under the dot.
    dot.setTopLeftPosition (146, 36);
    EXPECT_EQ (editor.getComponentAt (juce::Point<int> (150, 40)), &editor); // through the dot
}
} // namespace
