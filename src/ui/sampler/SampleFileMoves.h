#pragma once

#include "library/SampleManager.h"

#include <functional>

namespace brc::SampleFileMoves
{
/** Moves a library sample to another primary tag: its file is copied into
    Samples/<newTag>/ (a free name when one is taken, so no other record's file is ever
    replaced), the record is updated, and only then is the old file removed; when the copy or
    the update fails the copy is removed again and the record and old file stay as they were.
    The old file is removed only when it lies inside the samples folder and no other record
    names it. A sample used in place (an original path) keeps its file where it is: only its tag
    changes. The tag must be one plain folder name. Message thread; blocks on the copy. */
juce::Result moveToTag (SampleManager& manager, const SampleDescriptor& sample, const juce::String& newTag);

/** True when the sample is used where it lies (its file belongs to the user). */
inline bool isInPlace (const SampleDescriptor& d) noexcept { return d.originalPath.isNotEmpty(); }

/** The question asked before a deletion: a library copy loses its file, a sample used in place
    only leaves the library. */
juce::String deleteQuestion (const SampleDescriptor& sample);

/** Asks (title, text, answer) first; on yes removes the record, and the file only when it is
    the library's own copy. Message thread. */
using Ask = std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)>;
void deleteAfterAsking (SampleManager& manager, const SampleDescriptor& sample, const Ask& ask);
} // namespace brc::SampleFileMoves
