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

    /** The factory list of the instruments folder ("factory.xml"). */
    std::set<juce::String> getFactoryInstrumentUuids() const override { return PresetManager::getFactoryInstrumentUuids(); }

    /** Both layers rescan. */
    void refreshInstruments() override;

private:
    InstrumentManager& first;
    InstrumentManager& second;
};
} // namespace brc
