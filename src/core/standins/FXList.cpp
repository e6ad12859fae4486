#include "core/standins/FXList.h"

namespace brc
{
FXList::FXList (const juce::String& id, const juce::StringArray& types)
    : chainId (id),
      allowedTypes (types)
{
}

FXList::~FXList() = default;

void FXList::removeFx (int)
{
}

void FXList::updateModuleOnParams (int)
{
}

void FXList::sendFXRebuilt()
{
    sendMessage (makeMessage (messageIds::FXRebuilt), sendPosted);
}
} // namespace brc
