/*
 * Replaces the audio hardware with a device that records to disk, and answers file-based requests
 * about the running interface. The device type creates devices that share one output path; a
 * device's own thread pulls blocks from the callback between start() and stop(). Separately, a
 * timer looks for request files in the folder and runs the matching static method, which walks the
 * desktop windows and has its result written back beside the request. The two halves share nothing
 * but the folder. Interface access happens on the timer's thread, so a slow answer holds up the
 * interface but not the sink's thread.
 */
#include "standalone/StandaloneTestHooks.h"

#include "core/CheckedSave.h"
#include "ui/browser/PresetButton.h"
#include "ui/editor/PluginEditor.h"
#include "ui/visual/ContextManager.h"
#include "ui/browser/PresetListBoxComponent.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/lab/LabPreviewKeys.h"
#include "ui/toolkit/popups/MenuItems.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace
{
constexpr const char* sinkTypeName = "Test Sink";
// Serves as the device's identity too: createDevice() and getIndexOfDevice() compare against this
// text.
constexpr const char* sinkDeviceName = "Test Sink Stereo Output";
constexpr double sinkSampleRate = 48000.0;
constexpr int sinkBlockSize = 256;

//==============================================================================
/** One stereo output device whose thread calls the callback at the pace of real time and
    appends each block to the output file. */
class SinkDevice : public juce::AudioIODevice,
                   private juce::Thread
{
public:
    explicit SinkDevice (juce::File fileToWrite)
        : juce::AudioIODevice (sinkDeviceName, sinkTypeName),
          juce::Thread ("test sink audio"),
          file (std::move (fileToWrite))
    {
    }

    // Closing here, while the members still exist, ends the thread before the stream and callback
    // that run() uses are destroyed.
    ~SinkDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sinkSampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { sinkBlockSize }; }
    int getDefaultBufferSize() override { return sinkBlockSize; }

    // The requested rate and block size are ignored, since the device offers one of each. The
    // input mask is ignored because there are no inputs.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
    {
        activeOutputs = outputChannels;
        // Keeps channels 0 and 1 and clears the rest. With bits 0 to 3 requested, the highest bit
        // is 3, so four bits from bit 2 on are cleared and two outputs remain. An empty mask has
        // highest bit -1, which gives a range of length 0.
        activeOutputs.setRange (2, juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
        deviceOpen = true;
        return {};
    }

    void close() override
    {
        stop();
        deviceOpen = false;
    }

    bool isOpen() override { return deviceOpen; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr || ! deviceOpen)
            return;

        // Ends a run still in progress, so the old callback gets its stopped call and the thread
        // is idle before stream and callback are replaced.
        stop();
        // Appends: a second start of the app in the same folder continues the same file.
        stream = std::make_unique<juce::FileOutputStream> (file);
        callback = newCallback;
        // The callback prepares itself before the thread exists, so no block can be requested from
        // an unprepared callback.
        callback->audioDeviceAboutToStart (this);
        startThread (juce::Thread::Priority::high);
    }

    void stop() override
    {
        // Must come first: run() uses callback and stream without a lock. The stop request also
        // wakes the thread from its wait between blocks, so it need not sleep out the interval.
        stopThread (2000);

        // Taking the pointer out while clearing it means a repeated stop(), as from close() after
        // an explicit stop, does not notify the same callback twice.
        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();

        stream = nullptr;
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return sinkBlockSize; }
    double getCurrentSampleRate() override { return sinkSampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override
    {
        // Read once per run; open() sets the mask before start() will accept a callback.
        const auto numOutputs = activeOutputs.countNumberOfSetBits();
        // At least two channels are allocated even for a mono or empty mask, so reading channel 0
        // below is valid with no active output and yields silence.
        juce::AudioBuffer<float> output (juce::jmax (2, numOutputs), sinkBlockSize);
        juce::HeapBlock<float> interleaved ((size_t) sinkBlockSize * 2);
        // 1000 * 256 / 48000 is about 5.33 ms for each block.
        const auto blockMs = 1000.0 * sinkBlockSize / sinkSampleRate;
        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        juce::int64 blocks = 0;

        while (! threadShouldExit())
        {
            // A callback that leaves a channel untouched then gives silence instead of repeating
            // the previous block.
            output.clear();
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), numOutputs,
                                                        sinkBlockSize, {});

            for (int i = 0; i < sinkBlockSize; ++i)
            {
                interleaved[2 * i] = output.getSample (0, i);
                // With one active output, its samples go to both sides, so the file stays stereo
                // whatever the mask.
                interleaved[2 * i + 1] = output.getSample (numOutputs > 1 ? 1 : 0, i);
            }

            // If the file could not be opened, the callback still runs at the normal pace and the
            // blocks are dropped.
            if (stream != nullptr && stream->openedOk())
            {
                // Each block adds 256 * 2 * 4 = 2048 bytes.
                stream->write (interleaved.get(), (size_t) sinkBlockSize * 2 * sizeof (float));
                // Flushing after each block keeps the file's length in step with playback, which a
                // reader uses as the current position.
                stream->flush();
            }

            ++blocks;
            // Due times are counted from the start, not from the last block, so rounding the wait
            // down to whole milliseconds does not add up to drift. After 3 blocks the due time is
            // start + 16 ms, however long the earlier waits took.
            const auto due = startMs + (double) blocks * blockMs;
            const auto waitMs = (int) (due - juce::Time::getMillisecondCounterHiRes());

            // A late thread skips the wait and catches up block by block. The test is also needed
            // because a negative timeout makes wait() block until it is notified.
            if (waitMs > 0)
                wait (waitMs);
        }
    }

    const juce::File file;
    // Set before the thread starts and reset after it has stopped, so the thread needs no lock to
    // use it.
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::BigInteger activeOutputs;
    bool deviceOpen = false;
    // Non-null from start() to stop(), which is what isPlaying() reports. run() dereferences it
    // unchecked and relies on that.
    juce::AudioIODeviceCallback* callback = nullptr;
};

class SinkType : public juce::AudioIODeviceType
{
public:
    explicit SinkType (juce::File f) : juce::AudioIODeviceType (sinkTypeName), file (std::move (f)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray (sinkDeviceName);
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && device->getName() == sinkDeviceName ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // An empty name selects the sole device; another unknown name gives null. The caller owns
        // the returned device.
        if (outputName.isNotEmpty() && outputName != sinkDeviceName)
            return nullptr;

        return new SinkDevice (file);
    }

private:
    const juce::File file;
};

//==============================================================================
juce::String className (const juce::Component& component)
{
    int status = 0;
    const auto* mangled = typeid (component).name();
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    juce::String name (status == 0 && demangled != nullptr ? demangled : mangled);
    // The demangler allocates with malloc, hence free() and not delete. The text has been copied
    // into name by now, and freeing null does nothing.
    std::free (demangled);
    return name;
}

/** The text the component shows: a label's, a button's, an editor's, or what the few
    components that paint their own text paint. */
juce::String textOf (juce::Component& component)
{
    if (auto* presetButton = dynamic_cast<brc::PresetButton*> (&component))
        return presetButton->getPresetName();
    if (auto* row = dynamic_cast<brc::PresetListBoxComponent*> (&component))
        return row->getPreset() != nullptr ? row->getPreset()->getName() : juce::String();
    if (auto* keys = dynamic_cast<brc::LabPreviewKeys*> (&component))
    {
        // The chord names the keys paint, in key order.
        juce::StringArray names;

        // Bounded by both counts: a short palette gives fewer names, and entries beyond the last
        // key are left out.
        for (int slot = 0; slot < juce::jmin (keys->getPalette().size(), (int) brc::LabPreviewKeys::numKeys); ++slot)
            names.add (brc::normalizeChordDisplayName (keys->getPalette().getObject (slot)->chordName.get()));

        return names.joinIntoString (" ");
    }
    if (auto* item = dynamic_cast<brc::AdjustableIconItem*> (&component))
        return item->text;
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        return label->getText();
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return button->getButtonText();
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        return editor->getText();
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        return box->getText();
    // Plain popup menu items, list rows and the like name themselves to accessibility clients.
    if (auto* handler = component.getAccessibilityHandler())
        return handler->getTitle();
    return {};
}

/** Tabs and line breaks would break the line format. */
juce::String field (const juce::String& text)
{
    // Characters are replaced position by position, so both strings need the same length: three
    // characters, three spaces.
    return text.replaceCharacters ("\t\r\n", "   ");
}

// Writes parents before children, so the depth column is enough to rebuild the tree. A component
// that is not showing ends the walk there, leaving out its whole subtree.
void describe (juce::Component& component, int depth, float parentAlpha, bool parentMoving, juce::String& out)
{
    if (! component.isShowing())
        return;

    // Whether it (or a parent) is still fading or sliding, and how opaque it shows.
    const auto alpha = parentAlpha * component.getAlpha();
    const bool moving = parentMoving || juce::Desktop::getInstance().getAnimator().isAnimating (&component);
    const auto bounds = component.getScreenBounds();
    out << depth << '\t' << field (className (component)) << '\t' << field (component.getName()) << '\t'
        << field (component.getComponentID()) << '\t' << bounds.getX() << ' ' << bounds.getY() << ' '
        << bounds.getWidth() << ' ' << bounds.getHeight() << '\t' << field (textOf (component)) << '\t'
        << juce::String (alpha, 3) << ' ' << (moving ? 1 : 0) << (component.hasKeyboardFocus (false) ? " focused" : "") << '\n';

    for (auto* child : component.getChildren())
        describe (*child, depth + 1, alpha, moving, out);
}

/** Writes through a temporary file, so a reader never sees half a file. */
/** Counts the repaints that reach the component it is installed on (every repaint inside it
    passes there on its way to the window), and paints the component as it would paint itself. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // Serials start at 1, which leaves 0 free to mean that no counter is present.
    explicit RepaintCounter (juce::Component& c) : serial (++installed), owner (c) {}

    // Paints the component directly, without going through its cached image again, which would
    // recurse into this method.
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    // Returning true lets the repaint travel on to the window; false would swallow it and the
    // screen would go stale.
    bool invalidateAll() override { ++repaints; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return true; }
    void releaseResources() override {}

    juce::int64 repaints = 0;
    const int serial;

    /** How many counters this process has installed: one while the first editor stays. */
    static inline int installed = 0;

private:
    // The component owns this counter as its cached image, so the reference stays valid for the
    // counter's life.
    juce::Component& owner;
};

// Searches depth first, starting with the component itself, and returns null when the subtree
// holds no editor.
juce::AudioProcessorEditor* findEditor (juce::Component& c)
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&c))
        return editor;

    for (auto* child : c.getChildren())
        if (auto* editor = findEditor (*child))
            return editor;

    return nullptr;
}

void writeAnswer (const juce::File& file, const juce::String& text)
{
    brc::CheckedSave::replaceWithText (file, text);
}
} // namespace

//==============================================================================
juce::File StandaloneTestHooks::getFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("ORVELLE_TEST_HOOKS", {});

    // A relative path is refused like an unset variable, so the result never depends on the
    // working directory.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}

std::unique_ptr<juce::AudioIODeviceType> StandaloneTestHooks::createSinkType (const juce::File& folder)
{
    // The sink may open its file before a hooks object exists, so the folder is created here as
    // well.
    folder.createDirectory();
    return std::make_unique<SinkType> (folder.getChildFile ("output.f32"));
}

StandaloneTestHooks::StandaloneTestHooks (const juce::File& f) : folder (f)
{
    folder.createDirectory();
    startTimer (50);
}

StandaloneTestHooks::~StandaloneTestHooks()
{
    stopTimer();
}

juce::String StandaloneTestHooks::describeLayout()
{
    juce::String out;
    auto& desktop = juce::Desktop::getInstance();

    // Each window starts a tree of its own at depth 0, fully opaque and not moving.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            describe (*window, 0, 1.0f, false, out);

    return out;
}

void StandaloneTestHooks::writeSnapshot (const juce::File& file)
{
    auto& desktop = juce::Desktop::getInstance();
    juce::Component* main = nullptr;

    // Takes the lowest showing window, so a popup opened above the main window is not chosen.
    for (int i = 0; i < desktop.getNumComponents() && main == nullptr; ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            main = window;

    // With no window showing, nothing is written and an earlier picture stays as it was.
    if (main == nullptr)
        return;

    const auto image = main->createComponentSnapshot (main->getLocalBounds());
    brc::CheckedSave save (file);
    juce::PNGImageFormat png;

    // The save is committed only after the whole image was encoded.
    if (! save.failed() && png.writeImageToStream (image, *save.createStream()))
        save.commit();
}

bool StandaloneTestHooks::dropFiles (juce::Point<int> screenPosition, const juce::StringArray& files)
{
    auto& desktop = juce::Desktop::getInstance();

    // The topmost window first, as the X server picks the drop target.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent (i);

        if (window == nullptr || ! window->isShowing() || ! window->getScreenBounds().contains (screenPosition))
            continue;

        auto* peer = window->getPeer();

        if (peer == nullptr)
            continue;

        juce::ComponentPeer::DragInfo info;
        info.files = files;
        // The peer expects window coordinates; a null source component means the point is in
        // screen coordinates.
        info.position = window->getLocalPoint (nullptr, screenPosition);
        peer->handleDragMove (info);
        // The topmost window with a peer under the point decides alone: if it refuses the files,
        // windows below it are not tried.
        return peer->handleDragDrop (info);
    }

    return false;
}

juce::String StandaloneTestHooks::describeCounters()
{
    juce::AudioProcessorEditor* editor = nullptr;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents() && editor == nullptr; ++i)
        if (auto* window = desktop.getComponent (i))
            editor = findEditor (*window);

    if (editor == nullptr)
        return "editor 0\n";

    // Installed on the first request; it stays with the editor (which owns it) from then on.
    auto* counter = dynamic_cast<RepaintCounter*> (editor->getCachedComponentImage());

    // Installing a cached image deletes the one already there, so a foreign one is left in place.
    // The answer then shows repaints -1 and counter 0.
    if (counter == nullptr && editor->getCachedComponentImage() == nullptr)
    {
        counter = new RepaintCounter (*editor);
        editor->setCachedComponentImage (counter);
    }

    juce::int64 frames = 0;
    bool openGL = false;

    if (auto* ours = dynamic_cast<brc::PluginEditor*> (editor))
        if (auto* manager = ours->getOpenGLContextManager())
        {
            openGL = true;
            frames = manager->getNumFramesRendered();
        }

    // The counter's serial names the editor the counts belong to: a reader can tell a count of
    // the same editor from one of an editor that replaced it.
    return "editor 1\nopenGL " + juce::String (openGL ? 1 : 0) + "\nglFrames " + juce::String (frames) + "\nrepaints "
         + juce::String (counter != nullptr ? counter->repaints : -1) + "\ncounter "
         + juce::String (counter != nullptr ? counter->serial : 0) + "\ninstalled " + juce::String (RepaintCounter::installed)
         + "\n";
}

// Requests are deleted before their answers are written, so one placed during the work is kept for
// the next tick. Drops come last: a layout or shot found in the same tick shows the state before
// the drop.
void StandaloneTestHooks::timerCallback()
{
    const auto countersRequest = folder.getChildFile ("counters.request");

    if (countersRequest.existsAsFile())
    {
        countersRequest.deleteFile();
        writeAnswer (folder.getChildFile ("counters.txt"), describeCounters());
    }

    const auto layoutRequest = folder.getChildFile ("layout.request");

    if (layoutRequest.existsAsFile())
    {
        layoutRequest.deleteFile();
        writeAnswer (folder.getChildFile ("layout.txt"), describeLayout());
    }

    const auto shotRequest = folder.getChildFile ("shot.request");

    if (shotRequest.existsAsFile())
    {
        shotRequest.deleteFile();
        writeSnapshot (folder.getChildFile ("shot.png"));
    }

    const auto dropRequest = folder.getChildFile ("drop.request");

    if (dropRequest.existsAsFile())
    {
        juce::StringArray lines;
        // Read before the file is deleted, since this request carries data. The lines "120 80" and
        // "/tmp/a.wav" become the point (120, 80) and a list of one path.
        lines.addLines (dropRequest.loadFileAsString());
        dropRequest.deleteFile();
        lines.removeEmptyStrings();

        bool taken = false;

        if (lines.size() >= 2)
        {
            juce::StringArray xy;
            xy.addTokens (lines[0], " ", {});
            // Removes the point, leaving just the paths for dropFiles().
            lines.remove (0);
            taken = dropFiles ({ xy[0].getIntValue(), xy[1].getIntValue() }, lines);
        }

        // Answered even when the request has fewer than two non-empty lines, with "0", so a
        // waiting script is not left hanging.
        writeAnswer (folder.getChildFile ("drop.done"), taken ? "1" : "0");
    }
}
