// A whole session of the built standalone as a person goes through it, with real X input
// (xdotool) on the test process's own X server: a fresh data folder holding the factory content,
// the intro guide closed, a preset loaded in the preset browser, a MIDI file's chords found on the
// Lab page and added as the palette, a chord from the computer keyboard and one from a palette
// key with the mouse, the arpeggiator from its black key, a reverb on the master chain with its
// send turned up, the preset saved, the app quit and started again.
//
// Each step checks what a person sees (the screen, grabbed from the X server, at chosen places;
// the help bar's sentence; which windows and panels show) and hears (the app's output, written by
// its test sink to a file while it plays, measured against closed forms: levels, the partials of
// the chord's notes, note onsets, the reverb's tail). The app answers "where is what" through its
// test hooks (a layout of its showing components), so the clicks land where the components are
// today. The one step that is not real input is the MIDI file's drop: X drag and drop cannot be
// driven by xdotool, so the hooks deliver it to the window's own drop entry at a screen point.
#include "standalone/StandaloneTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

namespace
{
using namespace standalonetest;

/** The ceiling of the session's waits. The whole app runs beside the test on a machine that may
    be loaded on every core, and its first minutes do the most work (the factory content, the
    browser's rows and pictures, the Lab's run), so its waits get a longer ceiling than a unit
    test's; it is never reached when things work. */
constexpr int sessionCeilingMilliseconds = 120000;

bool waitUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = sessionCeilingMilliseconds)
{
    return orvelle::test::pumpUntil (predicate, timeoutMilliseconds);
}

constexpr double sampleRate = 48000.0;

/** One showing component, as the app's layout describes it. */
struct Node
{
    int depth = 0;
    juce::String className, name, id, text;
    juce::Rectangle<int> bounds;
    float alpha = 1.0f;  // with its parents'
    bool moving = false; // it or a parent is being faded or slid

    /** Fully shown and still: what a click can count on. */
    bool ready() const { return alpha >= 0.999f && ! moving; }

    juce::Point<int> centre() const { return bounds.getCentre(); }
};

using Layout = std::vector<Node>;
using Match = std::function<bool (const Node&)>;

Match ofClass (const juce::String& className)
{
    return [className] (const Node& n) { return n.className == className; };
}

Match ofClassWithText (const juce::String& className, const juce::String& text)
{
    return [className, text] (const Node& n) { return n.className == className && n.text == text; };
}

Match named (const juce::String& name)
{
    return [name] (const Node& n) { return n.name == name; };
}

/** The frequency content of a mono signal at one frequency (Goertzel), as an amplitude. */
double amplitudeAt (const std::vector<float>& x, double frequency)
{
    if (x.empty())
        return 0.0;

    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double re = 0.0, im = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        // A Hann window keeps a strong partial from leaking into its neighbours' bins.
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) x.size());
        re += window * x[i] * std::cos (w * (double) i);
        im -= window * x[i] * std::sin (w * (double) i);
    }

    return 4.0 * std::sqrt (re * re + im * im) / (double) x.size();
}

double rms (const std::vector<float>& x)
{
    if (x.empty())
        return 0.0;

    double sum = 0.0;
    for (auto v : x)
        sum += (double) v * v;
    return std::sqrt (sum / (double) x.size());
}

/** Rising edges of the level in 10 ms windows: windows louder than 1.6 times the one before and
    above the floor, at least 60 ms apart. */
int countOnsets (const std::vector<float>& x, double floor)
{
    const size_t window = 480;
    double previous = 0.0;
    int onsets = 0;
    size_t lastOnset = 0;

    for (size_t start = 0; start + window <= x.size(); start += window)
    {
        const std::vector<float> part (x.begin() + (long) start, x.begin() + (long) (start + window));
        const auto level = rms (part);

        if (level > floor && level > 1.6 * previous && (onsets == 0 || start - lastOnset >= 6 * window))
        {
            ++onsets;
            lastOnset = start;
        }

        previous = level;
    }

    return onsets;
}

/** How far apart two images of one size are: the mean absolute difference of their channels. */
double imageDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.isNull())
        return 0.0;

    double sum = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                 + std::abs (p.getBlue() - q.getBlue());
        }

    return sum / (3.0 * a.getWidth() * a.getHeight());
}

//==============================================================================
/** The running app, seen and driven as a person would, plus the hooks' folder. */
class Session
{
public:
    explicit Session (const juce::File& homeFolder)
        : home (homeFolder), hooks (homeFolder.getChildFile ("hooks")), app (homeFolder)
    {
    }

    juce::File getDataFolder() const { return home.getChildFile ("data"); }

    bool start()
    {
        ::setenv ("ORVELLE_TEST_HOOKS", hooks.getFullPathName().toRawUTF8(), 1);

        if (! app.start())
            return false;

        window = app.waitForWindow ("Orvelle", sessionCeilingMilliseconds);

        // The editor is built and the audio runs once the layout holds the top bar and the
        // sink's file grows.
        return window != 0 && waitFor (ofClass ("brc::TopBar"), 20000).has_value()
            && waitUntil ([this] { return framesNow() > 4800; });
    }

    /** Closes the window as a window manager's close button does; the exit code. */
    int quit()
    {
        return app.closeWindowAndWaitForExit ("Orvelle", sessionCeilingMilliseconds);
    }

    juce::String output() const { return app.readOutput(); }

    //==========================================================================
    Layout layout()
    {
        const auto answer = hooks.getChildFile ("layout.txt");
        answer.deleteFile();
        hooks.getChildFile ("layout.request").create();

        if (! waitUntil ([&] { return answer.existsAsFile(); }))
            return {};

        Layout nodes;
        juce::StringArray lines;
        lines.addLines (answer.loadFileAsString());

        for (const auto& line : lines)
        {
            juce::StringArray f;
            f.addTokens (line, "\t", {});

            if (f.size() < 5)
                continue;

            juce::StringArray r;
            r.addTokens (f[4], " ", {});
            Node node;
            node.depth = f[0].getIntValue();
            node.className = f[1];
            node.name = f[2];
            node.id = f[3];
            node.text = f[5];
            node.bounds = { r[0].getIntValue(), r[1].getIntValue(), r[2].getIntValue(), r[3].getIntValue() };

            if (f.size() > 6)
            {
                juce::StringArray state;
                state.addTokens (f[6], " ", {});
                node.alpha = state[0].getFloatValue();
                node.moving = state[1].getIntValue() != 0;
            }

            nodes.push_back (node);
        }

        return nodes;
    }

    static std::vector<Node> findAll (const Layout& nodes, const Match& match)
    {
        std::vector<Node> found;
        for (const auto& n : nodes)
            if (match (n))
                found.push_back (n);
        return found;
    }

    /** The components inside the first component that matches parent, in layout order. */
    static std::vector<Node> inside (const Layout& nodes, const Match& parent)
    {
        std::vector<Node> found;

        for (size_t i = 0; i < nodes.size(); ++i)
        {
            if (! parent (nodes[i]))
                continue;

            for (size_t j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
                found.push_back (nodes[j]);

            break;
        }

        return found;
    }

    std::optional<Node> find (const Match& match)
    {
        const auto nodes = layout();
        for (const auto& n : nodes)
            if (match (n))
                return n;
        return std::nullopt;
    }

    /** Waits until the component shows, fully opaque and with no fade or slide on it or its
        parents, and stands still: the same bounds in two layouts one after the other (each
        layout is a round trip through the app's message loop). */
    std::optional<Node> waitFor (const Match& match, int timeoutMs = sessionCeilingMilliseconds)
    {
        std::optional<Node> previous, found;

        waitUntil ([&]
        {
            const auto now = find (match);

            if (now.has_value() && now->ready() && previous.has_value() && now->bounds == previous->bounds)
                found = now;

            previous = now;
            return found.has_value();
        }, timeoutMs);

        return found;
    }

    /** Waits for an item of an open popup menu, and then until the menu takes clicks: a menu
        ignores a release in its first quarter second (the release of the click that opened it),
        counted from when its window was made, which is before the item was first seen here. */
    std::optional<Node> waitForMenuItem (const juce::String& text)
    {
        auto item = waitFor (ofClassWithText ("juce::PopupMenu::HelperClasses::ItemComponent", text));
        const auto seen = juce::Time::getMillisecondCounter();
        waitUntil ([seen] { return juce::Time::getMillisecondCounter() > seen + 300; });
        return item;
    }

    bool waitForGone (const Match& match)
    {
        return waitUntil ([&] { return ! find (match).has_value(); });
    }

    /** Clicks at the point until the condition holds: a click whose effect does not come within
        30 s is said on the output and made again (at most three times), so a pointer event lost
        on a busy display shows in the run without failing it; the condition's last answer. */
    bool clickUntil (juce::Point<int> p, const std::function<bool()>& done, const juce::String& what)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (! click (p))
                return false;

            if (waitUntil (done, 30000))
                return true;

            std::cout << "session: a click for " << what << " had no effect (" << describe (what.replaceCharacter (' ', '-')) << ")" << std::endl;
        }

        return done();
    }

    /** What the app shows now, for a failure's message: the preset button's text, the top-level
        windows and dialogs, and a screenshot saved as "session-failed-<step>". */
    juce::String describe (const juce::String& step)
    {
        const auto nodes = layout();
        juce::StringArray parts;

        for (const auto& n : nodes)
            if (n.depth == 0 || n.className == "brc::PresetButton" || n.name.endsWith ("Dialog"))
                parts.add (n.className + (n.name.isNotEmpty() ? " '" + n.name + "'" : juce::String())
                           + (n.text.isNotEmpty() ? " \"" + n.text + "\"" : juce::String())
                           + (n.ready() ? "" : " (fading)"));

        saveScreenshot (see (windowArea()), "session-failed-" + step);
        return "shown: " + parts.joinIntoString ("; ") + "; screenshot session-failed-" + step;
    }

    /** The screen inside the area once the app has drawn all it is going to (a hover's glow or
        a fade has ended): two grabs with two layout round trips between them are the same. */
    juce::Image settledLook (juce::Rectangle<int> area)
    {
        juce::Image settled;

        waitUntil ([&]
        {
            const auto first = see (area);
            layout();
            layout();
            const auto second = see (area);

            if (imageDifference (first, second) > 0.0 || first.isNull())
                return false;

            settled = second;
            return true;
        });

        return settled;
    }

    //==========================================================================
    static bool moveTo (juce::Point<int> p)
    {
        return runXdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    }

    static bool click (juce::Point<int> p, int count = 1)
    {
        juce::StringArray args { "mousemove", juce::String (p.x), juce::String (p.y), "click" };
        if (count > 1)
            args.addArray ({ "--repeat", juce::String (count), "--delay", "80" });
        args.add ("1");
        return runXdotool (args);
    }

    bool focus() { return runXdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) window) }); }

    /** The sentence the help bar shows now (empty when none). */
    juce::String helpSentence()
    {
        const auto nodes = layout();

        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].className == "brc::HelpComponent")
                for (size_t j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
                    if (nodes[j].className == "juce::Label")
                        return nodes[j].text;

        return {};
    }

    /** Whether the help bar comes to show the sentence while the pointer rests on the point. */
    bool helpShows (juce::Point<int> p, const juce::String& sentence)
    {
        moveTo (p);

        if (waitUntil ([&] { return helpSentence() == sentence; }, 20000))
            return true;

        // Seen a few times in long loaded runs, right after the intro guide closed: the pointer
        // that jumped onto the control brought no sentence. A person moves the pointer off and
        // back on; so does the session, and says so, so that the miss stays visible in the log.
        std::cout << "session: the help bar showed \"" << helpSentence() << "\" instead of \"" << sentence
                  << "\"; the pointer leaves the window and comes back" << std::endl;
        moveTo (windowArea().getTopLeft() - juce::Point<int> (4, 4));
        layout();
        moveTo (p);
        return waitUntil ([&] { return helpSentence() == sentence; });
    }

    /** The help bar's sentence for the point: the pointer is moved there, and the app shows a
        control's sentence as the pointer enters it, in the handling of the motion event. That
        event is queued for the app before xdotool returns, so the app has handled it by the
        second layout round trip after the move (the first may be answered in the same turn of
        its loop). */
    juce::String helpAt (juce::Point<int> p)
    {
        const auto before = helpSentence();
        moveTo (p);
        juce::String now;

        // At least the second round trip; then as soon as the sentence is a new one (a control
        // with the sentence shown before keeps it, and is read at the ceiling).
        layout();
        waitUntil ([&] { now = helpSentence(); return now.isNotEmpty() && now != before; });
        return now;
    }

    //==========================================================================
    /** Frames the sink has written so far. */
    juce::int64 framesNow() const { return hooks.getChildFile ("output.f32").getSize() / 8; }

    /** The output between two frame positions, as the mean of the two channels. */
    std::vector<float> heard (juce::int64 from, juce::int64 to) const
    {
        std::vector<float> mono;
        juce::FileInputStream in (hooks.getChildFile ("output.f32"));

        if (! in.openedOk() || to <= from || ! in.setPosition (from * 8))
            return mono;

        std::vector<float> interleaved ((size_t) (to - from) * 2);
        const auto read = in.read (interleaved.data(), (int) (interleaved.size() * sizeof (float)));
        const auto frames = (size_t) juce::jmax (0, read) / 8;
        mono.resize (frames);

        for (size_t i = 0; i < frames; ++i)
            mono[i] = 0.5f * (interleaved[2 * i] + interleaved[2 * i + 1]);

        return mono;
    }

    /** Waits (pumping) until the sink has written this many more frames. */
    void listen (double seconds)
    {
        const auto until = framesNow() + (juce::int64) (seconds * sampleRate);
        waitUntil ([&] { return framesNow() >= until; },
                                  juce::jmax (sessionCeilingMilliseconds, (int) (seconds * 4000)));
    }

    //==========================================================================
    static juce::Image see (juce::Rectangle<int> area) { return XTestDisplay::get().grabScreen (area); }

    juce::Rectangle<int> windowArea() const { return XTestDisplay::get().getWindowScreenBounds (window); }

    juce::File home, hooks;
    LaunchedStandalone app;
    unsigned long window = 0;
};

/** Writes a type-1 MIDI file of four whole-note triads (C, F, G, A minor) at 480 ticks a
    quarter. */
/** Four chords of two seconds each at 120 bpm: C, F, G, Am around middle C (palette keys, for the
    Lab's detection) or, for the offline replay, C, F, G, C two octaves up, above the palette
    keys (notes 48 to 83), so the preset's own notes sound rather than its palette's chords. */
juce::File writeChordsMidi (const juce::File& folder, bool abovePaletteKeys = false)
{
    juce::MidiMessageSequence track;
    const int low[4][3] = { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 57, 60, 64 } };
    const int high[4][3] = { { 84, 88, 91 }, { 89, 93, 96 }, { 91, 95, 98 }, { 84, 88, 91 } };
    const auto& chords = abovePaletteKeys ? high : low;

    for (int c = 0; c < 4; ++c)
        for (auto note : chords[c])
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), c * 1920.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note), c * 1920.0 + 1900.0);
        }

    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);

    const auto out = folder.getChildFile (abovePaletteKeys ? "four high chords.mid" : "four chords.mid");
    juce::FileOutputStream stream (out);
    stream.setPosition (0);
    stream.truncate();
    file.writeTo (stream, 1);
    return out;
}

/** The factory content as a first start installs it (the generator's --install does the same
    pass), so the session begins with the packs a new user sees. */
bool installFactoryContent (const juce::File& dataFolder, const juce::File& scratch)
{
    scratch.getChildFile ("staging").createDirectory();
    juce::ChildProcess generator;

    bool started = false;
    {
        orvelle::test::ScopedEnvironment environment;
        environment.set ("ORVELLE_DATA_DIR", scratch.getChildFile ("staging").getFullPathName());
        started = generator.start (juce::StringArray { ORVELLE_FACTORY_CONTENT_PATH, "--install", dataFolder.getFullPathName() });
    }

    return started && generator.waitForProcessToFinish (60000) && generator.getExitCode() == 0
        && dataFolder.getChildFile ("Presets/Orvelle Starter/Glass Keys.preset").existsAsFile();
}

/** Renders the MIDI file with the preset through the offline renderer (two seconds of tail);
    the output as the mean of its channels, empty on failure. */
std::vector<float> renderOffline (const juce::File& preset, const juce::File& midi, const juce::File& dataFolder,
                                  const juce::File& out)
{
    juce::ChildProcess renderer;
    const juce::StringArray command { ORVELLE_RENDER_PATH, "--midi", midi.getFullPathName(), "--out", out.getFullPathName(),
                                      "--rate", "48000", "--tail", "2.0", "--preset", preset.getFullPathName(),
                                      "--data-dir", dataFolder.getFullPathName() };

    if (! renderer.start (command) || ! renderer.waitForProcessToFinish (60000) || renderer.getExitCode() != 0)
    {
        ADD_FAILURE() << "the renderer failed: " << renderer.readAllProcessOutput();
        return {};
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (out), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    std::vector<float> mono ((size_t) buffer.getNumSamples());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        mono[(size_t) i] = 0.5f * (buffer.getSample (0, i) + buffer.getSample (buffer.getNumChannels() - 1, i));

    return mono;
}

//==============================================================================
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display";
        home = orvelle::test::makeFreshFolder ("session-home");
        ASSERT_TRUE (installFactoryContent (home.getChildFile ("data"), home));
    }

    /** The window as the screen shows it, and a half-size copy (the README's pictures come
        from these). */
    void screenshot (Session& s, const juce::String& name)
    {
        const auto image = Session::see (s.windowArea());
        saveScreenshot (image, "session-" + name);
        saveScreenshot (image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality),
                        "session-small-" + name);
    }

    juce::File home;
};

TEST_F (EndToEnd, APersonsSessionFromFreshDataToARestartedApp)
{
    Session s (home);
    ASSERT_TRUE (s.start()) << s.output();
    screenshot (s, "01-start");

    //==========================================================================
    // First start: the intro guide shows over the editor; its close button takes it away.
    {
        SCOPED_TRACE ("intro guide");
        const auto close = s.waitFor ([] (const Node& n) { return n.name == "close" && n.className == "brc::RoundedButton"; });
        ASSERT_TRUE (close.has_value()) << "the first start shows the intro guide";
        ASSERT_TRUE (Session::click (close->centre()));
        EXPECT_TRUE (s.waitForGone (named ("IntroSlideshow")));
    }

    // Before anything plays the output is silent.
    {
        const auto from = s.framesNow();
        s.listen (0.3);
        EXPECT_LT (rms (s.heard (from, s.framesNow())), 1.0e-4);
    }

    //==========================================================================
    // The preset browser: the preset button opens it, a click on a row loads that preset, a
    // double click closes the browser.
    {
        SCOPED_TRACE ("preset browser");
        const auto button = s.waitFor (ofClass ("brc::PresetButton"));
        ASSERT_TRUE (button.has_value());
        const auto shownBefore = button->text;
        EXPECT_FALSE (shownBefore.isEmpty());
        EXPECT_TRUE (s.helpShows (button->centre(), "Open the preset browser")) << "the help bar shows \"" << s.helpSentence() << "\"";
        ASSERT_TRUE (Session::click (button->centre()));

        ASSERT_TRUE (s.waitFor (named ("PresetBrowserDialog")).has_value());

        // The list opens on the starter pack's first presets (the list fills and sorts as the
        // presets are read, so the rows are looked for until they are there).
        const char* const starter[] = { "Airy Octaves", "Crystal Bells", "Glass Keys" };
        Layout nodes;
        juce::StringArray rows;
        waitUntil ([&]
        {
            nodes = s.layout();
            rows.clear();
            for (const auto& n : Session::findAll (nodes, ofClass ("brc::PresetListBoxComponent")))
                rows.add (n.text);
            return std::all_of (std::begin (starter), std::end (starter), [&] (const char* name) { return rows.contains (name); });
        });
        for (auto* name : starter)
            EXPECT_TRUE (rows.contains (name)) << name << " in " << rows.joinIntoString (", ");
        EXPECT_FALSE (Session::findAll (nodes, ofClassWithText ("juce::Label", "Your Packs")).empty());
        EXPECT_FALSE (Session::findAll (nodes, ofClassWithText ("juce::Label", "Orvelle Starter")).empty());

        // The three factory packs are listed.
        for (auto* pack : { "Studio Instruments", "Textures After Dark" })
            EXPECT_FALSE (Session::findAll (nodes, ofClassWithText ("juce::Label", pack)).empty()) << pack;

        // The row where it stands once the list is whole.
        const auto glassRow = s.waitFor (ofClassWithText ("brc::PresetListBoxComponent", "Glass Keys"));
        ASSERT_TRUE (glassRow.has_value());
        const std::vector<Node> glass { *glassRow };
        // The row's name, away from its play and favourite buttons.
        const juce::Point<int> onName { glass[0].bounds.getX() + glass[0].bounds.getWidth() / 4, glass[0].bounds.getCentreY() };
        // The row's look with the pointer resting on it, before and after the click: its hover
        // glow is in both, so what differs is the mark of the loaded preset.
        ASSERT_TRUE (Session::moveTo (onName));
        const auto rowBefore = s.settledLook (glass[0].bounds);
        ASSERT_TRUE (Session::click (onName));
        EXPECT_TRUE (waitUntil ([&] { return s.find (ofClassWithText ("brc::PresetButton", "Glass Keys")).has_value(); }))
            << "the preset button names the loaded preset, not " << (s.find (ofClass ("brc::PresetButton")) ? s.find (ofClass ("brc::PresetButton"))->text : juce::String());
        EXPECT_GT (imageDifference (rowBefore, s.settledLook (glass[0].bounds)), 1.0) << "the loaded row is marked";
        screenshot (s, "02-browser");

        // The preset button's arrows step through the list with the browser left open, and say
        // so in the help bar; the one on the right is "next".
        {
            const auto presetButton = s.waitFor (ofClass ("brc::PresetButton"));
            ASSERT_TRUE (presetButton.has_value());
            // Its small buttons from left to right: the star, "...", previous, next.
            std::vector<Node> small;

            for (const auto& n : Session::findAll (s.layout(), ofClass ("brc::RoundedButton")))
                if (presetButton->bounds.contains (n.bounds))
                    small.push_back (n);

            std::sort (small.begin(), small.end(), [] (const Node& a, const Node& b) { return a.bounds.getX() < b.bounds.getX(); });
            ASSERT_EQ (small.size(), 4u);
            const std::optional<Node> previous = small[2], next = small[3];
            ASSERT_TRUE (next && previous && next->bounds != previous->bounds);
            EXPECT_TRUE (s.helpShows (next->centre(), "Load the next preset"));
            EXPECT_TRUE (s.clickUntil (next->centre(), [&] { return s.find (ofClassWithText ("brc::PresetButton", "Glass Keys")) == std::nullopt
                                                                   && s.find (ofClass ("brc::PresetButton")).has_value(); }, "the next arrow"))
                << "the next arrow loads the next preset";
            EXPECT_TRUE (s.find (named ("PresetBrowserDialog")).has_value()) << "the browser stays open";
            EXPECT_TRUE (s.helpShows (previous->centre(), "Load the previous preset"));

            // Glass Keys again, from its row. The row is looked up anew before each click (the
            // list may have moved with the load); a click that did not land is said and tried
            // again, so the run shows it without failing on one lost pointer event.
            bool glassAgain = false;

            for (int attempt = 0; attempt < 3 && ! glassAgain; ++attempt)
            {
                const auto again = s.waitFor (ofClassWithText ("brc::PresetListBoxComponent", "Glass Keys"));
                ASSERT_TRUE (again.has_value()) << s.describe ("browser-row");
                ASSERT_TRUE (Session::click ({ again->bounds.getX() + again->bounds.getWidth() / 4, again->bounds.getCentreY() }));
                glassAgain = waitUntil ([&] { return s.find (ofClassWithText ("brc::PresetButton", "Glass Keys")).has_value(); }, 30000);

                if (! glassAgain)
                    std::cout << "session: the click on the Glass Keys row did not load it (" << s.describe ("browser-row-click") << ")" << std::endl;
            }

            EXPECT_TRUE (glassAgain) << "a click on the row loads its preset";
        }

        ASSERT_TRUE (Session::click (onName, 2));
        EXPECT_TRUE (s.waitForGone (named ("PresetBrowserDialog")));

        // Opened again once the closing fades have ended, Escape closes it.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
        {
            const auto now = s.layout();
            return ! now.empty() && std::none_of (now.begin(), now.end(), [] (const Node& n) { return n.moving; });
        }));
        ASSERT_TRUE (s.clickUntil (button->centre(), [&] { return s.find (named ("PresetBrowserDialog")).has_value(); }, "the browser again"));
        ASSERT_TRUE (s.waitFor (named ("PresetBrowserDialog")).has_value()) << s.describe ("browser-reopen");
        EXPECT_TRUE (s.focus());
        // The list takes the focus a moment after the browser shows; until then the key is
        // another component's, so it is pressed again until the browser has gone.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
        {
            runXdotool ({ "key", "Escape" });
            return ! s.find (named ("PresetBrowserDialog")).has_value();
        })) << "Escape closes the browser";
    }

    //==========================================================================
    // A chord from the computer keyboard: the key's note in the palette octave plays the chord
    // of that palette slot ("s" is C, the first; "d" is D, the second).
    auto playComputerChord = [&s] (double holdSeconds, double tailSeconds, const char* key = "s")
    {
        EXPECT_TRUE (s.focus());
        const auto from = s.framesNow();
        EXPECT_TRUE (runXdotool ({ "keydown", key }));
        const auto pressed = s.framesNow();
        s.listen (holdSeconds);
        EXPECT_TRUE (runXdotool ({ "keyup", key }));
        const auto released = s.framesNow();
        s.listen (tailSeconds);
        return std::make_tuple (from, pressed, released, s.framesNow());
    };

    // The level of a pitch class in a held chord: the partial and the octaves either side.
    auto classLevelIn = [] (const std::vector<float>& x, double hz)
    {
        return amplitudeAt (x, hz) + amplitudeAt (x, 2 * hz) + amplitudeAt (x, hz / 2);
    };

    constexpr double noteC = 261.63, noteD = 293.66, noteE = 329.63, noteF = 349.23, noteA = 440.0;

    // A chord played is F major when F, A and C sound, and D does not.
    auto isFMajor = [&classLevelIn] (const std::vector<float>& x)
    {
        const auto d = classLevelIn (x, noteD);
        return classLevelIn (x, noteC) > 3.0 * juce::jmax (d, classLevelIn (x, noteE))
            && classLevelIn (x, noteF) > 3.0 * d && classLevelIn (x, noteA) > 3.0 * d;
    };

    // What the second chord key plays, past its attack: its first 0.3 s.
    auto secondKeyChord = [&]
    {
        const auto [from, pressed, released, end] = playComputerChord (1.0, 1.0, "d");
        juce::ignoreUnused (from, end);
        const auto held = s.heard (pressed, released);
        return held.size() > 16800 ? std::vector<float> (held.begin() + 2400, held.begin() + 16800) : std::vector<float>();
    };

    // Before the Lab the second key does not play F major (the fresh data folder's palette).
    std::vector<float> secondBefore;
    {
        SCOPED_TRACE ("second chord before the lab");
        secondBefore = secondKeyChord();
        EXPECT_FALSE (isFMajor (secondBefore));
    }

    //==========================================================================
    // A MIDI file dropped on the Lab page of the sound-design page: its chords are found and
    // shown by name, and "Add Chords" makes them the palette, so the chord keys play them.
    {
        SCOPED_TRACE ("lab");
        const auto sound = s.waitFor (named ("Sound Design"));
        ASSERT_TRUE (sound.has_value());
        ASSERT_TRUE (Session::click (sound->centre()));
        ASSERT_TRUE (s.waitFor (ofClass ("brc::EnginesTab")).has_value()) << "the sound-design page opens on its \"Sound\" tab";
        screenshot (s, "02b-sound");
        const auto labTab = s.waitFor (ofClassWithText ("brc::SoundPanelTabContainer::SoundPanelTabButton", "Lab"));
        ASSERT_TRUE (labTab.has_value());
        ASSERT_TRUE (Session::click (labTab->centre()));
        const auto lab = s.waitFor (ofClass ("brc::LabTab"));
        ASSERT_TRUE (lab.has_value());

        const auto midi = writeChordsMidi (home);
        const auto done = s.hooks.getChildFile ("drop.done");
        done.deleteFile();
        s.hooks.getChildFile ("drop.request")
            .replaceWithText (juce::String (lab->centre().x) + " " + juce::String (lab->centre().y) + "\n" + midi.getFullPathName() + "\n");
        ASSERT_TRUE (waitUntil ([&] { return done.existsAsFile(); }));
        EXPECT_EQ (done.loadFileAsString(), "1") << "the Lab page takes the file";

        ASSERT_TRUE (s.waitFor (ofClassWithText ("juce::Label", "Success !"), 20000).has_value()) << "the chords are found";
        EXPECT_TRUE (s.find (ofClassWithText ("juce::Label", "Here are the chords we found in your file")).has_value());
        const auto found = s.waitFor (ofClass ("brc::LabPreviewKeys"));
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (found->text, "Cmaj Fmaj Gmaj Amin") << "the keys name the file's four chords";
        const auto add = s.waitFor (ofClassWithText ("brc::RoundedButton", "Add Chords"));
        ASSERT_TRUE (add.has_value());
        screenshot (s, "06-lab");
        ASSERT_TRUE (Session::click (add->centre()));

        // The palette written into "My Chords".
        const auto myChords = s.getDataFolder().getChildFile ("Chords/My Chords");
        EXPECT_TRUE (waitUntil ([&] { return myChords.getNumberOfChildFiles (juce::File::findFiles) > 0; }))
            << "the chords are saved as a palette";

        // The Lab says the chords are in.
        EXPECT_TRUE (s.waitFor (ofClassWithText ("juce::Label", "Chords added!")).has_value());

        // The second chord key now plays the file's second chord, F major, as it did not before:
        // the palette that plays is the one found.
        const auto secondAfter = secondKeyChord();
        EXPECT_GT (rms (secondAfter), 1.0e-3) << "the second key sounds";
        EXPECT_TRUE (isFMajor (secondAfter)) << "after \"Add Chords\" the second key plays F major (before: level "
                                              << rms (secondBefore) << ")";

    }


    //==========================================================================
    // A chord from the computer keyboard: "s" is C in the palette octave, so it plays the
    // palette's first chord, C major. Glass Keys is a sine whose level falls to a fifth over
    // 1.2 s: the chord's three pitch classes sound, its neighbours do not, and the level falls
    // while the key is held.

    double dryTail = 0.0;
    {
        SCOPED_TRACE ("computer keyboard");
        const auto [from, pressed, released, end] = playComputerChord (2.0, 1.5);
        juce::ignoreUnused (from);
        const auto held = s.heard (pressed, released);
        ASSERT_GT (held.size(), 48000u);

        const std::vector<float> early (held.begin() + 4800, held.begin() + 19200);
        const std::vector<float> late (held.end() - 14400, held.end());
        EXPECT_GT (rms (early), 1.0e-3) << "the chord sounds";
        EXPECT_LT (rms (late), 0.6 * rms (early)) << "Glass Keys decays while held (the preset is loaded)";

        auto classLevel = [&] (double hz) { return amplitudeAt (early, hz) + amplitudeAt (early, 2 * hz) + amplitudeAt (early, hz / 2); };
        const auto offKey = juce::jmax (classLevel (293.66), classLevel (349.23));
        for (auto hz : { 261.63, 329.63, 392.0 })
            EXPECT_GT (classLevel (hz), 3.0 * offKey) << hz << " Hz: the key plays the palette's C major";

        // The tail after release: what the reverb later lengthens.
        const auto tail = s.heard (released + (juce::int64) (0.6 * sampleRate), end);
        dryTail = rms (tail);
    }

    //==========================================================================
    // A chord from the palette keys with the mouse: the key lights while its chord sounds.
    const auto whiteKeys = Session::findAll (s.layout(), ofClass ("brc::PaletteWhiteKey"));
    ASSERT_EQ (whiteKeys.size(), 7u) << "the seven chord keys of the palette octave";
    const auto firstKey = whiteKeys.front();
    {
        SCOPED_TRACE ("palette key");
        // The key's look with the pointer resting on it (its hover glow), then pressed: what
        // differs is the lit key.
        ASSERT_TRUE (Session::moveTo (firstKey.centre()));
        const auto idle = s.settledLook (firstKey.bounds);
        const auto from = s.framesNow();
        ASSERT_TRUE (runXdotool ({ "mousedown", "1" }));
        s.listen (0.8);
        const auto lit = Session::see (firstKey.bounds);
        const auto to = s.framesNow();
        ASSERT_TRUE (runXdotool ({ "mouseup", "1" }));
        screenshot (s, "03-palette-key");

        const auto held = s.heard (from + 4800, to);
        EXPECT_GT (rms (held), 1.0e-3) << "the key's chord sounds";
        EXPECT_GT (imageDifference (idle, lit), 2.0) << "the sounding key lights";

        // The first chord the Lab found, C major in some voicing: the pitch classes C, E and G
        // (each over three octaves) against D and F. (The preset's palette has C major there
        // too; the second key above shows that the palette changed.)
        auto classLevel = [&] (double hz) { return amplitudeAt (held, hz) + amplitudeAt (held, 2 * hz) + amplitudeAt (held, hz / 2); };
        const auto offKey = juce::jmax (classLevel (293.66), classLevel (349.23));
        for (auto hz : { 261.63, 329.63, 392.0 })
            EXPECT_GT (classLevel (hz), 3.0 * offKey) << hz << " Hz: the first added chord is C major";
        s.listen (1.5);
    }

    //==========================================================================
    // The arpeggiator from its black key (found by the sentence the help bar shows over it):
    // the key lights and latches, and a held chord key then plays its notes one after another.
    {
        SCOPED_TRACE ("arpeggiator");
        std::vector<Node> blackKeys;
        EXPECT_TRUE (waitUntil ([&]
        {
            blackKeys = Session::findAll (s.layout(), ofClass ("brc::PaletteBlackKey"));
            return ! blackKeys.empty() && std::all_of (blackKeys.begin(), blackKeys.end(), [] (const Node& n) { return n.ready(); });
        })) << "the black keys show";
        std::optional<Node> arpKey;
        for (const auto& key : blackKeys)
            if (! arpKey.has_value() && s.helpAt (key.bounds.getCentre().translated (0, 8)) == "Arpeggiates through the notes in the chords")
                arpKey = key;

        ASSERT_TRUE (arpKey.has_value()) << "a black key says it arpeggiates";
        // The key's look without the pointer over it, before and after.
        const auto away = s.windowArea().getCentre();
        ASSERT_TRUE (Session::moveTo (away));
        const auto offLook = s.settledLook (arpKey->bounds);
        ASSERT_TRUE (Session::click (arpKey->bounds.getCentre().translated (0, 8)));
        ASSERT_TRUE (Session::moveTo (away));
        const auto onLook = s.settledLook (arpKey->bounds);
        EXPECT_GT (imageDifference (offLook, onLook), 2.0) << "the latched key lights";

        const auto baseline = [&]
        {
            ASSERT_TRUE (Session::moveTo (firstKey.centre()));
        };
        baseline();
        const auto from = s.framesNow();
        ASSERT_TRUE (runXdotool ({ "mousedown", "1" }));
        s.listen (2.0);
        const auto to = s.framesNow();
        ASSERT_TRUE (runXdotool ({ "mouseup", "1" }));
        const auto held = s.heard (from, to);
        {
            EXPECT_GT (rms (held), 1.0e-3);
            EXPECT_GE (countOnsets (held, 1.0e-3), 3) << "the arpeggiator plays the notes one after another";
        }
        screenshot (s, "04-arpeggiator");

        ASSERT_TRUE (Session::click (arpKey->bounds.getCentre().translated (0, 8)));
        ASSERT_TRUE (Session::moveTo (away));
        const auto litDifference = imageDifference (offLook, onLook);
        EXPECT_TRUE (waitUntil ([&] { return imageDifference (offLook, Session::see (arpKey->bounds)) < 0.3 * litDifference; }))
            << "a second press lets the key go (it looks as before, within a third of the lit change)";
        s.listen (1.5);
    }

    //==========================================================================
    // A reverb on the master chain: the sound-design page, its "Mix" tab, "Add Effect", the
    // "Reverb" item; then its "Engine A" send turned up by a drag. The chord's tail grows.
    {
        SCOPED_TRACE ("master reverb");
        const auto sound = s.waitFor (named ("Sound Design"));
        ASSERT_TRUE (sound.has_value());
        ASSERT_TRUE (Session::click (sound->centre()));
        const auto mixTab = s.waitFor (ofClassWithText ("brc::SoundPanelTabContainer::SoundPanelTabButton", "Mix"));
        ASSERT_TRUE (mixTab.has_value());
        ASSERT_TRUE (Session::click (mixTab->centre()));
        const auto addMenu = s.waitFor (named ("AddFXMenu"));
        ASSERT_TRUE (addMenu.has_value()) << "the master chain's empty slot offers effects";
        ASSERT_TRUE (Session::click (addMenu->centre()));
        const auto reverbItem = s.waitForMenuItem ("Reverb");
        ASSERT_TRUE (reverbItem.has_value()) << "the menu lists the reverb";
        ASSERT_TRUE (Session::click (reverbItem->centre()));

        const auto label = s.waitFor (ofClassWithText ("brc::ModuleLabelButton", "Reverb"));
        ASSERT_TRUE (label.has_value()) << "the slot holds a reverb";
        const auto animation = s.waitFor (ofClass ("brc::ReverbAnimation"));
        ASSERT_TRUE (animation.has_value());
        EXPECT_GT (countDistinctColours (Session::see (animation->bounds)), 8) << "the reverb cube is drawn";

        // The send of engine A: the slider whose help says so, once the slot's controls have
        // faded in.
        std::vector<Node> sliders;
        EXPECT_TRUE (waitUntil ([&]
        {
            sliders.clear();
            for (const auto& slider : Session::findAll (s.layout(), ofClass ("brc::ParamNumberSlider")))
                if (slider.bounds.getY() > animation->bounds.getBottom())
                    sliders.push_back (slider);
            return ! sliders.empty() && std::all_of (sliders.begin(), sliders.end(), [] (const Node& n) { return n.ready(); });
        })) << "the slot's controls show";
        std::optional<Node> send;
        for (const auto& slider : sliders)
            if (slider.bounds.getY() > animation->bounds.getBottom()
                && ! send.has_value() && s.helpAt (slider.centre()) == "How much of Engine A goes into this effect")
                send = slider;
        ASSERT_TRUE (send.has_value()) << "the slot has an Engine A send";

        // Its look with the pointer on it, before the drag and after it (the pointer back there).
        ASSERT_TRUE (Session::moveTo (send->centre()));
        const auto sendBefore = s.settledLook (send->bounds);
        ASSERT_TRUE (runXdotool ({ "mousedown", "1" }));
        for (int step = 1; step <= 10; ++step)
            runXdotool ({ "mousemove", juce::String (send->centre().x), juce::String (send->centre().y - 25 * step) });
        ASSERT_TRUE (runXdotool ({ "mouseup", "1" }));
        ASSERT_TRUE (Session::moveTo (send->centre()));
        EXPECT_GT (imageDifference (sendBefore, s.settledLook (send->bounds)), 1.0) << "the send shows its new value";
        screenshot (s, "05-reverb");

        const auto [from, pressed, released, end] = playComputerChord (2.0, 1.5);
        juce::ignoreUnused (from, pressed);
        const auto wetTail = rms (s.heard (released + (juce::int64) (0.6 * sampleRate), end));
        {
            EXPECT_GT (wetTail, 2.0 * dryTail + 1.0e-5) << "the reverb lengthens the tail (dry " << dryTail << ", wet " << wetTail << ")";
        }
        s.listen (2.0);
    }

    //==========================================================================
    // Save the preset under a new name through the preset button's menu and its dialog.
    const juce::String savedName ("Session Keys");
    {
        SCOPED_TRACE ("save preset");
        const auto nodes = s.layout();
        const auto button = Session::findAll (nodes, ofClass ("brc::PresetButton"));
        ASSERT_FALSE (button.empty());
        // The menu button: the child button right of the name.
        std::optional<Node> menuButton;
        for (const auto& n : Session::findAll (nodes, ofClass ("brc::RoundedButton")))
            if (button[0].bounds.contains (n.bounds) && n.bounds.getX() > button[0].bounds.getCentreX() && ! menuButton.has_value())
                menuButton = n;
        ASSERT_TRUE (menuButton.has_value());
        ASSERT_TRUE (Session::click (menuButton->centre()));
        const auto save = s.waitForMenuItem ("Save Preset");
        ASSERT_TRUE (save.has_value()) << "the menu offers \"Save Preset\"";
        ASSERT_TRUE (Session::click (save->centre()));

        const auto dialog = s.waitFor (named ("SaveAsDialog"));
        ASSERT_TRUE (dialog.has_value()) << "the save dialog opens";
        auto inDialog = [&s]
        {
            return Session::inside (s.layout(), named ("SaveAsDialog"));
        };
        auto describe = [] (const std::vector<Node>& list)
        {
            juce::String text;
            for (const auto& n : list)
                text << n.className << " '" << n.name << "' '" << n.text << "'\n";
            return text;
        };
        const auto before = inDialog();
        const auto nameField = std::find_if (before.begin(), before.end(), [] (const Node& n) { return n.className == "juce::TextEditor"; });
        ASSERT_NE (nameField, before.end()) << "the dialog has a name field:\n" << describe (before);
        ASSERT_TRUE (Session::click (nameField->centre()));
        ASSERT_TRUE (runXdotool ({ "key", "ctrl+a" }));
        ASSERT_TRUE (runXdotool ({ "type", "--delay", "60", savedName }));

        std::vector<Node> after;
        waitUntil ([&]
        {
            after = inDialog();
            return std::any_of (after.begin(), after.end(), [&] (const Node& n) { return n.className == "juce::TextEditor" && n.text == savedName; });
        });
        const auto typed = std::find_if (after.begin(), after.end(), [] (const Node& n) { return n.className == "juce::TextEditor"; });
        ASSERT_NE (typed, after.end());
        EXPECT_EQ (typed->text, savedName) << "the name field shows what was typed";
        const auto saveButton = std::find_if (after.begin(), after.end(), [] (const Node& n) { return n.text == "Save"; });
        ASSERT_NE (saveButton, after.end()) << "the dialog has a \"Save\" button:\n" << describe (after);
        // A fresh data folder has no "My Sounds" pack yet: the dialog offers it, the save makes it.
        const auto packBox = std::find_if (after.begin(), after.end(), [] (const Node& n) { return n.className == "juce::ComboBox"; });
        ASSERT_NE (packBox, after.end()) << describe (after);
        EXPECT_EQ (packBox->text, "My Sounds");
        screenshot (s, "07-save-dialog");
        ASSERT_TRUE (Session::click (saveButton->centre()));

        const auto presets = s.getDataFolder().getChildFile ("Presets");
        auto savedFile = [&]
        {
            const auto found = presets.getChildFile ("My Sounds").findChildFiles (juce::File::findFiles, true, savedName + ".preset");
            return found.isEmpty() ? juce::File() : found.getFirst();
        };
        EXPECT_TRUE (waitUntil ([&] { return savedFile() != juce::File(); }))
            << "the preset file is written";
        EXPECT_TRUE (s.waitForGone (named ("SaveAsDialog")));
        EXPECT_TRUE (waitUntil ([&] { return s.find (ofClassWithText ("brc::PresetButton", savedName)).has_value(); }));
    }

    //==========================================================================
    // Quit and start again: the saved preset is loaded and listed.
    {
        SCOPED_TRACE ("restart");
        EXPECT_EQ (s.quit(), 0) << s.output();
        ASSERT_TRUE (s.start()) << s.output();
        EXPECT_FALSE (s.find (named ("IntroSlideshow")).has_value()) << "the intro guide shows only on the first start";
        EXPECT_TRUE (waitUntil ([&] { return s.find (ofClassWithText ("brc::PresetButton", savedName)).has_value(); }))
            << "the restarted app has the saved preset";

        const auto button = s.waitFor (ofClass ("brc::PresetButton"));
        ASSERT_TRUE (button.has_value());
        ASSERT_TRUE (Session::click (button->centre()));
        ASSERT_TRUE (s.waitFor (named ("PresetBrowserDialog")).has_value());
        EXPECT_TRUE (s.find (ofClassWithText ("brc::PresetListBoxComponent", savedName)).has_value())
            << "the browser lists the saved preset";
        screenshot (s, "08-restarted");
        EXPECT_EQ (s.quit(), 0) << s.output();
    }

    //==========================================================================
    // The session's sound replayed through the offline renderer: four chords above the palette
    // keys (two seconds each at 120 bpm) with the preset loaded at the start and with the saved
    // one. Glass Keys gives the three notes of C major and decays while they are held; the saved
    // preset carries the master reverb, whose tail goes on after the last chord ends.
    {
        SCOPED_TRACE ("offline replay");
        const auto midi = writeChordsMidi (home, true);
        const auto presets = s.getDataFolder().getChildFile ("Presets");
        const auto glass = presets.getChildFile ("Orvelle Starter/Glass Keys.preset");
        const auto savedFiles = presets.findChildFiles (juce::File::findFiles, true, savedName + ".preset");
        ASSERT_FALSE (savedFiles.isEmpty());

        const auto dry = renderOffline (glass, midi, s.getDataFolder(), home.getChildFile ("dry.wav"));
        const auto wet = renderOffline (savedFiles.getFirst(), midi, s.getDataFolder(), home.getChildFile ("wet.wav"));
        ASSERT_GT (dry.size(), (size_t) (9.0 * sampleRate));
        ASSERT_GT (wet.size(), (size_t) (9.0 * sampleRate));

        auto part = [] (const std::vector<float>& x, double from, double to)
        {
            return std::vector<float> (x.begin() + (long) (from * sampleRate), x.begin() + (long) (to * sampleRate));
        };

        const auto first = part (dry, 0.1, 0.6);
        EXPECT_GT (rms (first), 1.0e-3) << "the preset sounds";
        for (auto f : { 1046.50, 1318.51, 1567.98 })
            EXPECT_GT (amplitudeAt (first, f), 8.0 * amplitudeAt (first, 1174.66)) << f << " Hz against D6";
        EXPECT_LT (rms (part (dry, 1.5, 1.9)), 0.6 * rms (first)) << "Glass Keys decays while held";

        // The last chord ends at 7.98 s.
        const auto renderedDryTail = rms (part (dry, 8.6, 9.2));
        const auto renderedWetTail = rms (part (wet, 8.6, 9.2));
        EXPECT_GT (renderedWetTail, 2.0 * renderedDryTail + 1.0e-5)
            << "the saved preset's reverb lengthens the tail (dry " << renderedDryTail << ", wet " << renderedWetTail << ")";
    }
}
} // namespace
