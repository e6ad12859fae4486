// Macro assignment by drag and drop: the handle's drag driven through a real window peer (so
// juce's drag and drop runs as with a mouse), the drop-target mixin's highlight and drop, the
// corner brackets' pixels, and the main window's overlay.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/MacroManager.h"
#include "params/MacroMapping.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/macros/DraggableMacroHandle.h"
#include "ui/editor/macros/MacroConfigPopup.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/ParamRow.h"
#include "params/ParameterManager.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/toolkit/controls/ParamSliders.h"

namespace
{
using orvelle::uitest::countNear;
namespace Palette = brc::Palette;

const juce::String attackId { "Synth-ADSR1-Attack" };
const juce::String cutoffId { "Synth-AnalogFilter1-Cutoff" };

/** Records the overlay calls the targets make. */
struct RecordingEditor : brc::DetachedEditorInterface
{
    void setHighlightedDropTarget (brc::MacroDropTarget* t) override { overlayTarget = t; ++sets; }
    void clearHighlightedDropTarget() override { overlayTarget = nullptr; ++clears; }
    juce::Component* getMainWindow() override { return window; }

    juce::Component* window = nullptr;

    brc::MacroDropTarget* overlayTarget = nullptr;
    int sets = 0, clears = 0;
};

/** A plain target (as a parameter row is): paints its own 5 px brackets over its bounds. */
struct RowTarget : juce::Component, brc::MacroDropTarget
{
    RowTarget (brc::Engine& e, brc::EditorInterface& ed, const juce::String& id) : MacroDropTarget (e, ed, id) {}
    void paint (juce::Graphics& g) override { paintDropHighlight (g, getLocalBounds(), 5); }
};

/** Counts the drag messages the macro manager posts. */
struct DragMessages : brc::MessageListener
{
    explicit DragMessages (brc::MacroManager& m) : manager (m) { manager.addListener (this, true); }
    ~DragMessages() { manager.removeListener (this); }
    void messageReceived (const brc::Message& m) override
    {
        if (m.is (brc::messageIds::MacroDragStart)) ++starts;
        if (m.is (brc::messageIds::MacroDragEnd)) ++ends;
    }
    brc::MacroManager& manager;
    int starts = 0, ends = 0;
};

/** A window holding the handles, a knob and a row, inside which the drags run. */
struct DragHost : juce::Component, juce::DragAndDropContainer
{
    DragHost (brc::Engine& e, brc::EditorInterface& ed)
        : handleA (e, "macroA"), handleB (e, "macroB"),
          knob (e, ed, attackId, Palette::accent, 2), row (e, ed, cutoffId)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &handleA, &handleB, &knob, &row })
            addAndMakeVisible (c);

        handleA.setBounds (10, 10, 28, 28);
        handleB.setBounds (50, 10, 28, 28);
        knob.setBounds (100, 60, 60, 60);
        row.setBounds (20, 140, 200, 24);
        setBounds (0, 0, 260, 200);
    }

    brc::DraggableMacroHandle handleA, handleB;
    brc::ParamKnob knob;
    RowTarget row;
};

class MacroDrag : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        clearMappings();
        host = std::make_unique<DragHost> (engine(), editor);
        host->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host->setVisible (true);
    }

    void TearDown() override
    {
        host = nullptr;
        clearMappings();
        settle();
    }

    static void clearMappings()
    {
        for (const auto& id : { attackId, cutoffId })
            engine().getMacroManager().removeAllMappingsOfTarget (id);
    }

    static void settle() { orvelle::test::runTimersFor (40); }

    /** A mouse event through the window's peer: juce's mouse source follows it like a real one. */
    void mouse (juce::Point<int> p, bool down)
    {
        auto* peer = host->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    /** Press on the component's centre and move to the target's centre in steps (after the
        last drag's image has gone). */
    void drag (juce::Component& from, juce::Component& to)
    {
        for (int i = 0; i < 50 && host->isDragAndDropActive(); ++i)
            settle();
        ASSERT_FALSE (host->isDragAndDropActive());

        const auto a = from.getBounds().getCentre();
        const auto b = to.getBounds().getCentre();
        mouse (a, false);
        mouse (a, true);
        for (int i = 1; i <= 4; ++i)
            mouse (a + (b - a) * i / 4, true);
    }

    void release (juce::Point<int> p) { mouse (p, false); }

    brc::MacroManager& macros() { return engine().getMacroManager(); }

    RecordingEditor editor;
    std::unique_ptr<DragHost> host;
};

TEST_F (MacroDrag, HandleDraggedOntoAKnobMapsTheMacroAndPostsStartAndEnd)
{
    DragMessages messages (macros());
    // The knob follows macro A first: the drop of B replaces that mapping.
    ASSERT_NE (macros().addMapping (attackId, "macroA"), nullptr);
    auto& undo = engine().getUndoManager();
    undo.clearUndoHistory();

    drag (host->handleB, host->knob);
    EXPECT_TRUE (host->isDragAndDropActive());
    EXPECT_TRUE (host->handleB.dot.isVisible());
    EXPECT_EQ (host->handleB.dot.getBounds(), juce::Rectangle<int> (0, 0, 28, 28)); // back without the 24 px shift
    EXPECT_EQ (host->getCurrentDragDescription().toString(), "macroB");
    release (host->knob.getBounds().getCentre());

    EXPECT_FALSE (host->handleB.dot.isVisible());
    EXPECT_TRUE (macros().hasMapping (attackId, "macroB"));
    EXPECT_FALSE (macros().hasMapping (attackId, "macroA"));
    // One undo step takes the whole drop back (macro A's mapping returns), redo brings it again.
    ASSERT_TRUE (undo.canUndo());
    EXPECT_TRUE (undo.undo());
    EXPECT_FALSE (macros().hasMapping (attackId, "macroB"));
    EXPECT_TRUE (macros().hasMapping (attackId, "macroA"));
    EXPECT_FALSE (undo.canUndo());
    EXPECT_TRUE (undo.redo());
    EXPECT_TRUE (macros().hasMapping (attackId, "macroB"));
    EXPECT_FALSE (macros().hasMapping (attackId, "macroA"));

    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return messages.starts > 0 && messages.ends > 0; }));
    EXPECT_EQ (messages.starts, 1);
    EXPECT_GE (messages.ends, 1);
}

TEST_F (MacroDrag, TheTopBarKnobsHandleShowsItsArrowsAndTheDraggedDotItsLetter)
{
    brc::MacroParamKnob knob (engine(), editor, "macroA");
    knob.setBounds (0, 0, 158, 42);
    EXPECT_EQ (knob.handle.getBounds(), juce::Rectangle<int> (0, 7, 28, 28));
    EXPECT_EQ (knob.dialArea, juce::Rectangle<float> (32.0f, 1.0f, 40.0f, 40.0f));

    const auto img = orvelle::uitest::renderComponent (knob, 158, 42, Palette::background);
    EXPECT_GT (countNear (img, { 0, 7, 28, 28 }, Palette::text, 40), 20);

    auto& dot = host->handleA.dot;
    dot.setBounds (0, 0, 28, 28);
    const auto dotImage = orvelle::uitest::renderComponent (dot, 28, 28);
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine());
    EXPECT_GT (countNear (dotImage, dotImage.getBounds(), colour, 20), 300);
    EXPECT_GT (countNear (dotImage, { 7, 7, 14, 14 }, Palette::background, 20), 10); // the letter
    EXPECT_EQ (dot.letter, "A");
    EXPECT_EQ (brc::DraggableMacroDot (engine(), "volume").letter, "");
}

/** Every icon of the editor's own artwork parses into a drawing (a path the SVG reader rejects
    leaves an empty, invisible icon). */
TEST (EditorIcons, EveryIconHasADrawing)
{
    using brc::EditorIcon;
    for (auto icon : { EditorIcon::question, EditorIcon::die, EditorIcon::caretDown, EditorIcon::chevronLeft,
                       EditorIcon::chevronRight, EditorIcon::cross, EditorIcon::navSoundDesign, EditorIcon::navBlob,
                       EditorIcon::navSettings, EditorIcon::logo, EditorIcon::arrowUpRight, EditorIcon::logoMark,
                       EditorIcon::dragArrows, EditorIcon::rampUp, EditorIcon::rampDown })
        EXPECT_FALSE (brc::createEditorDrawable (icon)->getDrawableBounds().isEmpty()) << (int) icon;
}

TEST_F (MacroDrag, DropsOntoTheMixinMapReplaceOrChangeNothing)
{
    struct Case { const char* what; const char* before; brc::DraggableMacroHandle DragHost::* handle; const char* after; };
    const Case cases[] = {
        { "fresh target gets the macro", nullptr, &DragHost::handleA, "macroA" },
        { "the other macro gives way", "macroA", &DragHost::handleB, "macroB" },
        { "the same macro again changes nothing", "macroB", &DragHost::handleB, "macroB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearMappings();
        if (c.before != nullptr)
            macros().addMapping (cutoffId, c.before);

        auto& handle = (*host).*(c.handle);
        drag (handle, host->row);
        EXPECT_TRUE (host->row.highlighted);
        release (host->row.getBounds().getCentre());
        EXPECT_FALSE (host->row.highlighted); // no popup here: the drop ends the highlight

        const auto mapped = macros().getMappingsOfMacro (c.after);
        int ofTarget = 0;
        for (auto* m : mapped)
            if (m->targetParameterId.get() == cutoffId)
            {
                ++ofTarget;
                EXPECT_FLOAT_EQ (m->rangeStart.get(), 0.0f);
                EXPECT_FLOAT_EQ (m->rangeEnd.get(), 1.0f);
                EXPECT_FALSE (m->inverseRange.get());
            }
        EXPECT_EQ (ofTarget, 1);
        EXPECT_FALSE (macros().hasMapping (cutoffId, juce::String (c.after) == "macroA" ? "macroB" : "macroA"));
    }
}

/** With a main window and a dot, a drop that makes a mapping opens the popup there; the
    target stays highlighted until the popup closes, and "Clear" ends it too. */
TEST_F (MacroDrag, ADropOpensTheMappingPopupAndItsClosingEndsTheHighlight)
{
    editor.window = host.get();
    brc::MacroDot dot (engine(), cutoffId, host.get(), &editor);
    dot.setTopLeftPosition (30, 120); // placed by the row's owner
    host->row.macroDot = &dot;

    for (bool viaClear : { false, true })
    {
        SCOPED_TRACE (viaClear);
        clearMappings();
        drag (host->handleA, host->row);
        release (host->row.getBounds().getCentre());
        ASSERT_TRUE (macros().hasMapping (cutoffId, "macroA"));

        auto* popup = host->row.getMappingPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup, dot.getConfigPopup()); // opened at the dot
        EXPECT_EQ (popup->getParentComponent(), host.get());
        EXPECT_EQ (popup->getPosition(), juce::Point<int> (0, 119)); // (34, 119) kept inside the window
        EXPECT_EQ (dot.getParentComponent(), nullptr); // shown only to place the popup
        EXPECT_TRUE (host->row.highlighted);

        if (viaClear)
            popup->rangeControl->clearButton.triggerClick();
        else
            popup->exitButton.triggerClick();
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! host->row.highlighted; }));
        EXPECT_FALSE (host->row.highlighted);
        EXPECT_EQ (macros().hasMapping (cutoffId, "macroA"), ! viaClear);
    }
    host->row.macroDot = nullptr;
}

/** A knob of the toolkit made inside the editor's main window: while the drag is over it the
    knob frames its square with 10 px corner brackets; a drop that makes a mapping opens the popup
    at the knob's macro dot and the brackets stay until the popup closes, by its badge or by
    "Clear"; dropping the same macro again opens none and leaves no brackets. */
TEST_F (MacroDrag, ADropOntoAKnobOpensThePopupAtItsDotAndItsClosingEndsTheBrackets)
{
    editor.window = host.get();
    brc::ParamKnob knob (engine(), editor, cutoffId, Palette::accent, 2);
    host->addAndMakeVisible (knob);
    knob.setBounds (180, 60, 60, 60);
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine());
    const auto bracketPixels = [&]
    {
        const auto img = orvelle::uitest::paintImage (60, 60, [&] (juce::Graphics& g) { knob.paintEntireComponent (g, true); },
                                                      Palette::background); // in place: the drags need the knob where it is
        const auto square = knob.getKnobSquare().toNearestInt();
        return std::make_pair (countNear (img, img.getBounds(), colour, 8),
                               orvelle::uitest::isNear (img.getPixelAt (square.getX(), square.getY()), colour, 8)
                                   && orvelle::uitest::isNear (img.getPixelAt (square.getRight() - 1, square.getBottom() - 1), colour, 8));
    };
    const int restingPixels = bracketPixels().first; // the value arc may share the colour

    for (bool viaClear : { false, true })
    {
        SCOPED_TRACE (viaClear);
        clearMappings();
        drag (host->handleA, knob);
        EXPECT_TRUE (knob.highlighted);
        const auto during = bracketPixels();
        EXPECT_TRUE (during.second); // the square's outer corners carry the brackets
        EXPECT_GE (during.first - restingPixels, 4 * (2 * 10 * 2 - 4) - 8);

        release (knob.getBounds().getCentre());
        ASSERT_TRUE (macros().hasMapping (cutoffId, "macroA"));
        auto* dot = knob.getMacroDot();
        ASSERT_NE (dot, nullptr);
        auto* popup = dot->getConfigPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), host.get());
        EXPECT_EQ (popup->exitButton.getButtonText(), "A");
        // The dot is centred on the knob's top-left corner (180, 60): the popup starts at its
        // (+4, -1) = (168, 43), moved to the left edge (the window is narrower than the popup).
        EXPECT_EQ (popup->getPosition(), juce::Point<int> (0, 43));
        EXPECT_TRUE (knob.highlighted); // until the popup closes

        if (viaClear)
            popup->rangeControl->clearButton.triggerClick();
        else
            popup->exitButton.triggerClick();
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! knob.highlighted; }));
        EXPECT_FALSE (bracketPixels().second);
        EXPECT_EQ (macros().hasMapping (cutoffId, "macroA"), ! viaClear);
    }

    // The same macro again: no new popup, and the drop ends the brackets.
    macros().addMapping (cutoffId, "macroA");
    auto* last = knob.getMacroDot()->getConfigPopup();
    drag (host->handleA, knob);
    release (knob.getBounds().getCentre());
    EXPECT_EQ (knob.getMacroDot()->getConfigPopup(), last);
    EXPECT_FALSE (knob.highlighted);
}

/** Number fields are framed by the main window's overlay: enter and exit go to the editor, and
    the framed area is the field grown by 4 px on each side and 2 px at top and bottom. */
TEST_F (MacroDrag, NumberFieldsAreFramedByTheOverlay)
{
    editor.window = host.get();
    brc::ParamNumberSlider field (engine(), editor, cutoffId, Palette::accent, 3);
    host->addAndMakeVisible (field);
    field.setBounds (150, 20, 80, 30);
    const juce::DragAndDropTarget::SourceDetails details (juce::var ("macroB"), nullptr, {});

    field.itemDragEnter (details);
    EXPECT_EQ (editor.overlayTarget, &field);
    EXPECT_EQ (field.getDropHighlightArea (host.get()), juce::Rectangle<int> (146, 18, 88, 34));
    EXPECT_EQ (field.getDropHighlightArea (nullptr), juce::Rectangle<int>());

    // The field draws no brackets of its own.
    const auto img = orvelle::uitest::renderComponent (field, 80, 30, Palette::background);
    EXPECT_FALSE (orvelle::uitest::isNear (img.getPixelAt (0, 0), brc::MacroDropTarget::packColourOrAccent (engine()), 8));

    field.itemDragExit (details);
    EXPECT_EQ (editor.overlayTarget, nullptr);
    EXPECT_FALSE (field.highlighted);
}

TEST_F (MacroDrag, NoDragWithoutContainerWhenDisabledOrForOtherDescriptions)
{
    DragMessages messages (macros());

    host->handleA.setEnabled (false);
    drag (host->handleA, host->row);
    EXPECT_FALSE (host->isDragAndDropActive());
    EXPECT_FALSE (host->handleA.dot.isVisible());
    release (host->row.getBounds().getCentre());
    EXPECT_FALSE (macros().hasMapping (cutoffId, "macroA"));

    // Outside any drag container the press is an ordinary press.
    brc::DraggableMacroHandle loose (engine(), "macroA");
    juce::Component plain;
    plain.addAndMakeVisible (loose);
    plain.setBounds (0, 0, 40, 40);
    loose.setBounds (0, 0, 28, 28);
    plain.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    plain.setVisible (true);
    auto* peer = plain.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 14.0f, 14.0f },
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    EXPECT_EQ (loose.dragContainer, nullptr);
    EXPECT_FALSE (loose.dot.isVisible());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 14.0f, 14.0f }, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());

    // A drop whose description names no macro is ignored and ends the highlight.
    juce::DragAndDropTarget::SourceDetails details (juce::var ("chord"), nullptr, {});
    host->row.itemDragEnter (details);
    host->row.itemDropped (details);
    EXPECT_FALSE (host->row.highlighted);
    EXPECT_FALSE (macros().hasMapping (cutoffId, "macroA"));
    EXPECT_FALSE (macros().hasMapping (cutoffId, "macroB"));

    settle();
    EXPECT_EQ (messages.starts, 0);
}

/** The corner brackets: two 2 px arms per corner, arm length as asked, in the pack colour, or
    in the accent when the preset has no pack. */
class MacroDropHighlight : public orvelle::uitest::EngineSuite
{
};

TEST_F (MacroDropHighlight, BracketsFollowTheTable)
{
    auto& engine = MacroDropHighlight::engine();
    brc::DetachedEditorInterface ed;
    RowTarget target (engine, ed, cutoffId);
    const juce::Rectangle<int> area (10, 10, 60, 40);
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine);
    // The test preset has no pack: never its transparent colour 0, always the accent.
    ASSERT_EQ (engine.getCurrentPackColour().getAlpha(), 0);
    ASSERT_EQ (colour, juce::Colour (0xfffcc400));

    for (int arm : { 5, 10 })
    {
        SCOPED_TRACE (arm);
        target.highlighted = true;
        const auto img = orvelle::uitest::paintImage (80, 60, [&] (juce::Graphics& g) { target.paintDropHighlight (g, area, arm); });

        // Each corner: an arm x 2 strip and a 2 x arm strip; eight rectangles with four
        // overlapping 2 x 2 corners.
        EXPECT_EQ (countNear (img, img.getBounds(), colour), 4 * (2 * arm * 2 - 4));
        for (auto p : { juce::Point<int> (10, 10), { 69, 10 }, { 10, 49 }, { 69, 49 },
                        { 10 + arm - 1, 11 }, { 11, 10 + arm - 1 }, { 69 - arm + 1, 48 }, { 68, 49 - arm + 1 } })
            EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (p.x, p.y), colour)) << p.toString();
        for (auto p : { juce::Point<int> (10 + arm, 10), { 10, 10 + arm }, { 12, 12 }, { 40, 30 } })
            EXPECT_FALSE (orvelle::uitest::isNear (img.getPixelAt (p.x, p.y), colour)) << p.toString();

        target.highlighted = false;
        const auto off = orvelle::uitest::paintImage (80, 60, [&] (juce::Graphics& g) { target.paintDropHighlight (g, area, arm); });
        EXPECT_EQ (countNear (off, off.getBounds(), colour), 0);
    }
}

/** Targets drawn by the main window's overlay: enter and exit go to the editor, the overlay
    frames the area the target names (nothing for the default empty area). */
TEST_F (MacroDropHighlight, OverlayTargetsGoThroughTheEditor)
{
    struct SliderLike : juce::Component, brc::MacroDropTarget
    {
        SliderLike (brc::Engine& e, brc::EditorInterface& ed, bool named) : MacroDropTarget (e, ed, cutoffId), namesArea (named)
        {
            highlightOnEditorOverlay = true;
        }
        juce::Rectangle<int> getDropHighlightArea (juce::Component* relativeTo) override
        {
            if (! namesArea || relativeTo == nullptr)
                return MacroDropTarget::getDropHighlightArea (relativeTo);
            return relativeTo->getLocalArea (getParentComponent(), getBounds().expanded (4, 2));
        }
        bool namesArea;
    };

    auto& engine = MacroDropHighlight::engine();
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine);
    RecordingEditor ed;
    juce::DragAndDropTarget::SourceDetails details (juce::var ("macroA"), nullptr, {});

    for (bool named : { true, false })
    {
        SCOPED_TRACE (named);
        juce::Component parent;
        parent.setBounds (0, 0, 200, 100);
        brc::MacroDropTargetPainter overlay;
        parent.addAndMakeVisible (overlay);
        overlay.setBounds (parent.getLocalBounds());
        SliderLike slider (engine, ed, named);
        parent.addAndMakeVisible (slider);
        slider.setBounds (50, 40, 100, 20);

        slider.itemDragEnter (details);
        EXPECT_EQ (ed.overlayTarget, &slider);
        overlay.setTarget (ed.overlayTarget);

        const auto img = orvelle::uitest::renderComponent (overlay, 200, 100);
        if (named)
        {
            // The frame's corners: 4 px wider on each side and 2 px taller than the slider.
            EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (46, 38), colour));
            EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (153, 61), colour));
            EXPECT_EQ (countNear (img, img.getBounds(), colour), 4 * (2 * 10 * 2 - 4));
        }
        else
        {
            EXPECT_EQ (countNear (img, img.getBounds(), colour), 0);
        }

        slider.itemDragExit (details);
        EXPECT_EQ (ed.overlayTarget, nullptr);
        EXPECT_FALSE (slider.highlighted);
        const auto after = orvelle::uitest::renderComponent (overlay, 200, 100);
        EXPECT_EQ (countNear (after, after.getBounds(), colour), 0); // the target's highlight ended
    }
}
} // namespace

namespace
{
class ParamRows : public orvelle::uitest::EngineSuite
{
protected:
    void TearDown() override { engine().getMacroManager().removeAllMappingsOfTarget (cutoffId); }
    brc::DetachedEditorInterface editor;
};

TEST_F (ParamRows, LayoutCaptionAndBrackets)
{
    auto* cutoff = engine().getParameterManager().getParam (cutoffId);
    ASSERT_NE (cutoff, nullptr);

    brc::ParamRow named (engine(), editor, cutoff, "Freq.", Palette::textDim);
    named.setBounds (0, 0, 200, 30);
    EXPECT_EQ (named.valueLabel.getBounds(), juce::Rectangle<int> (146, 4, 50, 22));
    EXPECT_EQ (named.getCaptionText(), "Freq.");
    EXPECT_EQ (named.paramID, cutoffId);

    brc::ParamRow unnamed (engine(), editor, cutoff, {}, Palette::textDim);
    EXPECT_EQ (unnamed.getCaptionText(), brc::shortNameFromParamName (cutoff->getName (128)));

    // Narrow rows keep the label inside the 4 px inset.
    named.setBounds (0, 0, 30, 6);
    EXPECT_EQ (named.valueLabel.getBounds(), juce::Rectangle<int> (4, 4, 22, 0));

    named.setBounds (0, 0, 200, 30);
    named.highlighted = true;
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine());
    const auto img = orvelle::uitest::renderComponent (named, 200, 30);
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (4, 0), colour));
    EXPECT_FALSE (orvelle::uitest::isNear (img.getPixelAt (5, 0), colour)); // 5 px arms
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (199, 25), colour));
}

TEST_F (ParamRows, DropMapsTheRowsParameterAndARowWithoutOneIgnoresDrops)
{
    auto* cutoff = engine().getParameterManager().getParam (cutoffId);
    brc::ParamRow row (engine(), editor, cutoff, "Freq.", Palette::textDim);
    row.setDot (std::make_unique<brc::MacroDot> (engine(), cutoffId, nullptr));
    EXPECT_EQ (row.macroDot, row.dot.get());

    const juce::DragAndDropTarget::SourceDetails details (juce::var ("macroA"), nullptr, {});
    ASSERT_TRUE (row.isInterestedInDragSource (details));
    row.itemDragEnter (details);
    EXPECT_TRUE (row.highlighted);
    row.itemDropped (details);
    EXPECT_TRUE (engine().getMacroManager().hasMapping (cutoffId, "macroA"));
    EXPECT_FALSE (row.highlighted);

    brc::ParamRow empty (engine(), editor, nullptr, "Res.", Palette::textDim);
    EXPECT_FALSE (empty.isInterestedInDragSource (details));
    EXPECT_TRUE (empty.paramID.isEmpty());
    empty.itemDropped (details); // no parameter: nothing is mapped, nothing breaks
    EXPECT_EQ (empty.getCaptionText(), "Res.");
    empty.setBounds (0, 0, 100, 20);
    orvelle::uitest::renderComponent (empty, 100, 20);
}
} // namespace
