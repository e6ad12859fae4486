#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    What a scripted session of the standalone needs besides real X input: switched on only when
    the environment variable ORVELLE_TEST_HOOKS names a folder, and otherwise absent (nothing is
    created, no timer runs, the device types are the platform's).

    With the folder set:
    - The audio device manager offers one device type only, "Test Sink", with one stereo
      device at 48 kHz in blocks of 256 that calls the processor at the pace of real time and
      appends every output block to "output.f32" in the folder (interleaved left/right 32-bit
      floats in the machine's byte order, no header), so a session can hear what the app played
      without a sound card. The file's length tells where the output is now.
    - The app looks for request files in the folder every 50 ms, answers each and deletes it:
      "shot.request" writes "shot.png" (the main window as the app paints it);
      "layout.request" writes "layout.txt", one line for each showing component of every
      desktop window (depth, class, name, id, screen bounds, text, then its opacity with its
      parents' and 1 while it or a parent is being faded or slid, else 0), so a script knows
      where to click and when a control stands ready; "drop.request" holds "x y" on its first line and a file path on each further line
      and delivers those files as a drop at that screen point to the window there, through the
      window's own drag-and-drop entry (the one the X drop protocol ends in), then writes
      "drop.done" with "1" or "0" (taken or not). X drag and drop cannot be driven by a synthetic
      input tool, so this is the one step of a session that is not real input.
      "counters.request" writes "counters.txt" with the editor's rest counters: "openGL" (1
      when its OpenGL context is on), "glFrames" (frames its context rendered so far) and
      "repaints" (repaints that reached the editor since the first such request; with OpenGL
      on, those inside its main window become frames instead), "counter" (the serial of the
      repaint counter on the editor found now: a new serial means a new editor) and "installed"
      (counters installed so far), one "name value" pair a line.

    Thread: message thread (the sink's device runs its own thread).
*/
class StandaloneTestHooks : private juce::Timer
{
public:
    /** The folder of ORVELLE_TEST_HOOKS, or an invalid file when unset or empty. */
    static juce::File getFolder();

    /** A new "Test Sink" device type writing into the folder. Allocates. */
    static std::unique_ptr<juce::AudioIODeviceType> createSinkType (const juce::File& folder);

    /** Starts answering requests in the folder. */
    explicit StandaloneTestHooks (const juce::File& folder);
    ~StandaloneTestHooks() override;

    /** The layout lines of every showing component of every desktop window. Allocates. */
    static juce::String describeLayout();

    /** Delivers the files as a drop at the screen point to the desktop window under it; true
        when a component took them. */
    static bool dropFiles (juce::Point<int> screenPosition, const juce::StringArray& files);

    /** The counters of "counters.txt"; installs the repaint counter on the editor the first
        time. Allocates. */
    static juce::String describeCounters();

    /** Writes the first showing desktop window, painted by the app itself, as a PNG file. */
    static void writeSnapshot (const juce::File& file);

private:
    void timerCallback() override;

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneTestHooks)
};
