// The root-note picker: note and octave buttons write the sample's root note, the detected
// pitch is outlined, the layout of the fixed-size panel, help text across neighbouring keys,
// and the sample menu's file lookup.
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/SampleManager.h"
#include "ui/sampler/RootNotePicker.h"
#include "ui/sampler/SampleEditPopMenu.h"

namespace
{
using orvelle::uitest::EngineSuite;

class Picker : public EngineSuite
{
protected:
    brc::Sample::Ptr sampleWith (int root, double detectedHz)
    {
        juce::ValueTree tree ("SAMPLE");
        tree.setProperty (brc::ids::rootNote, root, nullptr);
        brc::Sample::Ptr s (new brc::Sample (tree));
        s->descriptor.detectedPitch = detectedHz;
        return s;
    }
};

TEST_F (Picker, NoteAndOctaveButtonsWriteTheRootNote)
{
    struct Case
    {
        const char* note;
        int octave;
        int expected;
    };
    const Case cases[] = { { "A", 4, 81 }, { "C", 0, 24 }, { "C", 3, 60 }, { "B", 6, 107 }, { "F#", 2, 54 } };

    for (const auto& c : cases)
    {
        auto s = sampleWith (60, 0.0);
        brc::RootNotePicker picker (engine(), s, brc::Palette::orange);
        picker.setSize (260, 195);

        for (auto& b : picker.octaveButtons)
            if (b->getButtonText() == juce::String (c.octave))
                orvelle::uitest::click (*b, b->getLocalBounds().getCentre().toFloat());

        for (auto& b : picker.noteButtons)
            if (b->getButtonText() == c.note)
                orvelle::uitest::click (*b, b->getLocalBounds().toFloat().withTrimmedTop (b->getHeight() - 8.0f).getCentre());

        EXPECT_EQ (s->getRootNote(), c.expected) << c.note << c.octave;
    }
}

TEST_F (Picker, ReadsTheRootAndOutlinesTheDetectedNote)
{
    // 440 Hz is the note the library itself sets for that pitch (69, "A" "3").
    auto s = sampleWith (62, 440.0);
    brc::RootNotePicker picker (engine(), s, brc::Palette::orange);

    EXPECT_EQ (picker.selectedNote, 2);
    EXPECT_EQ (picker.selectedOctave, 3);
    EXPECT_TRUE (picker.noteButtons[2]->getToggleState());
    EXPECT_EQ (picker.detectedNote, brc::Sample::rootNoteForPitch (440.0) % 12);
    EXPECT_EQ (picker.detectedOctave, brc::RootNotePicker::octaveOf (brc::Sample::rootNoteForPitch (440.0)));
    EXPECT_TRUE (picker.noteButtons[9]->detected);

    // Clicking the selected note again keeps it on and writes nothing new.
    struct Writes : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { count += id == brc::ids::rootNote; }
        int count = 0;
    } writes;
    s->state.addListener (&writes);
    picker.setSize (260, 195);
    orvelle::uitest::click (*picker.noteButtons[2], { 10.0f, 40.0f });
    EXPECT_TRUE (picker.noteButtons[2]->getToggleState());
    EXPECT_EQ (s->getRootNote(), 62);
    EXPECT_EQ (writes.count, 0);
    s->state.removeListener (&writes);

    // The octave rule: clamped to the seven buttons.
    const std::pair<int, int> octaves[] = { { 0, 0 }, { 24, 0 }, { 59, 2 }, { 60, 3 }, { 107, 6 }, { 127, 6 } };
    for (const auto& [note, octave] : octaves)
        EXPECT_EQ (brc::RootNotePicker::octaveOf (note), octave) << note;
}

TEST_F (Picker, LaysOutTheKeysOfTheFixedPanel)
{
    brc::RootNotePicker picker (engine(), sampleWith (60, 0.0), brc::Palette::orange);
    picker.setSize (260, 195);
    const auto c = picker.noteButtons[0]->getBounds();
    const auto cSharp = picker.noteButtons[1]->getBounds();
    const auto d = picker.noteButtons[2]->getBounds();
    const auto zero = picker.octaveButtons[0]->getBounds();

    EXPECT_EQ (c.getX(), 21);
    EXPECT_EQ (d.getX() - c.getX(), 31);
    EXPECT_EQ (cSharp.getX(), 36);
    EXPECT_EQ (cSharp.getBottom() - c.getY(), 20) << "the rows overlap by 20 px";
    EXPECT_EQ (c.getWidth(), 33);
    EXPECT_GT (zero.getY(), c.getBottom());
    EXPECT_LE (zero.getBottom(), 175);
    EXPECT_EQ (picker.octaveButtons[6]->getX(), c.getX() + 6 * 31);

    // Black keys are in front of the white keys they overlap.
    EXPECT_GT (picker.getIndexOfChildComponent (picker.noteButtons[1].get()), picker.getIndexOfChildComponent (picker.noteButtons[0].get()));
}

TEST_F (Picker, RevealsOnlyARecordsOwnFileInsideTheSamplesFolder)
{
    auto& samples = engine().getSampleManager();
    EXPECT_EQ (brc::SampleEditPopMenu::fileOfRecord (samples, ""), juce::File());
    EXPECT_EQ (brc::SampleEditPopMenu::fileOfRecord (samples, "0123456789abcdef0123456789abcdef"), juce::File());

    brc::SampleEditPopMenu menu (engine(), "0123456789abcdef0123456789abcdef", brc::Palette::orange);
    int revealed = 0;
    menu.reveal = [&revealed] (const juce::File&) { ++revealed; };
    EXPECT_FALSE (menu.revealInFileBrowser());
    EXPECT_EQ (revealed, 0);

    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"), "Edit Sample|Edit Metadata|Reveal in File Explorer");

    // The heading is an item of its own (id 1) drawn by its component, so it cannot be chosen
    // as an action; the two actions carry theirs.
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_NE (it.getItem().customComponent, nullptr);
    EXPECT_TRUE (it.getItem().action == nullptr);
    while (it.next())
        EXPECT_TRUE (it.getItem().action != nullptr) << it.getItem().text;
}
} // namespace
