/*
 * Shows the master level as a handle that slides over two horizontal meter bars. Slider moves and
 * the changes the host is told of pass through a JUCE attachment; other parameter changes come in
 * through audioParamChanged(), and both routes end in updateHandle(). timerCallback() polls the
 * output module's two meter values, which paint() draws on the level parameter's range. The handle
 * is a separate component that blurs its shadow once per size and reuses the image. Its mouse
 * events are passed to the slider, converted to the slider's coordinates.
 */
#include "ui/editor/sound/HorizontalMasterSlider.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"

#include <cmath>

namespace brc
{
namespace
{
const juce::String levelId { "MasterFx-MasterFx0-OutModule1-Level" };
const juce::String outModuleId { "MasterFx-MasterFx0-OutModule1" };
constexpr float meterCorner = 4.375f;
} // namespace

HorizontalMasterSliderHandle::HorizontalMasterSliderHandle (Engine& e) : ControlHandle (e)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<int> HorizontalMasterSliderHandle::getBody() const
{
    // In the 46 x 75 component that updateHandle() sets, the body starts at (9, 14); the margin
    // around it leaves room for the shadow.
    return { (getWidth() - 28) / 2, (getHeight() - 47) / 2, 28, 47 };
}

juce::Path HorizontalMasterSliderHandle::getShadowPath() const
{
    juce::Path p;
    p.addRoundedRectangle (getBody().toFloat(), 2.0f);
    return p;
}

void HorizontalMasterSliderHandle::resized()
{
    // JUCE calls this for a new size but not for a mere move, so dragging the handle does not blur
    // the shadow again.
    renderShadow (getShadowPath());
}

// Replaces each sample by the rounded average of itself and its two neighbours, in place; the
// stride selects a row or a column. Beyond the ends the neighbour counts as 0, so 0, 255, 0
// becomes 85, 85, 85. Fewer than two samples are left alone, as the end cases read a neighbour.
void HorizontalMasterSliderHandle::blurLine (juce::uint8* data, int n, int stride) noexcept
{
    if (n < 2)
        return;

    int previous = data[0];
    data[0] = (juce::uint8) ((data[0] + data[stride] + 1) / 3);

    for (int i = 1; i < n - 1; ++i)
    {
        // Kept before it is overwritten, because the next sample needs the old value as its left
        // neighbour.
        const int here = data[i * stride];
        data[i * stride] = (juce::uint8) ((previous + here + data[(i + 1) * stride] + 1) / 3);
        previous = here;
    }

    data[(n - 1) * stride] = (juce::uint8) ((previous + data[(n - 1) * stride] + 1) / 3);
}

void HorizontalMasterSliderHandle::renderShadow (const juce::Path& outline)
{
    // Cleared first, so the early return for an empty area leaves no shadow from an earlier size.
    cachedShadow = {};
    const auto outlineBounds = outline.getBounds();
    shadowOutline = outline;
    // Moved to the origin, so that drawShadowImage() can shift the clip to wherever the body is.
    shadowOutline.applyTransform (juce::AffineTransform::translation (-outlineBounds.getX(), -outlineBounds.getY()));

    auto p = outline;
    if (shadowInverted)
    {
        // An inverted shadow is cast by the surroundings: under even-odd filling the outline
        // becomes a hole in a rectangle 10 px larger on each side.
        p.addRectangle (outlineBounds.expanded (10.0f));
        p.setUsingNonZeroWinding (shadowNonZeroWinding);
    }
    if (shadowSpread != 0)
    {
        // The proportions are kept, so the spread is reached in full on one axis only. A 28 x 47
        // outline with a spread of 2 must fit 32 x 51; it is scaled by 51/47 and ends about 30.4
        // wide.
        const auto b = p.getBounds().expanded ((float) shadowSpread);
        p.scaleToFit (b.getX(), b.getY(), b.getWidth(), b.getHeight(), true);
    }

    const auto area = p.getBounds().getSmallestIntegerContainer();
    const int r = shadowRadius + 1;
    const int w = juce::jmax (0, area.getWidth() + 2 * r), h = juce::jmax (0, area.getHeight() + 2 * r);
    const auto outlineOrigin = outlineBounds.getTopLeft().toInt();
    // Stored relative to the outline's corner, so it holds wherever the body is drawn. With a
    // radius of 4 and no spread or offset, r is 5, a 28 x 47 outline gives a 38 x 57 image, and
    // the position is (-5, -5).
    shadowPosition = juce::Point<int> (area.getX() + shadowOffset.x - r, area.getY() + shadowOffset.y - r) - outlineOrigin;

    if (w <= 2 || h <= 2)
        return;

    // One channel holds only the coverage; the colour is applied when the image is drawn.
    juce::Image image (juce::Image::SingleChannel, w, h, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillPath (p, juce::AffineTransform::translation ((float) (r - area.getX()), (float) (r - area.getY())));
    }

    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        // Repeated three-pixel averages come close to a Gaussian blur, and rows and columns can be
        // done one after the other. A radius of 4 means eight passes each way; 0 leaves the shape
        // sharp.
        for (int pass = 0; pass < 2 * shadowRadius; ++pass)
            for (int y = 0; y < h; ++y)
                blurLine (data.getLinePointer (y), w, data.pixelStride);

        for (int pass = 0; pass < 2 * shadowRadius; ++pass)
            for (int x = 0; x < w; ++x)
                blurLine (data.getPixelPointer (x, 0), h, data.lineStride);
    }

    cachedShadow = image;
}

void HorizontalMasterSliderHandle::drawShadowImage (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (! cachedShadow.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Keeps an inverted shadow inside the outline; the saved state lifts the clip again on return.
    if (shadowInverted)
        g.reduceClipRegion (shadowOutline, juce::AffineTransform::translation (area.getX(), area.getY()));
    g.setColour (shadowColour);
    g.drawImageAt (cachedShadow, juce::roundToInt (area.getX()) + shadowPosition.x,
                   juce::roundToInt (area.getY()) + shadowPosition.y, true);
}

void HorizontalMasterSliderHandle::paint (juce::Graphics& g)
{
    const auto body = getBody().toFloat();
    drawShadowImage (g, body);

    const float amount = juce::jlimit (0.0f, 1.0f, hover.position);
    g.setColour (bodyColour.interpolatedWith (Palette::text, amount));
    g.fillRoundedRectangle (body, 2.0f);

    g.setColour (gripColour.interpolatedWith (Palette::background, amount));
    const int bh = getBody().getHeight();

    for (int i = 1; i <= 3; ++i)
        g.fillRect (juce::Rectangle<float> (body.getX() + (float) i * body.getWidth() * 0.25f - 0.5f,
                                            body.getY() + (float) (bh / 2) - (float) (bh - 8) * 0.5f, 1.0f, (float) (bh - 8)));
}

//==============================================================================
HorizontalMasterSlider::HorizontalMasterSlider (Engine& e, EditorInterface& ed)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      engine (e), editor (ed),
      levelParam (e.getParameterManager().getParam (levelId)),
      outModule (e.getGraph().findModule (outModuleId)),
      handle (e)
{
    setPopupMenuEnabled (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Set before the attachment is made, because the attachment sends the parameter's current
    // value to the slider at once and the handle should follow.
    onValueChange = [this]
    {
        updateHandle();
        repaint();
    };

    if (levelParam != nullptr)
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*levelParam, *this, nullptr);
        const auto& r = levelParam->getNormalisableRange();
        // A copy of the level's range in doubles, which paint() uses as the meter scale.
        levelRange = { (double) r.start, (double) r.end, (double) r.interval, (double) r.skew };
        levelParam->addListener (this);
    }

    handle.addMouseListener (this, false);
    addAndMakeVisible (handle);
    updateHandle();
}

HorizontalMasterSlider::~HorizontalMasterSlider()
{
    stopTimer();

    if (levelParam != nullptr)
        levelParam->removeListener (this);

    handle.removeMouseListener (this);
    attachment = nullptr;
}

void HorizontalMasterSlider::audioParamChanged (const juce::String&, int, float value, int source)
{
    // What the host is told of reaches the slider through the attachment.
    if (ParamChangeSource::tellsHost (source))
        return;

    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    // Silent, so the attachment does not send the value on to the parameter and host.
    // onValueChange is not called either, hence the two calls below.
    setValue ((double) value, juce::dontSendNotification);
    updateHandle();
    repaint();
}

float HorizontalMasterSlider::meterToDb (float value) noexcept
{
    // Written as a negation so that NaN is caught along with zero and negative values. Otherwise 1
    // gives 0 dB, 0.5 about -6 dB, and very small values stop at -100.
    if (! (value > 0.0f))
        return -100.0f;

    return juce::jmax (-100.0f, 20.0f * std::log10 (value));
}

void HorizontalMasterSlider::timerCallback()
{
    if (outModule == nullptr)
        return;

    // Only a moving meter repaints: a silent one leaves the window at rest.
    const float left = meterToDb (outModule->meterValue (0)), right = meterToDb (outModule->meterValue (1));

    // Exact comparison is enough: silence gives exactly -100 each time.
    if (left == rmsLeftDb && right == rmsRightDb)
        return;

    rmsLeftDb = left;
    rmsRightDb = right;
    repaint();
}

void HorizontalMasterSlider::resized()
{
    juce::Slider::resized(); // the press-to-value layout
    const auto b = getLocalBounds().toFloat();
    const float bandY = b.getY() + (b.getHeight() - 47.5f) * 0.5f;
    // The track is inset by about half the handle's width so the handle stays inside at both ends.
    // At a width of 400 it runs from 23.125 to 376.875, and the handle's left edge goes from 0 to
    // 354, its right edge then at 400. The meter bars reach further out, from 8.75 to 391.25.
    trackArea = { b.getX() + 23.125f, bandY, juce::jmax (0.0f, b.getWidth() - 46.25f), 47.5f };
    meterBarTop = { b.getX() + 8.75f, bandY + 12.5f, juce::jmax (0.0f, b.getWidth() - 17.5f), 8.75f };
    meterBarBottom = { b.getX() + 8.75f, bandY + 26.25f, juce::jmax (0.0f, b.getWidth() - 17.5f), 8.75f };
    setMouseDragSensitivity (juce::jmax (1, (int) trackArea.getWidth()));
    updateHandle();
}

void HorizontalMasterSlider::updateHandle()
{
    const float n = juce::jlimit (0.0f, 1.0f, (float) valueToProportionOfLength (getValue()));
    handle.setBounds (juce::roundToInt (trackArea.getX() + n * trackArea.getWidth() - 23.125f),
                      juce::roundToInt (trackArea.getY() + (trackArea.getHeight() - 75.0f) * 0.5f), 46, 75);
}

void HorizontalMasterSlider::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.3f));
    g.fillRoundedRectangle (meterBarTop, meterCorner);
    g.fillRoundedRectangle (meterBarBottom, meterCorner);

    const auto position = [this] (float db)
    {
        // Clamped first, so a reading below the range, such as the -100 of silence on a range that
        // starts higher, falls on the left end and gives a bar of no width.
        const double v = juce::jlimit (levelRange.start, levelRange.end, (double) db);
        return meterBarTop.getX() + meterBarTop.getWidth() * (float) levelRange.convertTo0to1 (v);
    };
    const float zeroX = position (0.0f);

    for (auto [reading, bar] : { std::pair { rmsLeftDb, meterBarTop }, std::pair { rmsRightDb, meterBarBottom } })
    {
        const float x = position (reading);
        const juce::Rectangle<float> level (juce::jmin (x, bar.getX()), bar.getY(), juce::jmax (0.0f, x - bar.getX()), bar.getHeight());
        g.setColour (Palette::text.withAlpha (0.5f));
        g.fillRoundedRectangle (level, meterCorner);

        if (reading > 0.0f)
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            // The part above 0 dB is painted by filling the whole level bar again in red, clipped
            // to start at zeroX; this keeps the rounded right end and a straight edge at 0 dB.
            clip.addRectangle (zeroX, bar.getY(), juce::jmax (0.0f, level.getRight() - zeroX), bar.getHeight());
            g.reduceClipRegion (clip);
            g.setColour (Palette::red);
            g.fillRoundedRectangle (level, meterCorner);
        }
    }
}

// Presses and drags on the handle move the slider as if they were on the bar.
void HorizontalMasterSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
}

void HorizontalMasterSlider::mouseDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDrag (e.getEventRelativeTo (this));
}

void HorizontalMasterSlider::mouseEnter (const juce::MouseEvent& e)
{
    editor.showHelpText ("Master volume", true);
    juce::Slider::mouseEnter (e);
}

void HorizontalMasterSlider::mouseExit (const juce::MouseEvent& e)
{
    // Passing between the bar and its handle also sends an exit. Children are not counted in these
    // checks, so the handle is asked separately, and the help text stays while either is hovered
    // or dragged.
    if (! isMouseOverOrDragging (false) && ! handle.isMouseOverOrDragging (false))
        editor.hideHelpText (true);

    juce::Slider::mouseExit (e);
}
} // namespace brc
