/*
 * Builds envelope pages from number fields and a curve editor, then stacks three such pages under
 * a tab switcher. Within a page the fields are created first, because the curve is handed pointers
 * to them. The panel creates its pages before the switcher for the same reason, and restores the
 * stored tab last, once the pages are its children. Teardown is written out by hand in both
 * classes because these borrowed pointers make the order matter.
 */
#include "ui/editor/sound/ADSRTab.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "ui/editor/PanelManager.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
ADSRTab::ADSRTab (Engine& engine, EditorInterface& editor, juce::Colour colour, const juce::String& moduleId)
{
    // Builds one field bound to moduleId + suffix. The help text is kept as a view, so pass string
    // literals or other text that outlives the field.
    const auto field = [&] (const char* suffix, std::string_view help)
    {
        auto f = std::make_unique<ParamNumberSlider> (engine, editor, moduleId + suffix, colour, 2);
        f->helpText = help;
        return f;
    };

    attack = field ("-Attack", "How long until sound reaches full level");
    decay = field ("-Decay", "Time to fall to sustain after the peak");
    sustain = field ("-Sustain", "Level held until note is released");
    release = field ("-Release", "Time to fade to silence after release");
    for (auto* f : { attack.get(), decay.get(), sustain.get(), release.get() })
    {
        addFadingComp (f);
        addAndMakeVisible (*f);
    }

    // Takes the parameter IDs for the curve and the raw field pointers, so the four fields must
    // already exist. The page keeps ownership of them.
    envelope = std::make_unique<ADSRParamControl> (engine, colour, moduleId + "-Attack", moduleId + "-Decay",
                                                   moduleId + "-Sustain", moduleId + "-Release", juce::String(),
                                                   juce::String(), moduleId, attack.get(), decay.get(), sustain.get(),
                                                   release.get());
    // The curve greys with its fields when the engine is switched off.
    addFadingComp (envelope.get());
    addAndMakeVisible (*envelope);

    // Made after the curve and not passed to it: this field has no handle there.
    amount = field ("-Level", "How strongly the envelope affects sound");
    addFadingComp (amount.get());
    addAndMakeVisible (*amount);
}

ADSRTab::~ADSRTab()
{
    // The curve editor listens to the four fields' mouse events: it goes before them.
    envelope = nullptr;
    amount = nullptr;
    release = nullptr;
    sustain = nullptr;
    decay = nullptr;
    attack = nullptr;
}

void ADSRTab::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.2f));
    // Stands 14 px left of the amount field, inside the 24 px margin that resized() leaves after
    // release, so it falls 10 px past that field. Change the two numbers together.
    g.drawRect (amount->getX() - 14, amount->getY() + 4, 1, std::max (0, amount->getHeight() - 8));
}

void ADSRTab::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;

    // Never shown: these two only receive the grid's cells, whose bounds then place the curve and
    // the row of fields.
    juce::Component curve, row;
    juce::Grid grid;
    grid.templateColumns = { Track (Fr (1)) };
    grid.templateRows = { Track (Fr (1)), Track (Px (68)) };
    grid.columnGap = Px (12);
    grid.rowGap = Px (12);
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.items = { juce::GridItem (curve), juce::GridItem (row) };
    // At a height of 300 the row takes 68 and the gap 12, leaving 220 for the curve.
    grid.performLayout (getLocalBounds());
    envelope->setBounds (curve.getBounds());

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    for (auto* f : { attack.get(), decay.get(), sustain.get() })
        box.items.add (juce::FlexItem (*f).withHeight (54.0f).withFlex (1.0f).withMargin (juce::FlexItem::Margin (0.0f, 4.0f, 0.0f, 0.0f)));
    box.items.add (juce::FlexItem (*release).withHeight (54.0f).withFlex (1.0f).withMargin (juce::FlexItem::Margin (0.0f, 24.0f, 0.0f, 0.0f)));
    // Slightly less flex than the other four fields, so amount comes out a little narrower.
    box.items.add (juce::FlexItem (*amount).withHeight (54.0f).withFlex (0.9f));
    box.performLayout (row.getBounds());
}

//==============================================================================
ModPanel::ModPanel (InnerPanel& parent, const juce::String& envelope1Id, const juce::String& envelope2Id,
                    const juce::String& envelope3Id)
    : InnerPanel (parent)
{
    const juce::String ids[] = { envelope1Id, envelope2Id, envelope3Id };
    for (size_t i = 0; i < 3; ++i)
    {
        tabs[i] = std::make_unique<ADSRTab> (engine, editor, colour, ids[i]);
        // The page's fading children are registered with the panel as well, so the panel holds
        // them directly beside the switcher's own.
        for (auto* child : tabs[i]->getFadingChildren())
            addFadingComp (child);
    }

    const auto c = colour;
    // The page order and the label order must match, since the index passed to onChange is what
    // gets stored: 0 is "Vol", 1 "Filter", 2 "Pitch". The switcher gets raw pointers; tabs keeps
    // ownership.
    switcher = std::make_unique<PanelSwitcher> (
        std::vector<juce::Component*> { tabs[0].get(), tabs[1].get(), tabs[2].get() },
        std::vector<std::string> { "Vol", "Filter", "Pitch" }, 1240, Palette::textDim, c.withAlpha (0.2f),
        juce::Colour(), juce::Colour(), std::vector<juce::Colour> { c, c, c }, std::vector<juce::Colour> { c, c, c },
        std::vector<juce::Drawable*> {}, std::vector<int> {}, getFont (26), PanelSwitcher::fitText, 0, true);
    switcher->onChange = [this] (int index)
    {
        // Any index reported is stored, but only 0 to 2 cause a repaint.
        engine.getPropertyStorage().setValue (PropertyStorage::activeModPanel1, index);
        if (index >= 0 && index <= 2)
            repaint();
    };
    switcher->alignment = 1;
    for (auto* child : switcher->getFadingChildren())
        addFadingComp (child);

    addAndMakeVisible (*switcher);
    // Added without being made visible, so the three pages do not all show at once on top of each
    // other.
    for (auto& tab : tabs)
        addChildComponent (*tab);

    // A hand-edited settings file may hold any index; it is held to the three tabs.
    switcher->switchTo (EditorSettings::readActiveModPanel (engine.getPropertyStorage()), false, false);
}

ModPanel::~ModPanel()
{
    // The callback captures this, so it is detached before the members it could reach are torn
    // down.
    switcher->onChange = nullptr;
    tabs[2] = nullptr;
    tabs[1] = nullptr;
    tabs[0] = nullptr;
    switcher = nullptr;
}

void ModPanel::resized()
{
    switcher->setBounds (0, 0, getWidth(), 28);
    // The pages share one rectangle below the 28 px tab strip: a 240 px panel gives each of them
    // 212, and a panel shorter than the strip gives 0.
    for (auto& tab : tabs)
        tab->setBounds (0, switcher->getBottom(), getWidth(), std::max (0, getHeight() - switcher->getBottom()));
}
} // namespace brc
