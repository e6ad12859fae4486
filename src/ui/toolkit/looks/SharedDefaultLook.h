#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The process-wide default look (JUCE's LookAndFeel::setDefaultLookAndFeel), shared between
    every editor of the process: several plug-in instances in one host live in one process, so
    the default look must not belong to any one of them. Each editor holds one of these for its
    lifetime; the first makes the shared popup look (with its own view of the application
    settings, so no engine's store is kept) and installs it as the default, the last one
    restores JUCE's own default and deletes it. An editor closing while another is open leaves
    the look and the other editor's open menus alone.

    Message thread only.
*/
class ScopedSharedDefaultLook
{
public:
    ScopedSharedDefaultLook();
    ~ScopedSharedDefaultLook();

    /** The shared look while any holder exists, else nullptr. */
    static juce::LookAndFeel* getSharedLook();

    /** How many holders exist. */
    static int getNumHolders();

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedSharedDefaultLook)
};
} // namespace brc
