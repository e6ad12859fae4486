// The sound page's "Sound" (engine and controls pages, each envelope tab), "Modulation" and "Mix" tabs as the editor shows them in a window,
// drawn through OpenGL (Mesa's software renderer under Xvfb) and grabbed from the X screen at
// the smallest zoom, at zoom 1 and at the largest zoom the display allows. The pictures go to
// <build>/editor-pages/opengl; each is checked for what a producer must see on it.

#include "EditorTestSupport.h"
#include "ScreenGrab.h"

#include "graph/NodeManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/sound/CrossfaderPanel.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/FilterPanel.h"
#include "ui/editor/sound/LfoTab.h"
#include "ui/editor/sound/MultiEnginePanel.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/editor/sound/VolumePanel.h"
#include "ui/fx/MasterFXsTab.h"

#include <functional>

using namespace orvelle::edtest;
using brc::PanelID;

class SoundTabsShots : public ShotSuite<>
{
protected:
    SoundTabsShots() : ShotSuite (juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl")) {}

    /** The editor's area of the screen once every fade has ended, the context has drawn the page
        twice since and the picture shows what the caller names. */
    juce::Image shoot (const juce::String& name, const ImageCheck& shows)
    {
        return ShotSuite::shoot (name, shows, ShotWait().withoutTopBarInk());
    }

    /** Whether the component's area in the picture holds more than a plain fill. */
    bool drawn (const juce::Image& image, juce::Component* c, int colours = 6)
    {
        return c != nullptr && c->isShowing()
               && distinctColours (image, editor().getLocalArea (c, c->getLocalBounds())) > colours;
    }
};

TEST_F (SoundTabsShots, TheSoundModulationAndMixTabsAtTheSmallestOneAndTheLargestZoom)
{
    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    // The crossfade off its centre, so that the bars beside it show.
    auto* crossfade = engine().getParameterManager().getParam ("MasterFx-MasterFx0-Crossfader1-Level");
    ASSERT_NE (crossfade, nullptr);
    crossfade->setValueFromHost (0.75f);

    // Both engines on and playing the synth, as a producer sees them (the default preset has
    // them off); put back at the end.
    std::vector<std::pair<brc::AudioParam*, float>> restore;
    for (const juce::String engines : { "Synth-Engines1", "Synth-Engines2" })
    {
        auto* on = engine().getParameterManager().getParam (engines + "-On");
        auto* selected = engine().getParameterManager().getParam (engines + "-Selected");
        ASSERT_NE (on, nullptr);
        ASSERT_NE (selected, nullptr);
        restore.push_back ({ on, on->getValue() });
        restore.push_back ({ selected, selected->getValue() });
        on->setValueFromHost (1.0f);
        selected->setValueFromHost (selected->convertTo0to1 (2.0f)); // the synth
    }
    struct Restore
    {
        ~Restore()
        {
            for (auto [param, value] : values)
                param->setValueFromHost (value);
        }
        std::vector<std::pair<brc::AudioParam*, float>>& values;
    } restoreEngines { restore };

    // Three links in two groups, so that the list shows headers and rows.
    auto& nodes = engine().getNodeManager();
    ASSERT_GE (nodes.addConnection ("Modulation-Modulation0-Lfo1-out", "Synth-AnalogFilter1-cutoffModIn", 0.5f), 0);
    ASSERT_GE (nodes.addConnection ("Modulation-Modulation0-Lfo1-out", "InsertFx-InsertFx1-Chorus2-amountModIn", 0.3f), 0);
    ASSERT_GE (nodes.addConnection ("Synth-Voice*-ADSR2-adsr_out", "Synth-AnalogFilter2-driveModIn", 1.0f), 0);
    struct RemoveLinks
    {
        ~RemoveLinks()
        {
            juce::StringArray ids;
            for (auto* c : nodes.getConnectionList().getObjects())
                ids.add (c->getUuidString());
            for (auto& id : ids)
                nodes.removeConnection (id);
        }
        brc::NodeManager& nodes;
    } removeLinks { nodes };

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label.toStdString());
        ed.setZoom (zoom);
        window().setPanel (PanelID::soundDesign);
        ASSERT_TRUE (deliverPosted());
        auto& sound = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
        auto& tabs = sound.tabContainer;

        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", (int) brc::SoundPanelTabContainer::modulationTab, nullptr);
        auto* lfo = dynamic_cast<brc::LfoTab*> (tabs.getPage (brc::SoundPanelTabContainer::modulationTab));
        ASSERT_NE (lfo, nullptr);
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return lfo->connections.rows.size() == 5; }));
        shoot ("modulation-tab-zoom-" + label, [&] (const juce::Image& image)
        {
            return drawn (image, lfo->lfo1Panel.get()) && drawn (image, lfo->lfo2Panel.get())
                   && drawn (image, lfo->keyboardControls.get()) && drawn (image, lfo->rampControls.get())
                   && drawn (image, &lfo->connections, 3);
        });

        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", (int) brc::SoundPanelTabContainer::mixTab, nullptr);
        auto* mix = dynamic_cast<brc::MasterFXsTab*> (sound.getMixTab());
        ASSERT_NE (mix, nullptr);
        auto* fader = dynamic_cast<brc::CrossfaderPanel*> (mix->getCrossfaderPanel());
        ASSERT_NE (fader, nullptr);
        shoot ("mix-tab-zoom-" + label, [&] (const juce::Image& image)
        {
            return drawn (image, fader) && drawn (image, mix->getVolumePanel()) && drawn (image, &fader->crossfader.handle, 2);
        });
        EXPECT_NEAR (fader->crossfader.getValue(), 0.75, 1e-3);

        // The Sound tab: both engines' engine pages, then their controls pages on each
        // envelope tab.
        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", (int) brc::SoundPanelTabContainer::soundTab, nullptr);
        auto* engines = dynamic_cast<brc::EnginesTab*> (tabs.getPage (brc::SoundPanelTabContainer::soundTab));
        ASSERT_NE (engines, nullptr);
        for (auto* column : { &engines->engineA, &engines->engineB })
            column->engineButton.triggerClick();
        ASSERT_TRUE (deliverPosted());
        shoot ("sound-tab-engine-page-zoom-" + label, [&] (const juce::Image& image)
        { return drawn (image, &engines->engineA) && drawn (image, &engines->engineB); });

        for (auto* column : { &engines->engineA, &engines->engineB })
            column->controlsButton.triggerClick();
        ASSERT_TRUE (deliverPosted());
        const char* envelopeNames[] = { "vol", "filter", "pitch" };
        for (int e = 0; e < 3; ++e)
        {
            brc::ADSRTab* shown[2] {};
            for (int c = 0; c < 2; ++c)
            {
                auto* controls = dynamic_cast<brc::ControlsPanel*> (&(c == 0 ? engines->engineA : engines->engineB).getControlsPanel());
                ASSERT_NE (controls, nullptr);
                controls->envelopes.switcher->switchTo (e, false, true);
                shown[c] = controls->envelopes.tabs[(size_t) e].get();
            }
            ASSERT_TRUE (deliverPosted());
            const auto image = shoot ("sound-tab-envelope-" + juce::String (envelopeNames[e]) + "-zoom-" + label,
                                      [&] (const juce::Image& i) { return drawn (i, shown[0]->envelope.get(), 3); });
            for (auto* t : shown)
                for (auto* c : { static_cast<juce::Component*> (t->envelope.get()), static_cast<juce::Component*> (t->attack.get()),
                                 static_cast<juce::Component*> (t->amount.get()) })
                    EXPECT_TRUE (drawn (image, c, 3)) << envelopeNames[e] << " " << c->getName() << " showing " << c->isShowing();
        }
    }
    crossfade->setValueFromHost (0.5f);
}
