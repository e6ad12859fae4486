/*
 * Sets the bands of a master EQ through engine parameters, paints the display's visualizer into an
 * image and compares the curve's rows with closed-form filter responses. A value written by set()
 * reaches the picture in render(), which updates the display before painting; strokeRow then finds
 * the curve in a pixel column and expectedRow says where it belongs. The tests share the engine's
 * parameters, so the fixture notes the names it writes and resets them after the display is gone.
 * Further tests cover dragging, a module without a manager, fading and when update() reports a new
 * picture.
 */
#include "ClosedFormFilters.h"
#include "CurveProbes.h"
#include "UiTestSupport.h"

#include "params/AudioParam.h"
#include "ui/visual/FilterResponseManager.h"
#include "ui/visual/MasterEQDisplay.h"

namespace
{
using namespace orvelle::uitest;
namespace cf = orvelle::uitest::closedform;

// The switched-off band test looks for pixels whose red exceeds their green by more than 60, so a
// hue without that excess would make it pass blindly.
const juce::Colour displayColour { 0xffff0000 };
constexpr double fs = 44100.0;
// The prefix of the parameter names: with "Freq_2" it gives "MasterFx-MasterFx0-Eq1-Freq_2".
// Without its last hyphen it is the module id passed to the display.
const juce::String eq = "MasterFx-MasterFx0-Eq1-";

brc::ModuleInfo moduleNamed (const juce::String& id)
{
    brc::ModuleInfo info;
    info.id = id;
    return info;
}

/** The first master EQ with a high-pass, a peak and a low-pass, every parameter restored after. */
class MasterEQDisplayFixture : public EngineSuite
{
protected:
    // These values reappear as literals in expectedDb(), so change both together. On_1 and On_3
    // are not written here: the tests rely on those two bands being on by default.
    void SetUp() override
    {
        set ("Type_1", 1.0f); // HP-12dB
        set ("Freq_1", 100.0f);
        set ("Q_1", 0.71f);
        set ("Type_2", 1.0f); // Peak
        set ("Freq_2", 1000.0f);
        set ("Q_2", 2.0f);
        set ("Gain_2", 9.0f);
        set ("On_2", 1.0f);
        set ("Type_3", 1.0f); // LP-12dB
        set ("Freq_3", 10000.0f);
        set ("Q_3", 0.71f);
        display = std::make_unique<brc::MasterEQDisplay> (engine(), moduleNamed ("MasterFx-MasterFx0-Eq1"), displayColour);
    }

    // The display goes first, so it does not exist while the parameters change under it. The reset
    // goes to the defaults, and a name noted twice is just reset twice. Values written by a drag
    // are covered because SetUp has already noted their names.
    void TearDown() override
    {
        display = nullptr;
        for (auto& id : touched)
            param (id).resetToDefault();
    }

    brc::AudioParam& param (const juce::String& name) { return *engine().getParam (eq + name); }

    void set (const juce::String& name, float plain)
    {
        touched.add (name);
        param (name).setValueAndStore (plain, brc::ParamChangeSource::control);
    }

    // Turns the stored 0..1 value back into plain units, such as Hz or dB, to match what set()
    // takes.
    float get (const juce::String& name) { return param (name).convertFrom0to1 (param (name).getValue()); }

    juce::Image render()
    {
        display->setBounds (0, 0, 700, 200);
        display->update(); // what the 20 ms timer does while the display shows
        // The curves alone: the handles sit on them.
        auto& v = display->getVisualizer();
        return paintImage (700, 200, [&v] (juce::Graphics& g) { v.paint (g); });
    }

    /** The closed-form sum of the bands, in dB, at frequency f. */
    double expectedDb (double f, bool withPeak = true, bool peakAsShelf = false) const
    {
        // The bands run in series, so their gains multiply and their dB values add. At 100 Hz the
        // high-pass alone gives 20 log10(0.71), about -3 dB.
        auto db = cf::highPass (fs, 100.0, 0.71).db (f, fs) + cf::lowPass (fs, 10000.0, 0.71).db (f, fs);
        if (withPeak)
            db += peakAsShelf ? cf::lowShelf (fs, 1000.0, 2.0, 9.0).db (f, fs) : cf::peak (fs, 1000.0, 2.0, 9.0).db (f, fs);
        return db;
    }

    float expectedRow (double db)
    {
        auto& v = display->getVisualizer();
        // Rows grow downwards, so +20 dB gives the upper limit and -20 dB the lower. The jmax
        // calls keep the limits in order, as jlimit needs, and a curve below the range may lie up
        // to 4 rows under the -20 dB row.
        const int yTop = juce::jmax (0, (int) v.gainToY (20.0f));
        const int yBottom = juce::jmax (yTop, (int) v.gainToY (-20.0f));
        return juce::jlimit ((float) yTop, (float) yBottom + 4.0f, v.gainToY ((float) db));
    }

    void expectCurve (const juce::Image& image, bool withPeak, bool peakAsShelf = false)
    {
        auto& v = display->getVisualizer();
        for (float f : { 60.0f, 100.0f, 400.0f, 1000.0f, 2500.0f, 10000.0f, 16000.0f })
        {
            // The column is a whole pixel, so the next line asks for the frequency at that pixel
            // instead of f. On a steep slope the rounding alone could otherwise shift the expected
            // row.
            const int x = juce::roundToInt (v.frequencyToX (f));
            const auto db = expectedDb (v.xToFrequency ((float) x), withPeak, peakAsShelf);
            EXPECT_NEAR (strokeRow (image, x), expectedRow (db), 1.5f) << f << " Hz, " << db << " dB";
        }
    }

    juce::StringArray touched;
    std::unique_ptr<brc::MasterEQDisplay> display;
};

TEST_F (MasterEQDisplayFixture, DrawsTheBandsSumAtItsClosedFormHeights)
{
    EXPECT_EQ (display->getManager(), engine().getEqResponseManager (0));
    const auto image = render();
    expectCurve (image, true);

    // The half-power points of the two Butterworth-like sides and the peak's height, read off
    // the picture: about -3 dB at 100 Hz and 10 kHz, +9 dB at 1 kHz.
    auto& v = display->getVisualizer();
    EXPECT_NEAR (v.positionToValue (strokeRow (image, juce::roundToInt (v.frequencyToX (1000.0f)))), 9.0f, 0.35f);
    EXPECT_NEAR (v.positionToValue (strokeRow (image, juce::roundToInt (v.frequencyToX (100.0f)))), -3.0f, 0.5f);

    // Bands count from 0 here but from 1 in the parameter names: band 1 is the peak set by Freq_2
    // and Gain_2.
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE (v.getBand (band).handle->isVisible()) << band;
    const auto peakHandle = v.getBand (1).handle->getBounds().getCentre();
    EXPECT_EQ (peakHandle, juce::Point<int> ((int) v.frequencyToX (1000.0f), (int) v.gainToY (9.0f)));
}

TEST_F (MasterEQDisplayFixture, ParameterChangesShowWithinAnUpdate)
{
    // Draws the peak first, so the shelf has to replace a picture already made. Frequency, Q and
    // gain stay as they were.
    render();
    set ("Type_2", 0.0f); // Low-Shelf
    expectCurve (render(), true, true);
}

TEST_F (MasterEQDisplayFixture, SwitchedOffBandIsNeitherDrawnNorSummed)
{
    set ("On_2", 0.0f);
    auto image = render();
    expectCurve (image, false);
    auto& v = display->getVisualizer();
    EXPECT_FALSE (v.getBand (1).handle->isVisible());
    EXPECT_FALSE (display->getFrequencySlider (1)->isEnabled());
    EXPECT_FALSE (display->getTypeBox (1).isEnabled());

    // The band's own curve is gone too, not only its share of the sum.
    const int x = juce::roundToInt (v.frequencyToX (1000.0f));
    // Looks at the seven rows around +9 dB, where the peak's own curve would have its top. Without
    // the peak the sum at 1 kHz is about 0 dB.
    const int peakRow = (int) v.gainToY (9.0f);
    int reddish = 0;
    for (int y = peakRow - 3; y <= peakRow + 3; ++y)
        reddish += image.getPixelAt (x, y).getRed() > image.getPixelAt (x, y).getGreen() + 60 ? 1 : 0;
    EXPECT_EQ (reddish, 0);

    set ("On_2", 1.0f);
    expectCurve (render(), true);
    EXPECT_TRUE (v.getBand (1).handle->isVisible());
    EXPECT_TRUE (display->getFrequencySlider (1)->isEnabled());
}

TEST_F (MasterEQDisplayFixture, DraggingAHandleWritesTheParametersAndDoubleClickResetsThem)
{
    // Gives the display its size and places the handles, which the mouse positions below depend
    // on.
    render();
    auto& v = display->getVisualizer();
    auto& handle = *v.getBand (1).handle;
    // The hover picks the band: the drag that follows is sent to the visualizer, not to the
    // handle.
    v.mouseMove (mouseAt (handle, { 12.0f, 12.0f }));
    ASSERT_EQ (v.getHoveredBand(), 1);

    const juce::Point<float> target { v.frequencyToX (2000.0f), v.gainToY (-6.0f) };
    v.mouseDrag (mouseAt (v, target));
    orvelle::test::runTimersFor (50);
    EXPECT_NEAR (get ("Freq_2"), 2000.0f, 2000.0f * 0.01f);
    EXPECT_NEAR (get ("Gain_2"), -6.0f, 0.1f);

    // The new values reach the picture on the next update.
    const auto image = render();
    // Uses the values read back, not the drag's target, so a small pixel error in the drag does
    // not count against the curve. expectedDb() cannot serve here, as its peak is fixed at 1000 Hz
    // and 9 dB.
    const int x = juce::roundToInt (v.frequencyToX (get ("Freq_2")));
    const auto db = cf::highPass (fs, 100.0, 0.71).db (v.xToFrequency ((float) x), fs)
                    + cf::lowPass (fs, 10000.0, 0.71).db (v.xToFrequency ((float) x), fs)
                    + cf::peak (fs, get ("Freq_2"), 2.0, get ("Gain_2")).db (v.xToFrequency ((float) x), fs);
    EXPECT_NEAR (strokeRow (image, x), expectedRow (db), 1.5f);

    v.mouseDoubleClick (mouseAt (handle, { 12.0f, 12.0f }, 2));
    orvelle::test::runTimersFor (50);
    // The reset goes to the parameter defaults, 1500 Hz and 0 dB, not to the 1000 Hz and 9 dB of
    // SetUp.
    EXPECT_NEAR (get ("Freq_2"), 1500.0f, 0.5f);
    EXPECT_NEAR (get ("Gain_2"), 0.0f, 0.01f);
    EXPECT_NEAR (get ("Q_2"), 2.0f, 0.001f); // Q is left alone
}

TEST_F (MasterEQDisplayFixture, ModuleWithoutAManagerShowsAFlatLineAndNoHandles)
{
    display = std::make_unique<brc::MasterEQDisplay> (engine(), moduleNamed ("MasterFx-MasterFx0-Eq9"), displayColour);
    EXPECT_EQ (display->getManager(), nullptr);
    const auto image = render();
    auto& v = display->getVisualizer();
    for (int band = 0; band < 3; ++band)
        EXPECT_FALSE (v.getBand (band).handle->isVisible());
    EXPECT_NEAR (strokeRow (image, 350), v.gainToY (0.0f), 1.0f);
}

TEST_F (MasterEQDisplayFixture, FadeReachesTheVisualiserAndItsHandles)
{
    // Setting alpha alone passes nothing on; the call after it carries the value to the visualizer
    // and the handles.
    display->alpha = 1.0f;
    display->onAlphaChanged();
    EXPECT_EQ (display->getVisualizer().alpha, 1.0f);
    EXPECT_EQ (display->getVisualizer().getBand (0).handle->alpha, 1.0f);
    // Fully faded, the curve's stroke is grey: no opaque display colour is left.
    const auto image = render();
    EXPECT_EQ (strokeRow (image, 350), -1.0f);
}
TEST_F (MasterEQDisplayFixture, ThePictureIsRedrawnOnlyWhenABandChanges)
{
    render();
    EXPECT_FALSE (display->update()) << "nothing changed since the last picture";
    EXPECT_FALSE (display->update());

    // A gain, a type and a switch, on three different bands. The first update after a change
    // returns true and takes it in, so the second returns false.
    for (const auto& [name, value] : { std::pair { "Gain_2", 3.0f }, std::pair { "Type_1", 3.0f }, std::pair { "On_3", 0.0f } })
    {
        set (name, value);
        EXPECT_TRUE (display->update()) << name;
        EXPECT_FALSE (display->update()) << name << " once shown";
    }
}
} // namespace
