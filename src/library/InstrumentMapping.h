#pragma once

#include "library/Sample.h"

#include <atomic>
#include <memory>
#include <vector>

namespace brc
{
/**
    The snapshot of an instrument that the multi-samplers play from: round-robin groups of
    samples, each sample with the key and velocity range it answers.

    A mapping is built off the audio thread (the mapping loader, or a test) by adding groups and
    samples, then handed to the multi-samplers of a layer, which keep a reference and, at every
    note-on, ask for the next round-robin group and the sample of the note and velocity in it.
    The group structure never changes once the mapping has been handed over.

    Ranges are half-open: note n matches when start <= n < end. A sample's inclusive "loNote" /
    "hiNote" (and "loVel" / "hiVel") become [min (lo, hi), hi + 1), so when lo > hi only hi
    matches. Bounds outside 0..127 (a damaged or hostile file) are held to 0..127 first, and
    logged.

    Threads. Building (the constructor, addGroup, addSample) on one non-audio thread before the
    hand-over. getNextRoundRobinIndex and getSampleForMidi on the audio thread: no lock, no
    allocation; their warnings go through the sample players' rate-limited audio log. The
    round-robin counter and the pan side are atomics shared by every voice that plays the
    mapping.
*/
class InstrumentMapping : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<InstrumentMapping>;

    /** One playable sample of a group. */
    struct SampleData : private juce::ValueTree::Listener
    {
        /** Takes the ranges from the sample's current properties; the audio pointer is the
            sample's buffer. */
        explicit SampleData (Sample::Ptr sampleToPlay);
        ~SampleData() override;

        /** The ranges now (half-open). Any thread; atomic reads. */
        juce::Range<int> getKeyRange() const noexcept { return { keyStart.load (std::memory_order_relaxed), keyEnd.load (std::memory_order_relaxed) }; }
        juce::Range<int> getVelocityRange() const noexcept { return { velStart.load (std::memory_order_relaxed), velEnd.load (std::memory_order_relaxed) }; }
        bool matches (int note, int velocity) const noexcept;

        /** From now on the ranges follow the sample's "loNote"/"hiNote"/"loVel"/"hiVel" as they
            are edited. Message thread (the thread that edits the tree). */
        void attachRanges();

        const juce::AudioBuffer<float>* audio = nullptr; ///< the sample's audio (not owned)
        Sample::Ptr sample;                              ///< keeps the audio alive

    private:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;
        void readRanges();

        std::atomic<int> keyStart { 0 }, keyEnd { 128 }, velStart { 0 }, velEnd { 128 };
        bool attached = false;

        JUCE_DECLARE_NON_COPYABLE (SampleData)
    };

    /** A mapping with no groups. Any non-audio thread; writes the construction line to the log. */
    explicit InstrumentMapping (const juce::String& instrumentName, const juce::String& instanceIdText = {});

    /** Writes "InstrumentMapping released: " + name to the log. Runs where the last reference
        goes (never the audio thread: the modules drop mappings on the message thread). */
    ~InstrumentMapping() override;

    /** Appends an empty group and answers its index. Building thread; allocates. */
    int addGroup();

    /** Appends a sample to the group. A null sample, or one without audio frames, is logged and
        left out (answering null); so is an invalid group index. Building thread; allocates. */
    SampleData* addSample (int groupIndex, Sample::Ptr sample);

    /** A mapping of the given groups' samples, in order; samples without audio are left out
        (logged). Any non-audio thread; the ranges are attached later (attachRanges). */
    static Ptr fromGroups (const juce::String& instrumentName, const juce::String& instanceIdText,
                           const std::vector<juce::ReferenceCountedArray<Sample>>& groupSamples);

    /** Makes every sample's ranges follow its tree. Message thread, before the hand-over. */
    void attachRanges();

    /** The sample for a note-on: the next round-robin group's match, or, when that group has
        none for the note, the first later group (cyclically) that has one; null when no group
        can play it. Advances the shared counter once. Audio thread; no lock, no allocation. */
    SampleData* getSampleForNoteOn (int note, int velocity) noexcept;

    /** Calls fn for every entry (any order of groups, in sample order). */
    template <typename Fn>
    void forEachEntry (Fn&& fn) const
    {
        for (auto& group : groups)
            for (auto& entry : group)
                if (entry != nullptr)
                    fn (*entry);
    }

    /** The inclusive-to-half-open range rule for one pair of properties. */
    static juce::Range<int> rangeFromBounds (int lo, int hi) noexcept;

    /** The group index for the next note-on: the shared counter (advanced on every call) modulo
        the number of groups; -1, with a warning, when there are no groups. Audio thread. */
    int getNextRoundRobinIndex() noexcept;

    /** The first sample of the group whose ranges contain note and velocity, or null (with a
        warning) for an invalid group or no match. The pointer stays valid while the caller
        holds a reference to the mapping. Audio thread. */
    SampleData* getSampleForMidi (int note, int velocity, int groupIndex) noexcept;

    /** The same without the miss warning (fallback searches). */
    SampleData* findInGroup (int note, int velocity, int groupIndex) const noexcept;

    int getNumGroups() const noexcept { return (int) groups.size(); }
    int getNumSamplesInGroup (int groupIndex) const noexcept;
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getInstanceId() const noexcept { return instanceId; }

    /** Flips the shared pan side and answers the new side. Audio thread; one atomic step. */
    bool flipPanSide() noexcept
    {
        auto side = panSide.load();

        while (! panSide.compare_exchange_weak (side, ! side)) {}

        return ! side;
    }
    bool getPanSide() const noexcept { return panSide.load(); }

private:
    const juce::String name;
    const juce::String instanceId;
    std::atomic<unsigned int> roundRobinCounter { 0 };
    std::atomic<bool> panSide { false };
    std::vector<std::vector<std::unique_ptr<SampleData>>> groups;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentMapping)
};
} // namespace brc
