#pragma once

#include "dsp/ModuleFactory.h"
#include "graph/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

/*  What the module tests of every DSP area share: catalogue records by module id and modules
    made through the central factory. */
namespace orvelle::dsptest
{
/** The catalogue record of the module with that id ("Synth-Voice0-ADSR1"); fails the test and
    gives an empty record when there is none. */
inline brc::ModuleInfo recordFor (const juce::String& moduleId)
{
    for (int i = 0; i < brc::numCatalogueModules; ++i)
    {
        auto info = brc::getModuleInfo (i);

        if (info.id == moduleId)
            return info;
    }

    ADD_FAILURE() << "no catalogue module " << moduleId.toStdString();
    return {};
}

/** The module of that record from the central factory, cast to the expected class (null and a
    test failure when the factory made something else). */
template <typename ModuleClass>
std::unique_ptr<ModuleClass> makeModuleFromRecord (const brc::ModuleInfo& record, const brc::ModuleContext& context)
{
    auto module = brc::createModule (record, context);
    auto* typed = dynamic_cast<ModuleClass*> (module.get());
    EXPECT_NE (typed, nullptr) << record.id.toStdString();

    if (typed == nullptr)
        return nullptr;

    module.release();
    return std::unique_ptr<ModuleClass> (typed);
}
} // namespace orvelle::dsptest
