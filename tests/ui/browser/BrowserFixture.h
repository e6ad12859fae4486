#pragma once

// The browser tests' fixture: a fresh Presets folder of two packs and five presets, a real
// engine (the probe graph) that scanned it, and helpers to run a queued preset load through the
// audio callback, to send synthetic mouse events and to answer the browser's questions.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "library/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelle::browsertest
{
/** Presets/Keys (factory, dated 2019): Alpha (Bright), Bravo (Dark, favourite), Charlie (Bright).
    Presets/Pads (a user pack): Delta (Warm, user preset), Echo (Dark). */
struct BrowserFixture : public ::testing::Test
{
    BrowserFixture();
    ~BrowserFixture() override;

    juce::File presetsFolder() const;
    juce::File presetFile (const juce::String& pack, const juce::String& name) const;

    /** The preset file's tree as stored now. */
    juce::ValueTree storedTree (const juce::String& pack, const juce::String& name) const;

    /** Blocks through the processor and the message loop until the named preset is loaded. */
    bool waitForLoadedPreset (const juce::String& name);

    brc::Preset::Ptr preset (const juce::String& name) const;
    juce::String loadedName() const;

    /** Serves the message loop a little (the managers' announcements are asynchronous). */
    static void settle (int ms = 40);

    enginetest::EngineRig rig;
    brc::Engine& engine;
    brc::PresetManager& presets;

    /** What the confirmation asks answer with (and what was asked). */
    bool confirmAnswer = true;
    juce::StringArray questions;
    juce::StringArray notices;
};

/** A mouse event at the position in the component's coordinates, with these modifiers. */
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1);

/** Writes the component rendered at its size into <shots>/<name>.png. */
void writeShot (juce::Component& component, const juce::String& name);
} // namespace orvelle::browsertest
