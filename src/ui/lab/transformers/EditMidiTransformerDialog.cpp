/*
 * Lays a transparent layer over the palette with a settings card that stands above the transformer
 * key being edited, joined to it by a drawn line. Opening requests end in showTransformer, which
 * fills and places the card and then starts the line's reveal on a timer. As the layer takes all
 * mouse events, it looks up the keyboard part under the pointer itself and passes presses, drags
 * and hovering on. Closing is only announced by a message; the card fades when messageReceived
 * gets it.
 */
#include "ui/lab/transformers/EditMidiTransformerDialog.h"

#include "chords/ChordManager.h"
#include "chords/TransformerConfigList.h"
#include "chords/TransformerPlayer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/PaletteBlackKey.h"
#include "ui/palette/PaletteKey.h"

namespace brc
{
EditMidiTransformerDialog::EditMidiTransformerDialog (Engine& e) :
    engine (e), panel (e)
{
    setName ("EditMidiTransformerDialog");
    setInterceptsMouseClicks (true, true);
    // The card takes the keyboard focus when shown, so Escape reaches it (it passed to the main
    // window and the card stayed); other keys go on to the window and play.
    setWantsKeyboardFocus (true);
    // Added hidden; showTransformer fades it in when there is something to edit.
    addChildComponent (panel);
    panel.addActionListener (this);
    engine.getChordManager().addListener (this, true);
}

EditMidiTransformerDialog::~EditMidiTransformerDialog()
{
    engine.getChordManager().removeListener (this);
    panel.removeActionListener (this);
    // The animator is shared by the whole desktop, so a slide or fade still running on the panel
    // is ended here, without jumping to its target.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&panel, false);
}

// The index counts only if the config found there has the requested type; otherwise a config is
// looked up by type. Returns false, with the card unchanged, when neither gives one.
bool EditMidiTransformerDialog::editTransformer (int configIndex, int type)
{
    auto& configs = engine.getChordManager().getTransformerConfigs();
    TransformerConfig* config = configs.getObjects()[configIndex];

    if (config == nullptr || config->type.get() != type)
        config = configs.findByType (type);

    if (config == nullptr)
        return false;

    setEditedTransformer (config);
    return true;
}

void EditMidiTransformerDialog::setEditedTransformer (juce::ReferenceCountedObjectPtr<TransformerConfig> config)
{
    if (config != nullptr)
        showTransformer (config, config->getBlackKeyPitch());
}

// The pitch is passed separately because it can differ from the config's own: a keyboard shifted
// by an octave shows the same config on another pitch. Config and pitch must be set before
// positionPanel, which finds the key through them.
void EditMidiTransformerDialog::showTransformer (juce::ReferenceCountedObjectPtr<TransformerConfig> config, int keyPitch)
{
    if (config != edited)
        edited = config;

    editedKeyPitch = keyPitch;

    panel.setTransformer (edited);

    if (panel.isVisible())
    {
        positionPanel (true);
        repaint();
    }
    else
    {
        positionPanel (false);
        juce::Desktop::getInstance().getAnimator().fadeIn (&panel, 100);
    }

    // The 200 ms match the card's slide, so the connector is built from its final bottom edge. The
    // safe pointer covers a dialog deleted during the wait.
    juce::Component::SafePointer<EditMidiTransformerDialog> self (this);
    juce::Timer::callAfterDelay (200, [self]
    {
        if (self == nullptr)
            return;

        self->updateConnectorPath();
        self->progress = 0.0f;
        self->revealing = true;
        self->startTimerHz (60);
    });
}

// The result is used directly as coordinates of this component. Up to 24 px come off the top: a
// key 100 high leaves 76, one of 20 leaves nothing and counts as no key.
juce::Rectangle<int> EditMidiTransformerDialog::keyArea() const
{
    if (edited == nullptr || ! keyBoundsForPitch)
        return {};

    auto area = keyBoundsForPitch (editedKeyPitch);
    return area.withTrimmedTop (juce::jmin (24, area.getHeight()));
}

void EditMidiTransformerDialog::positionPanel (bool animate)
{
    const auto size = panel.getPreferredSize();
    const auto area = keyArea();

    if (area.isEmpty())
    {
        // No key to stand above (a keyboard without transformer keys): centred in the dialog.
        panel.setBounds (size.withCentre (getLocalBounds().getCentre()));
        return;
    }

    // Centred on the key but never left of 40: for a card 280 wide, a 20 wide key at x 300 gives
    // 170, while one at x 100 would give -30 and so gets 40.
    const int x = juce::jmax (40, area.getX() + area.getWidth() / 2 - size.getWidth() / 2);
    // The bottom edge is 20 px above the trimmed key area whatever the card's height, so a card
    // that only changes size keeps its bottom where it was.
    const int y = area.getY() - size.getHeight() - 20;
    const juce::Rectangle<int> target (x, y, size.getWidth(), size.getHeight());

    if (animate)
        juce::Desktop::getInstance().getAnimator().animateComponent (&panel, target, 1.0f, 200, false, 1.0, 0.0);
    else
        panel.setBounds (target);
}

void EditMidiTransformerDialog::updateConnectorPath()
{
    connector.clear();
    const auto area = keyArea();

    if (edited == nullptr || area.isEmpty())
        return;

    connector.addEllipse (area.toFloat());
    const auto top = juce::Point<float> (area.toFloat().getCentreX(), (float) area.getY());
    connector.lineTo (top);
    // The ellipse starts at its top centre, so the point one unit along lies about 1 px to the
    // right; taking 1 off returns to the key's centre and keeps the line upright.
    const float x = connector.getPointAlongPath (1.0f).x - 1.0f;
    connector.lineTo (x, (float) panel.getBottom());
}

void EditMidiTransformerDialog::timerCallback()
{
    if (! revealing)
        return;

    if (progress < 1.0f)
    {
        // Six steps at 60 Hz, about 0.1 s; a later tick finds the progress full and stops the
        // timer.
        progress = juce::jmin (1.0f, progress + 1.0f / 6.0f);
    }
    else
    {
        revealing = false;
        stopTimer();
    }

    repaint();
}

void EditMidiTransformerDialog::paintOverChildren (juce::Graphics& g)
{
    // While the card moves or fades, its bottom edge and the connector need not meet, so nothing
    // is drawn.
    if (! panel.isVisible() || juce::Desktop::getInstance().getAnimator().isAnimating (&panel))
        return;

    g.setColour (Palette::text.withAlpha (0.3f));
    // The clip grows down from the card: 11 px after the first step, 34 at half progress, 68 at
    // the end. Parts of the path outside this band stay unseen.
    g.reduceClipRegion (panel.getX(), panel.getBottom(), panel.getWidth(), juce::jmax (0, (int) (progress * 68.0f)));
    g.strokePath (connector, juce::PathStrokeType (2.0f));
}

// Claims the empty area around the card too; without it a press beside the card could not reach
// mouseDown to close it or play a key.
bool EditMidiTransformerDialog::hitTest (int, int)
{
    return true;
}

// Takes a position in this component and searches the siblings from front to back. The first one
// hit decides: if it is not part of a palette keyboard the result is null, so something lying over
// the keys blocks them.
juce::Component* EditMidiTransformerDialog::keyboardComponentAt (juce::Point<int> position)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return nullptr;

    const auto inParent = position + getPosition();

    for (int i = parent->getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent->getChildComponent (i);

        if (child == this || ! child->isVisible())
            continue;

        const auto local = child->getLocalPoint (parent, inParent);

        auto* target = child->getComponentAt (local);

        if (target == nullptr)
            continue;

        for (auto* c = target; c != nullptr && c != parent; c = c->getParentComponent())
            if (dynamic_cast<ChordPaletteKeyboard*> (c) != nullptr)
                return target;

        return nullptr;
    }

    return nullptr;
}

namespace
{
/** Hands an event to a key as the desktop would: to the key, then to its keyboard, which listens
    to the mouse events of all its children (the glide). */
template <typename Fn>
void forwardToKey (juce::Component& key, const juce::MouseEvent& event, Fn&& handler)
{
    // The keyboard gets the event in the key's coordinates too, as a mouse listener would.
    const auto relative = event.getEventRelativeTo (&key);
    handler (key, relative);

    if (auto* keyboard = key.findParentComponentOfClass<ChordPaletteKeyboard>())
        handler (*keyboard, relative);
}
} // namespace

void EditMidiTransformerDialog::mouseDown (const juce::MouseEvent& event)
{
    pressedThrough = nullptr;

    // A press within the card's rectangle neither closes the dialog nor reaches a key behind it.
    if (panel.getBounds().contains (event.getPosition()))
        return;

    if (auto* key = keyboardComponentAt (event.getPosition()))
    {
        // A transformer key edits: the card switches to its transformer and switches it on
        // (never off); the press goes no further.
        auto* black = dynamic_cast<PaletteBlackKey*> (key);

        // The hit can be a child of the transformer key, so its parents are searched as well.
        if (black == nullptr)
            black = key->findParentComponentOfClass<PaletteBlackKey>();

        if (black != nullptr)
        {
            switchToKey (*black);
            return;
        }

        // Remembered so that the drag and the release go to the key that was pressed, even after
        // the pointer has left it.
        pressedThrough = key;
        forwardToKey (*key, event, [] (juce::Component& c, const juce::MouseEvent& e) { c.mouseDown (e); });
        return;
    }

    sendActionMessage ("hide midi transformer dialog");
    postClose();
}

void EditMidiTransformerDialog::switchToKey (PaletteBlackKey& key)
{
    // The edited key lets go of its selection when another key is pressed, editable or not.
    if (edited != nullptr && key.getNote() != editedKeyPitch)
        if (auto* keyboard = key.findParentComponentOfClass<ChordPaletteKeyboard>())
            for (int slot = 0; slot < ChordPaletteKeyboard::numBlackKeys; ++slot)
                if (auto& other = keyboard->getBlackKey (slot); &other != &key && other.getNote() == editedKeyPitch)
                    other.setSelected (false);

    auto* config = key.getTransformerConfig();

    // A key without an enabled drawer or a config leaves the card on its old transformer, though
    // the old key is already deselected.
    if (! key.isDrawerEnabled() || config == nullptr)
        return;

    // Skipped for the key already shown, so pressing it again does not replay the reveal. The
    // pitch is compared as well, since two keys can share a config.
    if (config != edited.get() || key.getNote() != editedKeyPitch)
        showTransformer (config, key.getNote());

    key.setSelected (true);

    // Outside momentary mode the edited transformer plays; a momentary key plays only while held,
    // so there it is only shown.
    auto& manager = engine.getChordManager();

    if (! manager.isMomentaryMode() && manager.getTransformerPlayer().getActiveKey() != key.getNote())
        manager.activateTransformer (key.getNote());
}

void EditMidiTransformerDialog::mouseMove (const juce::MouseEvent& event)
{
    auto* target = keyboardComponentAt (event.getPosition());
    setMouseCursor (target != nullptr ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // The key under the pointer hovers as it would without the card over it (its highlight, its
    // help text, a transformer key's drawer).
    if (target != nullptr && dynamic_cast<PaletteKey*> (target) == nullptr)
        if (auto* key = target->findParentComponentOfClass<PaletteKey>())
            target = key;

    hoverKey (target, event);
}

void EditMidiTransformerDialog::mouseExit (const juce::MouseEvent& event)
{
    hoverKey (nullptr, event);
}

// The old key hears its exit before the new one hears its enter, and staying on the same key sends
// neither. A key deleted meanwhile reads as null and gets no exit.
void EditMidiTransformerDialog::hoverKey (juce::Component* key, const juce::MouseEvent& event)
{
    if (key == hoveredThrough.getComponent())
        return;

    if (auto* old = hoveredThrough.getComponent())
        old->mouseExit (event.getEventRelativeTo (old));

    hoveredThrough = key;

    if (key != nullptr)
        key->mouseEnter (event.getEventRelativeTo (key));
}

void EditMidiTransformerDialog::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* key = pressedThrough.getComponent())
        forwardToKey (*key, event, [] (juce::Component& c, const juce::MouseEvent& e) { c.mouseDrag (e); });
}

void EditMidiTransformerDialog::mouseUp (const juce::MouseEvent& event)
{
    if (auto* key = pressedThrough.getComponent())
        forwardToKey (*key, event, [] (juce::Component& c, const juce::MouseEvent& e) { c.mouseUp (e); });

    pressedThrough = nullptr;
}

bool EditMidiTransformerDialog::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    sendActionMessage ("hide midi transformer dialog");
    postClose();
    return true;
}

void EditMidiTransformerDialog::visibilityChanged()
{
    if (isVisible())
        return;

    // A key the card was hovering for (its drawer, its highlight) hears that the pointer left it:
    // a hidden card forwards nothing more, and the key would keep its drawer out.
    if (hoveredThrough != nullptr)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> away (-1.0f, -1.0f);
        // No real mouse event exists here, so one is made up with a position outside the
        // component.
        hoverKey (nullptr, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), away, juce::ModifierKeys(), 0.0f,
                                              0.0f, 0.0f, 0.0f, 0.0f, this, this, now, away, now, 0, false));
    }

    pressedThrough = nullptr;
    // Covers a dialog hidden by its owner. After a regular close this posts a second message,
    // which finds the panel already hidden and only repaints.
    postClose();
}

void EditMidiTransformerDialog::postClose()
{
    juce::ValueTree message (ids::MESSAGE);
    message.setProperty (ids::messageID, messageIds::CloseTransformerEditor, nullptr);
    engine.getChordManager().sendMessage (new Message (message), MessageBroadcaster::sendPosted);
}

// Passes the panel's action messages on to this dialog's own listeners.
void EditMidiTransformerDialog::actionListenerCallback (const juce::String& message)
{
    sendActionMessage (message);
}

void EditMidiTransformerDialog::messageReceived (const Message& message)
{
    if (message.is (messageIds::EditingTransformer))
    {
        // The keys of the palette octave carry their configuration's pitch; a keyboard shifted
        // by an octave asks with the pitch an octave away.
        const int pitch = (int) message.tree.getProperty (ids::pitch, -1);

        if (auto* config = engine.getChordManager().getTransformerConfigs().findByBlackKeyOnMessageThread (pitch, 1, 1))
        {
            // Passes the requested pitch, not the config's, so that the card stands above the key
            // that asked. A pitch without a config changes nothing.
            showTransformer (config, pitch);
        }
    }
    else if (message.is (messageIds::CloseTransformerEditor))
    {
        if (panel.isVisible())
            juce::Desktop::getInstance().getAnimator().fadeOut (&panel, 200);

        repaint();
    }
    else if (message.is (messageIds::TransformerUpdated))
    {
        // An update can change the card's preferred size, so it is placed again. The connector
        // need not wait for the slide, because the bottom edge stays put for the same key; the
        // late repaint is needed as nothing is drawn during the animation.
        positionPanel (true);
        updateConnectorPath();
        juce::Component::SafePointer<EditMidiTransformerDialog> self (this);
        juce::Timer::callAfterDelay (200, [self] { if (self != nullptr) self->repaint(); });
    }
    else if (message.is (messageIds::PlaylistGroovesUpdated))
    {
        // Hands over the same transformer again to refresh the page; a hidden card is skipped, as
        // showTransformer fills it on opening.
        if (panel.isVisible() && edited != nullptr && edited->getType() == TransformerType::playlist)
            panel.setTransformer (edited);
    }
}
} // namespace brc
