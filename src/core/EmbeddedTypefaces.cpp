#include "core/EmbeddedTypefaces.h"

#include "BinaryData.h"

#include <array>

namespace brc
{
namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// The handles of the process. They are made on first use and released when JUCE shuts down
// (a plug-in host may shut JUCE down and start it again for a later instance, which then gets
// new handles); fonts made from them keep their own references.
class TypefaceTable : public juce::DeletedAtShutdown
{
public:
    TypefaceTable()
    {
        using namespace BinaryData;
        auto& set0 = handles[0];
        auto& set1 = handles[1];

        // The order in which the faces are made.
        set0[1] = makeTypeface (MediumLLSemiBold_otf, MediumLLSemiBold_otfSize);
        set1[1] = makeTypeface (MediumLLSemiBold_otf, MediumLLSemiBold_otfSize);
        set0[3] = makeTypeface (Inter_18ptMedium_ttf, Inter_18ptMedium_ttfSize);
        set1[3] = makeTypeface (MediumLLBook_otf, MediumLLBook_otfSize);
        set0[2] = makeTypeface (MediumLLBook_otf, MediumLLBook_otfSize);
        set1[2] = makeTypeface (MediumLLBook_otf, MediumLLBook_otfSize);
        set0[0] = makeTypeface (MediumLLTabular_otf, MediumLLTabular_otfSize);
        set1[0] = makeTypeface (MediumLLTabular_otf, MediumLLTabular_otfSize);
    }

    ~TypefaceTable() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (TypefaceTable, false)

    // [set][face], faces in the order of EmbeddedTypefaces::Face.
    std::array<std::array<juce::Typeface::Ptr, 4>, EmbeddedTypefaces::numSets> handles;
};

JUCE_IMPLEMENT_SINGLETON (TypefaceTable)
} // namespace

juce::Typeface::Ptr EmbeddedTypefaces::get (Face face, int set)
{
    const auto s = static_cast<size_t> (set == 1 ? 1 : 0);

    if (auto* table = TypefaceTable::getInstance())
        return table->handles[s][static_cast<size_t> (face)];

    return {};
}
} // namespace brc
