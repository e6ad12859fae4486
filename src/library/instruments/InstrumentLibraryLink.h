#pragma once

#include "library/PresetManager.h"

namespace brc
{
class InstrumentManager;

/** The instrument library as pack export and import see it: both layers' instrument managers.
    Message thread. */
class InstrumentLibraryLink : public PresetManager::InstrumentLibrary
{
public:
    InstrumentLibraryLink (InstrumentManager& a, InstrumentManager& b) : first (a), second (b) {}

    /** This build ships no factory instruments. */
    std::set<juce::String> getFactoryInstrumentUuids() const override { return {}; }

    /** Both layers rescan. */
    void refreshInstruments() override;

private:
    InstrumentManager& first;
    InstrumentManager& second;
};
} // namespace brc
