/*
 * Ties a CONNECTION tree to cached values, paints the connection as a dot and builds the popup
 * that edits its amount. The popup's slider is bound to the tree property itself, so a drag
 * reaches the cached amount through the tree.
 */
#include "graph/Connection.h"

#include "core/Identifiers.h"

namespace brc
{
Connection::WireAmountPop::WireAmountPop()
{
    addAndMakeVisible (slider);
}

Connection::WireAmountPop::~WireAmountPop() = default;

void Connection::WireAmountPop::resized()
{
    slider.setBounds (2, 2, 50, 100);
}

//==============================================================================
Connection::Connection (const juce::ValueTree& connectionTree, juce::UndoManager* undoManagerToUse)
    : state (connectionTree), undoManager (undoManagerToUse)
{
    // The last argument is the value read while the property is absent; nothing is written into
    // the tree for it.
    amount.referTo (state, ids::amount, undoManager, 1.0f);
    sourceID.referTo (state, ids::sourceID, nullptr, {});
    destID.referTo (state, ids::destID, nullptr, {});
    invert.referTo (state, ids::invert, nullptr, false);
    setSize (40, 40);
}

Connection::~Connection() = default;

bool Connection::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::CONNECTION);
}

void Connection::release()
{
    releaseReference();
}

void Connection::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    // The inset is capped at half the size, so tiny bounds shrink to nothing instead of turning
    // negative: 40 x 40 gives a 34 x 34 dot, a width of 4 gives 0.
    area = area.reduced (juce::jmin (3.0f, area.getWidth() / 2.0f), juce::jmin (3.0f, area.getHeight() / 2.0f));

    g.setColour (juce::Colour (0xff800080));
    g.fillEllipse (area);

    g.setColour (juce::Colour (0xffffa500));
    g.drawFittedText (getUuidString().getLastCharacters (3), area.toNearestInt(), juce::Justification::centred, 1);
}

std::unique_ptr<Connection::WireAmountPop> Connection::createAmountPopup()
{
    auto popup = std::make_unique<WireAmountPop>();
    popup->slider.setSliderStyle (juce::Slider::LinearVertical);
    // An interval of 0 lets the slider move without steps.
    popup->slider.setRange (0.0, 1.0, 0.0);
    popup->slider.getValueObject().referTo (state.getPropertyAsValue (ids::amount, undoManager, false));
    popup->setSize (200, 200);
    return popup;
}

void Connection::mouseDown (const juce::MouseEvent& event)
{
    const bool rightButton = event.mods.isRightButtonDown()
                          || juce::ModifierKeys::getCurrentModifiersRealtime().isRightButtonDown();

    if (! rightButton)
        return;

    // A set callback takes ownership of the popup and replaces the call-out box entirely.
    if (launchPopup != nullptr)
    {
        launchPopup (createAmountPopup());
        return;
    }

    // The box owns the popup and deletes itself once dismissed, so only a reference is used here,
    // and only within this call.
    auto& box = juce::CallOutBox::launchAsynchronously (createAmountPopup(), getScreenBounds(), getParentComponent());
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().animateComponent (&box, box.getBounds(), 1.0f, 200, false, 0.6, 1.0);
}
} // namespace brc
