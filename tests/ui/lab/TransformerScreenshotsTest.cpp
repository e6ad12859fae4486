// Every transformer card as the editor shows it above its black key, drawn through OpenGL
// (Mesa's software renderer under Xvfb) and grabbed from the X screen, at the smallest zoom, at
// zoom 1 and at the largest zoom the display allows. The pictures go to
// <build>/transformer-cards/opengl. Each card is checked for what a producer would see first: a
// control its parent cuts off, a caption broken over two lines, a selector without a caption, the card outside the window, or a
// card that drew nothing.

#include "EditorTestSupport.h"
#include "ScreenGrab.h"

#include "chords/ChordManager.h"
#include "chords/TransformerConfigList.h"
#include "support/TestSupport.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/PluginEditor.h"
#include "ui/lab/transformers/ArpTransformerSettings.h"
#include "ui/lab/transformers/EditMidiTransformerDialog.h"
#include "ui/palette/ChordPaletteKeyboard.h"

#include <functional>
#include <typeinfo>

using namespace orvelle::edtest;

namespace
{
/** The visible descendants of c that their parent cuts off, with their bounds in the parent. */
juce::StringArray cutOff (juce::Component& c)
{
    juce::StringArray names;

    for (auto* child : c.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;

        // In the parent's coordinates, through any transform (the toolkit fits icons with one;
        // the pixel that rounding a transformed edge outwards adds is not a cut).
        const auto bounds = c.getLocalArea (child, child->getLocalBounds());

        if (! c.getLocalBounds().expanded (1).contains (bounds))
            names.add ((child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name())) + " "
                       + bounds.toString() + " in " + c.getLocalBounds().toString());
        else
            names.addArray (cutOff (*child));
    }

    return names;
}
/** The visible labels (not those inside combo boxes) whose text does not fit on one line. */
juce::StringArray wrappedLabels (juce::Component& c)
{
    juce::StringArray found;

    for (auto* child : c.getChildren())
    {
        if (! child->isVisible() || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            continue;

        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            const auto room = label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();

            if (label->getFont().getStringWidthFloat (label->getText()) > (float) room)
                found.add ("\"" + label->getText() + "\" in " + juce::String (room) + " px");
        }

        found.addArray (wrappedLabels (*child));
    }

    return found;
}

/** The nearest visible sibling above c that shares some of its columns, or null. */
juce::Component* nearestAbove (juce::Component& page, juce::Component& c)
{
    juce::Component* nearest = nullptr;
    const auto b = c.getBounds();

    for (auto* other : page.getChildren())
    {
        const auto o = other->getBounds();

        if (other != &c && other->isVisible() && ! o.isEmpty() && o.getBottom() <= b.getY() && o.getX() < b.getRight()
            && o.getRight() > b.getX() && (nearest == nullptr || o.getBottom() > nearest->getBottom()))
            nearest = other;
    }

    return nearest;
}

bool isCaption (juce::Component* c)
{
    auto* label = dynamic_cast<juce::Label*> (c);
    return label != nullptr && label->getText().isNotEmpty();
}

/** The page's visible combo boxes that no caption names: a label left of the box in its row, or
    a label above it in its column with nothing but other boxes between them. */
juce::StringArray uncaptionedBoxes (juce::Component& page)
{
    juce::StringArray found;

    for (auto* child : page.getChildren())
    {
        auto* box = dynamic_cast<juce::ComboBox*> (child);

        if (box == nullptr || ! box->isVisible())
            continue;

        const auto b = box->getBounds();
        bool captioned = false;

        for (auto* other : page.getChildren())
        {
            const auto o = other->getBounds();
            captioned = captioned
                        || (other->isVisible() && isCaption (other) && o.getRight() <= b.getX() && o.getY() < b.getBottom()
                            && o.getBottom() > b.getY());
        }

        for (auto* above = nearestAbove (page, *box); ! captioned && above != nullptr; above = nearestAbove (page, *above))
        {
            if (isCaption (above))
                captioned = true;
            else if (dynamic_cast<juce::ComboBox*> (above) == nullptr)
                break;
        }

        if (! captioned)
            found.add ("\"" + box->getText() + "\" " + b.toString());
    }

    return found;
}
} // namespace

class TransformerCardShots : public ShotSuite<>
{
protected:
    TransformerCardShots() : ShotSuite (juce::File (ORVELLE_CARD_SHOTS_DIR).getChildFile ("opengl")) {}
};

TEST_F (TransformerCardShots, EveryCardAboveItsKeyAtTheSmallestOneAndTheLargestZoom)
{
    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    auto& keyboard = window().getKeyboardPanel()->getKeyboard();
    auto& configs = engine().getChordManager().getTransformerConfigs();
    auto* dialog = window().getTransformerDialog();
    ASSERT_NE (dialog, nullptr);
    auto& panel = dialog->getPanel();

    const std::pair<brc::TransformerType, const char*> cards[] = {
        { brc::TransformerType::strum, "strum" },
        { brc::TransformerType::arpeggiator, "arpeggiator" },
        { brc::TransformerType::playlist, "grooves" },
        { brc::TransformerType::keyRamp, "modulation-ramp" },
    };

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);

        for (const auto& [type, name] : cards)
        {
            SCOPED_TRACE (name);
            brc::TransformerConfig* wanted = nullptr;

            for (auto* c : configs.getObjects())
                if (c != nullptr && c->getType() == type)
                    wanted = c;

            ASSERT_NE (wanted, nullptr);
            keyboard.showTransformerDialog (wanted->getBlackKeyPitch());
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->getEditedTransformer() == wanted && panel.isVisible(); }));

            const auto card = editor().getLocalArea (&panel, panel.getLocalBounds());
            const auto shot = shoot (juce::String ("transformer-card-") + name + "-zoom-" + label,
                                     [&] (const juce::Image& i) { return distinctColours (i, card) > 6; });
            EXPECT_TRUE (editor().getLocalBounds().contains (card)) << "the card " << card.toString();
            EXPECT_EQ (cutOff (panel).joinIntoString ("; "), juce::String());
            EXPECT_GT (distinctColours (shot, card), 6);
            EXPECT_EQ (wrappedLabels (panel).joinIntoString ("; "), juce::String()) << "captions broken over two lines";
            EXPECT_EQ (uncaptionedBoxes (panel.getPage()).joinIntoString ("; "), juce::String()) << "selectors without a caption";

            // Typing a value: the text field sits below the caption, which stays in sight.
            if (auto* arp = dynamic_cast<brc::ArpTransformerSettings*> (&panel.getPage()); arp != nullptr && zoom == 1.0f)
            {
                arp->gateSlider.showTextEntry();
                ASSERT_TRUE (arp->gateSlider.isTypingValue());
                shoot ("transformer-card-arpeggiator-typing-zoom-1");
                auto* field = arp->gateSlider.valueLabel.getCurrentTextEditor();
                ASSERT_NE (field, nullptr);
                EXPECT_FALSE (arp->gateSlider.getLocalArea (field, field->getLocalBounds()).intersects (arp->gateSlider.getCaptionArea()));
                arp->gateSlider.valueLabel.hideEditor (true);
            }
        }

        window().getTransformerDialog()->setVisible (false);
        deliverPosted();
    }
}
