// The envelope tab of an engine's controls page: the help texts of its five fields, the
// divider before the amount, and the curve greying with the fields when the engine is off.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/ADSRTab.h"

namespace
{
class EnvelopeTab : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        tab = std::make_unique<brc::ADSRTab> (engine(), editor, brc::Palette::teal, "Synth-ADSR1");
        tab->setBounds (0, 0, 560, 220);
    }
    void TearDown() override { tab = nullptr; }

    juce::Image render() { return orvelle::uitest::renderComponent (*tab, tab->getWidth(), tab->getHeight(), brc::Palette::panel); }

    brc::DetachedEditorInterface editor;
    std::unique_ptr<brc::ADSRTab> tab;
};

TEST_F (EnvelopeTab, EachFieldExplainsItselfAndTheAmountStandsBehindADivider)
{
    auto& t = *tab;
    const std::pair<brc::ParamNumberSlider*, const char*> fields[] = {
        { t.attack.get(), "How long until sound reaches full level" },
        { t.decay.get(), "Time to fall to sustain after the peak" },
        { t.sustain.get(), "Level held until note is released" },
        { t.release.get(), "Time to fade to silence after release" },
        { t.amount.get(), "How strongly the envelope affects sound" },
    };
    for (const auto& [field, help] : fields)
        EXPECT_EQ (juce::String (field->helpText.data(), field->helpText.size()), juce::String (help));

    // A one-pixel line in the text colour at alpha 0.2, 14 px left of the amount, 4 px short
    // of its top and bottom.
    const auto image = render();
    const auto line = brc::Palette::panel.overlaidWith (brc::Palette::text.withAlpha (0.2f));
    const int x = t.amount->getX() - 14, top = t.amount->getY() + 4, bottom = t.amount->getBottom() - 4;
    EXPECT_TRUE (orvelle::uitest::isNear (image.getPixelAt (x, (top + bottom) / 2), line, 8));
    EXPECT_TRUE (orvelle::uitest::isNear (image.getPixelAt (x, top + 1), line, 8));
    EXPECT_FALSE (orvelle::uitest::isNear (image.getPixelAt (x, top - 2), line, 4));
    EXPECT_FALSE (orvelle::uitest::isNear (image.getPixelAt (x + 2, (top + bottom) / 2), line, 4));
}

TEST_F (EnvelopeTab, TheCurveGreysWithTheFieldsWhenTheTabFades)
{
    auto& t = *tab;
    const auto curve = t.envelope->getBounds();
    const auto amountArea = t.amount->getBounds();

    const auto lit = render();
    EXPECT_GT (orvelle::uitest::countNear (lit, curve, brc::Palette::teal, 30), 50);
    EXPECT_GT (orvelle::uitest::countNear (lit, amountArea, brc::Palette::teal, 40), 8);

    t.fadeIn (false); // the engine switched off: everything in the tab goes grey at once
    const auto grey = render();
    EXPECT_EQ (orvelle::uitest::countNear (grey, curve, brc::Palette::teal, 30), 0);
    EXPECT_EQ (orvelle::uitest::countNear (grey, amountArea, brc::Palette::teal, 40), 0);
    EXPECT_GT (orvelle::uitest::countNear (grey, curve, brc::Palette::control, 20), 50); // still drawn, in grey

    t.fadeOut (false);
    EXPECT_GT (orvelle::uitest::countNear (render(), curve, brc::Palette::teal, 30), 50);
}
} // namespace
