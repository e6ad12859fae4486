/*
 * Checks the log file that GlobalLogger writes: its stamps, its opening block, the on/off switch
 * and several loggers sharing one file. The LoggerTest fixture gives each test a scratch folder
 * and restores the process-wide JUCE logger afterwards. Assertions read the file back from disk,
 * lines() giving every line and messages() only the text of stamped ones. The counts rest on the
 * opening that initialise() writes: five unstamped lines, one stamped line naming the file and
 * eight stamped system lines. The last test alone uses the shared instance in the data folder.
 */
#include "core/ApplicationSettings.h"
#include "core/GlobalLogger.h"
#include "core/PropertyStorage.h"

#include "core/ScratchFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace
{
using brc::GlobalLogger;

// In the order in which the lines are written, since entry i is matched against stamped message i
// + 1. Only the beginnings are given, as the values differ from machine to machine.
const char* const systemLinePrefixes[] = {
    "=== System Information ===",
    "Operating System: ",
    "CPU Architecture: ",
    "CPU Speed: ",
    "Number of CPUs: ",
    "Memory Size: ",
    "Display DPI: ",
    "==========================",
};

// "[16 Dec 2026 6:12:05am] " in front of every message line.
const std::regex stampedLine (R"(^\[\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d{1,2}:\d{2}:\d{2}(am|pm)\] (.*)$)");

/** A log file of its own, and JUCE's logger put back afterwards. */
class LoggerTest : public testing::Test
{
protected:
    // The current logger is saved before a test can install its own; TearDown then puts it back
    // even when an ASSERT ended the test early.
    void SetUp() override
    {
        previous = juce::Logger::getCurrentLogger();
        folder = scratch.get();
        logFile = folder.getChildFile ("LogFile.xml");
    }

    void TearDown() override { juce::Logger::setCurrentLogger (previous); }

    // Splitting at LF leaves the CR on each line, so it is trimmed. The LF that ends the file
    // yields one more empty token, and only that one is dropped: empty lines inside the file, such
    // as the first and fifth of the opening, must stay because the tests count them.
    juce::StringArray lines() const
    {
        juce::StringArray result;
        result.addTokens (logFile.loadFileAsString(), "\n", {});

        for (auto& line : result)
            line = line.trimCharactersAtEnd ("\r");

        if (! result.isEmpty() && result[result.size() - 1].isEmpty())
            result.remove (result.size() - 1);

        return result;
    }

    /** The message part of every stamped line, in order. */
    juce::StringArray messages() const
    {
        juce::StringArray result;

        for (const auto& line : lines())
        {
            std::smatch match;
            // Kept in a named string because the match holds iterators into it.
            const auto text = line.toStdString();

            // Group 3 is the message; groups 1 and 2 are the month and the am/pm mark. Lines
            // without a stamp do not match and are left out.
            if (std::regex_match (text, match, stampedLine))
                result.add (juce::String (match[3].str()));
        }

        return result;
    }

    juce::Logger* previous = nullptr;
    orvelle::test::ScratchFolder scratch{ "log" };
    juce::File folder, logFile;
};

struct StampCase
{
    const char* label;
    int hours, minutes, seconds;
    const char* expected;
};

// googletest finds this function by its name and uses it to show the parameter in its output;
// without it the struct would be printed as raw bytes.
void PrintTo (const StampCase& c, std::ostream* os)
{
    *os << c.label;
}

class TimeStamp : public testing::TestWithParam<StampCase>
{
};

TEST_P (TimeStamp, TwelveHourClockWithSeconds)
{
    const auto& c = GetParam();
    // JUCE counts months from 0, so 11 is December. The final true makes it local time, so the
    // expected text holds in any time zone.
    const juce::Time time (2026, 11, 16, c.hours, c.minutes, c.seconds, 0, true);
    EXPECT_EQ (GlobalLogger::formatTimeStamp (time), juce::String (c.expected));
    EXPECT_EQ (GlobalLogger::formatLine ("Engine::init", time), "[" + juce::String (c.expected) + "] Engine::init");
}

// The hours around twelve are the edge cases: hour 0 is shown as 12 am, hour 12 as 12 pm, and 13
// becomes 1 pm.
INSTANTIATE_TEST_SUITE_P (Clock, TimeStamp,
                          testing::Values (
                              StampCase{ "morning", 6, 12, 5, "16 Dec 2026 6:12:05am" },
                              StampCase{ "afternoon", 13, 5, 9, "16 Dec 2026 1:05:09pm" },
                              StampCase{ "pastMidnight", 0, 13, 0, "16 Dec 2026 12:13:00am" },
                              StampCase{ "noon", 12, 0, 59, "16 Dec 2026 12:00:59pm" }),
                          [] (const auto& p)
                          { return std::string (p.param.label); });

TEST_F (LoggerTest, WithLoggingOffOnlyTheOpeningIsWritten)
{
    {
        GlobalLogger logger (logFile);
        logger.initialise();
        // Switched off only after initialise(), so the opening is already in the file. The next
        // two lines try both ways in, through JUCE's current logger and directly.
        logger.setEnabled (false);
        juce::Logger::writeToLog ("Engine::init");
        logger.logMessage ("not written either");
    }

    const auto all = lines();
    ASSERT_EQ (all.size(), 5 + 1 + 8) << all.joinIntoString ("\n");

    // juce::FileLogger's opening block (five lines, the last one empty) carries no stamp.
    EXPECT_EQ (all[0], "");
    EXPECT_EQ (all[1], "**********************************************************");
    EXPECT_EQ (all[2], "Global Logger");
    EXPECT_TRUE (all[3].startsWith ("Log started: "));
    EXPECT_EQ (all[4], "");

    const auto stamped = messages();
    // Asserted before the indexing below. Message 0 names the file, so prefix i stands at i + 1:
    // the CPU speed, prefix 3, is message 4.
    ASSERT_EQ (stamped.size(), 9);
    EXPECT_EQ (stamped[0], "Logger initialized with log file: " + logFile.getFullPathName());

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (stamped[i + 1].startsWith (systemLinePrefixes[i])) << stamped[i + 1];

    EXPECT_TRUE (stamped[4].endsWith (" MHz"));
    EXPECT_TRUE (stamped[6].endsWith (" MB"));
    EXPECT_TRUE (stamped[7].endsWith (" DPI"));

    // Lines end in CR LF.
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Global Logger\r\n"));
}

TEST_F (LoggerTest, WithLoggingOnMessagesFollowStamped)
{
    GlobalLogger logger (logFile);
    logger.initialise();

    brc::ApplicationSettings settings (folder.getChildFile ("Settings.xml"), -1);
    brc::PropertyStorage store ("Orvelle", settings);
    store.setValue (brc::PropertyStorage::loggingEnabled, true);
    logger.configureFromSettings (store);
    EXPECT_TRUE (logger.isEnabled());

    juce::Logger::writeToLog ("Engine::init");

    // Read while the logger is still open, so the message has to be on disk by the time writeToLog
    // returns.
    const auto all = lines();
    const auto stamped = messages();
    ASSERT_EQ (stamped.size(), 10);
    EXPECT_EQ (stamped[9], "Engine::init");
    EXPECT_TRUE (std::regex_match (all[all.size() - 1].toStdString(), stampedLine));

    // A missing value counts as logging off.
    store.removeValue (brc::PropertyStorage::loggingEnabled);
    logger.configureFromSettings (store);
    EXPECT_FALSE (logger.isEnabled());
}

TEST_F (LoggerTest, SecondOpeningInTheSameProcessKeepsTheFile)
{
    GlobalLogger logger (logFile);
    logger.initialise();
    logger.logMessage ("first engine");
    logger.initialise();

    const auto stamped = messages();
    EXPECT_TRUE (stamped.contains ("first engine"));
    // The heading appears once in each opening block, so counting it counts the openings.
    int openings = 0;

    for (const auto& line : lines())
        openings += line == "Global Logger" ? 1 : 0;

    EXPECT_EQ (openings, 1);
}

// A second logger object on the same file stands for another process: it holds its own
// session lock, as a separate process would.
TEST_F (LoggerTest, AnotherProcessStartingDoesNotEmptyTheLog)
{
    // Held by pointer so that it can be deleted halfway through the test, before the last logger
    // starts.
    auto running = std::make_unique<GlobalLogger> (logFile);
    running->initialise();
    running->logMessage ("from the running process");

    {
        GlobalLogger starting (logFile);
        starting.initialise();
        starting.logMessage ("from the starting process");
        running->logMessage ("running goes on");

        const auto stamped = messages();
        EXPECT_TRUE (stamped.contains ("from the running process"));
        EXPECT_TRUE (stamped.contains ("from the starting process"));
        EXPECT_TRUE (stamped.contains ("running goes on"));
    }

    running.reset();

    // With nobody else holding the log, the next process starts a fresh one.
    GlobalLogger next (logFile);
    next.initialise();
    const auto stamped = messages();
    EXPECT_FALSE (stamped.contains ("from the running process"));
    // Just the opening's 1 + 8 messages, so nothing was carried over from the earlier session.
    EXPECT_EQ (stamped.size(), 9);
}

TEST_F (LoggerTest, LinesFromManyThreadsAndProcessesStayWhole)
{
    GlobalLogger one (logFile);
    one.initialise();
    GlobalLogger two (logFile);
    two.initialise();

    constexpr int linesPerThread = 300;
    auto writer = [] (GlobalLogger& logger, const juce::String& name)
    {
        for (int i = 0; i < linesPerThread; ++i)
            logger.logMessage (name + " line " + juce::String (i) + " " + juce::String::repeatedString ("x", 200));
    };

    // Threads a and b share one logger object while c writes through another on the same file, so
    // both the locking inside a logger and the locking between loggers are exercised. std::ref is
    // needed because std::thread copies its arguments.
    std::thread a (writer, std::ref (one), "a"), b (writer, std::ref (one), "b"), c (writer, std::ref (two), "c");
    a.join();
    b.join();
    c.join();

    int counts[3] = {};
    const auto stamped = messages();

    for (const auto& m : stamped)
        for (int t = 0; t < 3; ++t)
            if (m.startsWith (juce::String::charToString (static_cast<juce::juce_wchar> ('a' + t)) + " line ") && m.endsWith (juce::String::repeatedString ("x", 200)))
                ++counts[t];

    // A message is counted only with its head and all 200 trailing x characters intact, so a torn
    // or lost line makes a count fall short of 300.
    EXPECT_EQ (counts[0], linesPerThread);
    EXPECT_EQ (counts[1], linesPerThread);
    EXPECT_EQ (counts[2], linesPerThread);

    // Nothing but whole lines: the two opening blocks and stamped messages.
    EXPECT_EQ (lines().size(), 2 * 5 + stamped.size());
}

TEST_F (LoggerTest, UninstallsItselfWhenDeleted)
{
    {
        GlobalLogger logger (logFile);
        logger.initialise();
        EXPECT_EQ (juce::Logger::getCurrentLogger(), &logger);
    }

    // The destructor leaves no logger installed rather than the one that was there before.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    juce::Logger::writeToLog ("after the logger has gone"); // must not crash
}

TEST_F (LoggerTest, TheProcessLoggerLivesInTheDataFolder)
{
    auto* logger = GlobalLogger::getInstance();
    ASSERT_NE (logger, nullptr);
    EXPECT_EQ (GlobalLogger::getInstance(), logger);
    EXPECT_EQ (logger->getLogFile(), orvelle::test::testDataFolder().getChildFile ("LogFile.xml"));
    EXPECT_TRUE (logger->getLogFile().existsAsFile());
    EXPECT_TRUE (logger->getLogFile().loadFileAsString().contains ("Logger initialized with log file: "));
}
} // namespace
