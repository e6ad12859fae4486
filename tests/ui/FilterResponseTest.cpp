#include "ClosedFormFilters.h"
#include "CurveProbes.h"
#include "UiTestSupport.h"

#include "ui/editor/EditorInterface.h"
#include "params/AudioParam.h"
#include "params/MacroManager.h"
#include "ui/editor/macros/MacroConfigPopup.h"
#include "ui/visual/FilterResponse.h"

#include <thread>

namespace
{
using namespace orvelle::uitest;
namespace cf = orvelle::uitest::closedform;

const juce::Colour displayColour { 0xffff0000 };
constexpr double fs = 44100.0;

struct TestEditor : brc::DetachedEditorInterface
{
    void showHelpText (std::string_view text, bool) override { shown = juce::String (std::string (text)); }
    void hideHelpText (bool) override { shown = {}; }
    juce::Component* getMainWindow() override { return &mainWindow; }

    juce::String shown;
    juce::Component mainWindow;
};

/** Q of the model's sections for a resonance: 1/Q = 10^(0.7 (1 - 2r)), the band-pass's
    high-pass side with 0.7 times that exponent. */
double modelQ (double r, double factor = 1.0)
{
    return std::pow (10.0, -factor * 0.7 * (1.0 - 2.0 * r));
}

/** The model in closed form: each side two identical sections in cascade. */
double modelDb (int type, double cutoff, double r, double f)
{
    const auto lp = 2.0 * cf::lowPass (fs, cutoff, modelQ (r)).db (f, fs);
    if (type == 0)
        return lp;
    if (type == 2)
        return 2.0 * cf::highPass (fs, cutoff, modelQ (r)).db (f, fs);
    return f < cutoff ? 2.0 * cf::highPass (fs, cutoff, modelQ (r, 0.7)).db (f, fs) : lp;
}

class FilterResponseFixture : public EngineSuite
{
protected:
    void SetUp() override
    {
        ignoreXErrors();
        editor.mainWindow.setBounds (0, 0, 1400, 600);
        display = makeDisplay();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        display = nullptr;
        for (auto* id : { "Synth-AnalogFilter1-Cutoff", "Synth-AnalogFilter1-Res", "Synth-AnalogFilter1-Type" })
            engine().getParam (id)->resetToDefault();
        orvelle::test::runTimersFor (20);
    }

    std::unique_ptr<brc::FilterResponse> makeDisplay()
    {
        auto d = std::make_unique<brc::FilterResponse> (engine(), editor, "Synth-AnalogFilter1-Cutoff", "Synth-AnalogFilter1-Res",
                                                        "Synth-AnalogFilter1-Type", displayColour);
        editor.mainWindow.addAndMakeVisible (*d);
        d->setBounds (0, 200, 600, 300);
        return d;
    }

    brc::AudioParam& param (const char* name) { return *engine().getParam (juce::String ("Synth-AnalogFilter1-") + name); }
    float plain (const char* name) { return param (name).convertFrom0to1 (param (name).getValue()); }

    void setFilter (int type, float cutoff, float resonance)
    {
        param ("Type").setValueAndStore ((float) type, brc::ParamChangeSource::control);
        param ("Cutoff").setValueAndStore (cutoff, brc::ParamChangeSource::control);
        param ("Res").setValueAndStore (resonance, brc::ParamChangeSource::control);
    }

    /** The display's own drawing (the handle sits on the curve). */
    juce::Image render (int width, int height)
    {
        display->setSize (width, height);
        return paintImage (width, height, [this] (juce::Graphics& g) { display->paint (g); });
    }

    /** Where dB should be drawn: 0 dB at mid-plot, 60 dB over the plot height. */
    float rowFor (double db) const
    {
        const auto plot = display->getPlotArea();
        const auto y = plot.getHeight() - (db + 30.0) * plot.getHeight() / 60.0;
        return (float) plot.getY() + (float) juce::jlimit (0.0, (double) display->getHeight(), y);
    }

    /** The frequency shown at pixel column x (plus an offset in pixels). */
    double frequencyAt (int x, double offset = 0.0) const
    {
        const auto plot = display->getPlotArea();
        return display->getFrequencyRange().convertFrom0to1 ((float) (((double) x + offset - plot.getX()) / plot.getWidth()));
    }

    TestEditor editor;
    std::unique_ptr<brc::FilterResponse> display;
};

TEST_F (FilterResponseFixture, DrawnCurveFollowsTheModelsClosedFormForEveryType)
{
    struct Case
    {
        int type;
        float cutoff, resonance;
    };
    for (int width : { 300, 1200 }) // wider than any fixed 800-point table
    {
        for (auto c : { Case { 0, 1000.0f, 0.5f }, Case { 0, 4000.0f, 0.8f }, Case { 2, 500.0f, 0.3f }, Case { 2, 3000.0f, 0.9f },
                        Case { 1, 800.0f, 0.7f }, Case { 1, 6000.0f, 0.5f } })
        {
            SCOPED_TRACE (juce::String (width) + " px, type " + juce::String (c.type) + ", " + juce::String (c.cutoff) + " Hz, r "
                          + juce::String (c.resonance));
            setFilter (c.type, c.cutoff, c.resonance);
            const auto image = render (width, 300);
            const auto plot = display->getPlotArea();
            int checked = 0;
            for (int x = plot.getX() + 2; x < plot.getRight() - 2; x += juce::jmax (1, plot.getWidth() / 40))
            {
                const auto f = frequencyAt (x, 0.5); // the pixel's centre
                const auto db = modelDb (c.type, c.cutoff, c.resonance, f);
                if (db < -27.0 || db > 27.0 || std::abs (f - c.cutoff) < c.cutoff * 0.03)
                    continue; // off the plot, or at the band-pass's switch between sides
                EXPECT_NEAR (strokeRow (image, x), rowFor (db), 2.0f) << f << " Hz, " << db << " dB";
                ++checked;
            }
            EXPECT_GT (checked, 5);
        }
    }
}

TEST_F (FilterResponseFixture, HalfPowerPointSitsAtTheCutoff)
{
    // The two sections give Q^2 at the cutoff: -3 dB for 40 log10 Q = -3.
    const auto r = (float) ((1.0 - 3.0 / 28.0) / 2.0);
    struct Case
    {
        int type;
        float cutoff;
    };
    for (auto c : { Case { 0, 1000.0f }, Case { 0, 5000.0f }, Case { 2, 300.0f }, Case { 2, 2000.0f } })
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.cutoff));
        setFilter (c.type, c.cutoff, r);
        const auto image = render (800, 300);
        const auto plot = display->getPlotArea();
        const auto level = rowFor (-3.0);

        // The first column where the drawn curve crosses the -3 dB row.
        int crossing = -1;
        for (int x = plot.getX() + 1; x < plot.getRight() && crossing < 0; ++x)
        {
            const auto row = strokeRow (image, x);
            const bool below = row > level;
            if (row >= 0 && (c.type == 0 ? below : ! below))
                crossing = x;
        }
        ASSERT_GE (crossing, 0);
        EXPECT_NEAR (frequencyAt (crossing), c.cutoff, c.cutoff * 0.03);
    }
}

TEST_F (FilterResponseFixture, BeforeAnyNotificationThereIsNoCurve)
{
    // Every magnitude is zero: every point at the clamp, nothing drawn inside the component.
    const auto image = render (400, 200);
    for (const auto& point : display->getCurve().points)
        EXPECT_EQ (point.y, 200.0f);
    EXPECT_EQ (countNotNear (image, image.getBounds(), juce::Colours::black, 10), 0);

    display->setSize (20, 200); // a plot narrower than a pixel: no points, still no curve
    EXPECT_TRUE (display->getCurve().points.empty());
}

TEST_F (FilterResponseFixture, ChangesFromAnotherThreadAreComputedOnTheMessageThread)
{
    setFilter (0, 1000.0f, 0.5f);
    display->setSize (600, 300);
    const auto before = display->getCurve().points[300].y;

    auto& cutoff = param ("Cutoff");
    std::thread host ([&cutoff] { cutoff.setValueWithSource (cutoff.convertTo0to1 (8000.0f), brc::ParamChangeSource::host); });
    host.join();
    EXPECT_EQ (display->getCurve().cutoffHz, 1000.0f); // stored, not yet computed
    EXPECT_EQ (display->getCurve().points[300].y, before);

    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return display->getCurve().cutoffHz > 7000.0f; }));
    EXPECT_NEAR (display->getCurve().cutoffHz, 8000.0f, 1.0f);
    EXPECT_NE (display->getCurve().points[300].y, before);
}

TEST_F (FilterResponseFixture, DraggingThePressedHandleSetsCutoffAndResonance)
{
    setFilter (0, 1000.0f, 0.5f);
    display->setSize (600, 300);
    const auto plot = display->getPlotArea();
    auto& handle = display->getHandle();

    struct Recorder : brc::FilterResponse::Listener
    {
        void valueChanged (brc::FilterResponse*) override { events += "v"; }
        void dragStarted (brc::FilterResponse*) override { events += "s"; }
        void dragEnded (brc::FilterResponse*) override { events += "e"; }
        juce::String events;
    } recorder;
    display->addListener (&recorder);

    // The handle sits at the cutoff (x) and resonance (y); the popup centred 12 px above it.
    EXPECT_NEAR (handle.getBounds().getCentreX(), plot.getX() + plot.getWidth() * display->getFrequencyRange().convertTo0to1 (1000.0f), 1.0);
    EXPECT_NEAR (handle.getBounds().getCentreY(), plot.getY() + plot.getHeight() / 2, 1.0);
    const auto popupBounds = display->getPopup().getBounds();
    const auto handleInMain = editor.mainWindow.getLocalArea (display.get(), handle.getBounds());
    EXPECT_NEAR (popupBounds.getCentreX(), handleInMain.getCentreX(), 1.0);
    EXPECT_EQ (popupBounds.getBottom(), handleInMain.getY() - 12);

    // A drag that does not start on the handle changes nothing.
    display->mouseDown (mouseAt (*display, { 50.0f, 50.0f }));
    display->mouseDrag (mouseAt (*display, { 60.0f, 60.0f }));
    EXPECT_NEAR (plain ("Cutoff"), 1000.0f, 1.0f);
    display->mouseUp (mouseAt (*display, { 60.0f, 60.0f }, 1, 0));

    recorder.events = {};
    display->mouseDown (mouseAt (handle, { 12.0f, 12.0f }));
    const auto quarter = juce::Point<float> ((float) plot.getX() + 0.25f * (float) plot.getWidth(), (float) plot.getY() + 0.75f * (float) plot.getHeight());
    display->mouseDrag (mouseAt (*display, quarter));
    EXPECT_NEAR (plain ("Cutoff"), display->getFrequencyRange().convertFrom0to1 (0.25f), 1.0f); // about 200 Hz
    EXPECT_NEAR (plain ("Res"), 0.25f, 0.01f);
    EXPECT_EQ (display->getCurve().cutoffHz, plain ("Cutoff")); // the write came back and was drawn
    EXPECT_NEAR (handle.getBounds().getCentreX(), quarter.x, 1.0f);

    // Outside the plot the handle is pinned to the edges.
    display->mouseDrag (mouseAt (*display, { 5000.0f, -300.0f }));
    EXPECT_NEAR (plain ("Cutoff"), 20000.0f, 0.5f);
    EXPECT_NEAR (plain ("Res"), 1.0f, 1.0e-4f);
    display->mouseDrag (mouseAt (*display, { -40.0f, 900.0f }));
    EXPECT_NEAR (plain ("Cutoff"), 6.0f, 0.5f);
    EXPECT_NEAR (plain ("Res"), 0.0f, 1.0e-4f);
    display->mouseUp (mouseAt (handle, { 12.0f, 12.0f }, 1, 0));
    EXPECT_EQ (recorder.events, "svvve");

    // After release a drag does nothing.
    display->mouseDrag (mouseAt (*display, quarter));
    EXPECT_NEAR (plain ("Cutoff"), 6.0f, 0.5f);

    // A right-button press on the handle starts no drag and opens the cutoff's menu.
    recorder.events = {};
    display->mouseDown (mouseAt (handle, { 12.0f, 12.0f }, 1, juce::ModifierKeys::rightButtonModifier));
    display->mouseDrag (mouseAt (*display, quarter, 1, juce::ModifierKeys::rightButtonModifier));
    EXPECT_NEAR (plain ("Cutoff"), 6.0f, 0.5f);
    ASSERT_NE (display->getParamPopMenu(), nullptr);
    EXPECT_EQ (display->getParamPopMenu()->parameterId, "Synth-AnalogFilter1-Cutoff");
    EXPECT_EQ (recorder.events, "");
    display->removeListener (&recorder);
}

TEST_F (FilterResponseFixture, ADisplayForUnknownParametersDragsItsHandleAndWritesNothing)
{
    const auto before = plain ("Cutoff");
    brc::FilterResponse orphan (engine(), editor, "No-Such-Cutoff", "No-Such-Res", "No-Such-Type", displayColour);
    editor.mainWindow.addAndMakeVisible (orphan);
    orphan.setBounds (0, 200, 600, 300);

    orphan.mouseDown (mouseAt (orphan.getHandle(), { 12.0f, 12.0f }));
    orphan.mouseDrag (mouseAt (orphan, { 100.0f, 100.0f }));
    orphan.mouseUp (mouseAt (orphan, { 100.0f, 100.0f }, 1, 0));
    EXPECT_EQ (plain ("Cutoff"), before);
    editor.mainWindow.removeChildComponent (&orphan);
}

TEST_F (FilterResponseFixture, HoverShowsTheHelpTextAndTheHandleOpensThePopup)
{
    display->setHelpText ("Drag sideways for cutoff, up/down for resonance");
    display->mouseEnter (mouseAt (*display, { 10.0f, 10.0f }, 1, 0));
    EXPECT_EQ (editor.shown, "Drag sideways for cutoff, up/down for resonance");
    EXPECT_FALSE (display->getPopup().isShown()); // the pointer is not on the handle

    display->mouseEnter (mouseAt (display->getHandle(), { 12.0f, 12.0f }, 1, 0));
    EXPECT_TRUE (display->getPopup().isShown());
    EXPECT_EQ (display->getPopup().getParentComponent(), &editor.mainWindow);
    EXPECT_EQ (display->getPopup().rows.size(), 2u);

    display->mouseExit (mouseAt (*display, { -5.0f, -5.0f }, 1, 0));
    EXPECT_EQ (editor.shown, "");
    EXPECT_FALSE (display->getPopup().isShown());
    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return display->getPopup().getParentComponent() == nullptr; }));
}
TEST_F (FilterResponseFixture, MacroDragsOfferTheRowsOfVisibleDisplaysOnly)
{
    const auto message = [] (const char* id, const juce::String& value = {})
    {
        juce::ValueTree tree ("MESSAGE");
        tree.setProperty ("messageID", id, nullptr);
        tree.setProperty ("messageValue", value, nullptr);
        return brc::Message (tree);
    };

    // Not on screen: a macro drag leaves the popup alone.
    display->messageReceived (message ("MacroDragStart"));
    EXPECT_FALSE (display->getPopup().isShown());

    editor.mainWindow.addToDesktop (0);
    editor.mainWindow.setVisible (true);
    ASSERT_TRUE (display->isShowing());

    // A macro knob mapped to neither parameter changes nothing.
    display->messageReceived (message ("MacroKnobHovered", "Z"));
    EXPECT_FALSE (display->getPopup().isShown());

    display->messageReceived (message ("MacroDragStart"));
    EXPECT_TRUE (display->getPopup().isShown());
    display->messageReceived (message ("MacroDragEnd"));
    EXPECT_FALSE (display->getPopup().isShown());
    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return display->getPopup().getParentComponent() == nullptr; }));

    // Anything else is ignored.
    display->messageReceived (message ("SomethingElse"));
    EXPECT_FALSE (display->getPopup().isShown());
    editor.mainWindow.removeFromDesktop();
}

/** The popup's rows, "Freq." and "Res.", are macro drop targets: a drop on "Res." maps the
    resonance and opens the mapping popup at the row's dot; the row keeps its brackets until the
    popup closes. The dots come and go with the list (mapped rows only). */
TEST_F (FilterResponseFixture, APopupRowTakesAMacroDropAndOpensThePopupAtItsDot)
{
    auto& macros = engine().getMacroManager();
    const juce::String resId ("Synth-AnalogFilter1-Res");
    macros.removeAllMappingsOfTarget (resId);

    auto& list = display->getPopup();
    ASSERT_EQ (list.rows.size(), 2u);
    EXPECT_EQ (list.rows[0]->getCaptionText(), "Freq.");
    EXPECT_EQ (list.rows[0]->paramID, "Synth-AnalogFilter1-Cutoff");
    auto& res = *list.rows[1];
    EXPECT_EQ (res.getCaptionText(), "Res.");
    EXPECT_EQ (res.paramID, resId);
    EXPECT_EQ (res.valueLabel.findColour (juce::Label::outlineWhenEditingColourId), displayColour);

    // The display's placement gives the list its body, so the rows have room to be dropped on.
    display->setTopLeftPosition (500, 200); // the popup has room on every side
    display->updatePopupPosition();
    EXPECT_EQ (list.bodyArea, list.getLocalBounds());
    for (auto& row : list.rows)
    {
        EXPECT_FALSE (row->getBounds().isEmpty());
        EXPECT_TRUE (list.getLocalBounds().contains (row->getBounds()));
    }
    list.show();
    ASSERT_EQ (list.getParentComponent(), &editor.mainWindow);
    EXPECT_EQ (res.dot->getParentComponent(), nullptr); // unmapped: no dot

    const juce::DragAndDropTarget::SourceDetails details (juce::var ("macroB"), nullptr, {});
    ASSERT_TRUE (res.isInterestedInDragSource (details));
    res.itemDragEnter (details);
    EXPECT_TRUE (res.highlighted);
    res.itemDropped (details);
    EXPECT_TRUE (macros.hasMapping (resId, "macroB"));

    auto* popup = res.dot->getConfigPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &editor.mainWindow);
    const auto dotInWindow = editor.mainWindow.getLocalArea (&list, res.dot->getBounds());
    EXPECT_EQ (popup->getPosition(), dotInWindow.getTopLeft() + juce::Point<int> (4, -1));
    EXPECT_EQ (popup->exitButton.getButtonText(), "B");
    EXPECT_TRUE (res.highlighted);
    popup->close (false);
    EXPECT_FALSE (res.highlighted);

    // The list shown again shows the mapped row's dot in the list, and only that one.
    list.scheduleHide();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return list.getParentComponent() == nullptr; }));
    list.show();
    EXPECT_EQ (res.dot->getParentComponent(), &list);
    EXPECT_EQ (list.rows[0]->dot->getParentComponent(), nullptr);
    macros.removeAllMappingsOfTarget (resId);
}

TEST_F (FilterResponseFixture, BandPassSwitchesSidesExactlyAtTheCutoff)
{
    setFilter (1, 1000.0f, 0.6f);
    auto curve = display->getCurve();
    const double below = 999.999, above = 1000.0;
    const auto closed = [] (double f) { return std::pow (10.0, modelDb (1, 1000.0, 0.6, f) / 20.0); };
    EXPECT_NEAR (curve.magnitudeAt (below), closed (below), closed (below) * 1.0e-3);
    EXPECT_NEAR (curve.magnitudeAt (above), closed (above), closed (above) * 1.0e-3);
    // The two sides differ in Q, so the switch is a step, and both sit near the peak.
    EXPECT_GT (std::abs (curve.magnitudeAt (below) - curve.magnitudeAt (above)), 1.0e-3);
    EXPECT_GT (20.0 * std::log10 (curve.magnitudeAt (below)), 0.0);
    EXPECT_GT (20.0 * std::log10 (curve.magnitudeAt (above)), 0.0);
}
} // namespace
