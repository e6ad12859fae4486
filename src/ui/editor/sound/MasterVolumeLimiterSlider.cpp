/*
 * Draws and drives a vertical output fader with stereo peak bars, a held peak and gain-reduction
 * bars, with a limiter threshold slider lying behind it. pollMeters reads two graph modules into
 * dB fields and asks for a repaint only when one of those fields moved; paint works from them and
 * from the areas that resized stored last. Hover events from the sliders and the label, and
 * messages from the macro manager, show or hide the macro dots, the threshold popup and the help
 * text. The destructor detaches listeners, styles and popup before the members go.
 */
#include "ui/editor/sound/MasterVolumeLimiterSlider.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "graph/AudioGraph.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/CrossfaderSlider.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <tuple>
#include <cmath>

namespace brc
{
namespace
{
constexpr float limiterOffDb = 2.1f;
const juce::String minusInfinity = juce::String::fromUTF8 ("-\xe2\x88\x9e");

/** A slider's range: the parameter's start, end, interval and skew, without its mapping. */
void takeRange (juce::Slider& slider, const AudioParam& param)
{
    // The range is set before the value, because a slider clamps a new value to the range it has
    // at that moment. No notification is sent, so taking over the parameter's state does not count
    // as an edit.
    const auto& r = param.getNormalisableRange();
    slider.setNormalisableRange ({ (double) r.start, (double) r.end, (double) r.interval, (double) r.skew });
    slider.setValue ((double) param.get(), juce::dontSendNotification);
}

/** The fader's texts are the parameter's own value texts. */
void useParameterTexts (juce::Slider& slider, AudioParam& param)
{
    // The slider works in the parameter's own units while the parameter's text functions take and
    // return normalised values, hence the conversion each way. Both lambdas hold a reference to
    // the parameter, which must outlive their use.
    slider.textFromValueFunction = [&param] (double v) { return param.getText (param.convertTo0to1 ((float) v), 0); };
    slider.valueFromTextFunction = [&param] (const juce::String& t)
    { return (double) param.convertFrom0to1 (param.getValueForText (t)); };
}
} // namespace

juce::String formatMeterDb (float x, bool infinitySign)
{
    // From 10 dB up or down the decimal is cut off, not rounded, to keep the text short: 12.7
    // gives "+12" and -12.7 gives "-12", while 3.5 gives "+3.5". At -100, the floor that meterToDb
    // returns, and below it, the infinity text or a plain "-" appears.
    if (x >= 10.0f)
        return "+" + juce::String ((int) x);
    if (x > 0.0f)
        return "+" + juce::String (x, 1);
    if (x > -10.0f)
        return "-" + juce::String (std::abs (x), 1);
    if (x > -100.0f)
        return "-" + juce::String ((int) std::abs (x));
    return infinitySign ? "\t" + minusInfinity : juce::String ("-");
}

juce::String formatThresholdDb (float x)
{
    // The test is strict, so a value of exactly 2.1f still reads "2.1 dB". That agrees with paint,
    // where 2.1f widened to double is slightly below 2.1 and the reduction bars are still drawn.
    if (x > limiterOffDb)
        return "OFF";
    if (x <= -60.0f)
        return "\t" + minusInfinity + " dB";
    // Without this case a tiny remainder near zero would go on to the last line and be printed
    // with a decimal.
    if (std::abs (x) < 0.0001f)
        return "0 dB";
    // Larger values are rounded to whole numbers, unlike in formatMeterDb: -12.6 gives "-13 dB",
    // while -9.5 keeps its decimal.
    if (x > 9.9999f || x < -9.9999f)
        return juce::String ((int) std::nearbyint (x)) + " dB";
    return juce::String (x, 1) + " dB";
}

//==============================================================================
MasterVolumeLimiterSlider::MasterVolumeLimiterSlider (Engine& e, EditorInterface& ed)
    : engine (e), editor (ed)
{
    // Either lookup may give null; pollMeters checks both pointers and then leaves the fields
    // concerned unchanged.
    outModule = engine.getGraph().findModule ("MasterFx-MasterFx0-OutModule1");
    limiterModule = engine.getGraph().findModule ("MasterFx-MasterFx0-Limiter1");

    // Each dot is made before its slider, whose constructor takes the pointer.
    levelDot = std::make_unique<MacroDot> (engine, levelParamID, nullptr, &editor);
    levelDot->setSize (32, 32);
    thresholdDot = std::make_unique<MacroDot> (engine, thresholdParamID, nullptr, &editor);
    thresholdDot->setSize (32, 32);

    levelSlider = std::make_unique<MacroDropTargetSlider> (engine, editor, levelParamID, levelDot.get(),
                                                           juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    levelSlider->setLookAndFeel (&levelStyle);
    levelSlider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Hover events of the slider arrive in this object's mouseEnter and mouseExit, which tell the
    // sources apart by eventComponent. The false leaves out events from the slider's own children.
    levelSlider->addMouseListener (this, false);
    levelSlider->setPopupMenuEnabled (false);
    levelSlider->setComponentID ("masterVolumeSlider");
    addAndMakeVisible (*levelSlider);

    levelParam = engine.getParameterManager().getParam (levelParamID);
    if (levelParam != nullptr)
    {
        takeRange (*levelSlider, *levelParam);
        useParameterTexts (*levelSlider, *levelParam);
        levelRange = levelParam->getNormalisableRange();
    }

    valueLabel.setEditable (true, false, false);
    valueLabel.setFont (getFont (27));
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.addMouseListener (this, false);
    valueLabel.setColour (juce::Label::textColourId, Palette::textDim);
    valueLabel.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    valueLabel.setColour (juce::CaretComponent::caretColourId, Palette::text);
    valueLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The first text is taken only after the parameter's range, value and text functions are in
    // place, and is set without notification so that onTextChange does not run.
    valueLabel.setText (levelSlider->getTextFromValue (levelSlider->getValue()), juce::dontSendNotification);
    // A label creates a new text editor each time editing starts, so the centring has to be
    // applied on every show.
    valueLabel.onEditorShow = [this]
    {
        if (auto* field = valueLabel.getCurrentTextEditor())
            field->setJustification (juce::Justification::centred);
    };
    valueLabel.onTextChange = [this]
    {
        // A typed level is one undo step and one host gesture, as a drag is.
        const double typed = levelSlider->getValueFromText (valueLabel.getText());
        if (levelParam != nullptr)
        {
            engine.getUndoManager().beginNewTransaction ("Value Label Entry");
            levelParam->beginChangeGesture();
        }
        // The synchronous notification makes the slider's listeners run now, between the begin and
        // the end of the gesture.
        levelSlider->setValue (typed, juce::sendNotificationSync);
        if (levelParam != nullptr)
            levelParam->endChangeGesture();
        // The text is written again even if the value did not move. Typing a number beyond the
        // range while the fader is already at its end fires no onValueChange, and the raw entry
        // would otherwise stay in the label.
        valueLabel.setText (levelSlider->getTextFromValue (levelSlider->getValue()), juce::dontSendNotification);
    };
    addAndMakeVisible (valueLabel);

    levelSlider->onValueChange = [this]
    { valueLabel.setText (levelSlider->getTextFromValue (levelSlider->getValue()), juce::dontSendNotification); };

    thresholdSlider = std::make_unique<MacroDropTargetSlider> (engine, editor, thresholdParamID, thresholdDot.get(),
                                                               juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    thresholdSlider->setLookAndFeel (&thresholdStyle);
    thresholdSlider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    thresholdSlider->setPopupMenuEnabled (false);
    thresholdSlider->addMouseListener (this, false);
    addAndMakeVisible (*thresholdSlider);
    // The threshold slider reaches 12 px past the level slider on both sides. Behind it, it can be
    // grabbed on those two strips while the level slider keeps the mouse in the middle.
    thresholdSlider->toBack();

    thresholdParam = engine.getParameterManager().getParam (thresholdParamID);
    if (thresholdParam != nullptr)
        takeRange (*thresholdSlider, *thresholdParam);

    thresholdPopup = std::make_unique<PopupValueLabel> (engine, thresholdParamID, editor.getMainWindow());
    // Runs the popup's initial update again once a drag ends, so its text is taken afresh from the
    // parameter.
    thresholdSlider->onDragEnd = [this]
    {
        if (thresholdPopup->attachment != nullptr)
            thresholdPopup->attachment->sendInitialUpdate();
    };
    // The popup can close while the pointer is already on the fader or the label, and the help
    // text then belongs to them and must stay.
    thresholdPopup->onHide = [this]
    {
        if (! keepsHelpText())
            editor.hideHelpText (true);
    };
    if (thresholdPopup->attachment != nullptr)
    {
        // The formatter goes in before the initial update, so the first text already has its form,
        // such as "OFF" above the limit.
        thresholdPopup->attachment->valueToText = [] (float v) { return formatThresholdDb (v); };
        thresholdPopup->attachment->sendInitialUpdate();
    }

    thresholdSlider->onValueChange = [this] { placeThresholdPopup(); };

    addFadingComp (&levelStyle);
    addFadingComp (&thresholdStyle);

    peakHoldDb = -100.0f;
    peakHoldTime = now();
    // Registration comes last: messageReceived uses both dots and calls resized, which needs the
    // sliders and the popup.
    engine.getMacroManager().addListener (this, true);
}

MasterVolumeLimiterSlider::~MasterVolumeLimiterSlider()
{
    // The sources of calls into this object stop first. The sliders then let go of the two styles,
    // which are members here, and the popup goes while the slider and label its onHide callback
    // asks about still exist.
    engine.getMacroManager().removeListener (this);
    meterTimer.stopTimer();
    levelSlider->setLookAndFeel (nullptr);
    thresholdSlider->setLookAndFeel (nullptr);
    levelSlider->removeMouseListener (this);
    thresholdSlider->removeMouseListener (this);
    valueLabel.removeMouseListener (this);
    thresholdPopup = nullptr;
}

float MasterVolumeLimiterSlider::meterToDb (float value) noexcept
{
    // The negated test catches NaN as well as zero and negative input, none of which has a usable
    // logarithm. A gain of 1.0 gives 0 dB, 0.5 about -6 dB, and anything under 0.00001 stops at
    // -100.
    if (! (value > 0.0f))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (value));
}

void MasterVolumeLimiterSlider::pollMeters()
{
    const auto before = std::make_tuple (peakLeftDb, peakRightDb, reductionLeftDb, reductionRightDb, peakHoldDb);

    if (outModule != nullptr)
    {
        // These two readings are linear gains and are converted; the limiter's readings below are
        // used as dB just as they come.
        peakLeftDb = meterToDb (outModule->meterValue (2));
        peakRightDb = meterToDb (outModule->meterValue (3));
    }

    if (limiterModule != nullptr)
    {
        reductionLeftDb = limiterModule->meterValue (0);
        reductionRightDb = limiterModule->meterValue (1);
    }

    const auto t = now();
    const float m = juce::jmax (peakLeftDb, peakRightDb);

    // Only a rise of more than 0.01 dB restarts the hold time, so a level hovering at the held
    // peak does not keep extending it.
    if (m > peakHoldDb + 0.01f)
    {
        peakHoldDb = m;
        peakHoldTime = t;
    }

    // An expired hold falls to the floor, and the next poll takes the current level as the new
    // peak. With -3 held and the signal now at -12, the readout goes to the floor for one poll and
    // then to -12.
    if ((t - peakHoldTime).inMilliseconds() >= peakHoldMilliseconds)
        peakHoldDb = -100.0f;

    // Only moving meters repaint: silent ones leave the window at rest.
    if (before != std::make_tuple (peakLeftDb, peakRightDb, reductionLeftDb, reductionRightDb, peakHoldDb))
        repaint();
}

void MasterVolumeLimiterSlider::resized()
{
    const auto b = getLocalBounds().toFloat();
    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::column;
    // Each readout has its caption above it; they take the room from the track.
    flex.items = {
        juce::FlexItem().withHeight (12.0f),
        juce::FlexItem().withHeight (20.0f).withMargin ({ 0.0f, 0.0f, 6.0f, 0.0f }),
        juce::FlexItem().withHeight (12.0f),
        juce::FlexItem().withHeight (20.0f).withMargin ({ 0.0f, 0.0f, 12.0f, 0.0f }),
        juce::FlexItem().withFlex (1.0f).withMargin ({ 0.0f, 0.0f, 12.0f, 0.0f }),
        juce::FlexItem (valueLabel).withHeight (20.0f),
    };
    // The fixed heights and margins add up to 114 px, and 22 px stay free at the top and bottom: a
    // component 336 px high gets a track of 200.
    flex.performLayout (juce::Rectangle<float> (b.getX() + 16.0f, b.getY() + 10.0f, juce::jmax (0.0f, b.getWidth() - 32.0f),
                                                juce::jmax (0.0f, b.getHeight() - 22.0f)));
    // The areas are read back by index, so adding or moving an item in the list above means
    // changing these lines too.
    levelCaptionArea = flex.items[0].currentBounds;
    levelReadoutArea = flex.items[1].currentBounds;
    peakCaptionArea = flex.items[2].currentBounds;
    peakHoldArea = flex.items[3].currentBounds;
    trackArea = flex.items[4].currentBounds;

    thresholdArea = trackArea.expanded (12.0f, 0.0f);
    // On a track 64 px wide the meters cover 9 to 27 and 37 to 55, and the reduction bars -4 to 2
    // and 62 to 68. All are symmetric about the centre at 32, with the outer bars reaching into
    // the threshold slider's side strips.
    meterAreaLeft = { trackArea.getX() + (trackArea.getWidth() - 18.0f) / 2.0f - 14.0f, trackArea.getY(), 18.0f, trackArea.getHeight() };
    meterAreaRight = meterAreaLeft.translated (28.0f, 0.0f);
    reductionAreaLeft = { meterAreaLeft.getX() - 13.0f, meterAreaLeft.getY(), 6.0f, meterAreaLeft.getHeight() };
    reductionAreaRight = { meterAreaRight.getX() + 25.0f, meterAreaRight.getY(), 6.0f, meterAreaRight.getHeight() };

    levelSlider->setBounds (trackArea.toNearestInt());
    // The sensitivity follows the track's height in pixels and is held at 1 or more, even when the
    // track collapses to nothing.
    levelSlider->setMouseDragSensitivity (juce::jmax (1, (int) trackArea.getHeight()));
    thresholdSlider->setBounds (thresholdArea.toNearestInt());
    thresholdSlider->setMouseDragSensitivity (juce::jmax (1, (int) thresholdArea.getHeight()));

    meterGradient = juce::ColourGradient (Palette::text.withAlpha (0.2f), trackArea.getCentreX(), trackArea.getY(),
                                          Palette::text.withAlpha (0.1f), trackArea.getCentreX(), trackArea.getBottom(), false);

    // Full positioning happens only while the popup has no size yet; after that
    // placeThresholdPopup changes its vertical position alone.
    if (thresholdPopup->getWidth() < 1 || thresholdPopup->getHeight() < 1)
        thresholdPopup->positionNextTo (*thresholdSlider, 6);

    placeThresholdPopup();

    // The dot lives in another component, so the label's top right corner is converted to that
    // owner's coordinates. Without an owner there is nothing to place.
    if (auto* owner = levelDot->getOwner())
        levelDot->setTopLeftPosition (owner->getLocalPoint (&valueLabel, juce::Point<int> (valueLabel.getWidth(), 0)));
}

void MasterVolumeLimiterSlider::placeThresholdPopup()
{
    const float r = (float) thresholdStyle.getSliderThumbRadius (*thresholdSlider);
    // The thumb's centre travels between one radius below the top and one above the bottom. With a
    // height of 200, a radius of 8 and a value halfway, the span is 184 and y lies 100 px below
    // the top.
    const float span = juce::jmax (0.0f, thresholdArea.getHeight() - 2.0f * r);
    const float n = thresholdParam != nullptr ? thresholdParam->getNormalisableRange().convertTo0to1 ((float) thresholdSlider->getValue())
                                              : (float) thresholdSlider->valueToProportionOfLength (thresholdSlider->getValue());
    const float y = thresholdArea.getY() + r + span * (1.0f - n);

    // Before the popup has a parent, its intended host supplies the coordinates. The horizontal
    // centre is kept as it is.
    if (auto* parent = thresholdPopup->getParentComponent() != nullptr ? thresholdPopup->getParentComponent()
                                                                       : thresholdPopup->hostParent)
    {
        const auto p = parent->getLocalPoint (this, juce::Point<float> (0.0f, y));
        thresholdPopup->setCentrePosition (thresholdPopup->getBounds().getCentreX(), (int) p.y);
    }

    if (auto* owner = thresholdDot->getOwner())
    {
        const auto p = owner->getLocalPoint (this, juce::Point<float> ((float) thresholdSlider->getRight() + 16.0f, y));
        thresholdDot->setCentrePosition ((int) p.x, (int) p.y);
    }
}

void MasterVolumeLimiterSlider::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette::background);
    g.fillRoundedRectangle ({ b.getX() + 16.0f, b.getY(), juce::jmax (0.0f, b.getWidth() - 32.0f), b.getHeight() }, 12.0f);

    // The two readouts: the value large, "dB" small after it, centred together.
    const auto base = getFont (34);
    // Text widths of 30 and 12 with the 2 px gap make 44, so in an area centred on 32 the value
    // starts at 10 and the unit at 42. The two offsets shift value and unit separately, as their
    // font heights differ.
    const auto readout = [&] (juce::Rectangle<float> area, const juce::String& text, float bigHeight, int valueDy, int unitDy)
    {
        const auto big = base.withHeight (bigHeight), small = base.withHeight (14.0f);
        const int w1 = big.getStringWidth (text), w2 = small.getStringWidth ("dB");
        const int x0 = (int) (area.getX() + area.getWidth() * 0.5f - (float) ((w1 + 2 + w2) / 2));
        g.setFont (big);
        g.drawText (text, x0, (int) (area.getY() + (float) valueDy), w1, (int) area.getHeight(), juce::Justification::bottomLeft, false);
        g.setFont (small);
        g.drawText ("dB", x0 + w1 + 2, (int) (area.getY() + (float) unitDy), w2, (int) area.getHeight(),
                    juce::Justification::bottomLeft, false);
    };
    g.setColour (Palette::textDim);
    g.setFont (getFont (33).withHeight (12.0f));
    g.drawText (levelCaption, levelCaptionArea, juce::Justification::centred, false);
    g.drawText (peakCaption, peakCaptionArea, juce::Justification::centred, false);

    g.setColour (Palette::accent);
    // The level readout is the mean of the two channels' dB values: -6 and -10 show as -8.0.
    readout (levelReadoutArea, formatMeterDb ((peakLeftDb + peakRightDb) * 0.5f, true), 24.0f, 4, 1);
    // The peak is rounded to the displayed tenth before the test, so the colour agrees with the
    // text: 0.04 shows no overshoot and stays dim, 0.06 rounds to 0.1 and turns red.
    g.setColour (std::round (peakHoldDb * 10.0f) / 10.0f >= 0.1f ? Palette::red : Palette::textDim);
    readout (peakHoldArea, formatMeterDb (peakHoldDb, false), 18.0f, 0, -2);

    // Clamping first keeps the input inside the range convertTo0to1 expects. A level at or below
    // the range's start maps to 0 and gives a bar with no height.
    const auto toLevel = [this] (float db)
    { return levelRange.convertTo0to1 (juce::jlimit (levelRange.start, levelRange.end, db)); };

    // The mark is placed on a travel shortened by 10 px at each end: on a track of 200 with 0 dB
    // at 0.8 of the range, it lies 46 px below the top.
    const float y0 = trackArea.getY() + 10.0f + (trackArea.getHeight() - 20.0f) * (1.0f - toLevel (0.0f));
    g.setColour (Palette::text.withAlpha (0.4f));
    g.fillRect (juce::Rectangle<float> (trackArea.getX() + 4.0f, y0 - 1.0f, juce::jmax (0.0f, trackArea.getWidth() - 8.0f), 1.0f));

    g.setGradientFill (meterGradient);
    g.fillRect (meterAreaLeft);
    g.fillRect (meterAreaRight);

    const auto bar = [&] (float db, juce::Rectangle<float> area)
    {
        // Bars grow up from the bottom over the whole track height: a level at 0.75 of the range
        // on a 200 px track starts 50 px from the top and is 150 high.
        const float yb = trackArea.getY() + trackArea.getHeight() * (1.0f - toLevel (db));
        return juce::Rectangle<float> (area.getX(), yb, area.getWidth(), juce::jmax (0.0f, area.getBottom() - yb));
    };
    g.setColour (Palette::accent);
    g.fillRect (bar (peakLeftDb, meterAreaLeft));
    g.fillRect (bar (peakRightDb, meterAreaRight));

    // Over 0 dB the part of a bar above the mark turns red.
    const juce::Rectangle<float> overZero (std::round (trackArea.getX()), std::round (juce::jmin (y0, trackArea.getY())),
                                           std::round (trackArea.getWidth()), std::round (juce::jmax (0.0f, y0 - trackArea.getY())));
    for (auto [db, area] : { std::pair { peakLeftDb, meterAreaLeft }, std::pair { peakRightDb, meterAreaRight } })
    {
        if (db <= 0.0f)
            continue;
        // The saved state undoes the clip after each bar. Left in place, it would cut off the
        // reduction bars, which are drawn below the mark.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (overZero.toNearestInt());
        g.setColour (Palette::red);
        g.fillRect (bar (db, area));
    }

    // The limiter's reduction hangs from the 0 dB mark while the limiter is on (compared as the
    // limiter itself does, in double).
    if (thresholdParam != nullptr && (double) thresholdParam->get() < 2.1)
    {
        g.setColour (Palette::text.withAlpha (0.2f));
        for (auto [db, area] : { std::pair { reductionLeftDb, reductionAreaLeft }, std::pair { reductionRightDb, reductionAreaRight } })
        {
            // A larger reduction maps lower on the track and so gives a longer bar. When the
            // computed end lies at or above the mark, the height is held at zero and nothing
            // shows.
            const float yr = trackArea.getY() + trackArea.getHeight() * (1.0f - toLevel (db));
            g.fillRect (juce::Rectangle<float> (area.getX(), juce::jmin (yr, y0), area.getWidth(), juce::jmax (0.0f, yr - y0)));
        }
    }
}

bool MasterVolumeLimiterSlider::keepsHelpText() const
{
    // Only this component's own surface counts in the first test, so a pointer on the threshold
    // slider does not keep the text. The label is also tested for editing, since its text editor
    // then covers it and takes the mouse.
    return isMouseOver (false) || levelSlider->isMouseOverOrDragging() || valueLabel.isMouseOver()
           || valueLabel.isBeingEdited();
}

void MasterVolumeLimiterSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == levelSlider.get() || e.eventComponent == &valueLabel)
    {
        valueLabel.setColour (juce::Label::textColourId, Palette::text);
        editor.showHelpText ("Master volume", true);
        // The layout is run again before the dot is shown, because the dot's owner may have moved
        // relative to this component since the last resize.
        resized();
        levelDot->updateVisibility();
    }
    else if (e.eventComponent == thresholdSlider.get())
    {
        // Running the layout first puts the popup and the dot at the slider's current value before
        // they appear.
        resized();
        thresholdPopup->show();
        editor.showHelpText ("Boost output to max level", true);
        thresholdDot->updateVisibility();
    }
}

void MasterVolumeLimiterSlider::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == levelSlider.get() || e.eventComponent == &valueLabel)
    {
        valueLabel.setColour (juce::Label::textColourId, Palette::textDim);
        levelDot->hide (true, true);
        afterExit();
    }
    else if (e.eventComponent == thresholdSlider.get())
    {
        // The qualified name calls the PopupComponent version directly, bypassing any override, so
        // the popup handles the slider's exit as its own.
        thresholdPopup->PopupComponent::mouseExit (e);
        thresholdDot->hide (true, true);
        afterExit();
    }
}

// Shared end of both exits: moving between the fader and its label keeps the help text, and
// leaving them for good hides it along with the level dot.
void MasterVolumeLimiterSlider::afterExit()
{
    if (keepsHelpText())
        return;
    editor.hideHelpText (true);
    levelDot->hide (true, true);
}

void MasterVolumeLimiterSlider::parentHierarchyChanged()
{
    // The editor's window may not exist yet while the editor builds its pages.
    if (thresholdPopup->hostParent == nullptr)
        thresholdPopup->hostParent = editor.getMainWindow();

    // This callback comes whenever this component or one of its ancestors changes parent, so the
    // dots are attached afresh to hosts that fit the new hierarchy.
    levelDot->attachTo (CrossfaderSlider::findMacroDotHost (valueLabel));
    thresholdDot->attachTo (editor.getMainWindow());
}

void MasterVolumeLimiterSlider::messageReceived (const Message& m)
{
    if (m.is (messageIds::MacroKnobHovered))
    {
        // A page that is not on screen ignores the hover; otherwise its dots could appear over
        // whatever is showing in its place.
        if (! isShowing())
            return;
        // The dots are moved to their current places before the macro's letter from the message
        // decides what they show.
        resized();
        const auto letter = m.tree.getProperty (ids::messageValue).toString();
        levelDot->updateForMacro (letter);
        thresholdDot->updateForMacro (letter);
    }
    else if (m.is (messageIds::MacroKnobLeft) || m.is (messageIds::MacroDragEnd))
    {
        // Hiding does not depend on isShowing, so dots that appeared before the page was switched
        // away still go.
        levelDot->hide (true, true);
        thresholdDot->hide (true, true);
    }
    else if (m.is (messageIds::MacroDragStart) && isShowing())
    {
        levelDot->updateVisibility();
        thresholdDot->updateVisibility();
    }
}
} // namespace brc
