#pragma once

#include "core/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <utility>

/*  The message bus.

    Model classes and managers announce what happened to them with small messages that any
    number of panels and managers receive. A message is a tree of type "MESSAGE" whose property
    "messageID" names the event (one of brc::messageIds); further properties carry arguments:
    "messageValue", "objectID" (the uuid text of the object concerned), "sourceID"/"destID",
    "mode", "blackKeyPitch", "pitch".

    Two carriers deliver them:
    - MessageBroadcaster: listeners registered synchronously are served at once on the sender's
      thread (sendMessage mode 0); listeners registered asynchronously are served later on the
      message thread (mode 1, or postMessage directly).
    - AsyncUpdaterWithMessage: keeps only the latest message handed to it and passes it on from
      the message thread; earlier pending messages are replaced, not queued.

    A message's tree is shared, not copied: senders build a fresh tree for every message and do
    not change it after handing it over.
*/
namespace brc
{
/** One announcement: a juce::Message carrying a "MESSAGE" tree. Messages handed to a carrier are
    owned by it. */
class Message : public juce::Message
{
public:
    Message() = default;
    explicit Message (const juce::ValueTree& messageTree) :
        tree (messageTree) {}

    /** The "messageID" text, or an empty string. Any thread that owns the message. */
    juce::String getMessageID() const { return tree.getProperty (ids::messageID).toString(); }

    /** True when "messageID" equals the given id exactly (case-sensitive). */
    bool is (const juce::String& messageId) const { return getMessageID() == messageId; }

    /** The shared message tree; not changed after the message was handed over. */
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (Message)
};

/** Receives messages from a MessageBroadcaster. */
class MessageListener
{
public:
    /** Called on the sender's thread for synchronous registrations, on the message thread for
        asynchronous ones. Never keep a reference to the message beyond the call. */
    virtual void messageReceived (const Message& message) = 0;

protected:
    ~MessageListener() = default;
};

/**
    Serves two sets of listeners, each ordered by the listener's address and holding a listener
    at most once (so the order of service is not the order of registration).

    During a delivery a listener may register or remove listeners, itself included: a listener
    removed before its turn is not called, and no listener is called twice for one message.
    Every listener removes itself before it is destroyed.
*/
class MessageBroadcaster : public juce::MessageListener
{
public:
    MessageBroadcaster() = default;
    ~MessageBroadcaster() override = default;

    /** Adds the listener to the asynchronous set when async, else to the synchronous set. A
        null listener or one already in that set is ignored; calling twice with both flags
        registers it in both sets. Any thread for synchronous listeners, message thread for
        asynchronous ones; takes the lock; may allocate. */
    void addListener (brc::MessageListener* listener, bool async);

    /** Removes the listener from both sets; unknown listeners are ignored. Same threads as
        addListener; takes the lock. */
    void removeListener (brc::MessageListener* listener);

    /** Takes ownership of the message. mode 0: every synchronous listener is served on this
        thread before the call returns (the lock is held around each listener call), then the
        message is deleted. mode 1: the message is posted and the asynchronous listeners receive
        it later on the message thread; if the broadcaster is gone by then it is dropped. Any
        other mode deletes the message unsent. Any thread; mode 1 allocates. */
    void sendMessage (Message* message, int mode);

    /** Delivery of a posted message (message thread). Only brc::Message objects are posted to a
        broadcaster; anything else is ignored. */
    void handleMessage (const juce::Message& message) override;

    static constexpr int sendNow = 0;
    static constexpr int sendPosted = 1;

private:
    using ListenerSet = juce::SortedSet<brc::MessageListener*>;

    void deliver (const Message& message, ListenerSet& set, bool holdLockDuringCall);

    ListenerSet syncListeners;
    ListenerSet asyncListeners;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBroadcaster)
};

/**
    A juce::AsyncUpdater that carries the latest message handed to it: messages handed over
    before the update runs replace one another, and each listener then receives the last one
    once, on the message thread.
*/
class AsyncUpdaterWithMessage : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Message thread. */
        virtual void handleAsyncMessage (const Message& message) = 0;
    };

    AsyncUpdaterWithMessage() = default;
    ~AsyncUpdaterWithMessage() override;

    /** Makes the given message the pending one (sharing its tree) and triggers the update.
        Any thread; takes a short lock; the caller keeps ownership of the message. */
    void triggerAsyncUpdateWithMessage (const Message& message);

    /** Listener registration, juce::ListenerList semantics. Message thread. */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void handleAsyncUpdate() override;

private:
    juce::CriticalSection pendingLock;
    Message pendingMessage;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUpdaterWithMessage)
};

namespace detail
{
inline void setTreeProperties (juce::ValueTree&) {}

template <typename Value, typename... Rest>
void setTreeProperties (juce::ValueTree& tree, const juce::Identifier& key, Value&& value, Rest&&... rest)
{
    if constexpr (std::is_floating_point_v<std::decay_t<Value>>)
        tree.setProperty (key, static_cast<double> (value), nullptr);
    else
        tree.setProperty (key, juce::var (std::forward<Value> (value)), nullptr);

    setTreeProperties (tree, std::forward<Rest> (rest)...);
}
} // namespace detail

/** A tree of the given type with each key set to its value, in argument order, without an undo
    manager: makeTree (ids::MESSAGE, ids::messageID, messageIds::PresetLoaded). Texts become
    text properties, floating-point numbers double properties. Any thread; allocates. */
template <typename... KeysAndValues>
juce::ValueTree makeTree (const juce::Identifier& type, KeysAndValues&&... keysAndValues)
{
    static_assert (sizeof...(KeysAndValues) % 2 == 0, "makeTree takes key/value pairs");
    juce::ValueTree tree (type);
    detail::setTreeProperties (tree, std::forward<KeysAndValues> (keysAndValues)...);
    return tree;
}

/** A new heap message of the given id, ready to hand to a carrier. */
inline Message* makeMessage (const juce::String& messageId)
{
    return new Message (makeTree (ids::MESSAGE, ids::messageID, messageId));
}

/** The message ids in use. A receiver compares "messageID" with these texts exactly and ignores
    ids it does not know. */
namespace messageIds
{
// object lists
inline const juce::String ChordItemAdded ("ChordItemAdded");
inline const juce::String ChordItemRemoved ("ChordItemRemoved");
inline const juce::String ChordPaletteOrderChanged ("ChordPaletteOrderChanged");
inline const juce::String ChordPaletteRebuilt ("ChordPaletteRebuilt");
inline const juce::String ChordGroovesItemAdded ("ChordGroovesItemAdded");
inline const juce::String ChordGroovesItemRemoved ("ChordGroovesItemRemoved");
inline const juce::String ChordGroovesListOrderChanged ("ChordGroovesListOrderChanged");
inline const juce::String ChordGroovesListRebuilt ("ChordGroovesListRebuilt");
inline const juce::String TransformerConfigAdded ("TransformerConfigAdded");
inline const juce::String TransformerConfigRemoved ("TransformerConfigRemoved");
inline const juce::String TransformerConfigOrderChanged ("TransformerConfigOrderChanged");
inline const juce::String TransformerConfigListRebuilt ("TransformerConfigListRebuilt");
inline const juce::String GroupAdded ("GroupAdded");
inline const juce::String GroupRemoved ("GroupRemoved");
inline const juce::String GroupsRebuilt ("GroupsRebuilt");
inline const juce::String SampleAdded ("SampleAdded");
inline const juce::String SampleRemoved ("SampleRemoved");
inline const juce::String SamplesRebuilt ("SamplesRebuilt");
inline const juce::String ConnectionAdded ("ConnectionAdded");
inline const juce::String ConnectionRemoved ("ConnectionRemoved");
inline const juce::String ConnectionsRebuilt ("ConnectionsRebuilt");
inline const juce::String MacroMappingAdded ("MacroMappingAdded");
inline const juce::String MacroMappingRemoved ("MacroMappingRemoved");
inline const juce::String MacroMappingsRebuilt ("MacroMappingsRebuilt");

// chords, palettes and keys
inline const juce::String ChordPaletteCleared ("ChordPaletteCleared");
inline const juce::String OctaveChanged ("OctaveChanged");
inline const juce::String PaletteKeyChanged ("PaletteKeyChanged");
inline const juce::String SessionKeyChanged ("SessionKeyChanged");
inline const juce::String KeyLockChanged ("KeyLockChanged");
inline const juce::String PaletteSaved ("PaletteSaved");
inline const juce::String PaletteUnlinked ("PaletteUnlinked");
inline const juce::String PalettePreviewEnded ("PalettePreviewEnded");
inline const juce::String PalettePreviewStopped ("PalettePreviewStopped");
inline const juce::String PlaylistGroovesUpdated ("PlaylistGroovesUpdated");

// transformers
inline const juce::String TransformerActivated ("TransformerActivated");
inline const juce::String TransformerDeactivated ("TransformerDeactivated");
inline const juce::String TransformerUpdated ("TransformerUpdated");
inline const juce::String PerformanceTransformerActivated ("PerformanceTransformerActivated");
inline const juce::String PerformanceTransformerDeactivated ("PerformanceTransformerDeactivated");
inline const juce::String EditingTransformer ("EditingTransformer");
inline const juce::String CloseTransformerEditor ("CloseTransformerEditor");

// presets, samples and instruments
inline const juce::String PresetLoaded ("PresetLoaded");
inline const juce::String PresetPreviewStart ("PresetPreviewStart");
inline const juce::String PresetPreviewStop ("PresetPreviewStop");
inline const juce::String SampleLoaded ("SampleLoaded");
inline const juce::String AvailableSamplesUpdated ("AvailableSamplesUpdated");
inline const juce::String AvailableInstrumentsUpdated ("AvailableInstrumentsUpdated");
inline const juce::String ZoomLevelUpdated ("ZoomLevelUpdated");

// effects
inline const juce::String FXRebuilt ("FXRebuilt");
inline const juce::String FXPresetChanged ("FXPresetChanged");

// macros
inline const juce::String MacroKnobHovered ("MacroKnobHovered");
inline const juce::String MacroKnobLeft ("MacroKnobLeft");
inline const juce::String MacroDragStart ("MacroDragStart");
inline const juce::String MacroDragEnd ("MacroDragEnd");
} // namespace messageIds

/** The message-tree properties that have no place in the shared vocabulary. */
namespace messageProperties
{
inline const juce::Identifier mode ("mode");
inline const juce::Identifier blackKeyPitch ("blackKeyPitch");
} // namespace messageProperties
} // namespace brc
