/*
 * Exercises the standalone plugin holder against a simulated audio device, and the settings look
 * by rendering components into images. The holder tests share a fixture that keeps one settings
 * store across several holders, so a test can destroy a holder, change what is stored and build
 * the next one from it. Audio runs through an offline device whose shared counters tell a test how
 * many callbacks, opens and starts took place. Work that arrives through the message loop needs
 * that loop pumped before a result is checked, hence the many calls that run timers or wait for a
 * condition. The device helpers expect a holder to exist, and the input helper also expects the
 * offline device to be open already.
 */
#include "standalone/StandaloneTestSupport.h"

#include "core/Colours.h"
#include "standalone/StandaloneEngineAccess.h"
#include "standalone/StandalonePluginHolder.h"
#include "support/BareProcessor.h"
#include "support/TestSupport.h"
#include "ui/toolkit/AudioMidiSettingsLAF.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace
{
using namespace standalonetest;

// Declaration order matters here: members are destroyed in reverse, so the holder goes before the
// settings it writes to in its destructor.
class PluginHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // without a display the tests stop here with a readable reason.
        ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display: run the tests under xvfb-run";
        settings = makeSettingsFile ("holder");
    }

    void TearDown() override
    {
        // The holder may be null here, after a failed SetUp or a test that reset it, and resetting
        // it again does nothing. The loop then runs briefly so that messages queued during
        // destruction are handled within this test and not in the next.
        holder = nullptr;
        orvelle::test::runTimersFor (20);
    }

    // Assigning over a live holder would construct the new one before destroying the old, and the
    // old one's destructor would then write its settings after the new one had read them. Tests
    // that restart therefore reset the holder first.
    void makeHolder()
    {
        // The holder gets a plain pointer, while the fixture's unique_ptr goes on owning the
        // settings. The single channel entry asks for no inputs and two outputs.
        holder = std::make_unique<StandalonePluginHolder> (settings.get(), false, juce::String(), nullptr,
                                                           juce::Array<StandalonePluginHolder::PluginInOuts> { StandalonePluginHolder::PluginInOuts { 0, 2 } },
                                                           false);
    }

    /** Switches the holder's device manager to the offline device. */
    void openOfflineDevice (int announcedBlockSize = 256, int deliveredBlockSize = 0, float inputLevel = 0.0f)
    {
        // A delivered size of 0 means the device delivers the size it announces. With 64 and 1000
        // it announces 64 samples but hands over 1000 per callback.
        auto& manager = holder->deviceManager;
        manager.addAudioDeviceType (std::make_unique<OfflineDeviceType> (counters, announcedBlockSize, deliveredBlockSize, inputLevel));
        manager.setCurrentAudioDeviceType (OfflineDeviceType::typeName, true);
        // A fatal assertion in a helper returns from the helper only. Checking the device for null
        // first keeps the next line from dereferencing a null pointer.
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        ASSERT_EQ (manager.getCurrentAudioDevice()->getName(), juce::String (OfflineDeviceType::deviceName));
    }

    /** Opens the offline device's two inputs too (as an old saved setup may ask). */
    void openOfflineInputs()
    {
        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.inputDeviceName = OfflineDeviceType::deviceName;
        // With the default flag left on, the device manager would choose the input channels itself
        // and ignore the mask set below.
        setup.useDefaultInputChannels = false;
        // The mask is binary 11, so channels 0 and 1 are enabled, which is why two active bits are
        // expected below.
        setup.inputChannels = 3;
        // The call returns an error text, and an empty one means the setup was accepted.
        ASSERT_TRUE (holder->deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
        ASSERT_EQ (holder->deviceManager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 2);
    }

    /** The marker of the processor's state, once a restore (applied on the message loop) had
        its turn. */
    juce::String markerOfCurrentState() const
    {
        orvelle::test::runTimersFor (50);
        juce::MemoryBlock state;
        holder->processor->getStateInformation (state);
        return readProcessorStateMarker (state);
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    // Shared ownership lets the counts be read after the device has been closed, and lets the
    // device side go on using them whatever the order of destruction.
    std::shared_ptr<OfflineDeviceType::Counters> counters = std::make_shared<OfflineDeviceType::Counters>();
    std::unique_ptr<StandalonePluginHolder> holder;
};

//==============================================================================
TEST_F (PluginHolderTest, FirstStartThenDestructionWritesDeviceStateButNoPluginState)
{
    makeHolder();
    ASSERT_NE (holder->processor, nullptr);
    // The processor keeps its stereo main input even though the holder was built with no input
    // channels.
    EXPECT_TRUE (holder->processor->getBusesLayout().getMainInputChannelSet() == juce::AudioChannelSet::stereo());
    // Building a holder must not write the device state by itself. This check makes the one after
    // destruction meaningful.
    EXPECT_FALSE (settings->containsKey ("audioSetup"));

    holder = nullptr;

    EXPECT_TRUE (settings->containsKey ("audioSetup"));
    EXPECT_TRUE (settings->containsKey ("shouldMuteInput"));
    // The fallback is false, so true can come only from a stored value: the input starts out
    // muted.
    EXPECT_TRUE (settings->getBoolValue ("shouldMuteInput", false));
    EXPECT_FALSE (settings->containsKey ("filterState")) << "only closing the window saves the processor state";
}

TEST_F (PluginHolderTest, SavedPluginStateIsTheProcessorStateInMemoryBlockText)
{
    makeHolder();
    holder->savePluginState();

    const auto text = settings->getValue ("filterState");
    ASSERT_TRUE (text.containsChar ('.'));
    // The text begins with the byte count, then a point, then the encoded data. A count above zero
    // rules out an empty state, which would otherwise still compare as a valid encoding.
    EXPECT_EQ (text.upToFirstOccurrenceOf (".", false, false).getIntValue() > 0, true);

    juce::MemoryBlock decoded, expected;
    ASSERT_TRUE (decoded.fromBase64Encoding (text));
    holder->processor->getStateInformation (expected);
    EXPECT_EQ (decoded, expected);
}

TEST_F (PluginHolderTest, SavedPluginStateIsRestoredAtStart)
{
    makeHolder();
    ASSERT_NE (markerOfCurrentState(), "restored") << "a fresh processor must not carry the marker";
    // The first holder must be gone before the marked state is stored, so that nothing it writes
    // while closing can come after that value.
    holder = nullptr;

    settings->setValue ("filterState", makeMarkedProcessorState ("restored").toBase64Encoding());
    makeHolder();
    EXPECT_EQ (markerOfCurrentState(), "restored");
}

// Each parameter is one damaged or absent state text, and the fixture is otherwise the same as for
// the intact case.
class BrokenPluginStateTest : public PluginHolderTest,
                              public ::testing::WithParamInterface<const char*>
{
};

TEST_P (BrokenPluginStateTest, ProcessorKeepsItsFreshState)
{
    makeHolder();
    // The marker of an undisturbed processor is the reference. Comparing with it avoids assuming
    // what a fresh state contains.
    const auto freshMarker = markerOfCurrentState();
    holder = nullptr;

    settings->setValue ("filterState", juce::String (GetParam()));
    makeHolder();

    ASSERT_NE (holder->processor, nullptr);
    EXPECT_EQ (markerOfCurrentState(), freshMarker);
}

// Test names come from the index, text0, text1 and so on, because GoogleTest accepts only letters,
// digits and underscores in them and the texts hold other characters.
INSTANTIATE_TEST_SUITE_P (FilterStateTexts, BrokenPluginStateTest,
                          ::testing::Values ("",                // missing
                                             "VMjLgTC....O+fW", // no point after the size
                                             "62",              // size only
                                             "5.!!!!",          // characters outside the alphabet
                                             "100000.AB",       // far shorter than announced
                                             "12.ABCDEFGHIJKL"), // decodes, but is no state
                          [] (const auto& paramInfo) { return "text" + std::to_string (paramInfo.index); });

//==============================================================================
TEST_F (PluginHolderTest, OpenDeviceDrivesTheProcessorAndSurvivesOversizedBlocks)
{
    makeHolder();
    openOfflineDevice (64, 1000);

    // With input channels open (as an old saved setup may ask), the muted input is a silent
    // buffer of the announced size; a device that delivers more must not be read past it.
    openOfflineInputs();

    // More than 20 callbacks have to complete, so the oversized blocks are handled repeatedly and
    // not just once.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counters->callbacks.load() > 20; }));
    EXPECT_EQ (holder->processor->getSampleRate(), 48000.0);
    EXPECT_EQ (holder->player.getCurrentProcessor(), holder->processor.get());
}

/** A processor that only records what the player hands it: how many blocks, their sizes (the
    first few and the largest), the samples in all and the loudest input sample. It passes
    nothing on and never allocates while processing. */
class RecordingProcessor : public orvelle::test::BareProcessor
{
public:
    // Stereo input and output let the test see both muted and unmuted input. The input loop below
    // relies on these channels being in the buffer.
    RecordingProcessor()
        : BareProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                                 .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    using BareProcessor::processBlock;

    // The using declaration above keeps the base class's other overloads visible, which this
    // override would otherwise hide.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto numSamples = buffer.getNumSamples();
        // fetch_add returns the count before the increment, so the first block gets index 0.
        // Blocks past the end of the array are still counted but their sizes are not kept.
        const auto index = (size_t) blocks.fetch_add (1);

        if (index < firstBlockSizes.size())
            firstBlockSizes[index] = numSamples;

        // Loading, comparing and storing are separate steps, so the maximum is right only while a
        // single thread calls processBlock. The same holds for the loudest input below.
        largestBlock = juce::jmax (largestBlock.load(), numSamples);
        totalSamples += numSamples;

        for (int ch = 0; ch < getTotalNumInputChannels(); ++ch)
            loudestInput = juce::jmax (loudestInput.load(), buffer.getMagnitude (ch, 0, numSamples));

        // The buffer carries input in and output out, so it is cleared only after the input has
        // been measured.
        buffer.clear();
    }

    const juce::String getName() const override { return "Recording"; }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    bool acceptsMidi() const override { return true; }

    // The counters are atomic because the device's callbacks write them while the test may read
    // them from its own thread.
    std::atomic<int> blocks { 0 };
    std::atomic<int> largestBlock { 0 };
    std::atomic<juce::int64> totalSamples { 0 };
    std::atomic<float> loudestInput { 0.0f };
    // Twenty entries reach beyond one 1000-sample callback, which makes 16 blocks, so the start of
    // the second callback is checked as well.
    std::array<std::atomic<int>, 20> firstBlockSizes {};
};

struct AudioPathCase
{
    // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* label;
    bool muteInput;
    // Zero stands for the announced size.
    int deliveredBlockSize; // the device announces 64
};

class HolderAudioPathTest : public PluginHolderTest,
                            public ::testing::WithParamInterface<AudioPathCase>
{
};

TEST_P (HolderAudioPathTest, ProcessorGetsEverySampleInAnnouncedBlocksAndOnlyUnmutedInput)
{
    static constexpr int announced = 64;
    static constexpr float inputLevel = 0.5f;
    const auto& param = GetParam();

    makeHolder();
    holder->getMuteInputValue() = param.muteInput;
    orvelle::test::runTimersFor (20); // the switch reaches the holder through the message loop

    // In place of the instrument, a processor that shows what the holder passes on; no device
    // plays it before the offline one.
    holder->deviceManager.closeAudioDevice();
    // The holder's own processor is removed before the replacement goes in, so that the player no
    // longer refers to it when its slot is reset.
    holder->deletePlugin();
    // The holder owns the recorder. This plain pointer is for reading results and stays valid only
    // while the holder keeps that processor.
    auto* recorder = new RecordingProcessor();
    holder->processor.reset (recorder);
    // Hands the recorder to the player. This comes before the device opens, so no callback is
    // counted that the recorder missed.
    holder->startPlaying();

    openOfflineDevice (announced, param.deliveredBlockSize, inputLevel);
    openOfflineInputs();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counters->callbacks.load() > 20; }));

    // Stopped, so that the device's and the processor's counts describe the same callbacks.
    holder->deviceManager.closeAudioDevice();

    const auto delivered = param.deliveredBlockSize > 0 ? param.deliveredBlockSize : announced;
    // The cast applies to the callback count before the multiplication, so the product is computed
    // in 64 bits. With 21 callbacks of 1000 samples, the recorder must have seen 21000.
    EXPECT_EQ (recorder->totalSamples.load(), (juce::int64) counters->callbacks.load() * delivered)
        << "every sample the device asks for is rendered once";
    EXPECT_EQ (recorder->largestBlock.load(), juce::jmin (announced, delivered));

    // A longer device block is played in whole announced blocks and the rest: 1000 = 15 x 64 + 40.
    for (size_t i = 0; i < recorder->firstBlockSizes.size(); ++i)
    {
        // The divisor is the number of blocks per callback, rounded up: (1000 + 63) / 64 gives 16,
        // and (64 + 63) / 64 gives 1. Since more than 20 callbacks ran, all 20 entries are filled
        // even at one block per callback.
        const auto positionInCallback = (int) i % ((delivered + announced - 1) / announced);
        // For i = 15 the position is 15, leaving 1000 - 960 = 40 samples. For i = 16 the position
        // is back to 0 and the size to 64.
        const auto expected = juce::jmin (announced, delivered - positionInCallback * announced);
        EXPECT_EQ (recorder->firstBlockSizes[i].load(), expected) << "block " << i;
    }

    // The unmuted case also proves that the device really delivers signal, without which the
    // silence of the muted case would show nothing.
    EXPECT_FLOAT_EQ (recorder->loudestInput.load(), param.muteInput ? 0.0f : inputLevel);
    EXPECT_EQ (counters->allocatingCallbacks.load(), 0) << "the audio callback must not allocate";
}

// Crosses the two mute settings with both block sizes, because muted input takes its samples from
// a separate silent buffer whose size matters for long blocks.
INSTANTIATE_TEST_SUITE_P (MuteAndBlockSizes, HolderAudioPathTest,
                          ::testing::Values (AudioPathCase { "mutedAnnouncedBlocks", true, 0 },
                                             AudioPathCase { "mutedLongerBlocks", true, 1000 },
                                             AudioPathCase { "unmutedAnnouncedBlocks", false, 0 },
                                             AudioPathCase { "unmutedLongerBlocks", false, 1000 }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.label); });

TEST_F (PluginHolderTest, NewProcessorPlaysOnTheSameRunningDevice)
{
    makeHolder();
    openOfflineDevice();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counters->callbacks.load() > 5; }));

    // These counts catch a device that was closed and opened again. The pointer alone might not,
    // as a new object can reuse an old address.
    const auto opens = counters->opens.load();
    const auto starts = counters->starts.load();
    auto* device = holder->deviceManager.getCurrentAudioDevice();

    holder->stopPlaying();
    holder->deletePlugin();
    // The player must have let go of the processor once it is deleted, since the device keeps
    // calling back in the meantime.
    EXPECT_EQ (holder->player.getCurrentProcessor(), nullptr);

    holder->createPlugin();
    holder->startPlaying();

    // Taken after playing resumes, so the growth awaited below can come only from callbacks that
    // follow the swap.
    const auto callbacksAfterReset = counters->callbacks.load();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return counters->callbacks.load() > callbacksAfterReset + 5; }));
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), device);
    EXPECT_EQ (counters->opens.load(), opens);
    EXPECT_EQ (counters->starts.load(), starts);
    EXPECT_EQ (holder->player.getCurrentProcessor(), holder->processor.get());
    EXPECT_EQ (holder->processor->getSampleRate(), 48000.0);
}

//==============================================================================
TEST_F (PluginHolderTest, SettingsDialogShowsTheSelectorWithTheSettingsLook)
{
    makeHolder();
    openOfflineDevice();
    holder->showAudioSettingsDialog();

    auto* dialog = holder->getSettingsDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_FALSE (dialog->isResizable());

    auto* content = dialog->getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 500);
    EXPECT_EQ (content->getHeight(), 356);
    // The dialog's content must resolve to the very object the holder owns, not to an equal copy
    // or the default look.
    EXPECT_EQ (&content->getLookAndFeel(), static_cast<juce::LookAndFeel*> (holder->getSettingsLookAndFeel()));

    // No input channels to choose, one fixed stereo output pair, MIDI inputs but no MIDI
    // output (the standalone processor produces none).
    EXPECT_TRUE (hasLabelWithText (*content, "Active MIDI inputs:"));
    EXPECT_FALSE (hasLabelWithText (*content, "MIDI Output:"));
    EXPECT_FALSE (hasLabelWithText (*content, "Active input channels:"));
    EXPECT_FALSE (hasLabelWithText (*content, "Active output channels:"));
    for (auto* label : findLabels (*content))
        EXPECT_FALSE (label->isVisible() && label->getText().startsWith ("No audio device")) << "an open device needs no notice";

    // A second request brings the open dialog forward instead of opening another.
    holder->showAudioSettingsDialog();
    EXPECT_EQ (holder->getSettingsDialog(), dialog);

    // The content paints the panel colour behind the selector.
    const auto snapshot = content->createComponentSnapshot (content->getLocalBounds());
    // The sampled point is (498, 354), two pixels in from the bottom right corner of the 500 by
    // 356 content.
    EXPECT_EQ (snapshot.getPixelAt (content->getWidth() - 2, content->getHeight() - 2), brc::Palette::panel);
}

TEST_F (PluginHolderTest, WithoutAudioDeviceTheDialogSaysSoUntilOneOpens)
{
    makeHolder();

    // Whatever this machine has, start from no open device, as on a server without a sound card.
    holder->deviceManager.closeAudioDevice();
    ASSERT_FALSE (holder->hasOpenAudioDevice());
    const auto message = holder->getNoDeviceMessage();
    EXPECT_TRUE (message.startsWith ("No audio device is open")) << message;
    ASSERT_NE (holder->processor, nullptr);

    holder->showAudioSettingsDialog();
    auto* content = holder->getSettingsDialog()->getContentComponent();
    // Gives the dialog a chance to react to the missing device before its labels are searched.
    orvelle::test::runTimersFor (20);

    // Returns the first label whose text starts with the notice, or null. Visibility is left out
    // of the search, so the caller can check it separately.
    auto findNotice = [&]() -> juce::Label*
    {
        for (auto* label : findLabels (*content))
            if (label->getText().startsWith ("No audio device is open"))
                return label;

        return nullptr;
    };

    auto* notice = findNotice();
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->isVisible());
    // A label can count as visible and still have no height, in which case the user would see
    // nothing.
    EXPECT_GT (notice->getHeight(), 0);

    openOfflineDevice();
    // The label found earlier is watched instead of searching again, because its text may change
    // when it is hidden. The change arrives through the message loop, so the test waits for it.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! notice->isVisible(); }));
    EXPECT_TRUE (holder->getNoDeviceMessage().isEmpty());
}

TEST_F (PluginHolderTest, NewProcessorGetsANewSettingsLookAndTheOpenDialogFollows)
{
    makeHolder();
    holder->showAudioSettingsDialog();
    auto* content = holder->getSettingsDialog()->getContentComponent();

    // A weak reference turns null when the look is deleted. Comparing raw addresses would not do,
    // as a new look could be allocated where the old one was.
    juce::WeakReference<juce::LookAndFeel> firstLook (holder->getSettingsLookAndFeel());
    ASSERT_NE (firstLook.get(), nullptr);
    ASSERT_NE (StandaloneEngineAccess::getPropertyStorage (holder->processor.get()), nullptr);
    // The look reads from the storage that belongs to the current processor's engine, so the two
    // must be replaced together.
    EXPECT_EQ (holder->getSettingsLookAndFeel()->getPropertyStorage(),
               StandaloneEngineAccess::getPropertyStorage (holder->processor.get()));

    holder->deletePlugin();

    // While there is no processor the look keeps no settings store at all.
    ASSERT_NE (holder->getSettingsLookAndFeel(), nullptr);
    EXPECT_EQ (holder->getSettingsLookAndFeel()->getPropertyStorage(), nullptr);
    EXPECT_EQ (firstLook.get(), nullptr) << "the look of the deleted engine must be gone";

    holder->createPlugin();
    holder->startPlaying();

    // The pointer has to be fetched again, because the holder replaces the look object when the
    // processor changes.
    auto* look = holder->getSettingsLookAndFeel();
    ASSERT_NE (look, nullptr);
    ASSERT_NE (look->getPropertyStorage(), nullptr);
    EXPECT_EQ (look->getPropertyStorage(), StandaloneEngineAccess::getPropertyStorage (holder->processor.get()));
    // This content was created under the first look, so the holder must have reassigned the look
    // of the dialog that was already open.
    EXPECT_EQ (&content->getLookAndFeel(), static_cast<juce::LookAndFeel*> (look));

    // The dialog still draws and a new one opens with the new look.
    EXPECT_TRUE (content->createComponentSnapshot (content->getLocalBounds()).isValid());
    holder->getSettingsDialog()->exitModalState (0);
    // Leaving the modal state does not remove the dialog at once. Asking for a new dialog before
    // the old one is gone would only bring the old one forward.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return holder->getSettingsDialog() == nullptr; }));

    holder->showAudioSettingsDialog();
    ASSERT_NE (holder->getSettingsDialog(), nullptr);
    EXPECT_EQ (&holder->getSettingsDialog()->getContentComponent()->getLookAndFeel(),
               static_cast<juce::LookAndFeel*> (look));
}

TEST_F (PluginHolderTest, DestroyingTheHolderClosesItsOpenDialog)
{
    makeHolder();
    holder->showAudioSettingsDialog();
    // The safe pointer becomes null when the window is deleted, so it can be checked after the
    // holder that owned the dialog is gone.
    juce::Component::SafePointer<juce::DialogWindow> dialog (holder->getSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);

    holder = nullptr;
    EXPECT_EQ (dialog.getComponent(), nullptr);
    // Runs callbacks still queued after the destruction, so that one reaching for the deleted
    // holder or dialog would show up in this test.
    orvelle::test::runTimersFor (50);
}

//==============================================================================
/** Renders one component with the settings look into an image. */
juce::Image renderWithSettingsLook (juce::Component& component, int width, int height)
{
    // The look is built without a settings store, which it must tolerate, as the holder also uses
    // it that way between processors.
    brc::AudioMidiSettingsLAF look (nullptr);
    component.setLookAndFeel (&look);
    component.setBounds (0, 0, width, height);
    auto image = component.createComponentSnapshot (component.getLocalBounds(), false);
    // The component outlives this local look, so it has to be detached before the function returns
    // and the look is destroyed.
    component.setLookAndFeel (nullptr);
    return image;
}

// Counts the pixels whose red, green and blue each lie within the tolerance, bounds included: for
// a red of 200 and a tolerance of 8, values from 192 to 208 pass. The area is in image
// coordinates, with its right and bottom edges excluded.
int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // JUCE returns a transparent colour for a position outside the image, so the alpha
            // test below leaves such pixels out instead of matching them against a dark colour.
            const auto p = image.getPixelAt (x, y);

            if (std::abs ((int) p.getRed() - (int) colour.getRed()) <= tolerance
                && std::abs ((int) p.getGreen() - (int) colour.getGreen()) <= tolerance
                && std::abs ((int) p.getBlue() - (int) colour.getBlue()) <= tolerance
                && p.getAlpha() > 200)
                ++count;
        }

    return count;
}

TEST (SettingsLook, TickedBoxShowsTheBoldCheckAndUntickedDoesNot)
{
    brc::AudioMidiSettingsLAF look (nullptr);
    // An empty path would draw no tick, so this separates a missing shape from a drawing error.
    ASSERT_FALSE (look.getBoldTickPath().isEmpty());

    for (const auto ticked : { true, false })
    {
        juce::ToggleButton toggle ("Enable");
        // No notification is sent, as only the drawn state matters here.
        toggle.setToggleState (ticked, juce::dontSendNotification);
        const auto image = renderWithSettingsLook (toggle, 120, 24);

        // The check fills the middle of the box on the left.
        const auto tickPixels = countPixelsNear (image, { 6, 6, 12, 12 }, brc::Palette::text, 40);

        // The area holds 144 pixels. A ticked box must fill more than 30 of them, while an
        // unticked one may not contain a single pixel near the text colour, even at the wide
        // tolerance of 40.
        if (ticked)
            EXPECT_GT (tickPixels, 30);
        else
            EXPECT_EQ (tickPixels, 0);
    }
}

TEST (SettingsLook, PopupMenusOfItsComboBoxesHaveASolidBody)
{
    // The menu colour itself is transparent; the body must still be drawn (by the toolkit's menu
    // look, as in every other list), or the device lists would be unreadable over the dialog.
    brc::AudioMidiSettingsLAF look (nullptr);
    // The image starts out cleared to transparent, so a panel-coloured pixel in the middle can
    // come only from the background drawing.
    juce::Image image (juce::Image::ARGB, 120, 60, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 120, 60);
    }

    EXPECT_EQ (image.getPixelAt (60, 30), brc::Palette::panel);
}

TEST (SettingsLook, TextButtonIsAnAccentPill)
{
    juce::TextButton button ("Test");
    const auto image = renderWithSettingsLook (button, 80, 24);

    // Accent inside the pill, nothing in the rounded-off corner.
    EXPECT_GT (countPixelsNear (image, { 8, 10, 6, 4 }, brc::Palette::accent, 8), 20);
    // The first area has 6 x 4 = 24 pixels and needs at least 21 in the accent colour, which
    // leaves room for a few differing ones. The four corner pixels must have none, which a square
    // button would fail.
    EXPECT_EQ (countPixelsNear (image, { 0, 0, 2, 2 }, brc::Palette::accent, 8), 0);
}
} // namespace
