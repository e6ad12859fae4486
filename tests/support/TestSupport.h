#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace orvelle::test
{
/** Runs the message loop for the given time, delivering posted messages, timers and callAsync. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the predicate holds or the timeout passes; returns the predicate. */
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000);

/** The data folder the test process was given: a fresh temporary folder, never the user's. */
juce::File testDataFolder();

/** A fresh, empty sub-folder of the test data folder. */
juce::File makeFreshFolder (const juce::String& prefix);
} // namespace orvelle::test
