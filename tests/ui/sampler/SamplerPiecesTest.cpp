// The small pieces of the instrument editor: the items browser button (names, caret, fade,
// narrow sizes), the instrument rows' colours, the link menu item, the draggable wave file,
// and the dialog helpers with and without an open editor.

#include "SamplerUiFixtures.h"

#include "core/Colours.h"
#include "ui/editor/MainWindow.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/DraggableWaveFile.h"
#include "ui/sampler/InstrumentTables.h"
#include "ui/sampler/ItemsBrowserButton.h"
#include "ui/toolkit/popups/TextWithLinkPopItem.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace
{
using namespace orvelle::samplerui;
using orvelle::uitest::countNear;
using orvelle::uitest::renderComponent;

TEST (ItemNames, OnlyAudioExtensionsAreDroppedInAnyCase)
{
    // What follows the last dot goes if it is one of the known audio endings, so "a.b.wav" keeps
    // its inner dot and becomes "a.b". "v1.2 Keys" stays whole because ".2 Keys" is no such
    // ending, and ".ogg" is kept too.
    const std::pair<const char*, const char*> cases[] = {
        { "Piano.wav", "Piano" }, { "Piano.WAV", "Piano" }, { "Pad.aiff", "Pad" }, { "Pad.Aif", "Pad" },  { "Lead.mp3", "Lead" },
        { "Bass.flac", "Bass" },  { "Piano.ogg", "Piano.ogg" }, { "v1.2 Keys", "v1.2 Keys" }, { "Keys", "Keys" }, { "a.b.wav", "a.b" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ (brc::removeAudioFileExtension (in), out) << in;
}

class SamplerPieces : public InstrumentSuite
{
};

TEST_F (SamplerPieces, TheBrowseButtonTurnsItsCaretAndFadesWithItsOwner)
{
    brc::ItemsBrowserButton button (engine(), brc::Palette::teal);
    button.setBounds (0, 0, 298, 52);
    button.setButtonText ("Felt.wav");
    EXPECT_FLOAT_EQ (button.caretAngle(), 0.0f);

    button.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (deliverPosted()); // the toggle value's listeners hear of it asynchronously
    // This has to be read straight after delivery, while the turn is still running; the wait that
    // follows lets it finish at half a turn, which is pi.
    EXPECT_FALSE (button.toggle.isResting()) << "even the first change turns the caret";
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return button.toggle.isResting(); }));
    EXPECT_NEAR (button.caretAngle(), juce::MathConstants<float>::pi, 1e-5);
    button.setToggleState (false, juce::sendNotificationSync);
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return button.toggle.isResting() && button.caretAngle() == 0.0f; }));

    // The text in the accent colour, then towards the control grey with the fade.
    auto shown = renderComponent (button, 298, 52);
    // The button is switched off again here, so the teal found in the text area comes from the
    // text colour and not from the on state. More than 10 pixels must lie within 40 of the accent.
    EXPECT_GT (countNear (shown, { 16, 16, 250, 20 }, brc::Palette::teal, 40), 10);
    // An alpha of 1 is the far end of the fade, where no pixel of the text may still be near teal.
    button.alpha = 1.0f;
    shown = renderComponent (button, 298, 52);
    EXPECT_EQ (countNear (shown, { 16, 16, 250, 20 }, brc::Palette::teal, 40), 0);

    // Narrow and flat sizes draw without negative areas.
    for (auto [w, h] : { std::pair { 40, 52 }, { 10, 10 }, { 0, 0 } })
    {
        // At 10 by 10 and 0 by 0 the margins around text and caret are larger than the button
        // itself, so the areas must stop at zero instead of going below it.
        button.setSize (w, h);
        EXPECT_GE (button.textArea().getWidth(), 0.0f);
        EXPECT_GE (button.textArea().getHeight(), 0.0f);
        EXPECT_GE (button.caretArea().getHeight(), 0.0f);
        // An image of no size cannot be drawn into, so the 0 by 0 case is judged by its areas
        // alone.
        if (w > 0)
            renderComponent (button, w, h);
    }
}

TEST_F (SamplerPieces, RowsDrawTheLoadedInstrumentInTheAccentColour)
{
    brc::InstrumentRow row { "Felt ", "uuid", {} };
    row.entry.displayText = "Felt Soft";
    row.entry.name = "Felt";
    const auto accent = juce::Colour (0xffe08a3c);

    // The same row is built once as not loaded and once as loaded, so that the accent can be shown
    // to follow this flag.
    for (bool loaded : { false, true })
    {
        brc::InstrumentRowComp comp (engine(), manager(), row, nullptr, false, loaded, accent);
        comp.resized();
        const auto image = renderComponent (comp, 276, 48, brc::Palette::panel);
        // Comparing the result with the flag checks both directions: more than 5 accent pixels
        // when loaded, at most 5 when not. The dim text colour is held to the opposite.
        EXPECT_EQ (countNear (image, { 0, 0, 276, 48 }, accent, 40) > 5, loaded);
        EXPECT_EQ (countNear (image, { 0, 0, 276, 48 }, brc::Palette::textDim, 30) > 5, ! loaded);
        // The left edge is 276 - 24 - 10 = 242. With 13 above and 22 of height, 13 remain below in
        // a row of 48, so the button sits in the middle. Its place is set even while it is hidden.
        EXPECT_EQ (comp.loadButton.getBounds(), juce::Rectangle<int> (276 - 24 - 10, 13, 22, 22));
        EXPECT_FALSE (comp.loadButton.isVisible());
    }

    // The argument is in decibels: -6 gives 10^(-6/20), about 0.501. At -100 the formula alone
    // would give 0.00001, but the result has to be exactly 0, so that level counts as silence.
    EXPECT_FLOAT_EQ (brc::InstrumentRowComp::previewGain (0.0f), 1.0f);
    EXPECT_NEAR (brc::InstrumentRowComp::previewGain (-6.0f), 0.501f, 1e-3);
    EXPECT_FLOAT_EQ (brc::InstrumentRowComp::previewGain (-100.0f), 0.0f);
}

TEST_F (SamplerPieces, TheLinkItemCarriesItsIdTextAndIcon)
{
    brc::TextWithLinkPopItem item (3, "Help forum");
    EXPECT_EQ (item.itemID, 3);
    EXPECT_EQ (item.text, "Help forum");
    EXPECT_NE (item.image, nullptr);
    EXPECT_EQ (item.getExtraText(), "");
    EXPECT_TRUE (item.isEnabled);
    EXPECT_FALSE (item.isTicked);

    juce::PopupMenu menu;
    // The menu keeps a copy of the item, and the icon is an owned drawable, so it has to be
    // duplicated along with the id and text.
    menu.addItem (item);
    juce::PopupMenu::MenuItemIterator it (menu);
    // The iterator starts before the first item, so next() must succeed before getItem() may be
    // used.
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 3);
    EXPECT_NE (it.getItem().image, nullptr) << "the copy in the menu keeps the icon";

    // Through the toolkit's item base, the id and text are set again before the item is added.
    brc::CustomPopItem& base = item;
    // The setters are called through the base reference but must change the fields that addItem
    // copies. If the base kept values of its own, the second menu would still show 3 and "Help
    // forum".
    base.setItemId (4);
    base.setText ("Report a bug");
    EXPECT_EQ (base.getExtraText(), "");
    juce::PopupMenu second;
    second.addItem (item);
    juce::PopupMenu::MenuItemIterator again (second);
    ASSERT_TRUE (again.next());
    EXPECT_EQ (again.getItem().itemID, 4);
    EXPECT_EQ (again.getItem().text, "Report a bug");
    EXPECT_NE (again.getItem().image, nullptr);
}

TEST_F (SamplerPieces, TheWaveFilePillDragsItsFileOncePerGesture)
{
    brc::DraggableWaveFile pill;
    pill.setBounds (0, 0, 110, 40);
    juce::StringArray dragged;
    int drags = 0;
    // The callback stands in for the system's drag and drop, so the test can count the starts and
    // see the paths without a real drag.
    pill.startExternalDrag = [&] (const juce::StringArray& paths)
    {
        ++drags;
        dragged = paths;
    };
    const auto now = juce::Time::getCurrentTime();
    // The pointer is at x = 50 and was pressed at x = 40, so the event describes a drag of 10
    // pixels. The same event serves for the drags and the releases.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 50, 20 }, {}, 1.0f, 0, 0, 0, 0, &pill, &pill, now,
                              { 40, 20 }, now, 1, false);

    // With no file on disk there is nothing to hand over, so no external drag starts. The pill
    // still enters its dragging state and shows the copying cursor until the button is released.
    pill.file = sources.getChildFile ("not yet written.wav");
    pill.mouseDrag (e);
    EXPECT_EQ (drags, 0);
    EXPECT_TRUE (pill.dragging);
    EXPECT_EQ (pill.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CopyingCursor));
    pill.mouseUp (e);
    EXPECT_FALSE (pill.dragging);

    pill.file = writeTone (sources.getChildFile ("take.wav"));
    pill.mouseDrag (e);
    // The second move belongs to the same gesture, since no release came between, and must not
    // start another drag.
    pill.mouseDrag (e);
    EXPECT_EQ (drags, 1);
    EXPECT_EQ (dragged, juce::StringArray ({ pill.file.getFullPathName() }));
    pill.mouseUp (e);

    // A JUCE component starts out invisible, so without this line the last check would pass even
    // if the close button did nothing.
    pill.setVisible (true);
    orvelle::uitest::click (pill.closeButton, { 5, 5 });
    EXPECT_FALSE (pill.isVisible());
}

TEST_F (SamplerPieces, MessagesNeedAnOpenEditorAndFieldsKeepTheirStyle)
{
    int closed = 0;
    brc::showMessageDialog (engine(), 1, "Done", "It worked", [&] { ++closed; });
    // The helper joins title and text as "Done: It worked", which shows that the message reached
    // the open editor.
    EXPECT_EQ (shownMessage(), "Done: It worked");

    closeEditor();
    EXPECT_EQ (brc::getActiveEditorInterface (engine()), nullptr);
    brc::showMessageDialog (engine(), 2, "Lost", "Nobody sees this", [&] { closed += 10; });
    // Anything the call may have posted gets time to run before the count is read.
    settle();
    // The first callback would add 1 and the second 10, so zero also shows that closing the editor
    // did not run the callback of the message it was showing.
    EXPECT_EQ (closed, 0) << "without an editor the close callback is dropped uncalled";

    juce::TextEditor field;
    brc::styleTextEditor (field);
    field.setBounds (0, 0, 300, 38);
    // The text goes in after the styling, so the style has to hold for later input and not just
    // for what the field contained at the time.
    field.insertTextAtCaret ("typed later");
    EXPECT_EQ (field.getFont().getHeight(), brc::getFont (25).getHeight());
    EXPECT_FALSE (field.isMultiLine());
    EXPECT_EQ (field.getBorder(), juce::BorderSize<int> (0, 12, 0, 12));

    // With false as the last argument the accent goes to the focus outline and the caret, while
    // the text keeps its own colour.
    brc::setTextEditorAccentColour (field, brc::Palette::accent, false);
    EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), brc::Palette::accent);
    EXPECT_EQ (field.findColour (juce::CaretComponent::caretColourId), brc::Palette::accent);
    EXPECT_NE (field.findColour (juce::TextEditor::textColourId), brc::Palette::accent);
}
} // namespace
