/*
 * Builds a known preset library on disk, starts an engine over it and collects the questions and
 * notices that come up. The order matters: files first, then the engine, then a refresh, then the
 * functions that record. Lookups go either to the preset manager or to the files, so a test can
 * compare what is loaded with what is stored.
 */
#include "BrowserFixture.h"

#include "core/Identifiers.h"
#include "library/FileManager.h"
#include "support/TestSupport.h"
#include "ui/browser/BrowserCommon.h"

namespace orvelle::browsertest
{
namespace
{
juce::ValueTree presetTree (const juce::String& name, const juce::String& tag, bool favourite, bool user)
{
    juce::ValueTree tree (brc::ids::PRESET);
    tree.setProperty (brc::ids::name, name, nullptr);
    tree.setProperty ("tag", tag, nullptr);
    tree.setProperty ("uuid", juce::Uuid().toString(), nullptr);
    tree.setProperty ("favorite", favourite, nullptr);
    tree.setProperty (brc::ids::userPreset, user, nullptr);
    return tree;
}

void writePack (const juce::File& folder, const juce::String& title, const juce::String& date, bool user)
{
    folder.createDirectory();
    juce::ValueTree pack (brc::ids::PACK);
    pack.setProperty (brc::ids::title, title, nullptr);
    pack.setProperty (brc::ids::user_pack, user, nullptr);

    // Without a date the property is left out altogether, as for the Pads pack.
    if (date.isNotEmpty())
        pack.setProperty (brc::ids::date, date, nullptr);

    folder.getChildFile ("pack.xml").replaceWithText (pack.toXmlString());
}

void writePreset (const juce::File& folder, const juce::ValueTree& tree)
{
    folder.getChildFile (tree[brc::ids::name].toString() + ".preset").replaceWithText (tree.toXmlString());
}

// The folders are written before the engine scans them.
bool writeFixture()
{
    // The whole presets folder is wiped for each fixture, so FileManager has to point at a scratch
    // location in the test program.
    auto* files = brc::FileManager::getInstance();
    auto root = files->getPresetsFolder();
    root.deleteRecursively();
    // Palettes left under the two pack names would carry over from an earlier test; other chord
    // folders stay.
    files->getChordsFolder().getChildFile ("Keys").deleteRecursively();
    files->getChordsFolder().getChildFile ("Pads").deleteRecursively();
    root.createDirectory();

    const auto keys = root.getChildFile ("Keys");
    writePack (keys, "Keys", "2019-05-01T10:00:00.000+00:00", false);
    writePreset (keys, presetTree ("Alpha", "Bright", false, false));
    writePreset (keys, presetTree ("Bravo", "Dark", true, false));
    writePreset (keys, presetTree ("Charlie", "Bright", false, false));

    const auto pads = root.getChildFile ("Pads");
    writePack (pads, "Pads", {}, true);
    writePreset (pads, presetTree ("Delta", "Warm", false, true));
    writePreset (pads, presetTree ("Echo", "Dark", false, false));
    return true;
}
} // namespace

// The comma expression runs writeFixture, drops its result and passes false to the rig. The rig is
// declared before the two references, so it exists when they are bound to it.
BrowserFixture::BrowserFixture() :
    rig ((writeFixture(), false)),
    engine (rig.engine()),
    presets (engine.getPresetManager())
{
    uitest::ignoreXErrors();
    presets.refreshPacks();
    settle();

    // The answer is given inside the call with the value confirmAnswer has at that moment, so a
    // test sets it before the action that asks.
    brc::setConfirmFunction ([this] (const juce::String&, const juce::String& question, std::function<void (bool)> answer)
                             {
                                 questions.add (question);
                                 answer (confirmAnswer);
                             });
    brc::setNoticeFunction ([this] (int, const juce::String& title, const juce::String& text) { notices.add (title + ": " + text); });
    presets.setNotifier ([this] (bool, const juce::String& title, const juce::String& text) { notices.add (title + ": " + text); });
}

BrowserFixture::~BrowserFixture()
{
    // Both functions captured this fixture and would outlive it. The members still exist here, so
    // the last timers run with a live engine.
    brc::setConfirmFunction ({});
    brc::setNoticeFunction ({});
    settle (10);
}

juce::File BrowserFixture::presetsFolder() const
{
    return brc::FileManager::getInstance()->getPresetsFolder();
}

juce::File BrowserFixture::presetFile (const juce::String& pack, const juce::String& name) const
{
    return presetsFolder().getChildFile (pack).getChildFile (name + ".preset");
}

juce::ValueTree BrowserFixture::storedTree (const juce::String& pack, const juce::String& name) const
{
    // A file that is absent or does not parse gives an invalid tree.
    if (auto xml = juce::parseXML (presetFile (pack, name)))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

bool BrowserFixture::waitForLoadedPreset (const juce::String& name)
{
    // Each round runs one audio block and 5 ms of timers, since a load needs both; after 200
    // rounds, about a second of timers, it gives up.
    for (int i = 0; i < 200; ++i)
    {
        rig.processBlock (256);
        test::runTimersFor (5);

        if (loadedName() == name && ! presets.isPresetLoading() && ! presets.isPresetLoadQueued())
            return true;
    }

    return false;
}

brc::Preset::Ptr BrowserFixture::preset (const juce::String& name) const
{
    // The first match wins when two packs hold the same name.
    for (auto& p : presets.getAllPresets())
        if (p->getName() == name)
            return p;

    return nullptr;
}

juce::String BrowserFixture::loadedName() const
{
    auto current = presets.getCurrentPreset();
    return current != nullptr ? current->getName() : juce::String();
}

void BrowserFixture::settle (int ms)
{
    test::runTimersFor (ms);
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now,
                             clicks, false);
}

void writeShot (juce::Component& component, const juce::String& name)
{
    const juce::File folder (ORVELLE_BROWSER_SHOTS_DIR);
    folder.createDirectory();
    const auto image = uitest::renderComponent (component, component.getWidth(), component.getHeight(), juce::Colour (0xff2d2f32));
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so without this the new picture would land
    // behind the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace orvelle::browsertest
