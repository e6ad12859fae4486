/*
 * Exercises the settings file from the stored text up to the typed reads, and the lock that lets
 * several processes share it. Most tests put an ApplicationSettings over a file in a scratch
 * folder, a PropertyStorage over that, change values through one of them and read the file back
 * with a separate call. When a write happens depends on the delay given to the settings: tests
 * either save by hand, step or pump the save timer, or let the destructor write. Damaged files,
 * full disks and competing writers are posed on real files. The tests near the end use the
 * process-wide instance and the data folder, so they remove the keys they set.
 */
#include "core/ApplicationSettings.h"
#include "core/CrossProcessLock.h"
#include "core/FileAccess.h"
#include "core/GlobalLogger.h"
#include "core/PropertyStorage.h"
#include "library/FileManager.h"

#include "core/ScratchFolder.h"
#include "support/FullDisk.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using brc::ApplicationSettings;
using brc::PropertyStorage;

/** Counts the action messages of one store. */
struct ActionRecorder : juce::ActionListener
{
    // Messages are delivered through the message loop and not inside setValue, so a test has to
    // pump messages before it looks at the list.
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

/** A settings file of its own in a fresh folder, and a store over it. */
class SettingsTest : public testing::Test
{
protected:
    // Only the path is set up: the file itself does not exist until a test or a save makes it, so
    // a test can plant its own content before the settings are made.
    void SetUp() override
    {
        folder = scratch.get();
        file = folder.getChildFile ("Settings.xml");
    }

    // A delay of 0 writes within setValue, 60000 keeps the timer out of a short test, and the
    // tests that pass -1 call save() themselves. The file is read while the object is made, so
    // anything planted must be there before this call.
    std::unique_ptr<ApplicationSettings> makeSettings (int delayMs = 2000)
    {
        return std::make_unique<ApplicationSettings> (file, delayMs);
    }

    // Reads the file anew instead of asking a settings object, so it shows what is on disk and not
    // what is still pending in memory.
    static juce::StringPairArray readBack (const juce::File& f)
    {
        // False makes the key comparison case-sensitive.
        juce::StringPairArray values (false);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE (ApplicationSettings::readFile (f, values)) << f.getFullPathName();
        return values;
    }

    // Declared before the two paths and alive longer than the locals of a test body, so settings
    // that write their last changes on destruction still find their folder.
    orvelle::test::ScratchFolder scratch{ "settings" };
    juce::File folder, file;
};

TEST_F (SettingsTest, KeyNamesKeepTheirNumbers)
{
    // The names are what the file holds, so a renamed key would no longer find a value that is
    // already stored. The last two rows lie outside the range of keys, one above and one below it.
    const std::pair<int, const char*> keys[] = {
        { 0, "invalid" },
        { 1, "" },
        { 2, "openPanel" },
        { 3, "openedSoundDesignTab" },
        { 4, "activeModPanel1" },
        { 5, "activeModPanel2" },
        { 6, "audio_device_setup" },
        { 7, "audiosettings" },
        { 8, "" },
        { 9, "zoomFactor" },
        { 10, "soundDesignEnabled" },
        { 11, "loggingEnabled" },
        { 12, "chordPaletteOctave" },
        { 13, "keyboardOctave" },
        { 14, "playSamplePreview" },
        { 15, "helpTipsEnabled" },
        { 16, "playInstrumentPreview" },
        { 17, "showInstrumentsPrimaryTag" },
        { 18, "keyboardLegendLockedVisible" },
        { 19, "firstStart" },
        { 20, "middleCOctave" },
        { 21, "disableTransformerOnPlayback" },
        { 22, "outputTransformerMidi" },
        { 23, "randomizeChords" },
        { 24, "randomizeSounds" },
        { 25, "randomizeEffects" },
        { 26, "" },
        { -1, "" },
    };

    for (const auto& [key, name] : keys)
        EXPECT_EQ (PropertyStorage::getKeyName (key), juce::String (name)) << "key " << key;

    // The table uses bare numbers, so these two checks tie the enumerators to it: an entry
    // inserted before them would shift both.
    EXPECT_EQ (PropertyStorage::zoomFactor, 9);
    EXPECT_EQ (PropertyStorage::outputTransformerMidi, 22);
}

TEST_F (SettingsTest, NoFileMeansEveryReaderGetsItsDefault)
{
    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);

    // One default is false and the next is true, so a read that ignored its default and returned a
    // fixed value would fail one of the two.
    EXPECT_FALSE (static_cast<bool> (store.getValue (PropertyStorage::outputTransformerMidi, false)));
    EXPECT_TRUE (static_cast<bool> (store.getValue (PropertyStorage::disableTransformerOnPlayback, true)));
    EXPECT_EQ (static_cast<int> (store.getValue (PropertyStorage::chordPaletteOctave, 3)), 3);
    EXPECT_DOUBLE_EQ (static_cast<double> (store.getValue (PropertyStorage::zoomFactor, 0.8)), 0.8);
    // Reading with a default must not store that default; the last check of the test says the same
    // of the file.
    EXPECT_FALSE (store.containsKey (PropertyStorage::zoomFactor));

    // Read without a default: 0, 0.0 and false.
    const auto absent = store.getValue (PropertyStorage::openPanel);
    EXPECT_EQ (static_cast<int> (absent), 0);
    EXPECT_EQ (static_cast<double> (absent), 0.0);
    EXPECT_FALSE (static_cast<bool> (absent));
    EXPECT_FALSE (file.exists());
}

TEST_F (SettingsTest, AnUnreadableFileGivesAnEmptySet)
{
    ASSERT_TRUE (file.replaceWithText ("<<< not a settings file"));
    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);
    EXPECT_EQ (settings->getAllProperties().size(), 0);
    // The default is true because an absent value reads as false, so only a default that is really
    // used passes.
    EXPECT_TRUE (static_cast<bool> (store.getValue (PropertyStorage::helpTipsEnabled, true)));
}

// A damaged file is the user's settings all the same: it is kept aside as "Settings.xml.refused"
// with a log line, never overwritten, and the first write after it makes a good file again.
TEST_F (SettingsTest, ADamagedFileIsKeptAsideNotOverwritten)
{
    // One way to spoil the settings file: make plants the bad entry at the given path, and keptAs
    // is the kind of entry that must then be found under the refused name.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        brc::FileKind keptAs;
    };

    // The first three can be read but are not complete settings documents. The last two must not
    // be read at all: opening a pipe waits for a writer, and /dev/zero has no end.
    const Case cases[] = {
        { "text that is no XML", [] (const juce::File& f) { f.replaceWithText ("<<< not a settings file"); }, brc::FileKind::regularFile },
        { "another document", [] (const juce::File& f) { f.replaceWithText ("<PRESET name=\"x\"/>"); }, brc::FileKind::regularFile },
        { "a cut-off file", [] (const juce::File& f) { f.replaceWithText ("<PROPERTIES><VALUE name=\"zoomFactor\" val=\"1.5\"/>"); },
          brc::FileKind::regularFile },
        { "a named pipe", [] (const juce::File& f) { orvelle::test::makeNamedPipe (f); }, brc::FileKind::namedPipe },
        { "a link to /dev/zero", [] (const juce::File& f) { orvelle::test::makeLink (f, juce::File ("/dev/zero")); }, brc::FileKind::link },
    };

    const auto aside = folder.getChildFile ("Settings.xml.refused");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases share both paths, and the previous round left a good file and a refused one
        // behind.
        file.deleteFile();
        aside.deleteFile();
        c.make (file);
        // Only a regular file is loaded here, since the test itself would hang on the pipe or read
        // /dev/zero without end.
        const auto before = brc::FileAccess::kindOfEntry (file) == brc::FileKind::regularFile ? file.loadFileAsString() : juce::String();

        // Capturing starts before the settings are made, because the file is judged and the line
        // is logged during construction.
        orvelle::test::CapturedLog log;
        std::unique_ptr<ApplicationSettings> settings;
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { settings = makeSettings (-1); }, { file, aside }));
        EXPECT_EQ (settings->getAllProperties().size(), 0);

        EXPECT_EQ (brc::FileAccess::kindOfEntry (aside), c.keptAs);
        // The damaged entry is moved and not copied, so its old name is free for the next write.
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (log.contains ("ApplicationSettings: " + file.getFullPathName() + " is damaged or is not a settings file, so the settings "
                                   "start from their defaults; it is kept as Settings.xml.refused"));

        if (c.keptAs == brc::FileKind::regularFile)
        {
            EXPECT_EQ (aside.loadFileAsString(), before);
        }

        settings->setValue ("zoomFactor", "1.2");
        ASSERT_TRUE (settings->save());
        EXPECT_EQ (readBack (file)["zoomFactor"], "1.2");
        // The save must leave the refused entry alone: it is still the pipe, the link or the
        // regular file it was.
        EXPECT_EQ (brc::FileAccess::kindOfEntry (aside), c.keptAs);
    }

    // Damaged by someone else while this process runs: kept aside at the next write, which
    // writes this process's view in its place.
    aside.deleteFile();
    // The last round left zoomFactor at 1.2 in the file, and this object reads it before the file
    // is spoilt. That is why the rewritten file holds 1.2 beside the new helpTipsEnabled, although
    // the garbage held neither.
    auto settings = makeSettings (-1);
    ASSERT_TRUE (file.replaceWithText ("garbage"));
    settings->setValue ("helpTipsEnabled", "0");
    ASSERT_TRUE (settings->save());
    EXPECT_EQ (aside.loadFileAsString(), "garbage");
    EXPECT_EQ (readBack (file)["zoomFactor"], "1.2");
    EXPECT_EQ (readBack (file)["helpTipsEnabled"], "0");
}

// One value on its way through the store: stored goes in, text is the string that must come back,
// and the last three are what juce::var makes of that string and not of the original value.
struct ConversionCase
{
    const char* label;
    juce::var stored;
    const char* text;
    bool asBool;
    int asInt;
    double asDouble;
};

// GoogleTest finds this overload by argument lookup and prints the label for a failing case.
void PrintTo (const ConversionCase& c, std::ostream* os)
{
    *os << c.label;
}

// Deriving from SettingsTest gives each case a scratch folder and a settings file of its own.
class StoredValueConversion : public SettingsTest,
                              public testing::WithParamInterface<ConversionCase>
{
};

TEST_P (StoredValueConversion, StoredAsTextReadWithVarConversions)
{
    const auto& c = GetParam();
    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);

    store.setValue (PropertyStorage::chordPaletteOctave, c.stored);
    // The default 99 is none of the expected numbers, so a value that was never stored cannot pass
    // for one that was.
    const auto read = store.getValue (PropertyStorage::chordPaletteOctave, 99);

    // The type is lost on storing: a bool, an int and a double all come back as text, and callers
    // depend on the var conversions checked below.
    EXPECT_TRUE (read.isString());
    EXPECT_EQ (read.toString(), juce::String (c.text));
    EXPECT_EQ (static_cast<bool> (read), c.asBool);
    EXPECT_EQ (static_cast<int> (read), c.asInt);
    EXPECT_DOUBLE_EQ (static_cast<double> (read), c.asDouble);
}

// The decimal case is the surprising one: the text "0.8" converts to bool through its integer
// part, 0, and so reads as false, where a var holding the double 0.8 would be true. The labels
// become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P (Values, StoredValueConversion,
                          testing::Values (
                              ConversionCase{ "boolTrue", juce::var (true), "1", true, 1, 1.0 },
                              ConversionCase{ "boolFalse", juce::var (false), "0", false, 0, 0.0 },
                              ConversionCase{ "integer", juce::var (5), "5", true, 5, 5.0 },
                              ConversionCase{ "decimal", juce::var (0.8), "0.8", false, 0, 0.8 },
                              ConversionCase{ "textOne", juce::var ("1"), "1", true, 1, 1.0 }),
                          [] (const auto& p)
                          { return std::string (p.param.label); });

// One stored text with the octave it must read as; logged tells whether the read has to report
// that it changed the number.
struct OctaveCase
{
    const char* label;
    const char* stored;
    int read;
    bool logged;
};

void PrintTo (const OctaveCase& c, std::ostream* os) { *os << c.label; }

class PaletteOctaveRead : public SettingsTest,
                          public testing::WithParamInterface<OctaveCase>
{
};

// A stored octave feeds "octave * 12 + 24": anything a file can hold is read into C0..C6.
TEST_P (PaletteOctaveRead, IsHeldToTheOctavesOnOffer)
{
    const auto& c = GetParam();
    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);
    // Written through the settings and not the store, so the raw text gets in just as a file
    // edited by hand could hold it.
    settings->setValue ("chordPaletteOctave", juce::String (c.stored));

    orvelle::test::CapturedLog log;
    EXPECT_EQ (store.getChordPaletteOctave(), c.read);
    // Only the start of the line is matched. The check works both ways: an octave that was in
    // range must leave no such line.
    EXPECT_EQ (log.contains ("PropertyStorage: \"chordPaletteOctave\" of"), c.logged);
}

// A fraction is cut off, so 3.9 gives 3 without a log line. Text with no number reads as 0, which
// is in range and not logged either, while 7 is lowered to 6 and a negative number raised to 0,
// both with a line. The oversized numbers must be held at 6 before they can wrap round in an int.
INSTANTIATE_TEST_SUITE_P (StoredTexts, PaletteOctaveRead,
                          testing::Values (
                              OctaveCase{ "inRange", "4", 4, false },
                              OctaveCase{ "highest", "6", 6, false },
                              OctaveCase{ "fraction", "3.9", 3, false },
                              OctaveCase{ "empty", "", 3, false },
                              OctaveCase{ "notANumber", "abc", 0, false },
                              OctaveCase{ "aboveTheRange", "7", 6, true },
                              OctaveCase{ "largestInt", "2147483647", 6, true },
                              OctaveCase{ "beyondAnyInt", "99999999999999999999999", 6, true },
                              OctaveCase{ "hugeExponent", "1e300", 6, true },
                              OctaveCase{ "negative", "-2147483648", 0, true }),
                          [] (const auto& p) { return std::string (p.param.label); });

TEST_F (SettingsTest, TextsThatReadAsXmlComeBackUnchanged)
{
    // Each text parses as XML, but parsing and writing it again would not give the same
    // characters: the third would lose one of its two spaces before b, and the last its own
    // declaration.
    const juce::String texts[] = { "<a></a>", "<b>x  y</b>", "<a  b=\"1\"/>", "<a>\n</a>", "  <A/>", "<?xml version=\"1.0\"?><A/>" };

    {
        auto settings = makeSettings (0);

        for (int i = 0; i < (int) std::size (texts); ++i)
            settings->setValue ("text" + juce::String (i), texts[i]);

        ASSERT_TRUE (settings->saveIfNeeded());
    }

    // A second object has only the file to go by, so what it returns has been through the disk.
    auto reread = makeSettings();

    for (int i = 0; i < (int) std::size (texts); ++i)
        EXPECT_EQ (reread->getValue ("text" + juce::String (i)), texts[i]);

    // XML values still read as XML.
    auto xml = reread->getXmlValue ("text2");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("b"), 1);
}

TEST_F (SettingsTest, AValueWrittenAsAChildElementIsReadAsItsText)
{
    // The form juce::PropertiesFile itself writes for values that parse as XML.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\"/></VALUE></PROPERTIES>"));
    auto settings = makeSettings();
    // The child comes back on one line and without an XML declaration, the same form a text value
    // would have.
    EXPECT_EQ (settings->getValue ("audioSetup"), "<DEVICESETUP deviceType=\"ALSA\"/>");
}

TEST_F (SettingsTest, AHostileFileOrValueIsRefusedNotParsed)
{
    juce::String open, close;

    // 40000 levels are far beyond the limit of 256 that the log line names, and deep enough to
    // exhaust the stack of a parser that recurses for each level.
    for (int i = 0; i < 40000; ++i)
    {
        open << "<V>";
        close << "</V>";
    }

    orvelle::test::CapturedLog log;

    // Read by JUCE's own parser, this file overflows the stack while the settings are made.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES>" + open + close + "</PROPERTIES>"));
    {
        // The block ends this object before the file is replaced below, so the two do not meet
        // over the same path.
        auto settings = makeSettings();
        EXPECT_EQ (settings->getAllProperties().size(), 0);
    }
    EXPECT_TRUE (log.contains ("CheckedXml: refused " + file.getFullPathName() + ": elements are nested deeper than 256 levels"));

    // A stored text is harmless until it is read as XML.
    juce::XmlElement doc ("PROPERTIES");
    auto* value = doc.createNewChildElement ("VALUE");
    value->setAttribute ("name", "audio_device_setup");
    // As an attribute the markup is escaped, so the document itself is only two levels deep and
    // loads normally. The depth appears when the value is parsed on its own.
    value->setAttribute ("val", open + close);
    ASSERT_TRUE (doc.writeTo (file));

    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);
    // The key is present and yet its XML is null: the refusal concerns the reading as XML, and the
    // stored text stays.
    EXPECT_TRUE (store.containsKey (PropertyStorage::audioDeviceSetup));
    EXPECT_EQ (store.getXmlValue (PropertyStorage::audioDeviceSetup), nullptr);
    EXPECT_TRUE (log.contains ("CheckedXml: refused the setting \"audio_device_setup\": elements are nested deeper"));
}

TEST_F (SettingsTest, DefaultIsReturnedAsText)
{
    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);
    const auto read = store.getValue (PropertyStorage::firstStart, true);
    // A default of true comes back as the text "1", so a caller gets a string whether or not the
    // key is stored.
    EXPECT_TRUE (read.isString());
    EXPECT_EQ (read.toString(), "1");
}

TEST_F (SettingsTest, SuffixedKeysAndXmlValues)
{
    auto settings = makeSettings();
    PropertyStorage store ("Orvelle", *settings);

    // The suffix is joined to the key name with an underscore, giving openPanel_left. It is a
    // separate entry, so the plain openPanel stays absent.
    store.setValue (PropertyStorage::openPanel, "left", 3);
    EXPECT_EQ (static_cast<int> (store.getValue (PropertyStorage::openPanel, "left", 0)), 3);
    EXPECT_TRUE (settings->containsKey ("openPanel_left"));
    EXPECT_FALSE (store.containsKey (PropertyStorage::openPanel));

    juce::XmlElement xml ("DEVICE");
    xml.setAttribute ("rate", 48000);
    // The element lives on the stack, so the store cannot take ownership of it; what is read back
    // further down is a new element.
    store.setXmlValue (PropertyStorage::audioDeviceSetup, &xml);
    auto back = store.getXmlValue (PropertyStorage::audioDeviceSetup);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getIntAttribute ("rate"), 48000);

    store.removeValue (PropertyStorage::openPanel, "left");
    EXPECT_FALSE (settings->containsKey ("openPanel_left"));

    // Keys without a name never store anything.
    store.setValue (1, true);
    EXPECT_FALSE (store.containsKey (1));
    // A nameless key still hands back the caller's default, so reading one needs no special case.
    EXPECT_EQ (store.getValue (1, "fallback").toString(), "fallback");

    EXPECT_EQ (store.getApplicationName(), "Orvelle");
    EXPECT_EQ (store.getPlaceholderText(), "Unknown");
}

TEST_F (SettingsTest, SeveralChangesGiveOneWriteTwoSecondsAfterTheLast)
{
    // The delay is counted on a clock the test steps, and the save timer's firing is stepped
    // too: the figures are exact, whatever the machine's load.
    auto settings = makeSettings (2000);
    double now = 1000.0;
    // The clock reads now by reference, so adding to the variable is all it takes to move time on.
    settings->setClock ([&now] { return now; });
    PropertyStorage store ("Orvelle", *settings);

    // The three changes fall at 1000, 1600 and 2200 on the stepped clock, which puts the write at
    // 4200.
    store.setValue (PropertyStorage::zoomFactor, 1.2);
    EXPECT_TRUE (settings->isSaveTimerRunning());
    now += 600.0;
    store.setValue (PropertyStorage::helpTipsEnabled, false);
    now += 600.0;
    store.setValue (PropertyStorage::chordPaletteOctave, 4);

    // A timer that fires early (a restarted juce::Timer may) finds the last change too recent,
    // and waits again.
    now += 800.0;
    // The clock stands at 3000, two seconds after the first change but only 800 ms after the last.
    // A delay counted from the first change would write here.
    settings->runSaveTimerNow();
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (settings->isSaveTimerRunning());

    // A millisecond before two seconds since the last change: still nothing.
    now += 1199.0;
    settings->runSaveTimerNow();
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (settings->getNumWrites(), 0);
    EXPECT_TRUE (settings->isSaveTimerRunning());

    // Two seconds after the last change: one write with all three, and nothing more to come.
    now += 1.0;
    settings->runSaveTimerNow();
    EXPECT_TRUE (file.exists());
    EXPECT_EQ (settings->getNumWrites(), 1);
    EXPECT_FALSE (settings->isSaveTimerRunning());
    EXPECT_FALSE (settings->needsToBeSaved());

    now += 5000.0;
    // Nothing is pending any more, so even a timer that fires again must not write the file a
    // second time.
    settings->runSaveTimerNow();
    EXPECT_EQ (settings->getNumWrites(), 1);

    const auto values = readBack (file);
    EXPECT_EQ (values["zoomFactor"], "1.2");
    EXPECT_EQ (values["helpTipsEnabled"], "0");
    EXPECT_EQ (values["chordPaletteOctave"], "4");
}

TEST_F (SettingsTest, FileReadsBackInAnIndependentParser)
{
    auto settings = makeSettings (0);
    PropertyStorage store ("Orvelle", *settings);
    store.setValue (PropertyStorage::zoomFactor, 0.8);
    store.setValue (PropertyStorage::firstStart, false);
    juce::XmlElement xml ("DEVICESETUP");
    xml.setAttribute ("deviceType", "ALSA");
    store.setXmlValue (PropertyStorage::audioDeviceSetup, &xml);
    ASSERT_TRUE (settings->saveIfNeeded());

    // The reader shares no code with JUCE, so a mistake made alike in writing and reading would
    // still show.
    const juce::File python ("/usr/bin/python3");

    ORVELLE_REQUIRE_DEPENDENCY (python.existsAsFile(), "python3 (the independent XML reader)",
                                "install python3 (./scripts/setup.sh)", "ORVELLE_SKIP_PYTHON");

    // Python's ElementTree prints: root tag, then name=val for each VALUE, XML children by tag.
    const juce::String script =
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "print(r.tag)\n"
        "for v in r:\n"
        "    c = list(v)\n"
        "    print(v.tag, v.get('name'), 'child ' + c[0].tag if c else v.get('val'))\n";
    const auto scriptFile = folder.getChildFile ("read.py");
    ASSERT_TRUE (scriptFile.replaceWithText (script));

    juce::ChildProcess reader;
    ASSERT_TRUE (reader.start (juce::StringArray{ python.getFullPathName(), scriptFile.getFullPathName(), file.getFullPathName() }));
    // The output is read to its end before the exit code is asked for: a child stuck on a full
    // pipe would not exit.
    const auto output = reader.readAllProcessOutput();
    ASSERT_EQ (reader.getExitCode(), 0u) << output;

    auto lines = juce::StringArray::fromLines (output.trim());
    // The XML value stands in the val attribute as text. Had it been written as a child element,
    // the script would print "child DEVICESETUP" for the third line.
    EXPECT_EQ (lines.joinIntoString ("|"),
               "PROPERTIES|VALUE zoomFactor 0.8|VALUE firstStart 0|VALUE audio_device_setup <DEVICESETUP deviceType=\"ALSA\"/>");
}

TEST_F (SettingsTest, SameValueIsAnnouncedButNotWritten)
{
    auto settings = makeSettings (50);
    PropertyStorage store ("Orvelle", *settings);
    store.setValue (PropertyStorage::randomizeChords, true);
    // The first write has to be over before the repeat, or the checks below would see its pending
    // change and its running timer.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           { return settings->getNumWrites() == 1; }));

    ActionRecorder recorder;
    // Added after the first change, so the one message expected at the end belongs to the repeated
    // value.
    store.addActionListener (&recorder);
    store.setValue (PropertyStorage::randomizeChords, true);
    EXPECT_FALSE (settings->needsToBeSaved());
    EXPECT_FALSE (settings->isSaveTimerRunning()) << "no write is on its way";

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! recorder.messages.isEmpty(); }));
    // Gives a second message or a late write the chance to arrive, so that one message and one
    // write really are the final counts.
    orvelle::test::flushMessages();
    EXPECT_EQ (recorder.messages.joinIntoString ("|"), "randomizeChords");
    EXPECT_EQ (settings->getNumWrites(), 1);
    // The broadcaster keeps a plain pointer, and the recorder, declared later than the store, is
    // destroyed before it.
    store.removeActionListener (&recorder);
}

TEST_F (SettingsTest, ChangeIsAnnouncedOnlyToTheStoreItWentThrough)
{
    auto settings = makeSettings (50);
    PropertyStorage first ("Orvelle", *settings);
    PropertyStorage second ("Orvelle", *settings);
    ActionRecorder firstListener, secondListener;
    first.addActionListener (&firstListener);
    second.addActionListener (&secondListener);

    first.setValue (PropertyStorage::keyboardLegendLockedVisible, true);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! firstListener.messages.isEmpty(); }));
    // The second listener is checked only once the queue has run, as its silence would mean
    // nothing while messages were still waiting.
    orvelle::test::flushMessages();

    EXPECT_EQ (firstListener.messages.joinIntoString ("|"), "keyboardLegendLockedVisible");
    EXPECT_TRUE (secondListener.messages.isEmpty());
    // The value is shared through the settings although the message is not: an object that listens
    // to its own store only must read again to notice the change.
    EXPECT_TRUE (static_cast<bool> (second.getValue (PropertyStorage::keyboardLegendLockedVisible, false)));

    first.removeActionListener (&firstListener);
    second.removeActionListener (&secondListener);
}

TEST_F (SettingsTest, PendingChangesAreWrittenWhenTheSettingsGo)
{
    {
        // With a delay of a minute the timer cannot be what wrote the file, which leaves the
        // destructor. The store is declared after the settings it refers to and therefore goes
        // first.
        auto settings = makeSettings (60000);
        PropertyStorage store ("Orvelle", *settings);
        store.setValue (PropertyStorage::soundDesignEnabled, true);
    }

    EXPECT_EQ (readBack (file)["soundDesignEnabled"], "1");

    auto again = makeSettings();
    PropertyStorage store ("Orvelle", *again);
    EXPECT_TRUE (static_cast<bool> (store.getValue (PropertyStorage::soundDesignEnabled, false)));
}

// Two settings objects on one file stand for two processes sharing the data folder: each has
// its own view and its own lock handle, exactly as separate processes would.
TEST_F (SettingsTest, ProcessesSharingTheFileKeepEachOthersChanges)
{
    auto standalone = makeSettings (0);
    auto plugin = makeSettings (0);
    PropertyStorage a ("Orvelle", *standalone);
    PropertyStorage b ("Orvelle", *plugin);

    a.setValue (PropertyStorage::zoomFactor, 1.5);
    b.setValue (PropertyStorage::chordPaletteOctave, 5);
    a.setValue (PropertyStorage::helpTipsEnabled, false);

    // No save is called before this read: with a delay of 0 the three changes were written as they
    // were made. The second writer started from an empty view, and still the first one's
    // zoomFactor has survived.
    auto onDisk = readBack (file);
    EXPECT_EQ (onDisk["zoomFactor"], "1.5");
    EXPECT_EQ (onDisk["chordPaletteOctave"], "5");
    EXPECT_EQ (onDisk["helpTipsEnabled"], "0");

    // A key the other process changed, and this one never touched, keeps the other's value.
    b.setValue (PropertyStorage::zoomFactor, 2.0);
    // At this point a still remembers 1.5 for zoomFactor. If it wrote its whole view it would put
    // 1.5 back over the 2.0, so a save may apply only the keys its own object changed.
    a.setValue (PropertyStorage::firstStart, false);
    onDisk = readBack (file);
    EXPECT_EQ (onDisk["zoomFactor"], "2.0");
    EXPECT_EQ (onDisk["firstStart"], "0");

    // The writer takes over what it found on disk.
    EXPECT_DOUBLE_EQ (static_cast<double> (a.getValue (PropertyStorage::zoomFactor)), 2.0);

    // A removal reaches the file without dropping the other's keys.
    a.removeValue (PropertyStorage::helpTipsEnabled);
    ASSERT_TRUE (standalone->saveIfNeeded());
    onDisk = readBack (file);
    EXPECT_FALSE (onDisk.containsKey ("helpTipsEnabled"));
    EXPECT_EQ (onDisk["chordPaletteOctave"], "5");
}

TEST_F (SettingsTest, ConcurrentWritersLoseNothing)
{
    constexpr int keysPerWriter = 40;

    // Runs on both threads at once. Only the file path is shared: each call makes its own settings
    // object, and with it its own lock handle.
    auto writer = [this] (const juce::String& prefix)
    {
        ApplicationSettings settings (file, -1);

        // A save that finds the other writer holding the file's lock for longer than the lock's
        // wait keeps its change and is tried again, as the settings' own retry does; on a busy
        // machine that can happen, so each writer tries until its save lands (bounded).
        for (int i = 0; i < keysPerWriter; ++i)
        {
            settings.setValue (prefix + juce::String (i), i);
            // Each key is saved before the next is set, so there are 40 separate rounds of
            // reading, merging and writing in each thread for the other to collide with.
            EXPECT_TRUE (orvelle::test::pollWithoutMessages ([&] { return settings.save(); })) << prefix << i;
        }
    };

    std::thread first (writer, "first");
    std::thread second (writer, "second");
    // Both threads must have ended before the file is read and before the fixture's folder goes.
    first.join();
    second.join();

    const auto onDisk = readBack (file);

    // All 80 keys must be there. A writer that read the file before taking the lock would drop
    // keys the other had added in between.
    for (int i = 0; i < keysPerWriter; ++i)
    {
        EXPECT_EQ (onDisk["first" + juce::String (i)], juce::String (i));
        EXPECT_EQ (onDisk["second" + juce::String (i)], juce::String (i));
    }
}

TEST_F (SettingsTest, FailedWriteIsLoggedKeptAndRetried)
{
    // The folder of the file is taken by a plain file: nothing can be written there.
    const auto blocked = folder.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("in the way"));
    const auto unwritable = blocked.getChildFile ("Settings.xml");

    // Log lines may come from more than one thread, hence the lock; the test takes it too when it
    // reads the lines.
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (m);
        }

        juce::CriticalSection lock;
        juce::StringArray lines;
    } capture;

    // JUCE does not own the current logger, so the previous one is put back before capture leaves
    // its scope. The settings live in an inner block, which lets their last lines still reach
    // capture.
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&capture);

    {
        ApplicationSettings settings (unwritable, 30);
        settings.setValue ("zoomFactor", 1.1);

        // The first attempt fails after 30 ms, and later attempts follow on their own.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                               { return settings.getNumFailedWrites() >= 2; },
                                               3000));
        // A failed write must not clear the pending change, or the retry would have nothing to
        // write, and the value stays readable in the meantime.
        EXPECT_TRUE (settings.needsToBeSaved());
        EXPECT_EQ (settings.getValue ("zoomFactor"), "1.1");

        // Once the folder can be made, the next attempt succeeds.
        ASSERT_TRUE (blocked.deleteFile());
        // Nothing is set or saved by hand here: removing the obstacle is enough, as the save makes
        // the missing folder itself.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                               { return settings.getNumWrites() == 1; },
                                               5000));
    }

    juce::Logger::setCurrentLogger (previous);

    EXPECT_EQ (readBack (unwritable)["zoomFactor"], "1.1");
    const juce::ScopedLock sl (capture.lock);
    ASSERT_FALSE (capture.lines.isEmpty());
    // The very first line is checked, so the failure is reported at the first attempt and not only
    // after some retries.
    EXPECT_TRUE (capture.lines[0].startsWith ("ApplicationSettings: could not write " + unwritable.getFullPathName()));
}

TEST_F (SettingsTest, AFullDiskFailsTheSaveAndKeepsTheOldFileAndEverySetting)
{
    using orvelle::test::FullDisk;

    // The same settings in a folder with room give the size the new file must have.
    auto saveIn = [] (const juce::File& where, bool withTheLargeValue)
    {
        auto settings = std::make_unique<ApplicationSettings> (where.getChildFile ("Settings.xml"), 60000);
        settings->setValue ("zoomFactor", 1.25);
        settings->setValue ("lastPreset", "Starter/Lead");
        EXPECT_TRUE (settings->save());

        if (withTheLargeValue)
            settings->setValue ("recentFolders", juce::String::repeatedString ("/home/someone/Music/Samples;", 1000));

        return settings;
    };

    const auto roomy = folder.getChildFile ("roomy");
    ASSERT_TRUE (roomy.createDirectory());
    ASSERT_TRUE (saveIn (roomy, true)->save());
    const auto bytesMeant = roomy.getChildFile ("Settings.xml").getSize();
    // The large value alone is 28 characters repeated 1000 times, so a size below 20000 would mean
    // it never reached the file and the disk limits below would test nothing.
    ASSERT_GT (bytesMeant, 20000);

    for (const auto kind : { FullDisk::shortWrite, FullDisk::fileSizeLimit })
    {
        SCOPED_TRACE (orvelle::test::describe (kind));
        const auto full = folder.getChildFile (juce::String ("full-") + juce::String ((int) kind));
        ASSERT_TRUE (full.createDirectory());
        auto settings = saveIn (full, true);
        // Taken after the small save and before the failing one, so it records the old file that
        // must survive.
        const auto before = orvelle::test::snapshotBelow (full);

        EXPECT_FALSE (orvelle::test::saveOnFullDisk (kind, bytesMeant, [&] { return settings->save(); }));
        // The comparison covers the whole folder: the old file must be untouched, and a
        // half-written temporary file must not be left beside it.
        EXPECT_TRUE (orvelle::test::snapshotBelow (full) == before) << orvelle::test::namesIn (orvelle::test::snapshotBelow (full));
        EXPECT_EQ (readBack (full.getChildFile ("Settings.xml"))["zoomFactor"], "1.25");
        EXPECT_TRUE (settings->needsToBeSaved());
        EXPECT_EQ (settings->getNumFailedWrites(), 1);

        // With room again the change is written.
        EXPECT_TRUE (settings->save());
        // Equal to the size reached in the roomy folder, so the retry wrote the complete text and
        // not what was left of the failed one.
        EXPECT_EQ (full.getChildFile ("Settings.xml").getSize(), bytesMeant);
    }
}

TEST_F (SettingsTest, OneInstancePerProcessInTheDataFolder)
{
    auto* settings = ApplicationSettings::getInstance();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (ApplicationSettings::getInstance(), settings);
    EXPECT_EQ (settings->getFile(), orvelle::test::testDataFolder().getChildFile ("Settings.xml"));

    // Without a settings argument a store uses the process-wide instance, which is why the second
    // one sees the first one's value at once.
    PropertyStorage first ("Orvelle");
    PropertyStorage second ("Orvelle");
    first.setValue (PropertyStorage::randomizeSounds, false);
    EXPECT_FALSE (static_cast<bool> (second.getValue (PropertyStorage::randomizeSounds, true)));
    // The instance and its file are not this fixture's, so the key is removed lest it reach
    // another test in the same process.
    first.removeValue (PropertyStorage::randomizeSounds);
}

/** Every file below a folder with its size and time, to see whether anything was written. The
    desktop's own caches are left out: reading the display's density makes the platform's
    settings service create ~/.cache/dconf, which is none of this program's doing. */
juce::StringArray snapshot (const juce::File& root)
{
    juce::StringArray entries;
    const auto desktopCaches = root.getChildFile (".cache");

    // The modification time is part of each entry, so a file rewritten with the same size still
    // shows up as a change.
    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        if (f != desktopCaches && ! f.isAChildOf (desktopCaches))
            entries.add (f.getFullPathName() + " " + juce::String (f.getSize()) + " " + juce::String (f.getLastModificationTime().toMilliseconds()));

    // A directory is listed in no fixed order, and the arrays are compared entry by entry; without
    // sorting, two equal folders could differ.
    entries.sort (false);
    return entries;
}

TEST (DataFolder, NothingIsWrittenOutsideIt)
{
    const auto home = juce::File (juce::String::fromUTF8 (std::getenv ("HOME")));
    const auto xdg = juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME")));
    const auto data = orvelle::test::testDataFolder();
    // If the data folder lay below either of them, its own legitimate writes would appear in the
    // snapshots and fail the comparison.
    ASSERT_FALSE (data.isAChildOf (home));
    ASSERT_FALSE (data.isAChildOf (xdg));

    const auto homeBefore = snapshot (home), xdgBefore = snapshot (xdg);

    // From here to the second snapshots, the parts that touch the disk are used in turn: the
    // library folders, the log and the settings.
    auto* files = brc::FileManager::getInstance();
    files->getChordsFolder();
    files->getInstrumentsFolder();
    files->getSamplesFolder();

    auto* logger = brc::GlobalLogger::getInstance();
    ASSERT_NE (logger, nullptr);
    logger->logMessage ("a line for the data folder's log");

    brc::PropertyStorage store ("Orvelle");
    store.setValue (PropertyStorage::firstStart, false);
    // Saved by hand, because a write left to the timer would come after the snapshots had been
    // compared.
    ASSERT_TRUE (ApplicationSettings::getInstance()->save());

    EXPECT_TRUE (data.getChildFile ("Settings.xml").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("LogFile.xml").existsAsFile());
    EXPECT_EQ (snapshot (home), homeBefore);
    EXPECT_EQ (snapshot (xdg), xdgBefore);

    store.removeValue (PropertyStorage::firstStart);
}
//==============================================================================
struct WaitCase
{
    const char* label;
    juce::uint32 start, now, timeout;
    bool timedOut;
};

void PrintTo (const WaitCase& c, std::ostream* os) { *os << c.label; }

class ProcessLockWait : public testing::TestWithParam<WaitCase> {};

// A deadline of start + timeout wraps round near the counter's end: compared with the clock it
// ends the wait at once (or, compared the other way, never).
TEST_P (ProcessLockWait, ElapsedTimeIsMeasuredAcrossTheCountersWrap)
{
    const auto& c = GetParam();
    EXPECT_EQ (brc::CrossProcessLock::hasTimedOut (c.start, c.now, c.timeout), c.timedOut);
}

// Elapsed time is now minus start in unsigned arithmetic, which stays right across the wrap: 0x2e8
// minus 0xffffff00 is 0x3e8, or 1000, exactly the timeout and therefore over, while 0x100 gives
// only 512. Reaching the timeout counts as over, so a timeout of 0 is over at once and allows a
// single attempt.
INSTANTIATE_TEST_SUITE_P (Clock, ProcessLockWait,
                          testing::Values (
                              WaitCase{ "justStarted", 1000, 1000, 100, false },
                              WaitCase{ "notYet", 1000, 1099, 100, false },
                              WaitCase{ "exactlyOver", 1000, 1100, 100, true },
                              WaitCase{ "tryOnce", 1000, 1000, 0, true },
                              WaitCase{ "beforeTheWrap", 0xffffff00u, 0xffffff10u, 1000, false },
                              WaitCase{ "deadlineBeyondTheWrap", 0xffffff00u, 0xffffffffu, 1000, false },
                              WaitCase{ "clockPastTheWrap", 0xffffff00u, 0x00000100u, 1000, false },
                              WaitCase{ "overAcrossTheWrap", 0xffffff00u, 0x000002e8u, 1000, true },
                              WaitCase{ "longOverAcrossTheWrap", 0xfffffff0u, 0x00100000u, 1000, true }),
                          [] (const auto& p) { return std::string (p.param.label); });

TEST_F (SettingsTest, TwoLocksOnOneFileExcludeEachOtherForTheirTimeOut)
{
    // Two objects on one path behave like two processes, so the exclusion can be shown without
    // starting another program.
    brc::CrossProcessLock first (folder.getChildFile ("x.lock")), second (folder.getChildFile ("x.lock"));
    ASSERT_TRUE (first.lockExclusive (0));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    // Even a shared request has to wait for an exclusive holder, and it gives up after its 60 ms
    // instead of failing at once.
    EXPECT_FALSE (second.lockShared (60));
    // The bound is a little below 60 because the wait and this measurement may use clocks of
    // different resolution.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - before, 55.0);

    first.unlock();
    // A timeout of 0 still makes one attempt, which succeeds now that the lock is free.
    EXPECT_TRUE (second.lockShared (0));
}
} // namespace
