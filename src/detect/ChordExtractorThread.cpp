/*
 * Carries the progress and the outcome of a run from the worker thread to the listener on the
 * message thread. Progress travels as posted calls that hold the shared slot, while the outcome
 * waits in members until handleAsyncUpdate hands it over. Those members have no lock, so a run has
 * to fill them before it triggers the update. Both routes read the slot's pointer, and clearing it
 * silences them together.
 */
#include "detect/ChordExtractorThread.h"

namespace brc
{
ChordExtractorThread::ChordExtractorThread (const juce::File& file, juce::String unknownError)
    : juce::Thread ("ChordExtractorThread"),
      sourceFile (file),
      unknownErrorText (std::move (unknownError)),
      slot (std::make_shared<ListenerSlot>())
{
}

ChordExtractorThread::~ChordExtractorThread()
{
    // The slot is emptied first so that progress calls already posted find no listener. The
    // pending update is cancelled only after the thread has ended, as a running thread could still
    // trigger a new one.
    slot->listener.store (nullptr);
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

void ChordExtractorThread::setListener (ChordExtractionListener* newListener) noexcept
{
    slot->listener.store (newListener);
}

ChordExtractionListener* ChordExtractorThread::getListener() const noexcept
{
    return slot->listener.load();
}

void ChordExtractorThread::notifyProgress (float value, juce::String stage)
{
    if (slot->listener.load() == nullptr)
        return;

    // The pointer is read again when the call arrives, because the listener may have been cleared
    // since the check above.
    juce::MessageManager::callAsync ([target = slot, value, stage = std::move (stage)] {
        if (auto* l = target->listener.load())
            l->progressChanged ({ value, stage });
    });
}

std::optional<double> ChordExtractorThread::tempoFromFileName (const juce::File& file, const juce::String& breakCharacters)
{
    juce::StringArray tokens;
    tokens.addTokens (file.getFileNameWithoutExtension(), breakCharacters, {});
    for (const auto& token : tokens)
    {
        // A token that does not begin with a number reads as 0 and is passed over: "take_2_128"
        // split at "_" gives 0, 2 and 128, so 128.0 is returned.
        const int value = token.getIntValue();
        if (value >= 60 && value <= 200)
            return static_cast<double> (value);
    }
    return std::nullopt;
}

void ChordExtractorThread::setResult (std::optional<juce::Array<Chord>> chords, std::unique_ptr<DetectedNoteList> notes, DetectedKey key)
{
    resultChords = std::make_unique<std::optional<juce::Array<Chord>>> (std::move (chords));
    resultNotes = std::move (notes);
    resultKey = key;
}

void ChordExtractorThread::deliverResult()
{
    auto* l = slot->listener.load();
    if (l == nullptr)
        return;

    // The listener may delete this worker from inside each of these calls, so the text handed
    // over is a copy of the member.
    if (errorText.isNotEmpty())
    {
        const auto text = errorText;
        l->extractionFinished (nullptr, nullptr, {}, text);
    }
    else if (resultChords != nullptr && resultNotes != nullptr && resultChords->has_value() && ! (*resultChords)->isEmpty())
        l->extractionFinished (std::move (resultChords), std::move (resultNotes), resultKey, {});
    else if (resultChords != nullptr && resultNotes != nullptr)
    {
        // A finished run without chords is no success: it says so, and carries no key.
        const auto text = emptyResultText();
        l->extractionFinished (nullptr, nullptr, {}, text);
    }
    else
    {
        const auto text = unknownErrorText;
        l->extractionFinished (nullptr, nullptr, {}, text);
    }
}

void ChordExtractorThread::handleAsyncUpdate()
{
    deliverResult();
}
} // namespace brc
