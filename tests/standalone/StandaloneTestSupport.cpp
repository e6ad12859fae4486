/*
 * Gives the standalone's tests an X display to look at, a child process to drive and a sound
 * device that needs no hardware. A display connection is made before main and is shared by the
 * window helpers, which find a program's windows by process id, read their names and bounds, grab
 * their pixels and post close requests. The launcher spawns the program in a folder of its own,
 * then combines those helpers with message pumping to wait for windows and exits. Independently of
 * that, a fake device type creates a thread-driven device that reports what happened through
 * shared atomic counters. The remaining helpers prepare settings and processor states, filter
 * program output and search component trees.
 */
#include "standalone/StandaloneTestSupport.h"

#include "support/AllocationCounting.h"
#include "support/PrivateXServer.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <set>
#include <thread>

// POSIX leaves it to the program to declare this variable; start() copies the inherited
// environment from it.
extern char** environ;

// Xlib last: its macros (None, Bool, Status ...) must not reach the JUCE headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace standalonetest
{
namespace
{
// Written by the X error handler and read through the XTestDisplay getters. They are file-level
// because Xlib calls a plain function with no object to carry state, and atomic because the
// handler runs on whichever thread happens to be reading from a connection.
std::atomic<int> numXErrors { 0 };
std::atomic<int> lastXErrorCode { 0 };
std::atomic<int> lastXErrorRequest { 0 };

// Returning at all is what keeps the process alive, since Xlib's default handler exits; Xlib
// ignores the value. The failed request still reports failure to its caller, so a window that
// vanishes between being listed and being queried shows up both as a zero result and as one more
// counted error.
int countXError (::Display*, XErrorEvent* event)
{
    ++numXErrors;
    lastXErrorCode = event->error_code;
    lastXErrorRequest = event->request_code;
    return 0;
}
} // namespace

// Keeps the Xlib types, and with them the Xlib macros, out of the header.
struct XTestDisplay::Impl
{
    ::Display* display = nullptr;
};

const std::vector<const char*>& XTestDisplay::getWindowManagerAtomNames()
{
    // Every atom JUCE's X11 layer looks up with "only if it exists".
    static const std::vector<const char*> names {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
        "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
        "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"
    };

    return names;
}

XTestDisplay::XTestDisplay() : impl (std::make_unique<Impl>())
{
    // Has to come before XOpenDisplay, which with a null name connects to whatever DISPLAY says at
    // that moment.
    const bool ownDisplay = orvelle::test::usePrivateXServer ("1280x1024x24");

    // The handler is process-wide, so it also covers connections opened later by other code in
    // this process.
    XSetErrorHandler (countXError);
    impl->display = XOpenDisplay (nullptr);

    // The object still exists without a connection: isAvailable() returns false and the query
    // methods return empty results.
    if (impl->display == nullptr)
        return;

    // False means "create it if it is missing", which is the point here; the lookups further down
    // that pass True leave a missing atom missing.
    for (auto* name : getWindowManagerAtomNames())
        XInternAtom (impl->display, name, False);

    // On the process's own server a key held down stays one press: the server's key repeat
    // would otherwise add presses whenever a slow test holds a key past the repeat delay.
    if (ownDisplay)
        XAutoRepeatOff (impl->display);

    // Switching off key repeat is only queued in Xlib's output buffer; the sync sends it and waits
    // until the server has processed it.
    XSync (impl->display, False);
}

XTestDisplay::~XTestDisplay()
{
    // Left open on purpose: the process ends right after, and a shared server must not reset
    // (and forget the atoms) while other test processes still use it.
}

XTestDisplay& XTestDisplay::get()
{
    // Allocated and not deleted, so no static destructor runs at exit while other code may still
    // be using the display.
    static auto* instance = new XTestDisplay();
    return *instance;
}

// Before main, so that the atoms exist before JUCE opens its own connection.
[[maybe_unused]] static const bool displayPreparedBeforeMain = (XTestDisplay::get(), true);

bool XTestDisplay::isAvailable() const noexcept { return impl->display != nullptr; }
int XTestDisplay::getNumErrors() const noexcept { return numXErrors.load(); }
int XTestDisplay::getLastErrorCode() const noexcept { return lastXErrorCode.load(); }
int XTestDisplay::getLastErrorRequest() const noexcept { return lastXErrorRequest.load(); }

// Only direct children of the root are examined. That fits a server without a window manager; one
// that reparents windows into frames would move the program's windows a level down, out of this
// list.
std::vector<unsigned long> XTestDisplay::findMappedWindowsOfProcess (int pid) const
{
    std::vector<unsigned long> result;
    auto* d = impl->display;

    if (d == nullptr)
        return result;

    // If nobody has interned the atom yet, no window can carry the property, so the search can end
    // here.
    const auto pidAtom = XInternAtom (d, "_NET_WM_PID", True);

    if (pidAtom == None)
        return result;

    ::Window rootReturn = 0, parentReturn = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &rootReturn, &parentReturn, &children, &numChildren) == 0)
        return result;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long numItems = 0, bytesAfter = 0;
        unsigned char* data = nullptr;

        // The length of 1 is counted in 32-bit units, enough for one process id. A window without
        // the property yields no items and is passed over.
        if (XGetWindowProperty (d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &actualType, &actualFormat,
                                &numItems, &bytesAfter, &data) == Success
            && data != nullptr && numItems == 1 && actualFormat == 32)
        {
            // Xlib hands out format 32 items as C longs, which take 8 bytes each on 64-bit Linux,
            // so the data must be read as unsigned long and not as a 32-bit integer.
            const auto windowPid = (int) *reinterpret_cast<unsigned long*> (data);
            XWindowAttributes attributes {};

            // IsViewable demands that the window and its ancestors are mapped, so a window that
            // was created but not yet shown is left out.
            if (windowPid == pid && XGetWindowAttributes (d, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                result.push_back (children[i]);
        }

        // Stands outside the check above because Xlib may have allocated data even when the item
        // count or format was not the expected one.
        if (data != nullptr)
            XFree (data);
    }

    if (children != nullptr)
        XFree (children);

    return result;
}

juce::Rectangle<int> XTestDisplay::getWindowScreenBounds (unsigned long window) const
{
    auto* d = impl->display;
    XWindowAttributes attributes {};

    if (d == nullptr || XGetWindowAttributes (d, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent window, so the window's own origin (0,
    // 0) is translated to root coordinates instead. Width and height need no conversion.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void XTestDisplay::sendCloseRequest (unsigned long window) const
{
    auto* d = impl->display;

    if (d == nullptr)
        return;

    // The form of a window manager's message: the type is WM_PROTOCOLS and the first long names
    // the protocol, WM_DELETE_WINDOW. The program may handle it or ignore it; nothing is destroyed
    // by force.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent (d, window, False, NoEventMask, &event);
    // No reply is awaited, so without the flush the event could stay in the output buffer while
    // the caller waits for the program to react.
    XFlush (d);
}

juce::String XTestDisplay::getWindowName (unsigned long window) const
{
    auto* d = impl->display;

    if (d == nullptr)
        return {};

    // JUCE stores the title in WM_NAME as UTF8_STRING, which XFetchName (Latin-1 only) skips.
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    juce::String result;

    // The limit of 1024 is in 32-bit units, so up to 4096 bytes of the name are read. With format
    // 8, numItems is the length in bytes, which is what fromUTF8 takes.
    if (XGetWindowProperty (d, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &actualType, &actualFormat,
                            &numItems, &bytesAfter, &data) == Success
        && data != nullptr && actualFormat == 8)
        result = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) numItems);

    if (data != nullptr)
        XFree (data);

    return result;
}

bool XTestDisplay::hasUndecoratedFrame (unsigned long window) const
{
    auto* d = impl->display;

    if (d == nullptr)
        return false;

    const auto hintsAtom = XInternAtom (d, "_MOTIF_WM_HINTS", True);

    if (hintsAtom == None)
        return false;

    Atom actualType = None;
    int actualFormat = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    auto undecorated = false;

    if (XGetWindowProperty (d, window, hintsAtom, 0, 5, False, AnyPropertyType, &actualType, &actualFormat,
                            &numItems, &bytesAfter, &data) == Success
        && data != nullptr && actualFormat == 32 && numItems >= 3)
    {
        // The first long holds the flags and the third the decorations, hence at least three
        // items. Flags 2 with decorations 0 gives true; flags 2 with decorations 1 gives false;
        // flags 0 also gives false, because the decorations field then carries no meaning.
        const auto* hints = reinterpret_cast<unsigned long*> (data);
        undecorated = (hints[0] & 2) != 0 && hints[2] == 0; // decorations given, and none
    }

    if (data != nullptr)
        XFree (data);

    return undecorated;
}

juce::Rectangle<int> XTestDisplay::getScreenBounds() const
{
    auto* d = impl->display;

    if (d == nullptr)
        return {};

    return { 0, 0, DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)) };
}

// Reads from the root window, so the result is what is visible there, including anything lying
// over the window of interest. An area reaching beyond the screen makes XGetImage fail, which
// gives an empty image and a counted X error.
juce::Image XTestDisplay::grabScreen (juce::Rectangle<int> area) const
{
    auto* d = impl->display;

    if (d == nullptr || area.isEmpty())
        return {};

    auto* ximage = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                              (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (ximage == nullptr)
        return {};

    // Left uncleared because the loops below write each pixel.
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, the layout of
            // the usual 24-bit visual: 0x336699 becomes red 0x33, green 0x66, blue 0x99. The
            // colour is opaque, as no alpha is passed.
            const auto value = XGetPixel (ximage, x, y);
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xff),
                                                       (juce::uint8) ((value >> 8) & 0xff),
                                                       (juce::uint8) (value & 0xff)));
        }
    }

    XDestroyImage (ximage);
    return image;
}

//==============================================================================
LaunchedStandalone::LaunchedStandalone (const juce::File& homeFolder) : home (homeFolder)
{
    // The folder must exist before start(), where the child's output.log is opened inside it.
    home.createDirectory();
}

LaunchedStandalone::~LaunchedStandalone()
{
    if (isRunning())
    {
        // SIGKILL cannot be ignored by the program; the wait that follows also collects its exit
        // status, so no zombie is left behind.
        sendSignal (SIGKILL);
        waitForExit (5000);
    }
}

bool LaunchedStandalone::start()
{
    const juce::StringArray environment {
        "HOME=" + home.getFullPathName(),
        "ORVELLE_DATA_DIR=" + home.getChildFile ("data").getFullPathName(),
        "XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName(),
        "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName()
    };

    std::vector<std::string> storage;

    // Inherited entries for the four redirected names are dropped rather than followed by a second
    // entry: with duplicates, a lookup would normally find the first, and the program would use
    // the real home.
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const juce::String text (*entry);
        const auto name = text.upToFirstOccurrenceOf ("=", false, false);

        if (name != "HOME" && name != "ORVELLE_DATA_DIR" && name != "XDG_DATA_HOME" && name != "XDG_CONFIG_HOME")
            storage.push_back (text.toStdString());
    }

    for (const auto& entry : environment)
        storage.push_back (entry.toStdString());

    // Pointers are taken only once storage is complete. Adding a string afterwards could move the
    // others and leave these pointers dangling.
    std::vector<char*> envp;

    for (auto& entry : storage)
        envp.push_back (entry.data());

    envp.push_back (nullptr);

    std::string program (ORVELLE_STANDALONE_PATH);
    std::vector<char*> argv { program.data(), nullptr };
    const auto logPath = home.getChildFile ("output.log").getFullPathName().toStdString();

    // Standard output is opened on the log first and then duplicated to standard error, so both
    // share one open file and keep their order. Appending means that a second start in the same
    // folder adds to the log of the first.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t child = -1;
    const auto result = posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
        return false;

    pid = (int) child;
    exited = false;
    return true;
}

// Reaps the child as a side effect. The status can be collected only once, so it is stored along
// with the exited flag and later calls don't ask again. An exit with code 3 stores 3; an end by
// signal stores -1.
bool LaunchedStandalone::isRunning()
{
    if (pid < 0 || exited)
        return false;

    int status = 0;

    if (waitpid ((pid_t) pid, &status, WNOHANG) == (pid_t) pid)
    {
        exited = true;
        exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return false;
    }

    return true;
}

// A process that was not started counts as not running and still has the initial status, so the
// result is -1 for it too.
int LaunchedStandalone::waitForExit (int timeoutMs)
{
    if (! orvelle::test::pumpUntil ([this] { return ! isRunning(); }, timeoutMs))
        return -1;

    return exitStatus;
}

void LaunchedStandalone::sendSignal (int signalNumber)
{
    // Once the child has been reaped its number may be given to another process, hence the check
    // of exited. Zero and negative numbers would address process groups.
    if (pid > 0 && ! exited)
        ::kill ((pid_t) pid, signalNumber);
}

std::vector<unsigned long> LaunchedStandalone::getWindows() const
{
    return XTestDisplay::get().findMappedWindowsOfProcess (pid);
}

unsigned long LaunchedStandalone::waitForWindow (const juce::String& name, int timeoutMs)
{
    const auto findNow = [&]() -> unsigned long
    {
        for (auto window : getWindows())
            if (XTestDisplay::get().getWindowName (window) == name)
                return window;

        return 0;
    };

    // The window counts once it shows its content (more than a few colours on the screen where
    // it lies), not when it is first mapped and still blank.
    unsigned long found = 0;

    // The wait ends for two reasons: a window with content was found, or the process has ended.
    // Only the first sets found, so an early exit returns 0 without using up the timeout.
    orvelle::test::pumpUntil ([&]
    {
        const auto candidate = findNow();

        if (candidate == 0)
            return ! isRunning();

        // A blank window shows one colour and a failed grab counts zero, so both keep waiting;
        // five distinct colours are enough to accept the window.
        if (countDistinctColours (XTestDisplay::get().grabScreen (XTestDisplay::get().getWindowScreenBounds (candidate))) <= 4)
            return ! isRunning();

        found = candidate;
        return true;
    }, timeoutMs);

    return found;
}

int LaunchedStandalone::closeWindowAndWaitForExit (const juce::String& windowName, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Each round sends at most one request and then waits up to ten seconds. With a timeout of
    // 25000 ms the waits are about 10000, 10000 and 5000 ms, so up to three requests go out.
    for (int request = 0; isRunning() && juce::Time::getMillisecondCounter() < end; ++request)
    {
        unsigned long window = 0;

        for (auto candidate : getWindows())
            if (XTestDisplay::get().getWindowName (candidate) == windowName)
                window = candidate;

        if (request > 0)
            std::cout << "standalone: close request " << request + 1 << " (window " << window << ")" << std::endl;

        // If no window has the name at the moment, the round only waits, and the next one looks
        // again.
        if (window != 0)
            XTestDisplay::get().sendCloseRequest (window);

        // The unsigned difference turned into an int is negative when the deadline has just
        // passed; jlimit then makes the wait zero.
        const auto left = (int) (end - juce::Time::getMillisecondCounter());
        orvelle::test::pumpUntil ([this] { return ! isRunning(); }, juce::jlimit (0, 10000, left));
    }

    if (isRunning())
    {
        // What the app's threads are doing, so that a run that fails here shows where it stands.
        juce::ChildProcess gdb;

        // In batch mode gdb quits after printing the stacks, which lets readAllProcessOutput come
        // to an end.
        if (gdb.start (juce::StringArray { "gdb", "-p", juce::String (pid), "-batch", "-ex", "thread apply all bt 30" }))
        {
            const auto stacks = gdb.readAllProcessOutput();
            const auto file = home.getChildFile ("stacks-at-close.txt");
            file.replaceWithText (stacks);
            // gdb lists the threads from the highest number down, so the main thread, number 1, is
            // looked for from the end.
            std::cout << "standalone: still running after the close requests; its main thread:\n"
                      << stacks.fromLastOccurrenceOf ("\nThread 1 ", true, false).substring (0, 4000)
                      << "\n(all threads in " << file.getFullPathName() << ")" << std::endl;
        }
    }

    // Does no further waiting: it gives the stored exit code if the process ended, otherwise -1. A
    // process that is still running is left to the destructor.
    return waitForExit (0);
}

juce::File LaunchedStandalone::getSettingsFile() const
{
    // Lies under the XDG_CONFIG_HOME that start() hands to the program, so the two paths must
    // change together.
    return home.getChildFile (".config/Orvelle/Orvelle.settings");
}

juce::String LaunchedStandalone::readOutput() const
{
    return home.getChildFile ("output.log").loadFileAsString();
}

std::vector<std::string> findJackLines (const std::string& output)
{
    std::vector<std::string> lines;

    // The exclusion compares the whole line, case included. "Unable to connect to JACK server" is
    // dropped, while the same words with a prefix, or "jack server is not running", are kept.
    for (const auto& line : juce::StringArray::fromLines (juce::String (output)))
        if (line.containsIgnoreCase ("jack") && line != "Unable to connect to JACK server")
            lines.push_back (line.toStdString());

    return lines;
}

void syncJuceDisplay()
{
    juce::ignoreUnused (juce::Desktop::getMousePosition());
}

juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (ORVELLE_BINARY_DIR).getChildFile ("tests/standalone/screenshots");
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream on an existing file appends to it, so an old screenshot must go first or
    // the new PNG would land behind it.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return {};

    return file;
}

// Both loops check the limit, so a colourful image is left after a few pixels, while one with
// fewer colours than the limit is read in full. An empty image gives 0.
int countDistinctColours (const juce::Image& image, int limit)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight() && (int) colours.size() < limit; ++y)
        for (int x = 0; x < image.getWidth() && (int) colours.size() < limit; ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

bool runXdotool (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;
    auto command = arguments;
    command.insert (0, "xdotool");

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;

    if (! orvelle::test::pumpUntil ([&] { return ! process.isRunning(); }, timeoutMs))
    {
        // On timeout the tool is killed so that it can't send keys or pointer moves into a later
        // step.
        process.kill();
        return false;
    }

    return process.getExitCode() == 0;
}

//==============================================================================
namespace
{
// The thread base is private: callers control it through start() and stop(), and the callback
// pointer is meant to change only while the thread is not running.
class OfflineDevice : public juce::AudioIODevice,
                      private juce::Thread
{
public:
    OfflineDevice (std::shared_ptr<OfflineDeviceType::Counters> c, int announced, int delivered, float level)
        : juce::AudioIODevice (OfflineDeviceType::deviceName, OfflineDeviceType::typeName),
          juce::Thread ("offline audio device"),
          counters (std::move (c)),
          announcedBlockSize (announced),
          deliveredBlockSize (delivered > 0 ? delivered : announced),
          inputLevel (level)
    {
    }

    // The thread must have ended before the members go, since run() uses them.
    ~OfflineDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "In Left", "In Right" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { announcedBlockSize }; }
    int getDefaultBufferSize() override { return announcedBlockSize; }

    // The requested sample rate and buffer size are ignored; the device keeps 48 kHz and its
    // announced size.
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int) override
    {
        activeInputs = inputChannels;
        // Drops requested channels beyond the first two. For a mask of 1111 the highest bit is 3,
        // so four bits from bit 2 on are cleared and 0011 remains. For an empty mask the highest
        // bit is -1 and the range has length 0.
        activeInputs.setRange (2, juce::jmax (0, activeInputs.getHighestBit() + 1), false);
        activeOutputs = outputChannels;
        activeOutputs.setRange (2, juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
        isDeviceOpen = true;
        ++counters->opens;
        return {};
    }

    void close() override
    {
        stop();
        isDeviceOpen = false;
    }

    bool isOpen() override { return isDeviceOpen; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr || ! isDeviceOpen)
            return;

        // The order matters: a previous callback is ended first, the new one is set and told about
        // the device, and only then does the thread start, because run() uses the pointer without
        // checking it.
        stop();
        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        ++counters->starts;
        startThread();
    }

    void stop() override
    {
        // The thread ends before the callback is cleared and told, so no block arrives after
        // audioDeviceStopped(). The exchange leaves null behind, so a second stop(), as from
        // close() and the destructor, doesn't notify again.
        stopThread (2000);

        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    // Reports the announced size even when the delivered blocks differ, so a host can be tested
    // with blocks larger than it prepared for.
    int getCurrentBufferSizeSamples() override { return announcedBlockSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override
    {
        const auto numOutputs = activeOutputs.countNumberOfSetBits();
        const auto numInputs = activeInputs.countNumberOfSetBits();
        // The buffers are made before the loop, outside the allocation count. They have at least
        // one channel even if none is active, while the callback is still told the true number,
        // which may be 0.
        juce::AudioBuffer<float> output (juce::jmax (1, numOutputs), deliveredBlockSize);
        juce::AudioBuffer<float> input (juce::jmax (1, numInputs), deliveredBlockSize);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), inputLevel, deliveredBlockSize);

        // Whole milliseconds, at least one: 256 samples last 5.33 ms and wait 5, while 32 samples
        // last 0.67 ms and wait 1. The callback's own time comes on top, so the pace is
        // approximate.
        const auto blockMs = juce::jmax (1, (int) (1000.0 * deliveredBlockSize / 48000.0));

        while (! threadShouldExit())
        {
            // Without this, a callback that writes nothing would appear to repeat its previous
            // block.
            output.clear();

            {
                const orvelle::test::ScopedAllocationCount allocations;
                callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numInputs,
                                                            output.getArrayOfWritePointers(), numOutputs,
                                                            deliveredBlockSize, {});

                // Counts callbacks, not allocations: a block with three allocations adds one.
                if (allocations.count() > 0)
                    ++counters->allocatingCallbacks;
            }

            ++counters->callbacks;
            // stopThread() wakes this wait, so stopping doesn't have to sit out the block.
            wait (blockMs);
        }
    }

    // Shared with the device type and the test, so the counts can still be read after the device
    // is deleted.
    std::shared_ptr<OfflineDeviceType::Counters> counters;
    const int announcedBlockSize;
    const int deliveredBlockSize;
    const float inputLevel;
    juce::BigInteger activeInputs, activeOutputs;
    bool isDeviceOpen = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};
} // namespace

// A delivered size of 0 is stored as it is; the device's constructor turns it into the announced
// size.
OfflineDeviceType::OfflineDeviceType (std::shared_ptr<Counters> c, int blockSize, int delivered, float level)
    : juce::AudioIODeviceType (typeName),
      counters (std::move (c)),
      announcedBlockSize (blockSize),
      deliveredBlockSize (delivered),
      inputLevel (level)
{
}

juce::StringArray OfflineDeviceType::getDeviceNames (bool) const
{
    return { deviceName };
}

int OfflineDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    juce::ignoreUnused (asInput);
    return (device != nullptr && device->getName() == deviceName) ? 0 : -1;
}

juce::AudioIODevice* OfflineDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    // An empty name means no particular choice and gets the one device; an unknown name gets null.
    // The input name is not looked at, because one device serves both directions. The caller owns
    // the result.
    if (outputDeviceName.isNotEmpty() && outputDeviceName != deviceName)
        return nullptr;

    return new OfflineDevice (counters, announcedBlockSize, deliveredBlockSize, inputLevel);
}

//==============================================================================
std::unique_ptr<juce::PropertiesFile> makeSettingsFile (const juce::String& folderPrefix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvelle";
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative value turns off the save timer: changes reach the disk on an explicit save or
    // when the object is destroyed.
    options.millisecondsBeforeSaving = -1;

    const auto file = orvelle::test::makeFreshFolder (folderPrefix).getChildFile ("Orvelle.settings");
    return std::make_unique<juce::PropertiesFile> (file, options);
}

juce::MemoryBlock makeMarkedProcessorState (const juce::String& marker)
{
    // A real state of the instrument (what a fresh processor saves), with the preset renamed.
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    // An empty block tells the caller that the saved state lacked the expected PRESET element.
    if (xml == nullptr || xml->getChildByName ("PRESET") == nullptr)
        return {};

    xml->getChildByName ("PRESET")->setAttribute ("name", marker);

    juce::MemoryBlock marked;
    // Written back in the same binary wrapping that getXmlFromBinary reads, so a state marked
    // "abc" yields "abc" from readProcessorStateMarker().
    juce::AudioProcessor::copyXmlToBinary (*xml, marked);
    return marked;
}

juce::String readProcessorStateMarker (const juce::MemoryBlock& state)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (auto* preset = xml->getChildByName ("PRESET"))
            return preset->getStringAttribute ("name");

    return {};
}

// The root itself is not tested. A label is added before its own descendants, and the pointers
// stay owned by the component tree, so they are valid only as long as those components exist.
juce::Array<juce::Label*> findLabels (juce::Component& root)
{
    juce::Array<juce::Label*> result;

    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            result.add (label);

        result.addArray (findLabels (*child));
    }

    return result;
}

bool hasLabelWithText (juce::Component& root, const juce::String& text)
{
    for (auto* label : findLabels (root))
        if (label->getText() == text)
            return true;

    return false;
}
} // namespace standalonetest
