/*
 * Joins and parts audio inputs and outputs by id pattern, with changes gathered first and applied
 * in one short locked step. A request is resolved to ports, filtered into allowed pairs, and
 * written to an edit that holds replacement cable lists for the inputs it touches. Committing the
 * edit swaps those lists in under the shared lock, then lets go of the old lists and removed
 * cables outside it. Cables made under a uuid also get a record, and removal works from those
 * records. Several changes can share one edit, because later steps read the lists as earlier steps
 * left them.
 */
#include "graph/CableRouter.h"

#include "core/Identifiers.h"
#include "graph/IdPattern.h"

#include <cmath>

namespace brc
{
namespace
{
// Other values are converted to double, so NaN and both infinities are turned down.
bool isFiniteAmount (const juce::var& amount)
{
    // An absent amount plays at its default of 1.
    return amount.isVoid() || std::isfinite (static_cast<double> (amount));
}
} // namespace

//==============================================================================
CableRouter::CableEdit::CableEdit (CableRouter& owner)
    : router (owner)
{
}

CableRouter::CableEdit::~CableEdit()
{
    // Whatever was prepared is consistent with the record, so it is always applied.
    if (! committed)
        commit();
}

// Returns the input's replacement list, making it on first use from the cables it has now. Further
// calls for the same input in this edit return the same list, so changes add up. The live list
// stays as it was until commit.
juce::OwnedArray<AudioCable>& CableRouter::CableEdit::listFor (Input& input)
{
    const auto found = entryIndex.find (&input);

    if (found != entryIndex.end())
        return *entries[found->second].list;

    // The list lives on the heap, so a reference handed out earlier stays valid when entries grows
    // and moves its elements.
    auto list = std::make_unique<juce::OwnedArray<AudioCable>>();
    // Four spare slots let a few cables be added without growing the array again: an input with 3
    // cables gets room for 7.
    list->ensureStorageAllocated (input.cables.size() + 4);

    // The new list borrows the current cables; only one of the two lists owns them at a time,
    // and commit releases the other without deleting.
    for (auto* cable : input.cables)
        list->add (cable);

    // The index is taken before the push, so it is the position the new entry is about to fill.
    entryIndex.emplace (&input, entries.size());
    entries.push_back ({ &input, std::move (list) });
    return *entries.back().list;
}

// Shows what the input's cables will be after commit, without creating an entry. An input that is
// only looked at therefore adds nothing to the locked swap.
const juce::OwnedArray<AudioCable>& CableRouter::CableEdit::futureListOf (Input& input) const
{
    const auto found = entryIndex.find (&input);
    return found != entryIndex.end() ? *entries[found->second].list : input.cables;
}

// The index must come from futureListOf for this input with no change in between. If listFor has
// to create the list here, it copies the cables in order, so an index found in the live list still
// fits.
void CableRouter::CableEdit::removeCable (Input& input, int indexInFutureList)
{
    auto& list = listFor (input);
    // The cable is taken out without being deleted, because the live list still points to it until
    // the swap.
    removed.emplace_back (list.removeAndReturn (indexInFutureList));
}

// Applies the gathered changes. A second call finds no entries and does nothing, and an edit
// without entries never takes the lock.
void CableRouter::CableEdit::commit()
{
    committed = true;

    if (! entries.empty())
    {
        const juce::ScopedLock lock (router.cableLock);
        // Read once the lock is held, so the measured time leaves out any wait for it.
        const auto lockedAt = juce::Time::getHighResolutionTicks();

        for (auto& entry : entries)
        {
            // Swapping exchanges the arrays' storage instead of copying cables, so its cost
            // doesn't grow with their number. Afterwards entry.list holds the input's former
            // cables.
            entry.input->cables.swapWith (*entry.list);

            // An input that lost its last cable would otherwise go on holding its last block.
            if (entry.input->cables.isEmpty() && ! entry.list->isEmpty())
                entry.input->buffer.clear();
        }

        router.lastLockHoldTicks = juce::Time::getHighResolutionTicks() - lockedAt;
    }

    // Cables that were kept are now in both lists. Clearing with false drops the old pointers
    // without deleting objects the input still uses.
    for (auto& entry : entries)
        entry.list->clear (false);

    entries.clear();
    entryIndex.clear();
    // Removed cables are let go last, when neither the inputs nor the old lists point to them and
    // the lock is free.
    removed.clear();
}

//==============================================================================
CableRouter::CableRouter (AudioGraph& graphToUse, const juce::CriticalSection& lockToUse)
    : graph (graphToUse), cableLock (lockToUse)
{
}

CableRouter::~CableRouter() = default;

// Resolves each end on its own, so one side may come back empty while the other has ports. Callers
// have to check both.
CableRouter::PortMatch CableRouter::findPorts (const juce::String& sourcePattern,
                                               const juce::String& destinationPattern) const
{
    PortMatch match;

    // The order decides the result: a wildcard is matched against every port, a plain id is first
    // looked up exactly, and only if that fails is its voice-free form tried. An exact hit thus
    // gives one port, while the fallback may give several.
    auto resolve = [] (const juce::String& pattern, const auto& allPorts, auto findExact, auto findVoiceFree, auto& result)
    {
        if (pattern.isEmpty())
            return;

        if (isWildcardPattern (pattern))
        {
            const IdPattern compiled (pattern);

            for (auto* port : allPorts)
                if (compiled.matches (port->id))
                    result.push_back (port);
        }
        else if (auto* port = findExact (pattern))
        {
            result.push_back (port);
        }
        else if (const auto* list = findVoiceFree (getVoiceFreeId (pattern)))
        {
            result = *list;
        }
    };

    resolve (
        sourcePattern, graph.getAllOutputs(), [this] (const juce::String& id) { return graph.findOutput (id); },
        [this] (const juce::String& id) { return graph.findOutputsByVoiceFreeId (id); }, match.outputs);
    resolve (
        destinationPattern, graph.getAllInputs(), [this] (const juce::String& id) { return graph.findInput (id); },
        [this] (const juce::String& id) { return graph.findInputsByVoiceFreeId (id); }, match.inputs);

    return match;
}

// Looks at the live list only, so cables waiting in an uncommitted edit are not seen. Nodes of the
// wrong kind count as not joined.
bool CableRouter::cableExists (const Node& input, const Node& output)
{
    const auto* in = dynamic_cast<const Input*> (&input);
    const auto* out = dynamic_cast<const Output*> (&output);

    if (in == nullptr || out == nullptr)
        return false;

    for (const auto* cable : in->cables)
        if (cable->source == out)
            return true;

    return false;
}

// An output without an owner has no info to judge by and is turned down.
bool CableRouter::isModulationSource (const Output& output)
{
    if (output.owner == nullptr)
        return false;

    const auto& info = output.owner->getInfo();
    return info.category == "mod" || info.type == "KeyFollow";
}

juce::String CableRouter::describe (Check check)
{
    switch (check)
    {
        case Check::ok:                  return "ok";
        case Check::noPorts:             return "its ends name no ports that can be joined";
        case Check::notModulationSource: return "its source names an output that is not a modulation source";
        case Check::notModulationInput:  return "its destination names an input that is not a modulation input";
        case Check::tooManyCables:       return "it would make more than " + juce::String (maxCablesPerConnection) + " cables";
        case Check::alreadyConnected:    return "a pair it names is already joined by a cable";
        case Check::invalidAmount:       return "its amount is not a finite number";
        case Check::connectionGone:      return "the connection no longer exists";
    }

    // Reached only for a value outside the enumerators above.
    return {};
}

std::optional<CableRouter::ConnectionState> CableRouter::findConnectionState (const juce::String&) const
{
    return std::nullopt;
}

// Works out which pairs to join without changing any cable. With checkAsConnection the rules are
// strict and one bad port or joined pair refuses the whole request; without it, joined pairs are
// skipped. On failure pairs may be partly filled, so use it only when the result is ok.
CableRouter::Check CableRouter::collectPairs (const juce::String& sourcePattern, const juce::String& destinationPattern,
                                              bool checkAsConnection, const CableEdit* edit,
                                              std::vector<Pair>& pairs) const
{
    const auto match = findPorts (sourcePattern, destinationPattern);

    if (match.inputs.empty() || match.outputs.empty())
        return Check::noPorts;

    if (checkAsConnection)
    {
        for (const auto* output : match.outputs)
            if (! isModulationSource (*output))
                return Check::notModulationSource;

        for (const auto* input : match.inputs)
            if (! input->isModulationInput())
                return Check::notModulationInput;
    }

    // Group tokens are worked out once per port rather than once per pair: 8 outputs and 8 inputs
    // need 16 tokens for 64 pairs.
    std::vector<juce::String> inputGroups, outputGroups;
    inputGroups.reserve (match.inputs.size());
    outputGroups.reserve (match.outputs.size());

    for (const auto* input : match.inputs)
        inputGroups.push_back (getGroupToken (input->id));

    for (const auto* output : match.outputs)
        outputGroups.push_back (getGroupToken (output->id));

    const bool destinationIsPattern = isWildcardPattern (destinationPattern);

    for (size_t o = 0; o < match.outputs.size(); ++o)
    {
        auto* output = match.outputs[o];
        const bool outputPerVoice = output->owner != nullptr && output->owner->getInfo().perVoice;

        for (size_t i = 0; i < match.inputs.size(); ++i)
        {
            auto* input = match.inputs[i];
            // Both ends must be per voice for this to force matching groups. With outputs in
            // groups 1 and 2 and inputs in groups 1 and 2, only 1 to 1 and 2 to 2 remain of four
            // pairs. If one end is not per voice and the destination has no wildcard, all four
            // stay.
            const bool bothPerVoice = outputPerVoice && input->owner != nullptr && input->owner->getInfo().perVoice;

            // A per-voice signal only ever feeds its own voice.
            if ((destinationIsPattern || bothPerVoice) && outputGroups[o] != inputGroups[i])
                continue;

            // With an edit, pairs are checked against its pending lists, so a cable removed
            // earlier in the same edit no longer blocks a new one and a cable just added counts as
            // joined.
            const auto& list = edit != nullptr ? edit->futureListOf (*input) : input->cables;
            const bool joined = std::any_of (list.begin(), list.end(),
                                             [output] (const AudioCable* cable) { return cable->source == output; });

            if (joined)
            {
                if (checkAsConnection)
                    return Check::alreadyConnected;

                continue;
            }

            // Tested before the push, so exactly maxCablesPerConnection pairs are accepted and the
            // next one refuses the request.
            if (checkAsConnection && (int) pairs.size() >= maxCablesPerConnection)
                return Check::tooManyCables;

            pairs.push_back ({ input, output });
        }
    }

    // Ports may have matched and still leave no pair, when groups differ or, for plain cables,
    // when all are already joined. That also gives noPorts.
    return pairs.empty() ? Check::noPorts : Check::ok;
}

// A dry run against the live cables; the pairs found are thrown away.
CableRouter::Check CableRouter::checkConnection (const juce::String& sourcePattern,
                                                 const juce::String& destinationPattern,
                                                 const juce::var& amount) const
{
    if (! isFiniteAmount (amount))
        return Check::invalidAmount;

    std::vector<Pair> pairs;
    return collectPairs (sourcePattern, destinationPattern, true, nullptr, pairs);
}

// Adds the cables to the edit but leaves the commit to the caller. An empty uuid asks for plain
// cables, which skip the modulation rules and the cable limit and get no record. All checks come
// before the first change, so a refusal leaves the edit as it was.
CableRouter::Check CableRouter::connectInto (CableEdit& edit, const juce::String& uuid,
                                             const juce::String& sourcePattern,
                                             const juce::String& destinationPattern)
{
    const bool isConnection = uuid.isNotEmpty();
    std::optional<ConnectionState> connection;

    if (isConnection)
    {
        // A message that arrives after its connection left the list must not make cables that
        // nothing could ever remove again.
        connection = findConnectionState (uuid);

        if (! connection.has_value())
            return Check::connectionGone;

        if (! isFiniteAmount (connection->state[ids::amount]))
            return Check::invalidAmount;
    }

    std::vector<Pair> pairs;
    const auto check = collectPairs (sourcePattern, destinationPattern, isConnection, &edit, pairs);

    if (check != Check::ok)
        return check;

    for (const auto& pair : pairs)
    {
        auto& list = edit.listFor (*pair.input);

        if (isConnection)
        {
            auto* cable = list.add (new AudioCable (uuid, connection->state, connection->undoManager,
                                                    pair.input, pair.output));
            // One record is kept per cable, so a uuid that joins three pairs has three entries.
            // They are how disconnectInto later finds the cables.
            cablesByUuid.emplace (uuid, new CableAndInput (cable, pair.input));
        }
        else
        {
            list.add (new AudioCable (pair.input, pair.output));
        }
    }

    return Check::ok;
}

bool CableRouter::connect (const juce::String& uuid, const juce::String& sourcePattern,
                           const juce::String& destinationPattern)
{
    CableEdit edit (*this);
    const auto check = connectInto (edit, uuid, sourcePattern, destinationPattern);
    // After a refusal the edit has no entries, so this commit takes no lock.
    edit.commit();

    // Written after the commit, so the lock is not held while logging. Refused plain cables are
    // reported only through the return value.
    if (check != Check::ok && uuid.isNotEmpty())
        juce::Logger::writeToLog ("Connections: not making connection " + uuid + " (" + sourcePattern + " -> "
                                  + destinationPattern + "): " + describe (check));

    return check == Check::ok;
}

// Returns whether any cable was taken out; an unknown uuid gives an empty range and false. The
// records go at once, but the cables stay live until the edit is committed.
bool CableRouter::disconnectInto (CableEdit& edit, const juce::String& uuid)
{
    const auto range = cablesByUuid.equal_range (uuid);
    bool removedAny = false;

    for (auto it = range.first; it != range.second; ++it)
    {
        auto& record = *it->second;
        const int index = edit.futureListOf (*record.input).indexOf (record.cable);

        // A record whose cable is already gone is passed over; the others still go.
        if (index >= 0)
        {
            edit.removeCable (*record.input, index);
            removedAny = true;
        }
    }

    // Erased after the loop, since erasing inside it would invalidate the iterator being advanced.
    cablesByUuid.erase (range.first, range.second);
    return removedAny;
}

// Goes by the records, so cables made with an empty uuid stay in place.
void CableRouter::removeAllCablesInto (CableEdit& edit)
{
    for (auto& [uuid, record] : cablesByUuid)
    {
        juce::ignoreUnused (uuid);
        const int index = edit.futureListOf (*record->input).indexOf (record->cable);

        if (index >= 0)
            edit.removeCable (*record->input, index);
    }

    cablesByUuid.clear();
}

bool CableRouter::disconnect (const juce::String& uuid)
{
    CableEdit edit (*this);
    const bool removedAny = disconnectInto (edit, uuid);
    edit.commit();
    return removedAny;
}

void CableRouter::removeAllCables()
{
    CableEdit edit (*this);
    removeAllCablesInto (edit);
    edit.commit();
}

// Covers the latest commit that had entries; empty commits leave the value unchanged.
double CableRouter::getLastLockHoldSeconds() const noexcept
{
    return juce::Time::highResolutionTicksToSeconds (lastLockHoldTicks);
}

// Counts records, so it falls to 0 as soon as disconnectInto has run, even before the commit.
int CableRouter::getNumCablesOf (const juce::String& uuid) const
{
    return (int) cablesByUuid.count (uuid);
}
} // namespace brc
