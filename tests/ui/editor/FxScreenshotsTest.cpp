// The effect slots as the editor shows them in a window, drawn through OpenGL (Mesa's software
// renderer under Xvfb) while a chord sounds, grabbed from the X screen at the smallest zoom, at
// zoom 1 and at the largest zoom the display allows: every insert effect with its animation and
// with its advanced controls, every master effect with its panel (the multiband compressor's
// slot among them). The pictures go to <build>/editor-pages/opengl/effects; each is checked for
// what must be on it.

#include "EditorTestSupport.h"
#include "ScreenGrab.h"

#include "core/PluginProcessor.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "support/HostCall.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/fx/InsertFX.h"
#include "ui/fx/MasterFX.h"
#include "ui/fx/MasterFXsTab.h"
#include "ui/visual/FXAnimation.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace orvelle::edtest;
using brc::PanelID;

namespace
{
/** Renders the processor in real time on a thread of its own with a chord held, as a host's
    audio callback does, until destroyed. */
class ChordPlayer
{
public:
    explicit ChordPlayer (PluginProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~ChordPlayer()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        bool held = false;

        while (running)
        {
            buffer.clear();
            midi.clear();

            if (! held)
            {
                for (int note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
                held = true;
            }

            orvelle::test::processAsAHost (processor, buffer, midi);

            // Paced like a sound card: one block every blockSize / 48000 seconds.
            next += std::chrono::microseconds (blockSize * 1000000 / 48000);
            std::this_thread::sleep_until (next);
        }
    }

    static constexpr int blockSize = 256;
    PluginProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** Both engines play their analogue oscillator through an open filter, held at full level. */
void soundBothEngines (brc::Engine& engine)
{
    const std::pair<const char*, float> values[] = {
        { "Synth-Engines1-Selected", 2.0f }, { "Synth-Engines1-On", 1.0f }, { "Synth-Engines2-Selected", 2.0f },
        { "Synth-Engines2-On", 1.0f },       { "Synth-ADSR1-Sustain", 1.0f }, { "Synth-ADSR4-Sustain", 1.0f },
        { "Synth-AnalogFilter1-Cutoff", 20000.0f }, { "Synth-AnalogFilter2-Cutoff", 20000.0f },
        { "Synth-AnalogOscillator1-Vol", -14.0f }, { "Synth-AnalogOscillator2-Vol", -14.0f },
    };

    for (const auto& [id, value] : values)
        if (auto* param = engine.getParam (id))
            param->setValueAndStore (value, brc::ParamChangeSource::presetBinding);
}

/** Brings the chain to exactly these effects, all on. */
void setChain (brc::Engine& engine, const juce::String& chainId, const juce::StringArray& types)
{
    auto* list = engine.getFXManager().getFXList (chainId);
    ASSERT_NE (list, nullptr);

    while (! list->getFXs().empty())
        list->removeFx (0);

    for (const auto& type : types)
    {
        list->insertFx (type, -1);

        // The chorus in its adjustable "Clean" mode, so its advanced controls show undimmed.
        if (type == "Chorus")
            if (auto* mode = engine.getParam (list->getFXs().back()->getModuleId() + "-Mode"))
                mode->setValueAndStore (0.0f, brc::ParamChangeSource::presetBinding);
    }
}
} // namespace

class FxScreenshots : public ShotSuite<>
{
protected:
    FxScreenshots() : ShotSuite (juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl").getChildFile ("effects")) {}

    brc::SoundDesignPanel& page() { return dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel()); }
    brc::EnginesTab& soundTab()
    {
        return dynamic_cast<brc::EnginesTab&> (*page().tabContainer.getPage (brc::SoundPanelTabContainer::soundTab));
    }
    brc::MasterFXsTab& mixTab() { return dynamic_cast<brc::MasterFXsTab&> (*page().getMixTab()); }

    /** Waits until the panel shows one slot per effect of its chain, each of the given types. */
    template <typename Panel>
    static bool panelShows (Panel& panel, const juce::StringArray& types)
    {
        const auto& slots = panel.getSlots();
        if (slots.size() != (size_t) types.size())
            return false;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]->moduleInfo.type != types[(int) i] || slots[i]->getWidth() <= 0)
                return false;
        return true;
    }

    /** Also keeps the chains' part of a picture at full size, for looking at (build folder only). */
    void keepCrop (const juce::Image& image, juce::Rectangle<int> area, const juce::String& name)
    {
        const auto file = juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl").getChildFile ("effects-crops").getChildFile (name + ".png");
        EXPECT_TRUE (writePng (image.getClippedImage (area.getIntersection (image.getBounds())), file)) << file.getFullPathName();
    }

    /** Every slot's animation has seen the chord (its level is above silence). */
    template <typename Panel>
    static bool animationsHear (Panel& panel)
    {
        for (auto& slot : panel.getSlots())
            if (auto* animation = dynamic_cast<brc::FXAnimation*> (slot->animation.get()))
                if (animation->isTicking() && animation->level <= 0.0f)
                    return false;
        return true;
    }
};

TEST_F (FxScreenshots, EveryEffectSlotAtTheSmallestOneAndTheLargestZoomWhileAChordSounds)
{
    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    soundBothEngines (engine());
    ChordPlayer player (processor());

    const struct { juce::StringArray a, b; const char* name; } insertSets[] = {
        { { "Chorus", "Crusher", "TubeDistortion" }, { "Lazer", "Noise", "Waveshaper" }, "chorus-crush-distort-lazer-noise-shaper" },
        { { "TapeDrive", "Vintage" }, { "Vintage", "TapeDrive" }, "tape-vintage" },
    };
    const struct { juce::StringArray types; const char* name; } masterSets[] = {
        { { "Reverb", "Shimmer", "Grains" }, "reverb-shimmer-grains" },
        { { "Delay", "Eq", "OTTCompressor" }, "delay-eq-ott" },
    };

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        ASSERT_EQ (ed.getWidth(), (int) (zoom * 1520.0f));
        const juce::String suffix = "-zoom-" + juce::String (label);

        window().setPanel (PanelID::soundDesign);
        page().tabContainer.setActivePanel (brc::SoundPanelTabContainer::soundTab, false);

        for (const auto& set : insertSets)
        {
            setChain (engine(), "InsertFx-InsertFx0", set.a);
            setChain (engine(), "InsertFx-InsertFx1", set.b);
            auto& tab = soundTab();
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panelShows (tab.insertsA, set.a) && panelShows (tab.insertsB, set.b); }));
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return animationsHear (tab.insertsA) && animationsHear (tab.insertsB); }));

            const auto sounding = shoot (juce::String ("insert-effects-") + set.name + suffix, [&] (const juce::Image& i)
            {
                for (auto* panel : { &tab.insertsA, &tab.insertsB })
                    for (auto& slot : panel->getSlots())
                        if (distinctColours (i, areaOf (*slot->animation)) <= 3)
                            return false;
                return true;
            });
            const auto chains = areaOf (tab.insertsA).getUnion (areaOf (tab.insertsB));
            keepCrop (sounding, chains, juce::String ("insert-effects-") + set.name + suffix);
            for (auto* panel : { &tab.insertsA, &tab.insertsB })
                for (auto& slot : panel->getSlots())
                    EXPECT_GT (distinctColours (sounding, areaOf (*slot->animation)), 3) << slot->moduleInfo.type;

            for (auto* panel : { &tab.insertsA, &tab.insertsB })
                for (auto& slot : panel->getSlots())
                    dynamic_cast<brc::InsertFX&> (*slot).setExtraControlsVisible (true, false);

            const auto advanced = shoot (juce::String ("insert-effects-") + set.name + "-advanced-controls" + suffix, [&] (const juce::Image& i)
            {
                for (auto* panel : { &tab.insertsA, &tab.insertsB })
                    for (auto& slot : panel->getSlots())
                        if (distinctColours (i, areaOf (*slot->controls)) <= 6)
                            return false;
                return true;
            });
            keepCrop (advanced, chains, juce::String ("insert-effects-") + set.name + "-advanced-controls" + suffix);
            for (auto* panel : { &tab.insertsA, &tab.insertsB })
                for (auto& slot : panel->getSlots())
                    EXPECT_GT (distinctColours (advanced, areaOf (*slot->controls)), 6) << slot->moduleInfo.type;
        }

        page().tabContainer.setActivePanel (brc::SoundPanelTabContainer::mixTab, false);

        for (const auto& set : masterSets)
        {
            setChain (engine(), "MasterFx-MasterFx0", set.types);
            auto& chain = mixTab().getMasterChainPanel();
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panelShows (chain, set.types); }));
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return animationsHear (chain); }));

            const auto shot = shoot (juce::String ("master-effects-") + set.name + suffix, [&] (const juce::Image& i)
            {
                for (auto& slot : chain.getSlots())
                    if (distinctColours (i, areaOf (*slot->controls)) <= 6
                        || (slot->animation != nullptr && distinctColours (i, areaOf (*slot->animation)) <= 3))
                        return false;
                return true;
            });
            keepCrop (shot, areaOf (chain), juce::String ("master-effects-") + set.name + suffix);
            for (auto& slot : chain.getSlots())
            {
                EXPECT_GT (distinctColours (shot, areaOf (*slot->controls)), 6) << slot->moduleInfo.type;
                if (slot->animation != nullptr)
                {
                    EXPECT_GT (distinctColours (shot, areaOf (*slot->animation)), 3) << slot->moduleInfo.type;
                }
            }
        }
    }
}
