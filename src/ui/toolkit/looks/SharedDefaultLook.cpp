/*
 * Counts the live holders and keeps one popup look for them all: the first holder builds it and
 * installs it as JUCE's default, the last one out removes and destroys it. The count and the look
 * are plain file-level state without a lock, so construction and destruction both assert the
 * message thread.
 */
#include "ui/toolkit/looks/SharedDefaultLook.h"

#include "core/PropertyStorage.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

namespace brc
{
namespace
{
struct SharedLook
{
    SharedLook() : storage ("Orvelle"), look (&storage) {}

    // Must stay declared before look, which is given its address: members are built in this order
    // and destroyed in reverse.
    PropertyStorage storage;
    BRCPopupLNF look;
};

int holders = 0;
std::unique_ptr<SharedLook> shared;
} // namespace

ScopedSharedDefaultLook::ScopedSharedDefaultLook()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (holders++ == 0)
    {
        shared = std::make_unique<SharedLook>();
        juce::LookAndFeel::setDefaultLookAndFeel (&shared->look);
    }
}

ScopedSharedDefaultLook::~ScopedSharedDefaultLook()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (--holders > 0)
        return;

    // The last editor: menus still drawn with the shared look go first, then the look.
    juce::PopupMenu::dismissAllActiveMenus();

    // A different default installed in the meantime stays in place; this look has to be taken out
    // before reset() frees it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &shared->look)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    shared.reset();
}

juce::LookAndFeel* ScopedSharedDefaultLook::getSharedLook()
{
    return shared != nullptr ? &shared->look : nullptr;
}

int ScopedSharedDefaultLook::getNumHolders()
{
    return holders;
}
} // namespace brc
