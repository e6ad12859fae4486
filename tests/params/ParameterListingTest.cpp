// Every host parameter against the committed listing ParameterListing.tsv, which was read line by
// line against the parameter tables it describes. One line per parameter in host order: index,
// class, id, host name, unit label, range, default (as given, and normalised), the text of the
// default, version hint, modulatable, choices.
//
// After a deliberate change to the parameter set, run the test with ORVELLE_WRITE_PARAM_LISTING=1
// to rewrite the listing, and read the difference before committing it.

#include "params/ParameterManager.h"

#include "core/Identifiers.h"
#include "dsp/sources/ModuleConventions.h"
#include "library/PresetManager.h"
#include "params/ModuleParameterTables.h"
#include "ParamsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
using orvelle::paramstest::TestProcessor;

juce::String number (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", value);
    return text;
}

juce::String visible (const juce::String& text)
{
    return text.replace ("\t", "\\t");
}

juce::String describeRange (const brc::AudioParam& param)
{
    const auto& r = param.getNormalisableRange();

    if (dynamic_cast<const brc::BoolParam*> (&param) != nullptr)
        return "bool";

    if (dynamic_cast<const brc::IntParam*> (&param) != nullptr)
        return "int " + number (r.start) + ".." + number (r.end);

    if (dynamic_cast<const brc::ChoiceParam*> (&param) != nullptr)
        return "index 0.." + number (r.end);

    return number (r.start) + ".." + number (r.end) + " step " + number (r.interval) + " skew " + number (r.skew)
           + (r.symmetricSkew ? " symmetric" : "");
}

juce::String className (const brc::AudioParam& param)
{
    if (dynamic_cast<const brc::FloatParam*> (&param) != nullptr)  return "Float";
    if (dynamic_cast<const brc::IntParam*> (&param) != nullptr)    return "Int";
    if (dynamic_cast<const brc::BoolParam*> (&param) != nullptr)   return "Bool";
    if (dynamic_cast<const brc::ChoiceParam*> (&param) != nullptr) return "Choice";
    return "?";
}

juce::String describe (int index, const brc::AudioParam& param)
{
    juce::StringArray fields;
    fields.add (juce::String (index));
    fields.add (className (param));
    fields.add (param.getParameterID());
    fields.add (param.getName (1024));
    fields.add ("label=\"" + param.getLabel() + "\"");
    fields.add (describeRange (param));
    fields.add ("default " + number (param.getDefaultPlainValue()) + " (" + number (param.getDefaultValue()) + ")");
    fields.add ("\"" + visible (param.getText (param.getDefaultValue(), 1024)) + "\"");
    fields.add ("v" + juce::String (param.getVersionHint()));
    fields.add (param.isModulatable() ? "mod" : "-");

    if (auto* choice = dynamic_cast<const brc::ChoiceParam*> (&param))
    {
        juce::StringArray quoted;

        for (const auto& c : choice->getChoices())
            quoted.add ("\"" + c + "\"");

        fields.add (quoted.joinIntoString (","));
    }

    return fields.joinIntoString ("\t");
}

const char* const header = "# index\tclass\tid\thost name\tunit label\trange\tdefault (normalised)\ttext of the default\tversion hint\tmodulatable\tchoices";

juce::File listingFile()
{
    return juce::File (ORVELLE_SOURCE_DIR).getChildFile ("tests/params/ParameterListing.tsv");
}

class ParameterListingTest : public testing::Test
{
protected:
    void SetUp() override { manager = std::make_unique<brc::ParameterManager> (processor, presets); }
    void TearDown() override { manager.reset(); }

    juce::StringArray currentListing() const
    {
        juce::StringArray lines;
        lines.add (header);

        const auto& params = manager->getAllParams();

        for (size_t i = 0; i < params.size(); ++i)
            lines.add (describe ((int) i, *params[i]));

        return lines;
    }

    TestProcessor processor;
    brc::PresetManager presets;
    std::unique_ptr<brc::ParameterManager> manager;
};

TEST_F (ParameterListingTest, EveryParameterMatchesTheCommittedListing)
{
    const auto lines = currentListing();

    if (std::getenv ("ORVELLE_WRITE_PARAM_LISTING") != nullptr)
    {
        ASSERT_TRUE (listingFile().replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n"));
        GTEST_SKIP() << "listing written to " << listingFile().getFullPathName();
    }

    juce::StringArray expected;
    ASSERT_TRUE (listingFile().existsAsFile()) << listingFile().getFullPathName();
    expected.addLines (listingFile().loadFileAsString());
    expected.removeEmptyStrings();

    int reported = 0;

    for (int i = 0; i < juce::jmax (lines.size(), expected.size()) && reported < 20; ++i)
    {
        if (lines[i] != expected[i])
        {
            ADD_FAILURE() << "line " << i + 1 << "\n  listing: " << expected[i] << "\n  now:     " << lines[i];
            ++reported;
        }
    }

    EXPECT_EQ (lines.size(), expected.size());
}

TEST_F (ParameterListingTest, TheProcessorHoldsNineHundredNineteenParametersInCatalogueOrder)
{
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), 919);
    ASSERT_EQ (manager->getAllParams().size(), 919u);

    auto* first = dynamic_cast<brc::AudioParam*> (all.getFirst());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParameterID(), "Modulation-Modulation0-Trigger1-Mode");
    EXPECT_EQ (dynamic_cast<brc::AudioParam*> (all[917])->getParameterID(), "macroA");
    EXPECT_EQ (dynamic_cast<brc::AudioParam*> (all[918])->getParameterID(), "macroB");
    EXPECT_EQ (all[918]->getName (100), "Macro B");

    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ (all[i]->getParameterIndex(), i);
}

TEST_F (ParameterListingTest, IdsAreUniqueAndEveryParameterHasItsOwnStoredEntry)
{
    std::map<juce::String, int> seen;

    for (auto* param : manager->getAllParams())
        EXPECT_EQ (seen[param->getParameterID()]++, 0) << param->getParameterID();

    const auto params = presets.getPresetState().getChildWithName (brc::ids::PARAMS);
    ASSERT_EQ (params.getNumChildren(), 919);

    for (int i = 0; i < params.getNumChildren(); ++i)
        EXPECT_EQ (params.getChild (i).getProperty (brc::ids::id).toString(), manager->getAllParams()[(size_t) i]->getParameterID());
}

TEST_F (ParameterListingTest, TheNumericIdsAVst3HostSeesAreUnique)
{
    // The VST3 wrapper turns each id into a number by its text hash, with the top bit cleared
    // for hosts that dislike negative ids. Two ids with the same number would share automation.
    std::map<juce::uint32, juce::String> seen;

    for (auto* param : manager->getAllParams())
    {
        const auto number = (juce::uint32) param->getParameterID().hashCode() & 0x7fffffffu;
        const auto [it, inserted] = seen.emplace (number, param->getParameterID());
        EXPECT_TRUE (inserted) << param->getParameterID() << " and " << it->second;
    }
}

TEST (ParameterTables, TheImpulseResponseChoiceGivesTheProgramWideNamesToEveryReader)
{
    // The Vintage "type" row names the shared list instead of spelling its own. The parameter
    // and a module that falls back on its table when the parameter is missing must both see the
    // names, never the placeholder text itself.
    const auto joined = [] (const juce::StringArray& texts) { return texts.joinIntoString ("|"); };
    const auto names = joined (brc::ImpulseResponseNames);
    ASSERT_GT (brc::ImpulseResponseNames.size(), 1);

    EXPECT_EQ (joined (brc::ParamTables::splitChoices (brc::ParamTables::impulseResponseNames)), names);
    EXPECT_EQ (joined (brc::moduleparams::findChoices ("Vintage", "type")), names);

    // An ordinary row still splits at every comma, keeping the blanks after them.
    EXPECT_EQ (joined (brc::moduleparams::findChoices ("Crusher", "type")), "Hardcore| Fizz");
}

//==============================================================================
/** The module type of a module parameter's id: the type token without its number ("Synth-ADSR3-
    Attack" and "InsertFx-InsertFx0-ADSR1-Attack" both give "ADSR"). */
juce::String moduleTypeOf (const juce::String& id)
{
    juce::StringArray parts;
    parts.addTokens (id, "-", "");
    const auto& token = parts[parts[0] == "Synth" ? 1 : 2];
    return token.trimCharactersAtEnd ("0123456789");
}

TEST_F (ParameterListingTest, CountsPerModuleTypeAddUpToTheTotalsOfEachFamily)
{
    std::map<juce::String, int> countByType;

    for (auto* param : manager->getAllParams())
        if (! param->getParameterID().startsWith ("macro"))
            ++countByType[moduleTypeOf (param->getParameterID())];

    struct Family
    {
        int total;
        std::vector<std::pair<const char*, int>> types;
    };

    const Family families[] = {
        { 127, { { "AnalogOscillator", 32 }, { "Sampler", 32 }, { "Atmosphere", 30 }, { "MultiSampler", 10 },
                 { "Engines", 6 }, { "VCA", 2 }, { "Bypass", 9 }, { "Crossfader", 5 }, { "OutModule", 1 } } },
        { 120, { { "AnalogFilter", 14 }, { "ADSR", 56 }, { "Lfo", 22 }, { "KeyFollow", 24 }, { "PerformMod", 3 },
                 { "Trigger", 1 } } },
        { 267, { { "Chorus", 48 }, { "Lazer", 42 }, { "Reverb", 36 }, { "Shimmer", 57 }, { "Grains", 48 },
                 { "Delay", 36 } } },
        { 403, { { "Crusher", 48 }, { "Waveshaper", 42 }, { "Noise", 42 }, { "TapeDrive", 54 },
                 { "TubeDistortion", 42 }, { "Vintage", 42 }, { "Eq", 57 }, { "OTTCompressor", 69 }, { "Limiter", 7 } } },
    };

    int typesSeen = 0;

    for (const auto& family : families)
    {
        int sum = 0;

        for (const auto& [type, count] : family.types)
        {
            EXPECT_EQ (countByType[type], count) << type;
            sum += countByType[type];
            ++typesSeen;
        }

        EXPECT_EQ (sum, family.total);
    }

    EXPECT_EQ ((int) countByType.size(), typesSeen) << "a module type outside the four families has parameters";
}
} // namespace
