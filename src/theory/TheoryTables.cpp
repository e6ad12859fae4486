#include "theory/TheoryTables.h"

#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryChordTypes.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryPitchClassSet.h"
#include "theory/TheoryScaleTypes.h"
#include "theory/TheoryVoicings.h"

namespace brc::theory
{
std::vector<int> intRange (int a, int b)
{
    const long long first = a;
    const long long last = b;
    const long long length = (first < last ? last - first : first - last) + 1;

    if (length > maxIntRangeLength)
        return {};

    std::vector<int> values;
    values.reserve (static_cast<std::size_t> (length));
    const long long step = first < last ? 1 : -1;

    for (long long value = first;; value += step)
    {
        values.push_back (static_cast<int> (value));

        if (value == last)
            break;
    }

    return values;
}

void initialiseTheoryLibrary()
{
    // The order in which the shared state depends on itself: empty records, then the caches
    // (reached through the first parses), then the dictionaries, whose builds parse intervals
    // and compute pitch-class sets.
    emptyNote();
    emptyInterval();
    emptyPitchClassSet();
    noChordType();
    emptyChord();
    parseNote ("C");
    parseInterval ("1P");
    getPitchClassSet ("000000000000");
    chordTypeDictionary();
    scaleTypeDictionary();
    defaultVoicingDictionary();
}
} // namespace brc::theory
