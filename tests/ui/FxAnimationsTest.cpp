#include "UiTestSupport.h"

#include "core/Colours.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/fx/FXPanelInner.h"
#include "ui/fx/InsertFX.h"
#include "ui/fx/MasterFX.h"
#include "ui/visual/DelayAnimation.h"
#include "ui/visual/EffectIconAnimations.h"
#include "ui/visual/MasterEQDisplay.h"

#include <cmath>

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

TEST (FxAnimationBase, ModuleIdsNameTheirChain)
{
    struct Case
    {
        const char* id;
        bool insert;
        int chain;
    };
    const Case cases[] = {
        { "InsertFx-InsertFx1-Chorus1", true, 1 },
        { "InsertFx-InsertFx0-Crusher3", true, 0 }, // the chain digit comes first, not the slot's
        { "InsertFx-InsertFx1-Lazer2", true, 1 },
        { "InsertFx-InsertFx12-Lazer2", true, 0 },  // a run of digits other than exactly "1"
        { "InsertFx-InsertFx-Noise", true, 0 },     // no chain digit at all
        { "MasterFx-MasterFx0-Reverb1", false, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (brc::FXAnimation::isInsertChainId (c.id), c.insert) << c.id;
        if (c.insert)
        {
            EXPECT_EQ (brc::FXAnimation::chainIndexOf (c.id), c.chain) << c.id;
        }
    }
}

TEST (FxAnimationBase, LevelFollowsTheMeanReadingInDecibels)
{
    juce::NormalisableRange<float> plain { -60.0f, 0.0f };
    auto centred = plain;
    centred.skew = std::log (0.5f) / std::log (50.0f / 60.0f); // -10 dB maps to 0.5

    struct Case
    {
        float a, b;
        const juce::NormalisableRange<float>* range;
        float expected;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, &plain, 0.0f },           // silence: -100 dB, held to -60
        { 1.0f, 1.0f, &plain, 1.0f },           // 0 dB
        { 3.0f, 5.0f, &plain, 1.0f },           // louder is held to 0 dB
        { 0.1f, 0.1f, &plain, 2.0f / 3.0f },    // -20 dB
        { 0.2f, 0.0f, &plain, 2.0f / 3.0f },    // the mean of the two channels
        { 0.1f, 0.1f, &centred, 0.2141f },
        { 0.316228f, 0.316228f, &centred, 0.5f }, // -10 dB
        { 1.0e-4f, 1.0e-4f, &plain, 0.0f },     // -80 dB
    };
    for (const auto& c : cases)
        EXPECT_NEAR (brc::FXAnimation::levelFromReadings (c.a, c.b, *c.range), c.expected, 1.0e-3f) << c.a << " " << c.b;
}

/** Animations in real slots of the engine's chains. */
class FxAnimations : public EngineSuite
{
protected:
    void SetUp() override
    {
        ignoreXErrors();
        for (int chain = 0; chain < brc::FXManager::numChains; ++chain)
        {
            auto* list = engine().getFXManager().getFXList (chain);
            while (! list->getFXs().empty())
                list->removeFx (0);
        }
        settle();
    }

    static brc::FXList& chain (const juce::String& id) { return *engine().getFXManager().getFXList (id); }

    static void settle()
    {
        for (int round = 0; round < 3; ++round)
        {
            for (int c = 0; c < brc::FXManager::numChains; ++c)
                engine().getFXManager().getFXList (c)->flushPendingResync();
            orvelle::test::pumpMessages (15);
        }
    }

    template <typename T>
    std::unique_ptr<brc::FXPanelInner<T>> panelWith (const juce::String& id, std::initializer_list<const char*> types)
    {
        for (const auto* type : types)
        {
            engine().getUndoManager().beginNewTransaction();
            chain (id).insertFx (type, -1);
        }
        settle();
        engine().getUndoManager().clearUndoHistory();
        auto panel = std::make_unique<brc::FXPanelInner<T>> (engine(), editor, id, Palette::teal);
        panel->setBounds (0, 0, 3 * 300 + 16, 520);
        settle();
        return panel;
    }

    template <typename A, typename P>
    static A* animationOf (P& panel, size_t slot)
    {
        return dynamic_cast<A*> (panel.getSlots()[slot]->animation.get());
    }

    brc::DetachedEditorInterface editor;
};

TEST_F (FxAnimations, SlotsGetTheAnimationOfTheirType)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx1", { "Vintage", "TubeDistortion", "Chorus" });
    auto* vintage = animationOf<brc::VintageAnimation> (*inserts, 0);
    ASSERT_NE (vintage, nullptr);
    ASSERT_NE (animationOf<brc::TubeAnimation> (*inserts, 1), nullptr);
    EXPECT_EQ (inserts->getSlots()[2]->animation, nullptr); // no drawing of its own yet
    EXPECT_TRUE (vintage->isInsertChain);
    EXPECT_EQ (vintage->chainIndex, 1);

    // The animation fills the slot's band, behind the slot's other children.
    auto& slot = *inserts->getSlots()[0];
    EXPECT_EQ (vintage->getBounds(), slot.animationArea.toNearestInt());
    EXPECT_LT (slot.getIndexOfChildComponent (vintage), slot.getIndexOfChildComponent (slot.header.get()));

    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Eq", "OTTCompressor" });
    auto* eq = animationOf<brc::EqAnimation> (*masters, 0);
    ASSERT_NE (eq, nullptr);
    EXPECT_FALSE (eq->isTicking()); // the EQ display draws on its own timer
    EXPECT_EQ (eq->getDisplay().getBounds(), eq->getLocalBounds());
    EXPECT_EQ (masters->getSlots()[1]->animation, nullptr);
}

TEST_F (FxAnimations, TheTickRunsOnlyWhileShown)
{
    juce::Component window;
    window.setBounds (0, 0, 1000, 600);
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Vintage" });
    window.addAndMakeVisible (*inserts);
    auto* vintage = animationOf<brc::VintageAnimation> (*inserts, 0);
    ASSERT_NE (vintage, nullptr);
    EXPECT_FALSE (vintage->isTicking()); // the window itself is not shown yet
    window.setVisible (true);
    EXPECT_TRUE (vintage->isTicking());

    inserts->setVisible (false); // a parent hidden (another tab or page)
    EXPECT_FALSE (vintage->isTicking());
    inserts->setVisible (true);
    EXPECT_TRUE (vintage->isTicking());
    vintage->setVisible (false);
    EXPECT_FALSE (vintage->isTicking());
    vintage->setVisible (true);
    window.setVisible (false);
    EXPECT_FALSE (vintage->isTicking());
    window.setVisible (true);
    EXPECT_TRUE (vintage->isTicking());
    window.removeChildComponent (inserts.get());
}

TEST_F (FxAnimations, PulsingIconBreathesWithTheLevel)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Vintage" });
    auto* vintage = animationOf<brc::VintageAnimation> (*inserts, 0);
    ASSERT_NE (vintage, nullptr);
    const auto b = vintage->getLocalBounds().toFloat();

    struct Case
    {
        float level, inset;
    };
    for (const auto& c : { Case { 0.0f, 8.0f }, Case { 0.5f, 4.0f }, Case { 1.0f, 0.0f }, Case { 1.2f, -1.6f } })
    {
        vintage->level = c.level;
        const auto area = vintage->getIconArea();
        EXPECT_NEAR (area.getX(), c.inset, 1.0e-4f) << c.level;
        EXPECT_NEAR (area.getWidth(), b.getWidth() - 2.0f * c.inset, 1.0e-3f) << c.level;
        EXPECT_NEAR (area.getHeight(), b.getHeight() - 2.0f * c.inset, 1.0e-3f) << c.level;
    }

    // Colours: the slot colour in silence, toward white with the level, grey when switched off.
    vintage->level = 0.0f;
    EXPECT_EQ (vintage->getIconColour(), Palette::teal);
    vintage->level = 1.0f;
    EXPECT_EQ (vintage->getIconColour(), Palette::text);

    chain ("InsertFx-InsertFx0").getFXs()[0]->setOn (false);
    settle();
    auto* offVintage = animationOf<brc::VintageAnimation> (*inserts, 0); // the slot was made anew
    ASSERT_NE (offVintage, nullptr);
    orvelle::test::pumpUntil ([&] { return offVintage->alpha >= 1.0f; }, 2000);
    for (const float level : { 0.0f, 0.7f })
    {
        offVintage->level = level;
        EXPECT_EQ (offVintage->getIconColour(), Palette::control);
    }
}

TEST_F (FxAnimations, TubeBoltStretchesWithLevelAndAmountAndGlowsOnlyWithSound)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "TubeDistortion" });
    auto* tube = animationOf<brc::TubeAnimation> (*inserts, 0);
    ASSERT_NE (tube, nullptr);
    ASSERT_NE (tube->amount, nullptr);
    ASSERT_NE (tube->drive, nullptr);
    tube->stopTimer(); // the levels below are set by hand
    const auto h = (float) tube->getHeight();

    struct Case
    {
        float level, amount, boxHeight;
        bool glows;
    };
    const Case cases[] = { { 0.0f, 0.0f, h - 50.0f, false }, { 1.0f, 1.0f, h + 10.0f, true }, { 0.5f, 0.0f, h - 25.0f, true } };
    for (const auto& c : cases)
    {
        tube->amount->setValueAndStore (tube->amount->convertFrom0to1 (c.amount), brc::ParamChangeSource::storedValueChange);
        tube->level = c.level;
        tube->layoutIcons();
        EXPECT_NEAR (tube->getBoltArea().getHeight(), c.boxHeight, 1.0e-3f) << c.level;
        EXPECT_EQ (tube->glowA->isVisible(), c.glows);
        EXPECT_EQ (tube->glowB->isVisible(), c.glows);
    }

    // Warmer with drive and amount at a level; the slot colour in silence.
    tube->drive->setValueAndStore (tube->drive->convertFrom0to1 (1.0f), brc::ParamChangeSource::storedValueChange);
    tube->level = 0.0f;
    EXPECT_EQ (tube->getBoltColour(), Palette::teal);
    tube->level = 1.0f;
    EXPECT_EQ (tube->getBoltColour(), brc::TubeAnimation::hot);
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

TEST_F (FxAnimations, FramesAreDeterministicForFixedLevels)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Vintage", "TubeDistortion" });
    for (size_t slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE (slot);
        auto* animation = dynamic_cast<brc::FXAnimation*> (inserts->getSlots()[slot]->animation.get());
        ASSERT_NE (animation, nullptr);
        animation->stopTimer();
        const int w = animation->getWidth(), h = animation->getHeight();

        animation->level = 0.0f;
        const auto quiet = renderComponent (*animation, w, h);
        const auto quietAgain = renderComponent (*animation, w, h);
        animation->level = 1.0f;
        const auto loud = renderComponent (*animation, w, h);

        EXPECT_EQ (differingPixels (quiet, quietAgain), 0);
        EXPECT_GT (differingPixels (quiet, loud), 200);
        EXPECT_GT (countNear (quiet, quiet.getBounds(), Palette::teal, 30), 40); // the icon in the slot colour
        EXPECT_GT (countNear (quiet, { 0, 0, w, 4 }, Palette::background, 2), 4 * w / 2); // on the dark ground
        EXPECT_GT (countNotNear (loud, loud.getBounds(), Palette::background, 30), countNotNear (quiet, quiet.getBounds(), Palette::background, 30));
    }
}

TEST_F (FxAnimations, DelayEchoesFollowFeedbackAndTime)
{
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Delay" });
    auto* delay = animationOf<brc::DelayAnimation> (*masters, 0);
    ASSERT_NE (delay, nullptr);
    delay->stopTimer();
    const auto id = chain ("MasterFx-MasterFx0").getFXs()[0]->getModuleId();
    auto& sync = *engine().getParam (id + "-Temposync");
    auto& time = *engine().getParam (id + "-DelayTimeMs");
    auto& rhythm = *engine().getParam (id + "-DelayTimeRhythm");
    auto& feedback = *engine().getParam (id + "-Feedback");
    const auto store = [] (brc::AudioParam& p, float plain) { p.setValueAndStore (plain, brc::ParamChangeSource::storedValueChange); };

    // The time fraction: of the longest time (2 s), from the knob or, synced, the rhythm table.
    store (sync, 0.0f);
    store (time, 0.5f);
    delay->updateFromParameters();
    EXPECT_NEAR (delay->timeFraction, 0.25f, 1.0e-4f);

    store (sync, 1.0f);
    rhythm.setValueWithSource (0.5f, brc::ParamChangeSource::storedValueChange);
    delay->updateFromParameters();
    const int index = juce::jlimit (0, 6, (int) std::floor (rhythm.getValue() * 7.0f));
    EXPECT_NEAR (delay->timeFraction, brc::DelayAnimation::rhythmTable[index] * 500.0f / 2000.0f, 1.0e-5f);
    EXPECT_EQ (index, 3) << "rhythm at the middle of its range";

    // Echoes by feedback, with the time at its longest (span -0.75).
    store (sync, 0.0f);
    store (time, 2.0f);
    struct Case
    {
        float feedback;
        std::vector<float> qs;   // the echoes' positions q (scale = 1 - 0.75 q), innermost first
        float partialShare;      // the last echo's share of its alpha (1: a whole echo)
    };
    const Case cases[] = {
        { 0.0f, { 1.0f }, 1.0f },
        { 0.75f, { 0.8f, 0.4f, 1.0f }, 0.5f },
        { 1.0f, { 1.0f, 2.0f / 3.0f, 1.0f / 3.0f }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.feedback);
        store (feedback, c.feedback);
        delay->updateFromParameters();
        EXPECT_NEAR (delay->timeFraction, 1.0f, 1.0e-5f);
        const auto echoes = delay->getEchoes();
        ASSERT_EQ (echoes.size(), c.qs.size());
        for (size_t i = 0; i < echoes.size(); ++i)
        {
            const auto s = 1.0f - 0.75f * c.qs[i];
            EXPECT_NEAR (echoes[i].scale, s, 1.0e-4f) << i;
            const auto share = i + 1 == echoes.size() ? c.partialShare : 1.0f;
            EXPECT_NEAR (echoes[i].alpha, 0.8f * s * share, 1.0e-4f) << i;
        }
    }

    // No delay time: every echo stands on the outer arch.
    store (time, time.getNormalisableRange().start);
    delay->timeFraction = 0.0f;
    for (const auto& echo : delay->getEchoes())
        EXPECT_FLOAT_EQ (echo.scale, 1.0f);

    // The arch: half the width, 132.6 px high, on the box's bottom.
    delay->timeFraction = 1.0f;
    const auto box = delay->getBox();
    EXPECT_FLOAT_EQ (box.getWidth(), delay->getWidth() / 2.0f);
    EXPECT_FLOAT_EQ (box.getHeight(), 132.6f);
    const auto half = brc::DelayAnimation::makeArch (box, 0.5f).getBounds();
    EXPECT_NEAR (half.getBottom(), box.getBottom(), 1.0e-3f);
    EXPECT_NEAR (half.getWidth(), box.getWidth() / 2.0f, 1.0e-3f);
    EXPECT_NEAR (half.getCentreX(), box.getCentreX(), 1.0e-3f);
}

TEST_F (FxAnimations, DelayGlowsOnlyWithSound)
{
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Delay" });
    auto* delay = animationOf<brc::DelayAnimation> (*masters, 0);
    ASSERT_NE (delay, nullptr);
    delay->stopTimer();
    const auto id = chain ("MasterFx-MasterFx0").getFXs()[0]->getModuleId();
    engine().getParam (id + "-Temposync")->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
    engine().getParam (id + "-DelayTimeMs")->setValueAndStore (2.0f, brc::ParamChangeSource::storedValueChange);
    engine().getParam (id + "-Feedback")->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
    delay->updateFromParameters();
    const int w = delay->getWidth(), h = delay->getHeight();

    // A probe in the ring, just above the innermost arch (a quarter of the box's height).
    const auto box = delay->getBox();
    const auto innerTop = box.getBottom() - 0.25f * box.getHeight();
    const juce::Rectangle<int> probe (juce::roundToInt (box.getCentreX()) - 4, juce::roundToInt (innerTop) - 12, 8, 6);

    delay->level = 0.0f;
    const auto quiet = renderComponent (*delay, w, h);
    delay->level = 1.0f;
    const auto loud = renderComponent (*delay, w, h);
    EXPECT_EQ (countNotNear (quiet, probe, juce::Colours::black, 4), 0) << "no glow in silence";
    EXPECT_GT (countNotNear (loud, probe, juce::Colours::black, 4), probe.getWidth() * probe.getHeight() / 2);

    // The outer arch in the slot colour in silence.
    const juce::Rectangle<int> side (juce::roundToInt (box.getX()) - 2, juce::roundToInt (box.getCentreY()), 4, 10);
    EXPECT_GT (countNear (quiet, side, Palette::teal, 40), 10);
}
} // namespace
