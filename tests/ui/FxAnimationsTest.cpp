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
#include "ui/visual/ParticleAnimations.h"
#include "ui/visual/ShapeAnimations.h"
#include "ui/visual/GrainsAnimation.h"
#include "ui/visual/TapeAnimation.h"
#include "ui/visual/WaveformAnimations.h"

#include <cmath>
#include <thread>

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

int differingPixels (const juce::Image& a, const juce::Image& b);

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
            orvelle::test::runTimersFor (15);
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

    /** Sets a parameter by its normalised value. */
    static void setNormalised (brc::AudioParam* p, float v)
    {
        ASSERT_NE (p, nullptr);
        p->setValueAndStore (p->convertFrom0to1 (v), brc::ParamChangeSource::storedValueChange);
    }

    /** Two frames of an animation reseeded with the same seed and set up alike by `prepare`. */
    template <typename A>
    static std::pair<juce::Image, juce::Image> framesWithSeed (A& a, juce::int64 seed, const std::function<void (A&)>& prepare)
    {
        a.reseed (seed);
        prepare (a);
        auto first = renderComponent (a, a.getWidth(), a.getHeight());
        a.reseed (seed);
        prepare (a);
        return { first, renderComponent (a, a.getWidth(), a.getHeight()) };
    }

    brc::DetachedEditorInterface editor;
};

TEST_F (FxAnimations, SlotsGetTheAnimationOfTheirType)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx1", { "Vintage", "TubeDistortion", "Chorus" });
    auto* vintage = animationOf<brc::VintageAnimation> (*inserts, 0);
    ASSERT_NE (vintage, nullptr);
    ASSERT_NE (animationOf<brc::TubeAnimation> (*inserts, 1), nullptr);
    EXPECT_NE (animationOf<brc::ChorusAnimation> (*inserts, 2), nullptr);
    EXPECT_TRUE (vintage->isInsertChain);
    EXPECT_EQ (vintage->chainIndex, 1);

    // The animation stands 8 px inside the slot's band, above the type box (84 px high with
    // one, 116 without), behind the type box and the slot's other children.
    for (size_t i = 0; i < 3; ++i)
    {
        auto& slot = *inserts->getSlots()[i];
        auto& insert = dynamic_cast<brc::InsertFX&> (slot);
        const auto band = slot.animationArea;
        ASSERT_NE (insert.typeBox, nullptr) << i;
        EXPECT_EQ (slot.animation->getBounds(), juce::Rectangle<float> (band.getX(), band.getY() + 8.0f, band.getWidth(), 84.0f).toNearestInt());
        EXPECT_LT (slot.getIndexOfChildComponent (slot.animation.get()), slot.getIndexOfChildComponent (insert.typeBox.get()));
        EXPECT_LT (slot.getIndexOfChildComponent (insert.typeBox.get()), slot.getIndexOfChildComponent (slot.header.get()));
        EXPECT_LT (slot.getIndexOfChildComponent (insert.amountSlider.get()), slot.getIndexOfChildComponent (slot.animation.get()));
    }
    auto tape = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "TapeDrive" });
    auto& tapeSlot = *tape->getSlots()[0];
    EXPECT_EQ (tapeSlot.animation->getHeight(), 116);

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
    orvelle::test::pumpUntil ([&] { return offVintage->alpha >= 1.0f; });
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

TEST_F (FxAnimations, ParticleRoomsTakeTheirSizeFromTheBoundsAndTheirParameter)
{
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Reverb", "Shimmer" });
    auto* reverb = animationOf<brc::ReverbAnimation> (*masters, 0);
    auto* shimmer = animationOf<brc::ShimmerAnimation> (*masters, 1);
    ASSERT_NE (reverb, nullptr);
    ASSERT_NE (shimmer, nullptr);
    reverb->stopTimer();
    shimmer->stopTimer();

    setNormalised (reverb->sizeParam, 0.5f);
    reverb->setSize (200, 120); // m = 120: size 36 + 24 x 0.5
    EXPECT_FLOAT_EQ (reverb->size, 48.0f);
    EXPECT_FLOAT_EQ (reverb->halfSize, 24.0f);
    EXPECT_EQ (reverb->corners[6], (brc::ParticleAnimation::Vec { 24.0f, 24.0f, 24.0f }));
    // The particles were placed in the slot's larger room; the first move brings them inside.
    reverb->level = 0.0f;
    reverb->smoothedLevel = 0.0f;
    reverb->moveParticles (0.02);
    for (const auto& p : reverb->positions)
        for (const float v : { p.x, p.y, p.z })
            EXPECT_LE (std::abs (v), 24.0f);

    // A larger room carries its particles with it (read on the message thread, at the tick).
    const auto before = reverb->positions;
    setNormalised (reverb->sizeParam, 1.0f);
    reverb->followSize();
    EXPECT_FLOAT_EQ (reverb->halfSize, 30.0f);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (reverb->positions[i].y, before[i].y * 30.0f / 24.0f, 1.0e-4f);

    struct Case
    {
        float decay, perspective;
    };
    for (const auto& c : { Case { 0.0f, 3.0f }, Case { 1.0f, 0.5f } })
    {
        setNormalised (shimmer->sizeParam, c.decay);
        shimmer->setSize (300, 124); // min (100, 300) x 0.6
        shimmer->followSize();
        EXPECT_FLOAT_EQ (shimmer->halfSize, 30.0f);
        EXPECT_FLOAT_EQ (shimmer->halfWidth, 45.0f);
        EXPECT_NEAR (shimmer->perspective, c.perspective, 1.0e-5f);
    }
}

TEST_F (FxAnimations, ParticlesSlowDownAfterTheSoundAndBounceOffTheWalls)
{
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Reverb" });
    auto* reverb = animationOf<brc::ReverbAnimation> (*masters, 0);
    ASSERT_NE (reverb, nullptr);
    reverb->stopTimer();
    reverb->setSize (200, 120);
    const auto H = reverb->halfSize;

    // Silence after loud audio: the smoothed level halves every 0.3 ln 2 s.
    reverb->level = 0.0f;
    reverb->smoothedLevel = 1.0f;
    const auto halfLife = 0.3 * std::log (2.0);
    reverb->moveParticles (halfLife);
    EXPECT_NEAR (reverb->smoothedLevel, 0.5f, 1.0e-4f);
    reverb->moveParticles (halfLife);
    EXPECT_NEAR (reverb->smoothedLevel, 0.25f, 1.0e-4f);

    // A sound rises at once. A particle 1 px from the wall going out by 5 px stops at the wall
    // and turns back.
    reverb->level = 1.0f;
    reverb->smoothedLevel = 0.0f;
    reverb->positions[0] = { H - 1.0f, 0.0f, 0.0f };
    reverb->directions[0] = { 1.0f, 0.0f, 0.0f };
    const auto dt = 0.1;
    const auto speed = 3.0f * reverb->size * (float) std::exp (-dt / 0.3) * (float) std::exp (-dt / 0.3);
    reverb->directions[0].x = 5.0f / (speed * (float) dt);
    const auto step = reverb->directions[0].x;
    reverb->moveParticles (dt);
    EXPECT_FLOAT_EQ (reverb->positions[0].x, H);
    EXPECT_FLOAT_EQ (reverb->directions[0].x, -step);

    // With both mixes at 0 even a loud chain leaves the particles still and transparent.
    auto* drywetA = reverb->findParam ("DrywetA");
    auto* drywetB = reverb->findParam ("DrywetB");
    setNormalised (drywetA, 0.0f);
    setNormalised (drywetB, 0.0f);
    reverb->level = 1.0f;
    reverb->shapeMasterLevel (drywetA, drywetB);
    EXPECT_EQ (reverb->level, 0.0f);
    EXPECT_EQ (reverb->getParticleColour().getAlpha(), 0);
    setNormalised (drywetB, 0.5f);
    reverb->level = 0.5f;
    reverb->shapeMasterLevel (drywetA, drywetB);
    EXPECT_NEAR (reverb->level, std::pow (0.7f, 0.3f), 1.0e-5f);
}

TEST_F (FxAnimations, ParticlesOfTwoInstancesDoNotShareASequence)
{
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Reverb", "Reverb", "Shimmer" });
    auto* first = animationOf<brc::ReverbAnimation> (*masters, 0);
    auto* second = animationOf<brc::ReverbAnimation> (*masters, 1);
    auto* shimmer = animationOf<brc::ShimmerAnimation> (*masters, 2);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (shimmer, nullptr);
    for (auto* a : { (brc::ParticleAnimation*) first, (brc::ParticleAnimation*) second, (brc::ParticleAnimation*) shimmer })
        a->stopTimer();
    EXPECT_NE (first->directions, second->directions);
    EXPECT_NE (first->positions, second->positions);

    // Before a layout with a positive size every particle sits at the centre.
    brc::ModuleInfo info;
    info.id = chain ("MasterFx-MasterFx0").getFXs()[0]->getModuleId();
    brc::ReverbAnimation unplaced (engine(), info, Palette::teal);
    EXPECT_FALSE (unplaced.placed);
    for (const auto& p : unplaced.positions)
        EXPECT_EQ (p, (brc::ParticleAnimation::Vec {}));

    // A fixed seed fixes the frame, for a fixed level and room; other seeds give other frames.
    for (brc::ParticleAnimation* a : { (brc::ParticleAnimation*) first, (brc::ParticleAnimation*) shimmer })
    {
        const std::function<void (brc::ParticleAnimation&)> loud = [] (brc::ParticleAnimation& p) {
            p.level = 1.0f;
            p.smoothedLevel = 1.0f;
            p.moveParticles (0.25);
        };
        const auto [one, again] = framesWithSeed (*a, 5, loud);
        EXPECT_EQ (differingPixels (one, again), 0);
        const auto [other, otherAgain] = framesWithSeed (*a, 6, loud);
        EXPECT_GT (differingPixels (one, other), 20);

        // The room's lines: slot colour toward white by half the level.
        EXPECT_GT (countNear (one, one.getBounds(), brc::FXAnimation::toward (Palette::teal, juce::Colours::white, 0.5f), 20), 100);
    }
}

/** The points of a path, in order (the ends of its lines). */
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

TEST_F (FxAnimations, CrusherStairsFollowDecimationAndBits)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Crusher" });
    auto* crusher = animationOf<brc::CrusherAnimation> (*inserts, 0);
    ASSERT_NE (crusher, nullptr);
    crusher->stopTimer();
    crusher->setSize (120, 40);
    const float W = 120.0f, H = 40.0f;

    struct Case
    {
        float decimation, bits, amount;
        int steps;   // points drawn between the two ends
        bool held;   // each point followed by its held step
        float grid;  // the levels' spacing (0: unquantised)
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 120, false, 0.0f },           // one point per column, unquantised
        { 1.0f, 0.0f, 0.0f, 2, true, 0.0f },              // W / 60 steps
        { 0.0f, 1.0f, 0.0f, 120, false, 50.0f },          // a 50 px grid: a flat line here
        { 0.0f, 0.0f, 1.0f, (int) std::ceil (W / 6.9f), true, 5.9f }, // amount lifts both by 0.1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decimation * 100 + c.bits * 10 + c.amount);
        setNormalised (crusher->decimation, c.decimation);
        setNormalised (crusher->bitmode, c.bits);
        setNormalised (crusher->amount, c.amount);
        const auto points = pointsOf (crusher->makeWave());
        ASSERT_EQ ((int) points.size(), 2 + c.steps * (c.held ? 2 : 1));
        EXPECT_FLOAT_EQ (points.front().x, -4.0f);
        EXPECT_FLOAT_EQ (points.back().x, W + 4.0f);
        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            const auto y = points[i].y;
            EXPECT_LE (y, H - 2.5f);
            const auto onGrid = c.grid == 0.0f || std::abs (std::remainder (y - 2.5f, c.grid)) < 1.0e-3f || y == H - 2.5f;
            EXPECT_TRUE (onGrid) << y;
            if (c.held && i % 2 == 0)
            {
                EXPECT_FLOAT_EQ (y, points[i - 1].y);
            }
        }
    }

    // The smooth sine: its top at a quarter of the width, its bottom (held to H - 2.5) at three
    // quarters.
    for (auto* p : { crusher->decimation, crusher->bitmode, crusher->amount })
        setNormalised (p, 0.0f);
    const auto smooth = pointsOf (crusher->makeWave());
    EXPECT_NEAR (smooth[31].y, 1.25f, 0.05f);
    EXPECT_FLOAT_EQ (smooth[91].y, H - 2.5f);
    EXPECT_NEAR (smooth[61].y, H / 2.0f, 0.05f);

    // The pulse's two stops come only with sound while the slot is on.
    crusher->pulse.position = 0.8f;
    crusher->level = 0.0f;
    EXPECT_EQ (crusher->makeFill().getNumColours(), 3);
    crusher->level = 0.7f;
    EXPECT_EQ (crusher->makeFill().getNumColours(), 5);
    crusher->alpha = 1.0f;
    EXPECT_EQ (crusher->makeFill().getNumColours(), 3);
}

TEST_F (FxAnimations, WaveshaperDrawsItsShapesTransferCurve)
{
    // The shapes for a drive b at x, against their closed forms.
    struct Shape
    {
        int shape;
        float b, x, expected;
    };
    const Shape shapes[] = {
        { 0, 4.0f, 0.25f, 1.0f }, { 0, 4.0f, -0.6f, -1.0f }, { 0, 4.0f, 0.1f, 0.4f },
        { 1, 2.0f, 0.5f, std::tanh (1.0f) },
        { 2, 1.0f, 1.0f, 2.0f / 3.0f },
        { 3, 1.0f, 1.0f, 1.0f - 0.2f + 0.02f - 0.0015f + 0.00007f },
        { 4, 2.0f, -0.5f, 1.0f },
        { 5, 1.0f, 0.0f, 0.0f }, { 5, 1.0f, 0.25f, -1.0f }, { 5, 1.0f, -0.25f, -1.0f }, { 5, 1.0f, -0.125f, -0.5f }, // a triangle of period 0.5
        { 6, 1.0f, 0.5f, 0.5f }, // 0.5 sin (pi / 2)
        { 9, 1.5f, 0.5f, 0.75f },
    };
    for (const auto& c : shapes)
        EXPECT_NEAR (brc::WaveshaperAnimation::shapeValue (c.shape, c.b, c.x), c.expected, 1.0e-5f) << c.shape << " at " << c.x;

    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Waveshaper" });
    auto* shaper = animationOf<brc::WaveshaperAnimation> (*inserts, 0);
    ASSERT_NE (shaper, nullptr);
    shaper->stopTimer();
    shaper->setSize (200, 60);

    // No gain: a flat curve on the centre line for every shape (the triangle's mean removed).
    setNormalised (shaper->gain, 0.0f);
    for (const int shape : { 0, 3 })
    {
        shaper->shape->setValueAndStore ((float) shape, brc::ParamChangeSource::storedValueChange);
        shaper->followParameters();
        EXPECT_EQ (shaper->lastShape, shape);
        for (const int k : { 0, 50, 199 })
            EXPECT_FLOAT_EQ (shaper->curveY (k), 30.0f) << shape;
    }

    // The triangle's table has its mean removed.
    shaper->lastShape = 5;
    shaper->lastAmount = 1.0f;
    shaper->lastGain = 0.5f;
    shaper->rebuildTransferTable();
    double sum = 0.0;
    for (const auto v : shaper->table)
        sum += v;
    EXPECT_NEAR (sum / brc::WaveshaperAnimation::tableSize, 0.0, 1.0e-5);
    EXPECT_GT (shaper->table[0] - shaper->table[64], 0.5f);

    // A change is picked up on the tick, once; the curve then rises to the right.
    shaper->shape->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
    setNormalised (shaper->gain, 1.0f);
    setNormalised (shaper->amount, 1.0f);
    EXPECT_TRUE (shaper->updateShapeParams());
    EXPECT_FALSE (shaper->updateShapeParams());
    shaper->rebuildTransferTable();
    shaper->rebuildCurvePath();
    EXPECT_NEAR (shaper->curveY (199), 30.0f * 0.1f, 1.0e-3f); // saturated: (1 - 0.9) x H / 2
    EXPECT_NEAR (shaper->curveY (0), 30.0f * 1.9f, 1.0e-3f);

    // The areas: below the centre line on the left, above it on the right, meeting at the middle.
    const auto [upper, lower] = shaper->buildAreaPaths();
    EXPECT_NEAR (upper.getBounds().getX(), 99.5f, 0.6f);
    EXPECT_NEAR (upper.getBounds().getBottom(), 30.0f, 1.0e-3f);
    EXPECT_NEAR (lower.getBounds().getRight(), 99.5f, 0.6f);
    EXPECT_NEAR (lower.getBounds().getY(), 30.0f, 1.0e-3f);

    // The light bands only with sound while fully on.
    const auto frame = [&] (float level, float fade) {
        shaper->level = level;
        shaper->alpha = fade;
        shaper->triangle = 0.5f;
        return renderComponent (*shaper, 200, 60);
    };
    const auto quiet = frame (0.0f, 0.0f);
    EXPECT_EQ (differingPixels (quiet, frame (0.0f, 0.0f)), 0);
    EXPECT_GT (differingPixels (quiet, frame (1.0f, 0.0f)), 500);
    const auto dimmedQuiet = frame (0.0f, 0.05f);
    const auto dimmedLoud = frame (1.0f, 0.05f);
    const juce::Rectangle<int> leftArea { 10, 35, 40, 20 }; // the lower area, away from the curve
    EXPECT_EQ (differingPixels (dimmedQuiet.getClippedImage (leftArea), dimmedLoud.getClippedImage (leftArea)), 0);

    // One pixel wide: a single point.
    shaper->setSize (1, 60);
    EXPECT_EQ (pointsOf (shaper->curve).size(), 1u);
}

TEST_F (FxAnimations, ChorusRingsDriftByModeAmountAndRate)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx1", { "Chorus" });
    auto* chorus = animationOf<brc::ChorusAnimation> (*inserts, 0);
    ASSERT_NE (chorus, nullptr);
    ASSERT_NE (chorus->mode, nullptr);
    chorus->stopTimer();
    const auto setMode = [&] (int m) { chorus->mode->setValueAndStore ((float) m, brc::ParamChangeSource::storedValueChange); };

    struct Case
    {
        int mode;
        float amount, rate, cycles;
    };
    const Case cases[] = {
        { 1, 1.0f, 0.0f, 0.5f }, { 1, 1.0f, 1.0f, 0.5f }, // "Rate" only counts in mode 0
        { 0, 1.0f, 0.0f, 0.1f }, { 0, 1.0f, 1.0f, 0.4f }, { 0, 0.5f, 1.0f, 0.2f },
        { 2, 1.0f, 0.3f, 0.3f }, { 3, 1.0f, 0.3f, 0.2f },
        { 1, 0.0f, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        setMode (c.mode);
        setNormalised (chorus->amount, c.amount);
        setNormalised (chorus->rate, c.rate);
        EXPECT_NEAR (chorus->cyclesPerSecond(), c.cycles, 1.0e-5f) << c.mode << " " << c.amount << " " << c.rate;
    }

    // Mode 1 at full amount: a whole cycle in 2 s; a stalled tick moves at most 50 ms worth.
    setMode (1);
    setNormalised (chorus->amount, 1.0f);
    chorus->phase = 0.0f;
    for (int i = 0; i < 100; ++i)
        chorus->step (0.02);
    EXPECT_NEAR (std::sin (chorus->phase), 0.0f, 1.0e-3f);
    EXPECT_NEAR (std::cos (chorus->phase), 1.0f, 1.0e-3f);
    chorus->phase = 0.0f;
    chorus->step (0.2);
    EXPECT_NEAR (chorus->phase, 0.05f * 0.5f * juce::MathConstants<float>::twoPi, 1.0e-5f);

    // The rings drift apart by the amount; switched off they lie on each other.
    chorus->s = 1.0f;
    chorus->level = 0.0f;
    auto [first, second] = chorus->getRings();
    EXPECT_FLOAT_EQ (first.getWidth(), 50.0f);
    EXPECT_NEAR (second.getCentreX() - first.getCentreX(), 42.0f, 1.0e-3f);
    chorus->alpha = 1.0f;
    std::tie (first, second) = chorus->getRings();
    EXPECT_EQ (first, second);
}

TEST_F (FxAnimations, LazerRaysSpringFromTheBeamsLeftEnd)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Lazer", "Lazer" });
    auto* lazer = animationOf<brc::LazerAnimation> (*inserts, 0);
    auto* other = animationOf<brc::LazerAnimation> (*inserts, 1);
    ASSERT_NE (lazer, nullptr);
    ASSERT_NE (other, nullptr);
    lazer->stopTimer();
    other->stopTimer();
    EXPECT_NE (lazer->angles, other->angles) << "two lazers share their rays";

    lazer->setSize (100, 80);
    lazer->layoutBeam();
    EXPECT_FLOAT_EQ (lazer->left.x, 26.0f);
    EXPECT_FLOAT_EQ (lazer->right.x, 74.0f);
    EXPECT_FLOAT_EQ (lazer->left.y, 40.0f);
    EXPECT_FLOAT_EQ (lazer->rayLimit, 22.0f);

    // Silence (or no amount): every ray at 6 px x its flicker, within 1 %.
    for (const float amount : { 0.0f, 1.0f })
    {
        setNormalised (lazer->amount, amount);
        lazer->level = amount > 0.0f ? 0.0f : 1.0f;
        lazer->step (0.3);
        EXPECT_FLOAT_EQ (lazer->maximumLength, 12.0f);
        for (int i = 0; i < brc::LazerAnimation::numRays; ++i)
        {
            const auto l = ((std::sin ((2.2f * 0.3f + lazer->phases[(size_t) i]) * juce::MathConstants<float>::twoPi) + 1.0f) * 0.5f) * 0.82f + 0.18f;
            const auto expected = 6.0f * l * (lazer->level > 0.75f ? 1.2f : 1.0f);
            EXPECT_NEAR (lazer->lengths[(size_t) i], expected, 0.0101f * expected) << i; // the flicker's 1 %
        }
    }
    setNormalised (lazer->amount, 1.0f);
    lazer->level = 1.0f;
    lazer->step (0.0);
    EXPECT_FLOAT_EQ (lazer->maximumLength, 60.0f);
    EXPECT_FLOAT_EQ (lazer->rotation, 0.0f);

    // The same seed and time give the same frame.
    const std::function<void (brc::LazerAnimation&)> at = [] (brc::LazerAnimation& a) { a.step (1.25); };
    const auto [one, again] = framesWithSeed (*lazer, 11, at);
    EXPECT_EQ (differingPixels (one, again), 0);
    EXPECT_GT (countNear (one, { 0, 0, 26, 80 }, Palette::text, 30), 20); // rays to the left of the beam
}

TEST_F (FxAnimations, NoiseCloudGrowsWithAmountAndSpreadsWithTheLevel)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Noise", "Noise" });
    auto* noise = animationOf<brc::NoiseAnimation> (*inserts, 0);
    auto* other = animationOf<brc::NoiseAnimation> (*inserts, 1);
    ASSERT_NE (noise, nullptr);
    ASSERT_NE (other, nullptr);
    noise->stopTimer();
    other->stopTimer();
    EXPECT_NE (noise->points, other->points) << "two clouds drawn from one sequence";

    noise->setSize (240, 120);
    noise->reseed (3);
    // A Gaussian around the centre with sigma (h / 2) / 3, nearest first.
    double sx = 0, sy = 0, sxx = 0;
    for (const auto& p : noise->points)
    {
        sx += p.x;
        sy += p.y;
        sxx += (p.x - 120.0) * (p.x - 120.0);
    }
    EXPECT_NEAR (sx / 1000.0, 120.0, 1.5);
    EXPECT_NEAR (sy / 1000.0, 60.0, 1.5);
    EXPECT_NEAR (std::sqrt (sxx / 1000.0), 20.0, 2.0);
    const juce::Point<int> centre { 120, 60 };
    for (size_t i = 1; i < noise->points.size(); ++i)
        EXPECT_LE (noise->points[i - 1].getDistanceSquaredFrom (centre), noise->points[i].getDistanceSquaredFrom (centre));

    struct Case
    {
        float amount, level;
        int points;
        float spread;
    };
    const Case cases[] = { { 0.0f, 0.0f, 100, 3.2f * 0.3f }, { 0.0f, 0.8f, 100, 3.2f * 0.8f }, { 1.0f, 1.2f, 1000, 1.2f }, { 0.5f, 0.5f, 550, 2.2f * 0.5f } };
    for (const auto& c : cases)
    {
        setNormalised (noise->amount, c.amount);
        noise->level = c.level;
        EXPECT_EQ (noise->visiblePoints(), c.points) << c.amount;
        EXPECT_NEAR (noise->spread(), c.spread, 1.0e-5f) << c.amount << " " << c.level;
    }

    // In silence the dots are transparent and the centre dot at its largest, half opaque.
    setNormalised (noise->amount, 0.0f);
    noise->level = 0.0f;
    const auto quiet = renderComponent (*noise, 240, 120);
    EXPECT_GT (countNear (quiet, { 112, 52, 16, 16 }, juce::Colours::black.interpolatedWith (Palette::teal, 0.5f), 12), 120);
    EXPECT_EQ (countNotNear (quiet, { 0, 0, 100, 120 }, juce::Colours::black, 2), 0);

    // A loud frame is fixed between ticks (the jitter changes only on the tick).
    noise->level = 1.0f;
    noise->shake();
    const auto loud = renderComponent (*noise, 240, 120);
    EXPECT_EQ (differingPixels (loud, renderComponent (*noise, 240, 120)), 0);
    noise->shake();
    EXPECT_GT (differingPixels (loud, renderComponent (*noise, 240, 120)), 10);
}

TEST_F (FxAnimations, GrainsGridAndItsWave)
{
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Grains", "Grains" });
    auto* grains = animationOf<brc::GrainsAnimation> (*masters, 0);
    auto* other = animationOf<brc::GrainsAnimation> (*masters, 1);
    ASSERT_NE (grains, nullptr);
    ASSERT_NE (other, nullptr);
    grains->stopTimer();
    other->stopTimer();
    ASSERT_EQ (grains->grains.size(), other->grains.size());
    EXPECT_NE (grains->grains[0].radius, other->grains[0].radius) << "two grain patterns from one sequence";

    struct Grid
    {
        int w, h, columns, rows;
        float cell;
    };
    for (const auto& c : { Grid { 100, 84, 5, 3, 15.2f }, Grid { 29, 84, 1, 3, 16.0f }, Grid { 20, 30, 1, 1, 12.0f } })
    {
        grains->setSize (c.w, c.h);
        EXPECT_EQ (grains->columns, c.columns) << c.w;
        EXPECT_EQ (grains->rows, c.rows) << c.w;
        EXPECT_NEAR (grains->cell, c.cell, 1.0e-4f) << c.w;
        EXPECT_EQ ((int) grains->grains.size(), c.columns * c.rows);
    }

    // A single grain is never lit by the wave.
    grains->activity = 1.0f;
    for (const float phase : { 0.0f, 0.5f, 1.0f })
    {
        grains->phase = phase;
        EXPECT_EQ (grains->strokeOf (grains->grains[0]).second, 0.0f);
    }

    // Density: every grain at a fifth of its length, or every one at full length.
    grains->setSize (100, 84);
    EXPECT_NEAR (grains->pitch, 21.2f, 1.0e-4f);
    grains->activity = 0.0f;
    grains->density = 0.0f;
    for (const auto& g : grains->grains)
        EXPECT_FLOAT_EQ (grains->strokeOf (g).first, 0.2f);
    grains->density = 1.0f;
    for (const auto& g : grains->grains)
        EXPECT_FLOAT_EQ (grains->strokeOf (g).first, 1.0f);

    // The wave crosses the grid in 1 s at level 1, in 4 s at 0.25; then fades over 0.5 s.
    for (const float level : { 1.0f, 0.25f })
    {
        grains->phase = 0.0f;
        grains->forward = true;
        grains->level = level;
        const int ticks = juce::roundToInt (1.0f / level / 0.02f);
        for (int i = 0; i < ticks - 1; ++i)
            grains->step (0.02f);
        EXPECT_TRUE (grains->forward) << level;
        grains->step (0.02f);
        grains->step (0.02f);
        EXPECT_FALSE (grains->forward) << level;
        EXPECT_FLOAT_EQ (grains->activity, 1.0f);
    }
    grains->level = 0.005f;
    const auto phaseAtStop = grains->phase;
    for (int i = 0; i < 12; ++i)
        grains->step (0.02f);
    EXPECT_NEAR (grains->activity, 0.52f, 1.0e-4f);
    EXPECT_LT (grains->phase, phaseAtStop); // still moving back while it fades
    for (int i = 0; i < 13; ++i)
        grains->step (0.02f);
    EXPECT_EQ (grains->activity, 0.0f);
    EXPECT_EQ (grains->phase, 0.0f);
    EXPECT_TRUE (grains->forward);

    // Switched off: every stroke grey.
    grains->alpha = 1.0f;
    EXPECT_EQ (grains->strokeColour (1.0f), Palette::control);

    // A fixed seed fixes the pattern and the frame.
    grains->alpha = 0.0f;
    const std::function<void (brc::GrainsAnimation&)> lit = [] (brc::GrainsAnimation& a) {
        a.activity = 1.0f;
        a.phase = 0.5f;
    };
    const auto [one, again] = framesWithSeed (*grains, 12, lit);
    EXPECT_EQ (differingPixels (one, again), 0);
    EXPECT_GT (countNear (one, one.getBounds(), Palette::teal.brighter (0.4f), 20), 20); // the wave's bright strokes
}

TEST_F (FxAnimations, TapeCassetteReelsAndSway)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "TapeDrive" });
    auto* tape = animationOf<brc::TapeAnimation> (*inserts, 0);
    ASSERT_NE (tape, nullptr);
    tape->stopTimer();

    struct Layout
    {
        int w, h;
        juce::Rectangle<float> cassette;
        float reel, leftX, rightX, reelY;
    };
    const Layout layouts[] = {
        { 244, 120, { 12, 10, 220, 100 }, 62.0f, 31.0f, 151.0f, 29.0f },
        { 400, 60, { 134, 0, 132, 60 }, 37.2f, 145.4f, 217.4f, 11.4f },
    };
    for (const auto& c : layouts)
    {
        tape->setSize (c.w, c.h);
        EXPECT_EQ (tape->cassetteBox, c.cassette) << c.w;
        EXPECT_EQ (tape->background.getBounds(), c.cassette.toNearestInt());
        EXPECT_NEAR (tape->leftReelBox.getWidth(), c.reel, 1.0e-3f);
        EXPECT_NEAR (tape->leftReelBox.getX(), c.leftX, 1.0e-3f);
        EXPECT_NEAR (tape->rightReelBox.getX(), c.rightX, 1.0e-3f);
        EXPECT_NEAR (tape->leftReelBox.getY(), c.reelY, 1.0e-3f);
    }

    // Reels: one turn per 8 s in silence, three at level 1, none while switched off.
    struct Turn
    {
        float level, fade, turns;
    };
    for (const auto& c : { Turn { 0.0f, 0.0f, 0.25f }, Turn { 1.0f, 0.0f, 0.75f }, Turn { 1.0f, 1.0f, 0.0f } })
    {
        tape->level = c.level;
        tape->alpha = c.fade;
        tape->reels.position = 0.0f;
        for (int i = 0; i < 100; ++i)
            tape->step (0.02);
        EXPECT_NEAR (tape->reels.position, c.turns, 1.0e-3f) << c.level << " " << c.fade;
        EXPECT_NEAR (tape->reelAngle, c.turns * 360.0f, 0.5f);
    }

    // Sway: at most 3.3 degrees and 3.3 px with full amount and wobble; upright without.
    tape->alpha = 0.0f;
    setNormalised (tape->amount, 1.0f);
    setNormalised (tape->wobble, 1.0f);
    float most = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        tape->step (0.02);
        most = juce::jmax (most, tape->smoothedWobble);
        EXPECT_LE (std::abs (tape->wobbleTransform.getTranslationY()), 3.3f + 3.3f * 0.06f * 60.0f);
    }
    EXPECT_LE (most, 0.5f);
    EXPECT_GT (most, 0.05f);
    setNormalised (tape->amount, 0.0f);
    for (int i = 0; i < 30; ++i)
        tape->step (0.02);
    EXPECT_LT (tape->smoothedWobble, 1.0e-6f);
    EXPECT_TRUE (tape->wobbleTransform.isIdentity() || std::abs (tape->wobbleTransform.getTranslationY()) < 1.0e-3f);

    // The picture: the body's grey and the slot colour in the hub windows; dimmed when off.
    tape->setSize (244, 120);
    tape->step (0.0);
    const auto on = renderComponent (*tape, 244, 120);
    EXPECT_GT (countNear (on, { 110, 15, 24, 10 }, juce::Colour (0xff515457), 4), 200);
    EXPECT_GT (countNear (on, { 58, 23, 8, 3 }, Palette::teal, 6), 15); // the left window above its reel
    tape->alpha = 1.0f;
    tape->onAlphaChanged();
    const auto off = renderComponent (*tape, 244, 120);
    EXPECT_GT (countNear (off, { 110, 15, 24, 10 }, Palette::control.darker (0.4f), 4), 200);
}
} // namespace

namespace
{
TEST_F (FxAnimations, ParameterChangesFromAnotherThreadWaitForTheTick)
{
    auto inserts = panelWith<brc::InsertFX> ("InsertFx-InsertFx0", { "Waveshaper" });
    auto masters = panelWith<brc::MasterFX> ("MasterFx-MasterFx0", { "Reverb", "Grains" });
    auto* shaper = animationOf<brc::WaveshaperAnimation> (*inserts, 0);
    auto* reverb = animationOf<brc::ReverbAnimation> (*masters, 0);
    auto* grains = animationOf<brc::GrainsAnimation> (*masters, 1);
    ASSERT_NE (shaper, nullptr);
    ASSERT_NE (reverb, nullptr);
    ASSERT_NE (grains, nullptr);
    for (brc::FXAnimation* a : { (brc::FXAnimation*) shaper, (brc::FXAnimation*) reverb, (brc::FXAnimation*) grains })
        a->stopTimer();

    const auto table = shaper->table;
    const auto positions = reverb->positions;

    // Automation as a host sends it, from a thread of its own.
    std::thread host ([&] {
        setNormalised (shaper->gain, 0.2f);
        setNormalised (reverb->sizeParam, reverb->sizeParam->getValue() > 0.5f ? 0.0f : 1.0f);
        setNormalised (grains->sizeParam, 0.9f);
        setNormalised (grains->densityParam, 0.9f);
    });
    host.join();

    // Nothing the painting reads has moved yet (the controls of the slots defer their own
    // reactions to the message thread)...
    EXPECT_EQ (shaper->table, table);
    EXPECT_EQ (reverb->positions, positions);
    EXPECT_NE (grains->density, 0.9f);

    // ...until the tick, on the message thread.
    shaper->followParameters();
    reverb->followSize();
    grains->followParameters();
    EXPECT_NE (shaper->table, table);
    EXPECT_NE (reverb->positions, positions);
    EXPECT_FLOAT_EQ (grains->density, 0.9f);
}
} // namespace
