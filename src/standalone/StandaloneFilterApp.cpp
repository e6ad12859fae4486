#include "standalone/StandaloneFilterApp.h"

#include "core/CheckedXml.h"

#if JUCE_LINUX || JUCE_BSD
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
/** Turns SIGTERM, SIGINT and SIGHUP into a quit request on the message thread, so the session
    is saved as on closing the window (SIGHUP comes when the terminal the app was started from
    goes away). The signal handler only writes one byte into a pipe, which is all it may safely
    do; the message loop watches the pipe. */
class StandaloneFilterApp::QuitSignalWatcher
{
public:
    QuitSignalWatcher()
    {
        if (::pipe (fds) != 0)
        {
            fds[0] = fds[1] = -1;
            return;
        }

        for (auto fd : fds)
        {
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        }

        writeEnd = fds[1];

        juce::LinuxEventLoop::registerFdCallback (fds[0], [] (int fd)
        {
            char buffer[16];

            while (::read (fd, buffer, sizeof (buffer)) > 0)
            {
            }

            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        struct sigaction action {};
        action.sa_handler = handleSignal;
        sigemptyset (&action.sa_mask);
        ::sigaction (SIGTERM, &action, &previousTerm);
        ::sigaction (SIGINT, &action, &previousInt);
        ::sigaction (SIGHUP, &action, &previousHup);
    }

    ~QuitSignalWatcher()
    {
        if (fds[0] < 0)
            return;

        ::sigaction (SIGTERM, &previousTerm, nullptr);
        ::sigaction (SIGINT, &previousInt, nullptr);
        ::sigaction (SIGHUP, &previousHup, nullptr);
        writeEnd = -1;

        juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
        ::close (fds[0]);
        ::close (fds[1]);
    }

private:
    static void handleSignal (int)
    {
        if (writeEnd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
        }
    }

    static inline volatile std::sig_atomic_t writeEnd = -1;
    int fds[2] { -1, -1 };
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    struct sigaction previousHup {};
};
#else
class StandaloneFilterApp::QuitSignalWatcher
{
};
#endif

//==============================================================================
StandaloneFilterApp::StandaloneFilterApp()
{
    // juce::PropertiesFile reads the file with JUCE's own parser: a file the checked reader
    // refuses is set aside first, and the application starts with fresh settings.
    const auto options = getSettingsFileOptions();
    brc::CheckedXml::setAsideIfRefused (options.getDefaultFile());
    appProperties.setStorageParameters (options);
}

StandaloneFilterApp::~StandaloneFilterApp() = default;

juce::PropertiesFile::Options StandaloneFilterApp::getSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvelle";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";

   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own choice for an empty folder name here is a hidden folder in the home folder;
    // the user's configuration folder is where a Linux desktop keeps such files.
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Orvelle")
                             .getFullPathName();
   #else
    options.folderName = "";
   #endif

    return options;
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    return new StandaloneFilterWindow (getApplicationName(),
                                       juce::Colour (0xff000000),
                                       appProperties.getUserSettings(),
                                       {},
                                       nullptr,
                                       { StandaloneFilterWindow::PluginInOuts { 0, 2 } },
                                       false);
}

void StandaloneFilterApp::initialise (const juce::String&)
{
    // First, so that a request to quit while the window is being built is not lost.
    quitSignalWatcher = std::make_unique<QuitSignalWatcher>();

    mainWindow = nullptr;
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
    xEventQueueWaker = std::make_unique<SharedXEventQueueWaker>();

    if (const auto hooks = StandaloneTestHooks::getFolder(); hooks != juce::File())
        testHooks = std::make_unique<StandaloneTestHooks> (hooks);
}

void StandaloneFilterApp::shutdown()
{
    xEventQueueWaker = nullptr;
    testHooks = nullptr;
    quitSignalWatcher = nullptr;
    mainWindow = nullptr;

    // The last chance to keep the session: a write that fails says so (on standard error too,
    // since the log may be off) rather than ending as if all were kept.
    if (! appProperties.saveIfNeeded())
    {
        const juce::String line ("Standalone: the settings file "
                                 + getSettingsFileOptions().getDefaultFile().getFullPathName()
                                 + " could not be written; this session's state and window position are not kept");
        juce::Logger::writeToLog (line);
        juce::Logger::outputDebugString (line);
    }
}

void StandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

//==============================================================================
// The entry point that JUCE's standalone wrapper calls to make the application object.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneFilterApp();
}
