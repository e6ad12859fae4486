#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace standalonetest
{
//==============================================================================
/**
    The test process's own connection to the X display.

    A bare X server (Xvfb with no window manager) has never had the window-manager atoms
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE" ... interned: a window manager makes
    them when it starts. JUCE looks several of them up with "only if it exists" and then uses
    the result unchecked, for example as the property of an XChangeProperty when a window is
    put on the desktop, so on a bare server that call fails with BadAtom. A standalone JUCE
    application has its own forgiving X error handler and never notices; a test process has
    none (JUCE installs it only for applications), so Xlib's default handler prints the error
    and exits.

    This connection is opened before main (before JUCE connects), interns those atoms as a
    window manager would and stays open for the whole run, so the server keeps them; it also
    installs an error handler that counts X errors instead of exiting, so a test can assert that
    none happened.

    Before connecting, the process starts an X server of its own (Xvfb on a free display) and
    points DISPLAY at it, so that keys, pointer moves and screenshots of one test process never
    meet those of another; the programs the tests start (the standalone, xdotool) inherit it.
*/
class XTestDisplay
{
public:
    static XTestDisplay& get();

    /** False when no X display could be opened (the tests were not run under xvfb-run). */
    bool isAvailable() const noexcept;

    /** X errors reported to this process so far, and the last error's code and request. */
    int getNumErrors() const noexcept;
    int getLastErrorCode() const noexcept;
    int getLastErrorRequest() const noexcept;

    /** The names of the atoms interned for JUCE before it connected. */
    static const std::vector<const char*>& getWindowManagerAtomNames();

    /** Top-level windows (children of the root) whose _NET_WM_PID is pid and that are mapped. */
    std::vector<unsigned long> findMappedWindowsOfProcess (int pid) const;

    /** The window's frame on the screen (root coordinates). */
    juce::Rectangle<int> getWindowScreenBounds (unsigned long window) const;

    /** Sends WM_DELETE_WINDOW to the window, as a window manager does when the user clicks its
        close button. */
    void sendCloseRequest (unsigned long window) const;

    /** The window's name (WM_NAME), empty when it has none. */
    juce::String getWindowName (unsigned long window) const;

    /** True when JUCE draws the window's title bar itself (it asked for no decorations). */
    bool hasUndecoratedFrame (unsigned long window) const;

    /** The screen content inside the area, as an ARGB image (empty on failure). */
    juce::Image grabScreen (juce::Rectangle<int> area) const;

    /** The size of the default screen. */
    juce::Rectangle<int> getScreenBounds() const;

private:
    XTestDisplay();
    ~XTestDisplay();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

/**
    The built standalone program, started as its own process with a home and data folder of
    its own (HOME, ORVELLE_DATA_DIR, XDG_DATA_HOME and XDG_CONFIG_HOME all point into the given
    folder), its output going to "output.log" there. The destructor kills it if it still runs.
*/
class LaunchedStandalone
{
public:
    explicit LaunchedStandalone (const juce::File& homeFolder);
    ~LaunchedStandalone();

    bool start();
    int getPid() const noexcept { return pid; }
    bool isRunning();

    /** Waits (pumping messages) for the process to end; its exit code, or -1 on timeout or when
        it ended by a signal. */
    int waitForExit (int timeoutMs);

    void sendSignal (int signalNumber);

    /** Waits for a mapped top-level window of the process with the given name that shows its
        content; 0 when none came. */
    unsigned long waitForWindow (const juce::String& name, int timeoutMs = 60000);

    /** Mapped windows of the process now. */
    std::vector<unsigned long> getWindows() const;

    /** Asks the window of that name to close, as a window manager's close button does, and
        waits for the process to end; its exit code, or -1 when it did not end in time. The window
        is looked up anew for every request, and a request is sent again every ten seconds while
        the process runs: one sent while the window was being replaced reaches nothing. A request
        that had to be repeated is said on the test's output. */
    int closeWindowAndWaitForExit (const juce::String& windowName, int timeoutMs);

    juce::File getSettingsFile() const;
    juce::String readOutput() const;

private:
    juce::File home;
    int pid = -1;
    int exitStatus = -1;
    bool exited = false;
};

/** A round trip on JUCE's own X connection (a pointer query waits for the server's answer): once
    it returns, every X error for the requests JUCE made before has been reported. */
void syncJuceDisplay();

/** Writes the image as PNG into the build tree's screenshot folder; returns the file. */
juce::File saveScreenshot (const juce::Image& image, const juce::String& name);

/** The number of distinct colours in the image (capped at limit). */
int countDistinctColours (const juce::Image& image, int limit = 64);

/** The lines of a program's output that speak of JACK (any case). A debug build of JUCE writes
    one line of its own when it finds no JACK server ("Unable to connect to JACK server"); that
    line is JUCE's, not libjack's, and is left out. */
std::vector<std::string> findJackLines (const std::string& output);

/** Runs xdotool with the arguments and waits for it (pumping the message loop, so that the
    process's own windows can answer). True when it ran and returned 0. */
bool runXdotool (const juce::StringArray& arguments, int timeoutMs = 10000);

//==============================================================================
/**
    An audio device type with one stereo device (two inputs, two outputs, silent input unless
    asked otherwise) that calls its callback from a thread, at 48 kHz in blocks of the chosen
    size, about as fast as real time. It lets the tests run the standalone host with an open
    device on a machine without a sound card. Each callback counts the heap allocations made on
    the device thread while it runs.
*/
class OfflineDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Offline";
    static constexpr const char* deviceName = "Offline Stereo Output";

    struct Counters
    {
        std::atomic<int> opens { 0 };
        std::atomic<int> starts { 0 };
        std::atomic<int> callbacks { 0 };
        std::atomic<int> allocatingCallbacks { 0 }; // callbacks during which the device thread allocated
    };

    /** blockSize is what the device announces; deliveredBlockSize what it then passes to each
        callback (more than announced, like some drivers do, when the two differ). Every input
        sample the device delivers is inputLevel. */
    explicit OfflineDeviceType (std::shared_ptr<Counters> counters, int blockSize = 256, int deliveredBlockSize = 0,
                                float inputLevel = 0.0f);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    std::shared_ptr<Counters> counters;
    int announcedBlockSize;
    int deliveredBlockSize;
    float inputLevel;
};

//==============================================================================
/** A fresh properties file (XML, no delayed save) in a fresh folder of the test data folder. */
std::unique_ptr<juce::PropertiesFile> makeSettingsFile (const juce::String& folderPrefix);

/** A processor state that differs from a fresh processor's: the state a fresh processor saves,
    with its preset named after the marker. */
juce::MemoryBlock makeMarkedProcessorState (const juce::String& marker);

/** The preset name inside a processor state (the marker of makeMarkedProcessorState), or empty. */
juce::String readProcessorStateMarker (const juce::MemoryBlock& state);

/** Every descendant of the component that is a juce::Label, depth first. */
juce::Array<juce::Label*> findLabels (juce::Component& root);

/** True when a descendant label has exactly this text. */
bool hasLabelWithText (juce::Component& root, const juce::String& text);
} // namespace standalonetest
