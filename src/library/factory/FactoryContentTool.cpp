// Writes the factory content (the default preset and the starter pack) into a data folder:
//     orvelle_factory_content <data folder>
// Existing files of the same names are replaced; the install script decides what to install.

#include "library/factory/FactoryContent.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: orvelle_factory_content <data folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));

    juce::String error;
    juce::StringArray written;

    if (! brc::factory::writeFactoryContent (folder, error, &written))
    {
        std::cerr << "orvelle_factory_content: " << error << "\n";
        return 1;
    }

    for (const auto& file : written)
        std::cout << file << "\n";

    return 0;
}
