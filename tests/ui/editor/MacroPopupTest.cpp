// The macro mapping popup: its layout, the range and invert bound to the mapping (undoable),
// "Clear", and the outside-click closer, driven through a real window peer.

#include "UiTestSupport.h"

#include <cmath>

#include "core/Colours.h"
#include "core/Identifiers.h"
#include "params/MacroManager.h"
#include "params/MacroMapping.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroConfigPopup.h"
#include "ui/editor/macros/MacroDropTarget.h"

namespace
{
const juce::String cutoffId { "Synth-AnalogFilter1-Cutoff" };

// Each test starts with one mapping of the cutoff to macroA, made in SetUp, and a host component
// that has its own native window. The tests open the popup inside that host and count its close
// callbacks.
class MacroPopup : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        // Clears the target first, so a mapping left on it earlier cannot stand beside the new
        // one.
        macros().removeAllMappingsOfTarget (cutoffId);
        mapping = macros().addMapping (cutoffId, "macroA");
        ASSERT_NE (mapping, nullptr);
        host.setBounds (0, 0, 400, 300);
        // Gives the host a peer; without it clickAt has nothing to send its events to.
        host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host.setVisible (true);
    }

    void TearDown() override
    {
        // The popup goes while the host it sits in and the mapping it edits still exist.
        popup = nullptr;
        macros().removeAllMappingsOfTarget (cutoffId);
    }

    void openPopup()
    {
        popup = std::make_unique<brc::MacroConfigPopup> (engine(), editor, cutoffId, "macroA", [this] { ++closes; }, &host);
        // At 300 x 80 the popup then covers x 50 to 349 and y 50 to 129 of the host, which decides
        // whether a clickAt point is inside or outside.
        popup->setTopLeftPosition (50, 50);
        popup->open();
    }

    /** A press and release through the host's peer (global mouse listeners see it). */
    void clickAt (juce::Point<int> p)
    {
        auto* peer = host.getPeer();
        // A failure here leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_NE (peer, nullptr);
        // JUCE tells a press from a release by the change in the button modifiers, so the left
        // button is set first and then cleared.
        for (bool down : { true, false })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(),
                                    down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    brc::MacroManager& macros() { return engine().getMacroManager(); }

    brc::DetachedEditorInterface editor;
    juce::Component host;
    std::unique_ptr<brc::MacroConfigPopup> popup;
    // Not owned by the fixture; the tests that remove the mapping do not read this pointer
    // afterwards.
    brc::MacroMapping* mapping = nullptr;
    // A count rather than a flag, so that a close reported twice shows up.
    int closes = 0;
};

TEST_F (MacroPopup, LayoutAtTheStandardSize)
{
    openPopup();
    EXPECT_EQ (popup->getParentComponent(), &host);
    EXPECT_EQ (popup->getLocalBounds(), juce::Rectangle<int> (0, 0, 300, 80));
    ASSERT_NE (popup->rangeControl, nullptr);
    EXPECT_EQ (popup->rangeControl->getBounds(), juce::Rectangle<int> (18, 23, 264, 34));
    EXPECT_EQ (popup->exitButton.getBounds().getCentre(), juce::Point<int> (12, 17));
    EXPECT_EQ (popup->exitButton.getButtonText(), "A");
    const auto img = orvelle::uitest::renderComponent (*popup, 300, 80);
    // Row 18 lies above the range control, which begins at y = 23, so this samples the popup's own
    // background.
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (150, 18), brc::Palette::panel, 10));
}

TEST_F (MacroPopup, TheBadgeCastsAShadowAndCrossFadesItsLetterToTheCross)
{
    openPopup();
    auto& badge = popup->exitButton;
    using orvelle::uitest::isNear;
    const auto pack = brc::MacroDropTarget::packColourOrAccent (engine());
    const auto render = [&] (float hover)
    {
        // Sets the fade's end state directly, so the picture does not depend on animation timing.
        badge.hover.position = hover;
        return orvelle::uitest::renderComponent (badge, 32, 32);
    };

    // The cross's two diagonals across the 12 x 12 square centred in the badge (without the
    // letter, so that only the cross can darken them): pack colour at rest, darkened hovered.
    const auto diagonals = [] (const juce::Image& image)
    {
        float sum = 0.0f;
        // Eleven steps with one pixel from each diagonal give the 22 samples averaged below; the
        // second diagonal runs from (11, 21) to (21, 11).
        for (int i = 11; i <= 21; ++i)
            sum += image.getPixelAt (i, i).getBrightness() + image.getPixelAt (i, 32 - i).getBrightness();
        return sum / 22.0f;
    };
    badge.setButtonText ({});
    const auto atRest = render (0.0f);
    const auto hovered = render (1.0f);
    EXPECT_NEAR (diagonals (atRest), pack.getBrightness(), 0.05f);
    EXPECT_LT (diagonals (hovered), pack.getBrightness() - 0.2f);

    // The shadow darkens the ring just outside the 24 px circle.
    for (const auto& image : { atRest, hovered })
    {
        // The 24 px circle spans 4 to 28 in the 32 px badge, so y = 2 is just above it. The alpha
        // check matters because a fully transparent pixel would also pass as dark.
        const auto ring = image.getPixelAt (16, 2);
        EXPECT_GT (ring.getAlpha(), 40);
        EXPECT_LT (ring.getBrightness(), 0.2f);
    }
}

TEST_F (MacroPopup, RangeAndInvertEditTheMappingUndoably)
{
    openPopup();
    auto& row = *popup->rangeControl;
    auto& undo = engine().getUndoManager();

    // Range and invert get separate transactions, so each undo below takes back just one of them.
    undo.beginNewTransaction ("range");
    row.slider.setMaxValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (mapping->rangeEnd.get(), 0.7f);
    // The invert toggle: a dim icon at rest, the accent one once inverted; the thumbs stay.
    const auto iconPixels = [&] (juce::Colour c)
    {
        const auto img = orvelle::uitest::paintImage (row.invertToggle.getWidth(), row.invertToggle.getHeight(),
                                                      [&] (juce::Graphics& g) { row.invertToggle.paintEntireComponent (g, true); },
                                                      brc::Palette::panel);
        return orvelle::uitest::countNear (img, img.getBounds(), c, 12);
    };
    EXPECT_EQ (row.invertToggle.getName(), "Assign Invert");
    EXPECT_GT (iconPixels (brc::Palette::textDim), 20);
    EXPECT_EQ (iconPixels (brc::Palette::accent), 0);
    // Taken before inverting, to show that the toggle changes the mapping's direction without
    // moving the thumbs.
    const auto thumbs = std::make_pair (row.slider.startThumb.getBounds(), row.slider.endThumb.getBounds());

    undo.beginNewTransaction ("invert");
    row.invertToggle.triggerClick();
    // triggerClick posts its click as a message, so the change arrives only once the message loop
    // has run.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return (bool) mapping->state.getProperty (brc::ids::mapping_inverse_range); }));
    EXPECT_TRUE ((bool) mapping->state.getProperty (brc::ids::mapping_inverse_range));
    EXPECT_GT (iconPixels (brc::Palette::accent), 20);
    EXPECT_EQ (iconPixels (brc::Palette::textDim), 0);
    EXPECT_EQ (std::make_pair (row.slider.startThumb.getBounds(), row.slider.endThumb.getBounds()), thumbs);

    // Takes back the invert, the later transaction; the second undo restores the range end from
    // 0.7 to 1.0.
    undo.undo();
    EXPECT_FALSE ((bool) mapping->state.getProperty (brc::ids::mapping_inverse_range));
    undo.undo();
    // Value objects tell their listeners later.
    const auto endThumbX = juce::roundToInt (brc::MacroSlider::thumbX (1.0, row.slider.getWidth()));
    // Waits for both the slider's value and the thumb's place, so the checks below do not run
    // between the two updates.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
    {
        return std::abs (row.slider.getMaxValue() - 1.0) < 1e-9 && row.slider.endThumb.getBounds().getCentre().x == endThumbX;
    }));
    EXPECT_FLOAT_EQ (mapping->rangeEnd.get(), 1.0f);
    EXPECT_NEAR (row.slider.getMaxValue(), 1.0, 1e-9); // the thumb follows the mapping back
    EXPECT_EQ (row.slider.endThumb.getBounds().getCentre().x, juce::roundToInt (brc::MacroSlider::thumbX (1.0, row.slider.getWidth())));
}

TEST_F (MacroPopup, ClearRemovesTheMappingClosesAtOnceAndEndsTheHighlight)
{
    openPopup();
    popup->rangeControl->clearButton.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return closes > 0; }));
    EXPECT_FALSE (macros().hasMapping (cutoffId, "macroA"));
    EXPECT_EQ (popup->getParentComponent(), nullptr);
    // Exactly one callback, though the wait above would also accept more.
    EXPECT_EQ (closes, 1);

    // The closer stopped listening with the close: later clicks do nothing more.
    clickAt ({ 380, 280 });
    EXPECT_EQ (closes, 1);
}

TEST_F (MacroPopup, OutsideClicksCloseInsideClicksDoNot)
{
    openPopup();
    // This is (210, 90), within the popup's area.
    clickAt ({ 60 + 150, 50 + 40 }); // on the popup
    EXPECT_TRUE (popup->isShown());
    EXPECT_EQ (closes, 0);

    // Outside the popup yet still inside the 400 x 300 host, so the host's peer can deliver it.
    clickAt ({ 380, 280 });
    EXPECT_FALSE (popup->isShown());
    EXPECT_EQ (closes, 1);
    clickAt ({ 380, 280 });
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (macros().hasMapping (cutoffId, "macroA")); // closing keeps the mapping
}

TEST_F (MacroPopup, WithoutAMappingThereIsNoContentAndClosingStillWorks)
{
    // Removes the mapping made in SetUp before the popup is built, so the popup finds none to
    // edit.
    macros().removeAllMappingsOfTarget (cutoffId);
    openPopup();
    EXPECT_EQ (popup->rangeControl, nullptr);
    // The image is dropped; the point is that painting works without a range control.
    orvelle::uitest::renderComponent (*popup, 300, 80);
    popup->exitButton.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return closes > 0; }));
    EXPECT_EQ (closes, 1);
}
} // namespace
