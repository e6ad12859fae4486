/*
 * Turns recipes into the bytes of preset, pack, picture and palette files, and writes them below a
 * data folder. Each preset is made by setting up a live engine and copying its state, and one
 * processor serves all recipes in turn, so a build starts by replacing what the last one left.
 * Within a build the order matters: values, trim, effects, macros, cables, then edits to the
 * copied tree. Recipe entries that the engine does not know are collected as problem texts while
 * the build goes on. Uuids are hashes of names, so a preset can refer to an instrument or sample
 * without looking it up.
 */
#include "library/factory/FactoryContent.h"

#include "chords/ChordManager.h"
#include "chords/PaletteFiles.h"
#include "core/CheckedSave.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "dsp/effects/FX.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "graph/NodeManager.h"
#include "library/PresetManager.h"
#include "library/factory/FactoryArt.h"
#include "library/factory/FactoryPalettes.h"
#include "library/instruments/InstrumentManager.h"
#include "library/packs/PresetPack.h"
#include "library/presets/ContentXml.h"
#include "params/AudioParam.h"
#include "params/MacroManager.h"
#include "params/MacroMapping.h"

#include <map>

namespace brc::factory
{
namespace
{

// Indexed by chain number: 0 and 1 take the recipe's two insert lists, 2 takes its master list.
const char* const chainIds[3] { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" };

/** Raises or lowers both layers by dB: first through the crossfader's two gains (up to their
    +3 dB), the rest through each layer's sound sources. Returns what each parameter moved by, so
    that macros over those parameters move with them. */
std::map<juce::String, float> applyTrim (Engine& engine, float dB)
{
    std::map<juce::String, float> moved;

    if (dB == 0.0f)
        return moved;

    // Moves one parameter within its range and returns the part that did not fit. With a top of 3,
    // a value of 0 shifted by 5 ends at 3, is noted as moved by 3, and 2 comes back. An unknown id
    // returns 0 and gets no entry.
    auto shift = [&] (const juce::String& id, float by)
    {
        if (auto* param = engine.getParam (id))
        {
            const auto before = param->get();
            param->setValueAndStore (juce::jlimit (param->getNormalisableRange().start, param->getNormalisableRange().end, before + by),
                                     ParamChangeSource::control);
            moved[id] = param->get() - before;
            return before + by - param->get();
        }

        return 0.0f;
    };

    // Keeps the larger of the two gains' leftovers. A leftover from hitting the bottom of the
    // range is negative, so it leaves this at 0 and the sound sources stay as they are.
    float rest = 0.0f;

    for (const auto* id : { "MasterFx-MasterFx0-Crossfader1-ChAGain", "MasterFx-MasterFx0-Crossfader1-ChBGain" })
        rest = juce::jmax (rest, shift (id, dB));

    // One amount goes to every source of both layers, whichever of them the preset plays. What
    // does not fit here either is dropped, but the map still holds the true movement.
    if (rest > 0.0f)
        for (int layer = 1; layer <= 2; ++layer)
            for (const auto* module : { "AnalogOscillator", "MultiSampler", "Sampler" })
                shift ("Synth-" + juce::String (module) + juce::String (layer) + "-Vol", rest);

    return moved;
}

// Appends the effects in recipe order and sets each one up through the module id its slot reports.
// Parameter keys in a recipe therefore leave out the module: key "Mix" is looked up as the
// module's id, a dash and "Mix".
void addEffects (Engine& engine, int chain, const std::vector<EffectRecipe>& effects, juce::StringArray& problems)
{
    auto* list = engine.getFXManager().getFXList (juce::String (chainIds[chain]));

    if (list == nullptr)
        return;

    for (const auto& effect : effects)
    {
        auto* slot = list->insertFx (effect.type, -1);

        if (slot == nullptr)
        {
            problems.add ("no slot for " + effect.type + " in " + chainIds[chain]);
            continue;
        }

        const auto& module = slot->getModuleInfo();

        // The effect's own preset goes first so that the recipe's single values below override it.
        if (effect.factoryPreset.isNotEmpty() && ! engine.applyEffectPreset (module, effect.factoryPreset))
            problems.add ("no preset \"" + effect.factoryPreset + "\" of " + effect.type);

        for (const auto& [key, value] : effect.values)
        {
            if (auto* param = engine.getParam (module.id + "-" + key))
                param->setValueAndStore (value, ParamChangeSource::control);
            else
                problems.add ("no parameter " + module.id + "-" + key);
        }
    }

    list->flushPendingResync();
}

// Must run after the trim, whose movements it takes in `trimmed`, and after the recipe's values,
// because it overwrites each target with the macro's starting value.
void addMacros (Engine& engine, const PresetRecipe& recipe, const std::map<juce::String, float>& trimmed, juce::StringArray& problems)
{
    auto& macros = engine.getMacroManager();

    for (int m = 0; m < 2; ++m)
    {
        const auto& macro = recipe.macros[(size_t) m];
        (m == 0 ? macros.getMacroALabel() : macros.getMacroBLabel()).setValue (macro.label);

        // Bound by value: `from` and `to` are changed below, and the recipe must keep its own
        // numbers for the next build.
        for (auto [id, from, to] : macro.targets)
        {
            auto* param = engine.getParam (id);

            // A level the preset's trim moved: the macro's range moves with it.
            if (const auto it = trimmed.find (id); it != trimmed.end() && param != nullptr)
            {
                // If the trim raised the level by 2, a range of -12 to 0 becomes -10 to 2. Without
                // this, storing `from` below would undo the trim. Both ends are held inside the
                // parameter's range.
                const auto& range = param->getNormalisableRange();
                from = juce::jlimit (range.start, range.end, from + it->second);
                to = juce::jlimit (range.start, range.end, to + it->second);
            }

            if (param == nullptr)
            {
                problems.add ("no macro target " + id);
                continue;
            }

            // The preset stores the macro's start, so the macro at 0 is the sound as designed.
            param->setValueAndStore (from, ParamChangeSource::control);

            if (auto* mapping = macros.addMapping (id, m == 0 ? "macroA" : "macroB"))
            {
                // The mapping holds positions from 0 to 1, whereas the recipe gives plain values
                // in the parameter's unit.
                mapping->rangeStart = param->convertTo0to1 (from);
                mapping->rangeEnd = param->convertTo0to1 (to);
            }
            else
            {
                problems.add ("could not map " + id);
            }
        }
    }
}

// Works on the copied tree, not on the engine. Each setting goes to every config of the matching
// type; a type the tree does not contain changes nothing, and a config without a type reads as -1.
void setTransformerSettings (juce::ValueTree& tree, const PresetRecipe& recipe)
{
    auto configs = tree.getChildWithName (ids::CHORD_MANAGER).getChildWithName (ids::TRANSFORMER_CONFIG_LIST);

    for (const auto& [type, settings] : recipe.transformers)
        for (auto config : configs)
            if ((int) config.getProperty (ids::tc_type, -1) == type)
                for (const auto& [property, value] : settings)
                    config.setProperty (property, value, nullptr);
}

/** The layers' instrument and sample, named by uuid: what choosing them stores. */
void setLayerSources (juce::ValueTree& tree, const PresetRecipe& recipe)
{
    // Layer 0 is written to the A elements and layer 1 to the B elements. An empty name leaves
    // what the engine stored for that layer.
    for (int layer = 0; layer < 2; ++layer)
    {
        if (const auto& name = recipe.instrument[(size_t) layer]; name.isNotEmpty())
        {
            auto element = tree.getOrCreateChildWithName (layer == 0 ? ids::INSTRUMENTA : ids::INSTRUMENTB, nullptr);
            element.setProperty ("uuid", factoryInstrumentUuid (name), nullptr);
            element.setProperty (ids::name, name, nullptr);
        }

        if (const auto& name = recipe.sample[(size_t) layer]; name.isNotEmpty())
        {
            auto simpler = tree.getOrCreateChildWithName (layer == 0 ? ids::SIMPLERA : ids::SIMPLERB, nullptr);
            // Clears samples already in the copied state, so the layer ends up with exactly the
            // one named here.
            simpler.removeAllChildren (nullptr);
            juce::ValueTree sample (ids::SAMPLE);
            sample.setProperty ("sampleUuid", factorySampleUuid (name), nullptr);
            sample.setProperty (ids::name, name, nullptr);
            sample.setProperty (ids::start, 0.0, nullptr);
            sample.setProperty (ids::end, 1.0, nullptr);
            sample.setProperty (ids::loopStart, 0.0, nullptr);
            sample.setProperty (ids::loopEnd, 1.0, nullptr);
            simpler.appendChild (sample, nullptr);
        }
    }
}

// The tree as an XML document in memory. An invalid tree has no XML and gives an empty block.
juce::MemoryBlock xmlBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;

    if (auto xml = tree.createXml())
        xml->writeTo (out);

    return out.getMemoryBlock();
}

juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Eight hexadecimal digits with alpha first, so the first pack's background is stored as
// "ff0e2a3b".
juce::String colourText (juce::Colour c)
{
    return c.toString();
}
} // namespace

// The result has 32 digits whatever the input. Empty data leaves both seeds untouched and gives
// "cbf29ce48422232584222325cbf29ce4". Uuids are built on this, so a change to the seeds or the
// multiplier would cut presets off from the instruments and samples they name.
juce::String contentHash (const void* data, size_t size)
{
    // Two 64-bit FNV-1a sums with different seeds, as 32 hexadecimal digits: a stable name
    // (the render script derives the same from the same text) and a change detector for files.
    auto fnv = [data, size] (juce::uint64 seed)
    {
        auto h = seed;

        for (size_t i = 0; i < size; ++i)
            h = (h ^ (juce::uint64) static_cast<const juce::uint8*> (data)[i]) * 0x100000001b3ull;

        // toHexString drops leading zeros; the padding keeps each half at 16 digits.
        return juce::String::toHexString ((juce::int64) h).paddedLeft ('0', 16);
    };

    return fnv (0xcbf29ce484222325ull) + fnv (0x84222325cbf29ce4ull);
}

// Hashes the UTF-8 bytes without the closing null, so the text hashes the same as a file holding
// just that text.
juce::String contentHash (const juce::String& text)
{
    return contentHash (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String contentHash (const juce::MemoryBlock& data)
{
    return contentHash (data.getData(), data.getSize());
}

// Creates missing parent folders first; a folder that already exists counts as success. False when
// either the folder or the replacement fails.
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    return CheckedSave::replaceWithData (target, data);
}

// The prefix keeps the kinds apart, so an instrument and a sample of the same name get different
// uuids. One name is mapped to the uuid the instrument manager already uses for its default.
juce::String factoryInstrumentUuid (const juce::String& name)
{
    if (name == "Grand Piano")
        return InstrumentManager::defaultInstrumentUuid;

    return contentHash ("orvelle factory instrument/" + name);
}

juce::String factorySampleUuid (const juce::String& name)
{
    return contentHash ("orvelle factory sample/" + name);
}

// Depends on the name alone: a preset whose values change keeps its uuid, while a renamed one
// becomes a different preset.
juce::String factoryPresetUuid (const juce::String& name)
{
    return contentHash ("orvelle factory preset/" + name);
}

// A title here is also the folder name under "Presets/" and the seed of the pack's pictures, so
// changing one moves the files and redraws the art.
const std::vector<PackLook>& packLooks()
{
    static const std::vector<PackLook> looks {
        { starterPackTitle, "Keys, pads, basses, leads, plucks and bells from the instrument's own oscillators, filters and envelopes.",
          juce::Colour (0xff0e2a3b), juce::Colour (0xff7fe3d4), juce::Colour (0xff2f9fd8) },
        { studioPackTitle, "Piano, electric piano, nylon guitar, strings, choir, organ and vibraphone, sampled and played with chords.",
          juce::Colour (0xff33200f), juce::Colour (0xfff2c27a), juce::Colour (0xffd9772b) },
        { texturesPackTitle, "Glass, halos, frozen voices and worn tape for late-night and cinematic writing.",
          juce::Colour (0xff1b1230), juce::Colour (0xffc9a6ff), juce::Colour (0xff7b4fd6) },
    };
    return looks;
}

// Leaves the processor holding this recipe's sound. The returned tree is complete even when
// problems were added; the entries concerned are simply left out.
juce::ValueTree buildPresetTree (PluginProcessor& processor, const PresetRecipe& recipe, juce::StringArray& problems)
{
    auto& engine = processor.getEngine();
    auto& presets = engine.getPresetManager();

    juce::ValueTree fresh (ids::PRESET);
    presets.updatePresetState (fresh);

    for (const auto& [id, value] : recipe.values)
    {
        if (auto* param = engine.getParam (id))
            param->setValueAndStore (value, ParamChangeSource::control);
        else
            problems.add (recipe.name + ": no parameter " + id);
    }

    // Collects the helpers' messages, which do not know the recipe, so that its name can be put in
    // front of each one below. The trim follows the values because it shifts what they stored.
    juce::StringArray local;
    const auto trimmed = applyTrim (engine, recipe.trimDb);

    for (int chain = 0; chain < 2; ++chain)
        addEffects (engine, chain, recipe.inserts[(size_t) chain], local);

    addEffects (engine, 2, recipe.master, local);
    addMacros (engine, recipe, trimmed, local);

    for (const auto& cable : recipe.modulations)
        if (engine.getNodeManager().addConnection (cable.source, cable.destination, cable.amount) < 0)
            local.add ("no cable " + cable.source + " -> " + cable.destination);

    for (const auto& problem : local)
        problems.add (recipe.name + ": " + problem);

    // A ValueTree is a shared reference, so without the copy the edits below would reach the live
    // state, and the next recipe would change this result.
    auto tree = presets.getPresetState().createCopy();

    // The palette the preset brings, inline and linked to its installed file (which the user
    // may edit; when it is gone the inline copy plays).
    auto manager = tree.getOrCreateChildWithName (ids::CHORD_MANAGER, nullptr);

    if (const auto* palette = findPaletteRecipe (recipe.palette))
    {
        auto inlinePalette = manager.getOrCreateChildWithName (ids::CHORD_PALETTE_LIST, nullptr);
        inlinePalette.copyPropertiesAndChildrenFrom (buildPaletteTree (engine.getChordManager().getChordStyles(), *palette), nullptr);
        manager.setProperty (ids::chord_palette_file_path, paletteRelativePath (*palette), nullptr);
    }
    else
    {
        problems.add (recipe.name + ": no palette " + recipe.palette);
    }
    setTransformerSettings (tree, recipe);
    setLayerSources (tree, recipe);
    tree.setProperty (ids::name, recipe.name, nullptr);
    tree.setProperty (ids::tag, recipe.tag, nullptr);
    tree.setProperty (ids::uuid, factoryPresetUuid (recipe.name), nullptr);
    tree.setProperty (ids::userPreset, false, nullptr);
    return tree;
}

// For callers without a problem list: problems go to the log and stop a debug build, while a
// release build still returns the tree.
juce::ValueTree buildPresetTree (PluginProcessor& processor, const PresetRecipe& recipe)
{
    juce::StringArray problems;
    auto tree = buildPresetTree (processor, recipe, problems);

    for (const auto& problem : problems)
        juce::Logger::writeToLog ("Factory content: " + problem);

    jassert (problems.isEmpty());
    return tree;
}

// Builds everything in memory and touches no file. Paths are relative to the data folder and use
// forward slashes.
std::vector<ContentFile> generateContent (juce::StringArray& problems)
{
    PluginProcessor processor (false, EngineOptions {});
    std::vector<ContentFile> files;

    files.push_back ({ "Extras/Default.preset", xmlBytes (buildPresetTree (processor, defaultRecipe(), problems)) });

    for (const auto& look : packLooks())
    {
        juce::ValueTree pack (ids::PACK);
        pack.setProperty (ids::title, look.title, nullptr);
        pack.setProperty (ids::description, look.description, nullptr);
        // A fixed date keeps pack.xml from changing with the day it is generated.
        pack.setProperty (ids::date, "2026-01-01T00:00:00.000Z", nullptr);
        pack.setProperty (ids::user_pack, false, nullptr);
        PresetPack record (pack);
        auto environment = record.getBlobSettings().getOrCreateChildWithName (ids::ENVIRONMENT, nullptr);
        environment.setProperty (ids::backgroundColor, colourText (look.background), nullptr);
        environment.setProperty (ids::foregroundColor, colourText (look.foreground), nullptr);

        const auto folder = "Presets/" + look.title + "/";
        files.push_back ({ folder + "pack.xml", xmlBytes (record.getState()) });

        for (const auto& [baseName, size] : packPictureSizes())
            files.push_back ({ folder + baseName + ".png", pngBytes (drawPackPicture (look, size)) });
    }

    // The folder comes from the recipe's own pack field, which has to equal a title in packLooks()
    // for the preset to land beside that pack's pack.xml.
    for (const auto& recipe : presetRecipes())
        files.push_back ({ "Presets/" + recipe.pack + "/" + recipe.name + ".preset", xmlBytes (buildPresetTree (processor, recipe, problems)) });

    auto& styles = processor.getEngine().getChordManager().getChordStyles();

    for (const auto& palette : paletteRecipes())
        files.push_back ({ "Chords/" + paletteRelativePath (palette), xmlBytes (buildPaletteTree (styles, palette)) });

    return files;
}

// Logs the problems and returns the files regardless, so callers cannot tell from the result that
// a recipe had an unknown entry.
std::vector<ContentFile> generateContent()
{
    juce::StringArray problems;
    auto files = generateContent (problems);

    for (const auto& problem : problems)
        juce::Logger::writeToLog ("Factory content: " + problem);

    return files;
}

// All content is generated before the first write. It stops at the first file that fails: files
// written before it stay in place and are listed in `written`, and `error` is set only in that
// case.
bool writeFactoryContent (const juce::File& dataFolder, juce::String& error, juce::StringArray* written)
{
    for (const auto& file : generateContent())
    {
        const auto target = dataFolder.getChildFile (file.path);

        if (! writeFileAtomically (target, file.data))
        {
            error = "could not write " + target.getFullPathName();
            return false;
        }

        if (written != nullptr)
            written->add (file.path);
    }

    return true;
}
} // namespace brc::factory
