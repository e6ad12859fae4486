/*
 * Checks a filter visualiser against filter responses worked out in closed form, without stored
 * reference images. The fixture gives it two bands whose sliders and coefficients are set from the
 * same numbers, so handles and curves should agree. Tests then paint it into an image, find the
 * stroke in a pixel column and compare its row with the one computed from the closed form. Pixel
 * positions depend on the component's bounds, so each test sets these, directly or through
 * render(), before it asks for a row or column. The last test sends mouse events and reads the
 * results back from the sliders.
 */
#include "ClosedFormFilters.h"
#include "CurveProbes.h"
#include "UiTestSupport.h"

#include "ui/visual/FilterVisualizer.h"

namespace
{
using namespace orvelle::uitest;
namespace cf = orvelle::uitest::closedform;
using Visualizer = brc::FilterVisualizer<double>;
using Coefficients = juce::dsp::IIR::Coefficients<double>;

// Pure red for the display and pure blue for the bands: the pixel counts below recognise
// display-coloured ink by its red exceeding its green, which neither blue nor grey ink does.
const juce::Colour displayColour { 0xffff0000 };
const juce::Colour bandColour { 0xff0000ff };
constexpr double fs = 48000.0;

Coefficients::Ptr fromRational (const cf::Rational& r)
{
    // Numerator first, then denominator. JUCE divides all the terms by a0, so the rational need
    // not be normalised.
    return new Coefficients (r.b[0], r.b[1], r.b[2], r.a[0], r.a[1], r.a[2]);
}

/** A visualiser with two bands held by plain sliders: a peak and a high shelf. */
class FilterVisualizerFixture : public EngineSuite
{
protected:
    void SetUp() override
    {
        visualizer = std::make_unique<Visualizer> (engine(), displayColour);
        visualizer->sampleRate = fs;
        // Ranges come before values because a slider clips what it is given: in JUCE's default
        // range of 0 to 10, 500 Hz would become 10.
        for (auto* s : { &peakFrequency, &shelfFrequency })
            s->setRange (20.0, 20000.0);
        for (auto* s : { &peakGain, &shelfGain })
            s->setRange (-24.0, 24.0);
        for (auto* s : { &peakQ, &shelfQ })
            s->setRange (0.1, 10.0, 0.01);

        peakFrequency.setValue (500.0);
        peakGain.setValue (8.0);
        peakQ.setValue (2.0);
        shelfFrequency.setValue (6000.0);
        shelfGain.setValue (-6.0);
        shelfQ.setValue (0.8);

        visualizer->addBand (fromRational (peakForm()), bandColour, &peakFrequency, &peakGain, &peakQ, "peak");
        visualizer->addBand (fromRational (shelfForm()), bandColour, &shelfFrequency, &shelfGain, &shelfQ, "shelf");
    }

    // The closed forms take Q before gain, the reverse of the slider order in addBand. These
    // numbers must match the slider values in SetUp.
    cf::Rational peakForm() const { return cf::peak (fs, 500.0, 2.0, 8.0); }
    cf::Rational shelfForm() const { return cf::highShelf (fs, 6000.0, 0.8, -6.0); }

    /** The visualiser's own drawing, without the handles over it. */
    juce::Image render (int width, int height)
    {
        visualizer->setBounds (0, 0, width, height);
        // Handle centres are computed from the axis mappings, so they are placed only after the
        // bounds are set.
        visualizer->updateHandlePositions();
        return paintImage (width, height, [this] (juce::Graphics& g) { visualizer->paint (g); });
    }

    /** Where the summed curve of the given dB should be drawn in column x. */
    float expectedRow (float db) const
    {
        // Mirrors the clamp of the drawn curve: from the +20 dB row to 4 px below the -20 dB row.
        // At a height of 200 that is about 7 to 189. The jmax calls keep the limits in order when
        // the plot has no height.
        const int yTop = juce::jmax (0, (int) visualizer->gainToY (20.0f));
        const int yBottom = juce::jmax (yTop, (int) visualizer->gainToY (-20.0f));
        return juce::jlimit ((float) yTop, (float) yBottom + 4.0f, visualizer->gainToY (db));
    }

    // Declared before the visualiser, so destroyed after it: its bands hold pointers to these
    // sliders.
    juce::Slider peakFrequency, peakGain, peakQ, shelfFrequency, shelfGain, shelfQ;
    std::unique_ptr<Visualizer> visualizer;
};

TEST_F (FilterVisualizerFixture, AxisMappings)
{
    visualizer->setBounds (0, 0, 1000, 222); // 200 px of plot below the 7 px top margin
    struct Case
    {
        float db, y;
    };
    // At 0 dB the row is 7 + 200 / 1.7616, about 120.5. A hugely negative gain approaches about
    // 234.1, not infinity.
    for (auto c : { Case { 20.0f, 7.0f }, Case { 0.0f, 7.0f + 200.0f / (1.0f + std::tanh (1.0f)) }, Case { -20.0f, 207.0f },
                    Case { -1.0e9f, 7.0f + 400.0f / (1.0f + std::tanh (1.0f)) } })
        EXPECT_NEAR (visualizer->gainToY (c.db), c.y, 0.01f) << c.db;

    for (float db : { -19.0f, -6.0f, -0.5f, 0.0f, 3.0f, 12.0f, 19.5f })
        EXPECT_NEAR (visualizer->positionToValue (visualizer->gainToY (db)), db, 0.01f);
    // No gain maps to a row below 234.1, so the inverse has to fall back to the bottom of the
    // range.
    EXPECT_EQ (visualizer->positionToValue (240.0f), -20.0f); // past the asymptote

    EXPECT_NEAR (visualizer->frequencyToX (20.0f), 0.0f, 0.01f);
    EXPECT_NEAR (visualizer->frequencyToX (20000.0f), 1000.0f, 0.01f);
    // A logarithmic axis over three decades: ln 50 / ln 1000 = 0.566.
    EXPECT_NEAR (visualizer->frequencyToX (1000.0f) / 1000.0f, 0.566f, 0.001f);
    for (float f : { 20.0f, 63.0f, 1000.0f, 12345.0f })
        EXPECT_NEAR (visualizer->xToFrequency (visualizer->frequencyToX (f)), f, f * 1.0e-4f);

    // The margins take 22 px together, which leaves no plot at a height of 20; every gain then
    // maps to row 0.
    visualizer->setBounds (0, 0, 300, 20); // shorter than both margins
    EXPECT_EQ (visualizer->gainToY (10.0f), 0.0f);
    EXPECT_EQ (visualizer->gainToY (-10.0f), 0.0f);
}

TEST_F (FilterVisualizerFixture, DrawsTheSummedResponseAtItsClosedFormHeightAtAnyWidth)
{
    for (int width : { 300, 1000, 1600 })
    {
        SCOPED_TRACE (width);
        const auto image = render (width, 200);
        for (float f : { 60.0f, 300.0f, 500.0f, 800.0f, 2000.0f, 6000.0f, 15000.0f })
        {
            const int x = juce::roundToInt (visualizer->frequencyToX (f));
            // Evaluates the response at the column's own frequency, not at f. At 300 px one column
            // spans about 2.3 %, enough to shift the expected row on a steep slope. The decibels
            // add because the bands' magnitudes multiply.
            const double fx = visualizer->xToFrequency ((float) x);
            const auto db = (float) (peakForm().db (fx, fs) + shelfForm().db (fx, fs));
            EXPECT_NEAR (strokeRow (image, x), expectedRow (db), 1.5f) << f << " Hz, " << db << " dB";
        }
    }
}

TEST_F (FilterVisualizerFixture, SwitchedOffBandIsNeitherDrawnNorSummed)
{
    visualizer->setBandEnabled (0, false);
    auto image = render (600, 200);
    // Valid only after render() has set the width. The same x and shelfOnly are reused further
    // down because the second render has the same width.
    const int x = juce::roundToInt (visualizer->frequencyToX (500.0f));
    const auto shelfOnly = (float) shelfForm().db (visualizer->xToFrequency ((float) x), fs);
    EXPECT_NEAR (strokeRow (image, x), expectedRow (shelfOnly), 1.5f);
    EXPECT_FALSE (visualizer->getBand (0).handle->isVisible());
    EXPECT_TRUE (visualizer->getBand (1).handle->isVisible());

    // Nothing of the peak's own curve (its stroke, in the display colour) above the sum.
    const int peakRow = (int) visualizer->gainToY ((float) peakForm().db (500.0, fs));
    int reddish = 0;
    for (int y = peakRow - 3; y <= peakRow + 3; ++y)
        for (int dx = -2; dx <= 2; ++dx)
            reddish += image.getPixelAt (x + dx, y).getRed() > image.getPixelAt (x + dx, y).getGreen() + 60 ? 1 : 0;
    EXPECT_EQ (reddish, 0);

    visualizer->setBandEnabled (0, true);
    image = render (600, 200);
    EXPECT_NEAR (strokeRow (image, x), expectedRow ((float) (peakForm().db (visualizer->xToFrequency ((float) x), fs)) + shelfOnly), 1.5f);
    EXPECT_TRUE (visualizer->getBand (0).handle->isVisible());
}

TEST_F (FilterVisualizerFixture, FlatAndSilentBandsLandOnTheZeroLineAndTheClamp)
{
    // The four-value form is first order (b0, b1, a0, a1), so this is a gain of 1 at every
    // frequency.
    visualizer->getBand (0).coefficients = new Coefficients (1.0, 0.0, 1.0, 0.0);
    visualizer->getBand (1).coefficients = new Coefficients (1.0, 0.0, 1.0, 0.0);
    auto image = render (500, 200);
    const int x = 250;
    EXPECT_NEAR (strokeRow (image, x), visualizer->gainToY (0.0f), 1.0f);
    // 0.568 is 1 / (1 + tanh 1), and 22 px are the two margins: the zero line lies about 101 px
    // below the top margin.
    EXPECT_NEAR (visualizer->gainToY (0.0f) - 7.0f, 0.568f * (200.0f - 22.0f), 0.2f);

    // Magnitude 0: the band and the sum (-100 dB) fall to the clamp below the plot, which lies
    // under the label strip's clip, so nothing of them shows and the labels stay uncovered.
    visualizer->getBand (1).coefficients = new Coefficients (0.0, 0.0, 1.0, 0.0);
    image = render (500, 200);
    const int yBottom = (int) visualizer->gainToY (-20.0f);
    EXPECT_EQ (strokeRow (image, x), -1.0f);
    int reddish = 0;
    for (int y = yBottom + 3; y < 200; ++y)
        for (int col = 0; col < 500; ++col)
            reddish += image.getPixelAt (col, y).getRed() > image.getPixelAt (col, y).getGreen() + 30 ? 1 : 0;
    EXPECT_EQ (reddish, 0);
}

TEST_F (FilterVisualizerFixture, FrequencyLabelsShowWhole)
{
    // The labels under the plot: each one's ink is as wide as its whole text ("100", not "10").
    constexpr int width = 500, height = 200;
    const auto image = render (width, height);
    const int top = (int) visualizer->gainToY (-20.0f) + 3;

    for (const auto& [frequency, text] : { std::pair { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" } })
    {
        SCOPED_TRACE (text);
        const int centre = (int) visualizer->frequencyToX (frequency);
        // Starts inverted, so a label without any ink leaves right below left and stops at the
        // assertion. The 60 px search windows, centred near 116, 283 and 449, do not overlap.
        int left = width, right = -1;
        for (int y = top; y < juce::jmin (height, top + 12); ++y)
            for (int x = juce::jmax (0, centre - 30); x < juce::jmin (width, centre + 30); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.15f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        ASSERT_GE (right, left);
        // A string's measured width includes a little space beside the glyphs, hence the 3 px
        // allowance; a missing digit would cost more.
        EXPECT_GE ((float) (right - left + 1), juce::Font().getStringWidthFloat (text) - 3.0f);
    }
}

TEST_F (FilterVisualizerFixture, HoverDragWheelAndDoubleClick)
{
    // The image is not needed; the call gives the component its size and places the handles.
    render (600, 200);
    const auto peakCentre = visualizer->getBand (0).handle->getBounds().getCentre().toFloat();

    // The numbers are squared distances: 81 + 81 = 162 hits, while 144 + 36 = 180 already misses,
    // so the limit itself is outside.
    visualizer->mouseMove (mouseAt (*visualizer, peakCentre + juce::Point<float> (9.0f, 9.0f))); // 162 < 180
    EXPECT_EQ (visualizer->getHoveredBand(), 0);
    visualizer->mouseMove (mouseAt (*visualizer, peakCentre + juce::Point<float> (12.0f, 6.0f))); // 180
    EXPECT_EQ (visualizer->getHoveredBand(), -1);

    // Nothing hovered: a drag changes nothing.
    visualizer->mouseDrag (mouseAt (*visualizer, { 100.0f, 50.0f }));
    EXPECT_DOUBLE_EQ (peakFrequency.getValue(), 500.0);
    EXPECT_DOUBLE_EQ (peakGain.getValue(), 8.0);

    // Events of a handle arrive in its own coordinates.
    auto& handle = *visualizer->getBand (0).handle;
    visualizer->mouseMove (mouseAt (handle, { 12.0f, 12.0f }));
    EXPECT_EQ (visualizer->getHoveredBand(), 0);
    const juce::Point<float> target { 420.0f, 60.0f };
    // The drag acts on the band hovered by the last move, and moves the handle itself: no
    // updateHandlePositions() comes before the check of its centre.
    visualizer->mouseDrag (mouseAt (*visualizer, target));
    EXPECT_NEAR (peakFrequency.getValue(), visualizer->xToFrequency (target.x), 0.01);
    EXPECT_NEAR (peakGain.getValue(), visualizer->positionToValue (target.y), 0.01);
    EXPECT_EQ (handle.getBounds().getCentre(), juce::Point<int> ((int) visualizer->frequencyToX ((float) peakFrequency.getValue()),
                                                                (int) visualizer->gainToY ((float) peakGain.getValue())));

    const auto q = peakQ.getValue();
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    visualizer->mouseWheelMove (mouseAt (*visualizer, target, 0, 0), wheel);
    EXPECT_NE (peakQ.getValue(), q);

    // Overlapping handles: the band added last wins.
    shelfFrequency.setValue (peakFrequency.getValue());
    shelfGain.setValue (peakGain.getValue());
    // Slider::setValue notifies asynchronously by default, so the handles are placed explicitly
    // before the next mouse event.
    visualizer->updateHandlePositions();
    visualizer->mouseMove (mouseAt (*visualizer, target));
    EXPECT_EQ (visualizer->getHoveredBand(), 1);

    // A switched-off band cannot be hovered.
    visualizer->setBandEnabled (1, false);
    visualizer->mouseMove (mouseAt (*visualizer, target));
    EXPECT_EQ (visualizer->getHoveredBand(), 0);

    struct Recorder : Visualizer::Listener
    {
        void bandDoubleClicked (int band) override { clicked.push_back (band); }
        std::vector<int> clicked;
    } recorder;
    visualizer->addListener (&recorder);
    // Band 1 is reported although band 0 is the hovered one: the handle that received the event
    // decides. The second double-click hits no handle and must add nothing.
    visualizer->mouseDoubleClick (mouseAt (*visualizer->getBand (1).handle, { 12.0f, 12.0f }, 2));
    visualizer->mouseDoubleClick (mouseAt (*visualizer, { 5.0f, 5.0f }, 2));
    EXPECT_EQ (recorder.clicked, (std::vector<int> { 1 }));
    // The recorder is a local and dies before the fixture's visualiser, which must not keep a
    // pointer to it.
    visualizer->removeListener (&recorder);
}
} // namespace
