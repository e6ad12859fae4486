/*
 * Fills the gallery's four sheets with tiles for looks, controls, dialogs and parameter controls.
 * The GalleryContent constructor makes a Parts object holding the engine, looks, icons and
 * components, then adds tiles that are either components owned by Parts or paint routines that use
 * its looks. Nothing is drawn while the sheets are built: the paint routines run later, when a
 * sheet is rendered, and once for each rendering. Parts therefore has to outlive the sheets, and
 * the destructor drops the sheets first. State that a control would normally get from a mouse, a
 * timer or a playing voice is put in by hand during construction.
 */
#include "GallerySheets.h"

#include "core/Colours.h"
#include "core/PluginProcessor.h"
#include "ui/toolkit/AudioMidiSettingsLAF.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroSlider.h"
#include "ui/toolkit/controls/ADSRParamControl.h"
#include "ui/toolkit/controls/GridBox.h"
#include "ui/toolkit/controls/MoreButtons.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/popups/ParamPopMenu.h"
#include "ui/toolkit/popups/PopupComponent.h"
#include "ui/toolkit/controls/PanelSwitcher.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/LookAndFeel.h"
#include "ui/toolkit/looks/MenuStyles.h"
#include "ui/toolkit/looks/SimpleToggleLNF.h"
#include "ui/toolkit/looks/SliderLooks.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MenuItems.h"

#include <X11/Xlib.h>

namespace orvelle::gallery
{
namespace
{
// Xlib ignores the value returned here. What counts is that the handler returns at all, since the
// default one prints the error and exits.
int ignoreXError (::Display*, XErrorEvent*) { return 0; }

namespace Palette = brc::Palette;

/** Draws a whole menu the way JUCE lays one out: the body, then each row at its ideal height. */
struct MenuRow
{
    // The tiles fill rows by position, so the order of these fields matters: { "Ticked", false,
    // true } is a ticked row, { "Highlighted", false, false, true } a highlighted one, and { {},
    // true } a separator without text.
    juce::String text;
    bool separator = false, ticked = false, highlighted = false, subMenu = false;
    // Borrowed: the drawable has to live until the row has been drawn.
    const juce::Drawable* icon = nullptr;
};

// Works in two passes, because the background is painted first and needs the full height, which is
// known only once each row has been measured. With a border of 2 and rows of 20, 20 and 8, the
// background is 52 high and the rows start at y = 2, 22 and 42. The caller picks a tile size large
// enough for the result; nothing here checks it.
void drawMenu (juce::Graphics& g, juce::LookAndFeel& look, int width, const std::vector<MenuRow>& rows)
{
    const auto border = look.getPopupMenuBorderSize();
    int height = 2 * border;
    std::vector<int> heights;

    for (const auto& row : rows)
    {
        int w = 0, h = 0;
        // A standard height of 0 is passed, leaving the row height to the look. The ideal width in
        // w is dropped, as every row is drawn at the menu's full width.
        look.getIdealPopupMenuItemSize (row.text, row.separator, 0, w, h);
        heights.push_back (h);
        height += h;
    }

    look.drawPopupMenuBackground (g, width, height);
    int y = border;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& r = rows[i];
        // The look takes highlighted before ticked, the reverse of their order in MenuRow. Every
        // row is drawn as active, with no shortcut text and no text colour of its own.
        look.drawPopupMenuItem (g, { 0, y, width, heights[i] }, r.separator, true, r.highlighted, r.ticked, r.subMenu,
                                r.text, {}, r.icon, nullptr);
        y += heights[i];
    }
}
} // namespace

void ignoreXErrors()
{
    // Xlib keeps one error handler for the whole process and the last one set wins, so this has to
    // run after anything else that installs a handler.
    XSetErrorHandler (ignoreXError);
}

/** The editor as the parameter controls see it, without a help bar. */
struct GalleryEditor : juce::Component, brc::DetachedEditorInterface
{
    // getMainWindow() hands out this very component, so it gets a real size; a new component is 0
    // x 0, and code that measures the main window would find no room.
    GalleryEditor() { setSize (1600, 1200); }
    void showHelpText (std::string_view, bool) override {}
    void hideHelpText (bool) override {}
    juce::Component* getMainWindow() override { return this; }
};

// Members are built in the order they are declared and destroyed in reverse. The processor has to
// stay above the engine reference taken from it, and the looks above the components that use them.
struct GalleryContent::Parts
{
    GalleryEditor editor;
    // The engine is not owned here: it is a reference into the processor, valid only as long as
    // that lives.
    Parts() : processor (false, brc::EngineOptions {}), engine (processor.getEngine()) {}

    PluginProcessor processor;
    brc::Engine& engine;

    brc::LookAndFeel baseLook;
    brc::BRCPopupLNF popupLook { nullptr };
    brc::MinimalComboBoxLAF minimalLook { nullptr };
    brc::SimpleComboBoxLAF simpleLook { nullptr };
    brc::FilterComboBoxLNF filterLook { nullptr };
    brc::BRCParamComboBoxLNF paramComboLook { nullptr };
    brc::AudioMidiSettingsLAF settingsLook { nullptr };
    brc::SimpleToggleLNF toggleLook;
    // tickOnly is a field of the look and not of the toggle, so the tick-only tile needs a look of
    // its own; with a shared one, the setting would reach the other toggles too.
    brc::SimpleToggleLNF tickOnlyLook;
    brc::TabbedLookAndFeel tabLook;
    brc::MaximizerSliderStyle maximizerLook;
    brc::VolumeSliderStyle volumeLook;
    brc::BRCSliderLookAndFeel rowSliderLook;

    // Owns the components. They are given no parent here, so nothing else deletes them.
    juce::OwnedArray<juce::Component> components;
    std::unique_ptr<juce::Drawable> tickIcon = brc::Icons::createDrawable (brc::Icons::Svg::tick);
    std::unique_ptr<juce::Drawable> chevronIcon = brc::Icons::createDrawable (brc::Icons::Svg::chevronDown);

    // Creates a component, hands it to the array and returns it with its own type. The array
    // stores pointers, so the reference stays good when later calls make it grow. The cast back
    // from juce::Component is sound because the object was created as a T in the same expression.
    template <typename T, typename... Args>
    T& make (Args&&... args)
    {
        return *static_cast<T*> (components.add (new T (std::forward<Args> (args)...)));
    }

    // The components go while the looks, icons and engine still exist. Without the explicit clear,
    // the icons would be destroyed first, since they are declared after the array, although
    // buttons have been given pointers to them.
    ~Parts()
    {
        // JUCE expects a look to be out of use when it is destroyed, so each component lets go of
        // its look before the first one is deleted.
        for (auto* c : components)
            c->setLookAndFeel (nullptr);

        components.clear();
    }
};

GalleryContent::GalleryContent() : parts (std::make_unique<Parts>())
{
    // The paint routines capture this reference and run after the constructor has returned. That
    // works because it refers to the heap object held by parts, not to a local.
    auto& p = *parts;

    //==============================================================================
    auto looks = std::make_unique<Sheet> ("Toolkit looks");

    looks->add ("brc::LookAndFeel menu", 260, 260, [&p] (juce::Graphics& g)
    {
        drawMenu (g, p.baseLook, 260, { { "Plain item" }, { "Highlighted", false, false, true }, { {}, true },
                                        { "Ticked", false, true }, { "Sub-menu", false, false, false, true } });
    });

    looks->add ("BRCPopupLNF menu", 300, 320, [&p] (juce::Graphics& g)
    {
        drawMenu (g, p.popupLook, 300, { { "With icon", false, false, false, false, p.tickIcon.get() },
                                         { "Highlighted", false, false, true }, { {}, true },
                                         { "Ticked", false, true }, { "Sub-menu", false, false, false, true } });
    });

    // Header and item are created anew at each painting and live only for that call. paint() is
    // called directly, so their positions are not applied and the origin is moved by hand: the
    // header fills 0 to 32, the item 40 to 88 of the 100 high tile. The icon is declared before
    // the item that points to it, so it is destroyed after it.
    looks->add ("Section header and icon item", 300, 100, [] (juce::Graphics& g)
    {
        brc::SectionHeaderComponent header ("SECTION", Palette::textDim);
        header.setBounds (0, 0, 300, 32);
        header.paint (g);
        auto icon = brc::Icons::createDrawable (brc::Icons::Svg::checkCircle);
        brc::AdjustableIconItem item (icon.get(), "Save Preset", 24.0f, 18, 0, 0, 0);
        item.setBounds (0, 0, 300, 48);
        g.setOrigin (0, 40);
        item.paint (g);
    });

    looks->add ("Tooltip", 260, 60, [&p] (juce::Graphics& g)
    {
        // The look works out the tooltip's place for a pointer at x = 130 in an area of the tile's
        // size. Only x, width and height are used; the top is fixed at 4. drawTooltip paints from
        // (0, 0), hence the moved origin.
        const auto bounds = p.popupLook.getTooltipBounds ("A tooltip in the menu look", { 130, 0 }, { 0, 0, 260, 60 });
        g.setOrigin (bounds.getX(), 4);
        p.popupLook.drawTooltip (g, "A tooltip in the menu look", bounds.getWidth(), bounds.getHeight());
    });

    // Adds a combo box drawn by the given look. The box only refers to the look, so it has to be
    // one held by Parts. This uses the local looks pointer and can be called only until that sheet
    // is moved into allSheets.
    const auto addCombo = [&] (const juce::String& caption, juce::LookAndFeel& look, int w, int h)
    {
        auto& box = p.make<juce::ComboBox>();
        box.setLookAndFeel (&look);
        // Ids count up from 1, as JUCE keeps 0 for "nothing selected". Low Pass gets 1, High Pass
        // 2 and Band Pass 3, so selecting id 1 shows Low Pass.
        box.addItemList ({ "Low Pass", "High Pass", "Band Pass" }, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setColour (juce::ComboBox::arrowColourId, Palette::textDim);
        box.setColour (juce::Label::textColourId, Palette::text);
        looks->add (caption, box, w, h);
    };

    addCombo ("MinimalComboBoxLAF", p.minimalLook, 200, 38);
    addCombo ("SimpleComboBoxLAF", p.simpleLook, 200, 38);
    addCombo ("FilterComboBoxLNF", p.filterLook, 160, 30);
    addCombo ("BRCParamComboBoxLNF (owner paints)", p.paramComboLook, 160, 30);
    addCombo ("AudioMidiSettingsLAF combo", p.settingsLook, 220, 30);

    // The list is drawn straight through the look's menu methods, so no popup window has to be
    // opened.
    looks->add ("Combo list (Minimal)", 220, 150, [&p] (juce::Graphics& g)
    { drawMenu (g, p.minimalLook, 220, { { "Low Pass", false, true }, { "High Pass", false, false, true }, { "Band Pass" } }); });

    // std::tuple deduces const char* for each caption, so the three tuples have one type despite
    // their different text lengths, which the initialiser list requires.
    for (const auto& [caption, on, tickOnly] : { std::tuple { "SimpleToggleLNF off", false, false },
                                                 std::tuple { "SimpleToggleLNF on", true, false },
                                                 std::tuple { "SimpleToggleLNF tick only", true, true } })
    {
        auto& toggle = p.make<juce::ToggleButton> ("Retrigger");
        // Set again on each pass with the same value. It touches only tickOnlyLook and leaves
        // toggleLook as it was built.
        p.tickOnlyLook.tickOnly = true;
        toggle.setLookAndFeel (tickOnly ? &p.tickOnlyLook : &p.toggleLook);
        toggle.setColour (juce::ToggleButton::textColourId, Palette::text);
        toggle.setColour (juce::ToggleButton::tickColourId, Palette::accent);
        toggle.setColour (juce::ToggleButton::tickDisabledColourId, Palette::textDim);
        toggle.setToggleState (on, juce::dontSendNotification);
        looks->add (caption, toggle, tickOnly ? 60 : 180, 30);
    }

    {
        auto& settingsToggle = p.make<juce::ToggleButton> ("Enable input");
        settingsToggle.setLookAndFeel (&p.settingsLook);
        settingsToggle.setToggleState (true, juce::dontSendNotification);
        looks->add ("AudioMidiSettingsLAF toggle", settingsToggle, 200, 26);

        auto& settingsButton = p.make<juce::TextButton> ("Test");
        settingsButton.setLookAndFeel (&p.settingsLook);
        looks->add ("AudioMidiSettingsLAF button", settingsButton, 100, 30);

        auto& settingsLabel = p.make<juce::Label> ("l", "Output:");
        settingsLabel.setLookAndFeel (&p.settingsLook);
        looks->add ("AudioMidiSettingsLAF label", settingsLabel, 160, 26);
    }

    {
        auto& tabs = p.make<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop);
        tabs.setLookAndFeel (&p.tabLook);
        // An index of -1 appends, so the tabs stand in the order of these calls and index 0 is
        // "Interface".
        tabs.addTab ("Interface", {}, -1);
        tabs.addTab ("Notes", {}, -1);
        tabs.addTab ("Voices", {}, -1);
        tabs.setCurrentTabIndex (0);
        looks->add ("TabbedLookAndFeel", tabs, 460, 44);
    }

    const auto addSlider = [&] (const juce::String& caption, juce::LookAndFeel& look, double value)
    {
        auto& slider = p.make<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        // The range comes before the value because a JUCE slider limits a new value to the range
        // it has at that moment.
        slider.setRange (0.0, 10.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        looks->add (caption, slider, 60, 200);
    };

    // The values 2.0 and 6.0 lie on either side of the 2.1 named in the second caption, so both
    // cases of this look are on the sheet.
    addSlider ("Maximizer thumb", p.maximizerLook, 2.0);
    addSlider ("Maximizer above 2.1", p.maximizerLook, 6.0);
    addSlider ("Volume thumb", p.volumeLook, 7.0);

    looks->add ("drawThreeSliceImage", 300, 60, [] (juce::Graphics& g)
    {
        // The image starts out transparent, and a radius of 6 on a height of 12 makes both ends
        // half circles. The inner block ends the drawing context before the strip is read. The
        // strip is then drawn once at 280 wide and once at its own width of 60, both times 16
        // high.
        juce::Image strip (juce::Image::ARGB, 60, 12, true);
        {
            juce::Graphics s (strip);
            s.setColour (Palette::accent);
            s.fillRoundedRectangle (0.0f, 0.0f, 60.0f, 12.0f, 6.0f);
        }
        brc::drawThreeSliceImage (g, { 10, 10, 280, 16 }, strip);
        brc::drawThreeSliceImage (g, { 10, 34, 60, 16 }, strip);
    });

    looks->add ("Icons", 300, 48, [] (juce::Graphics& g)
    {
        using S = brc::Icons::Svg;
        int x = 8;

        for (const auto icon : { S::chevronDown, S::tick, S::boldTick, S::checkCircle, S::crossCircle, S::dropdownCaret })
        {
            // Each icon is created afresh, so setting its colour here does not touch the shared
            // ones in Parts. Icons are 32 wide in steps of 44: the sixth starts at x = 228 and
            // ends at 260, inside the 300 wide tile.
            auto d = brc::Drawable::create (brc::Icons::createDrawable (icon));
            d->setColour (Palette::text);
            d->get()->drawWithin (g, { (float) x, 8.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
            x += 44;
        }
    });

    looks->add ("Text styles 0-34", 1500, 520, [] (juce::Graphics& g)
    {
        int x = 8, y = 4;

        for (int style = 0; style < 35; ++style)
        {
            const auto font = brc::getFont (style);
            const auto h = (int) std::ceil (font.getHeight());

            // A row that would pass y = 516 starts a new column 380 further right. With rows 20
            // high and the gap of 2, 23 fit in a column; the next would start at 510 and end at
            // 530, so it moves to the top.
            if (y + h > 516)
            {
                y = 4;
                x += 380;
            }

            g.setColour (Palette::text);
            g.setFont (font);
            g.drawText (juce::String (style) + " Orvelle", x, y, 370, h, juce::Justification::centredLeft, true);
            y += h + 2;
        }
    });

    // looks is null from here on, so addCombo and addSlider must not be called below this line.
    allSheets.push_back (std::move (looks));

    //==============================================================================
    auto controls = std::make_unique<Sheet> ("Toolkit controls");

    for (int style = 0; style <= 12; ++style)
    {
        auto& button = p.make<brc::RoundedButton> (p.engine, "Style " + juce::String (style));
        button.buttonStyle = style;
        button.mainColour = Palette::accent;
        button.secondColour = Palette::textDim;
        button.thirdColour = Palette::text;
        // Even styles get the pill shape and multiples of 3 are switched on, so the mix repeats
        // every six styles and shows all four combinations: 0 is pill and on, 1 neither, 2 pill
        // only, 3 on only.
        button.pillShape = style % 2 == 0;
        button.setClickingTogglesState (true);
        button.setToggleStateInstantly (style % 3 == 0, juce::dontSendNotification);
        controls->add ("RoundedButton style " + juce::String (style) + (style % 3 == 0 ? " on" : ""), button, 120, 36);
    }

    {
        auto& iconButton = p.make<brc::RoundedButton> (p.engine, "Presets");
        iconButton.setIcon (p.tickIcon.get());
        iconButton.setShowDropdownArrow (true);
        iconButton.buttonStyle = 1;
        iconButton.mainColour = Palette::slate;
        controls->add ("RoundedButton icon + chevron", iconButton, 160, 36);

        auto& disabled = p.make<brc::RoundedButton> (p.engine, "Disabled");
        disabled.buttonStyle = 1;
        disabled.setEnabled (false);
        controls->add ("RoundedButton disabled", disabled, 120, 36);
    }

    {
        // No panels stand behind the tabs: the pointers are null, one for each label, so the tile
        // shows just the switcher itself.
        auto& switcher = p.make<brc::PanelSwitcher> (std::vector<juce::Component*> { nullptr, nullptr, nullptr },
                                                     std::vector<std::string> { "ADSR 1", "ADSR 2", "ADSR 3" }, 11,
                                                     Palette::textDim, Palette::control, Palette::slate, Palette::control,
                                                     std::vector<juce::Colour> {}, std::vector<juce::Colour> { Palette::accent, Palette::accent, Palette::accent },
                                                     std::vector<juce::Drawable*> {}, std::vector<int> {}, brc::getFont (27),
                                                     brc::PanelSwitcher::fitText, 1, true);
        switcher.alignment = 1;
        switcher.switchTo (1, false, true);
        controls->add ("PanelSwitcher (fit text, start)", switcher, 420, 40);

        auto& faded = p.make<brc::PanelSwitcher> (std::vector<juce::Component*> { nullptr, nullptr },
                                                  std::vector<std::string> { "LFO 1", "LFO 2" }, 12, Palette::textDim,
                                                  Palette::control, Palette::slate, Palette::control,
                                                  std::vector<juce::Colour> {}, std::vector<juce::Colour> {},
                                                  std::vector<juce::Drawable*> {}, std::vector<int> {}, brc::getFont (27),
                                                  brc::PanelSwitcher::fillEqually, 1, true);
        faded.fadeIn (false);
        controls->add ("PanelSwitcher (equal, faded)", faded, 300, 40);
    }

    {
        auto& grid = p.make<brc::GridBox>();
        grid.whiteKeyWidth = 8;
        controls->add ("GridBox (white key 8)", grid, 600, 128);
    }

    allSheets.push_back (std::move (controls));

    //==============================================================================
    auto dialogs = std::make_unique<Sheet> ("Toolkit dialogs");

    {
        // Content is set before the bounds in this block. JUCE calls resized() only when the size
        // changes, and the tile asks for the same 640 x 340 again, so a layout that depends on the
        // text has to find it there the first time.
        auto& success = p.make<brc::MessageDialog> (p.engine, brc::MessageDialog::success);
        success.setTitle ("Preset saved");
        success.setMessage ("The preset was saved to your library.");
        success.setBounds (0, 0, 640, 340);
        dialogs->add ("MessageDialog (success)", success, 640, 340);

        auto& error = p.make<brc::MessageDialog> (p.engine, brc::MessageDialog::error);
        error.setTitle ("Could not load");
        error.setMessage ("The file could not be read. It may be damaged or in a format the instrument does not know.");
        error.setCancelVisible (true);
        error.setBounds (0, 0, 640, 380);
        dialogs->add ("MessageDialog (error, cancel)", error, 640, 380);

        auto& input = p.make<brc::SimpleTextInputDialog> (p.engine, "Save Palette");
        // Sent synchronously, so listeners have reacted before the dialog gets its bounds; an
        // asynchronous message would wait in the queue.
        input.descriptionLabel.setText ("Give the palette a name.", juce::sendNotificationSync);
        input.editor.setText ("My palette", false);
        input.setBounds (0, 0, 640, 400);
        dialogs->add ("SimpleTextInputDialog", input, 640, 400);

        auto& refused = p.make<brc::SimpleTextInputDialog> (p.engine, "Save Palette");
        // The name steps out of its folder. submit() handles it now, while the sheet is built, so
        // that whatever it leaves on the dialog is there when the tile is painted.
        refused.editor.setText ("../outside", false);
        refused.submit();
        refused.setBounds (0, 0, 640, 400);
        dialogs->add ("SimpleTextInputDialog (refused name)", refused, 640, 400);

        auto& combo = p.make<brc::TextInputComboBoxDialog> (p.engine, "Save Preset As");
        combo.comboBox.addItemList ({ "User", "Favourites" }, 1);
        combo.comboBox.setSelectedId (1, juce::dontSendNotification);
        combo.setBounds (0, 0, 640, 440);
        dialogs->add ("TextInputComboBoxDialog", combo, 640, 440);
    }

    allSheets.push_back (std::move (dialogs));

    //==============================================================================
    auto params = std::make_unique<Sheet> ("Parameter controls");
    auto& engine = p.engine;
    const juce::String attack ("Synth-ADSR1-Attack"), cutoff ("Synth-AnalogFilter1-Cutoff");
    // Stored before the controls are made, so the ones bound to this parameter start from the same
    // value and can be compared with each other. The id has to be one the engine knows, as the
    // result is used at once.
    engine.getParam (attack)->setValueAndStore (0.4f, brc::ParamChangeSource::storedValueChange);

    for (int style = 0; style <= 4; ++style)
    {
        auto& knob = p.make<brc::ParamKnob> (engine, p.editor, attack, Palette::accent, style);
        // Style 0 gets a square of 72 x 72, style 1 is 60 x 100, and styles 2 to 4 are 72 x 100.
        params->add ("ParamKnob style " + juce::String (style), knob, style == 1 ? 60 : 72, style == 0 ? 72 : 100);
    }

    {
        auto& faded = p.make<brc::ParamKnob> (engine, p.editor, attack, Palette::accent, 2);
        faded.fadeIn (false);
        params->add ("ParamKnob faded", faded, 72, 100);

        auto& slider = p.make<brc::ParamSlider> (engine, p.editor, attack, Palette::teal);
        params->add ("ParamSlider", slider, 220, 60);

        auto& centred = p.make<brc::ParamSlider> (engine, p.editor, attack, Palette::orange);
        centred.fillFromCentre = true;
        params->add ("ParamSlider from centre", centred, 220, 60);

        auto& vertical = p.make<brc::ParamSlider> (engine, p.editor, attack, Palette::mint);
        vertical.setSliderStyle (juce::Slider::LinearVertical);
        params->add ("ParamSlider vertical", vertical, 60, 180);

        for (int style = 0; style <= 3; ++style)
        {
            auto& number = p.make<brc::ParamNumberSlider> (engine, p.editor, attack, Palette::accent, style);
            // The macro page's big field (3) needs its room to show its number whole.
            params->add ("ParamNumberSlider " + juce::String (style), number, style == 3 ? 300 : 140, style == 3 ? 96 : 44);
        }

        auto& width = p.make<brc::StereoParamControl> (engine, p.editor, "Synth-ADSR1-Sustain");
        width.showTitle = true;
        params->add ("StereoParamControl", width, 100, 80);

        auto& band = p.make<brc::OTTCompParamSlider> (engine, p.editor, "Synth-ADSR1-Sustain", Palette::accent);
        // Bar and marker levels are set by hand, and to different values, so that the two can be
        // told apart in the picture.
        band.meterBar = 0.4f;
        band.meterMarker = 0.7f;
        params->add ("OTTCompParamSlider", band, 240, 24);

        auto& simple = p.make<brc::SimpleSlider> (engine, Palette::purple);
        simple.setValue (0.6, juce::dontSendNotification);
        params->add ("SimpleSlider", simple, 220, 60);

        auto& simpleKnob = p.make<brc::SimpleKnob> (2);
        simpleKnob.setValue (7.0, juce::dontSendNotification);
        params->add ("SimpleKnob size 2", simpleKnob, 72, 96);

        auto& numberField = p.make<brc::NumberSlider> (engine, 0xff52abbdu, 0);
        // Range first, as in addSlider: a plain JUCE slider starts with 0 to 10 and would cut 42
        // down to 10.
        numberField.setRange (0.0, 100.0, 1.0);
        numberField.setValue (42.0, juce::dontSendNotification);
        params->add ("NumberSlider", numberField, 120, 44);

        auto& clockField = p.make<brc::NumberSlider> (engine, Palette::accent.getARGB(), 1);
        clockField.setRange (20.0, 250.0, 1.0);
        clockField.setValue (120.0, juce::dontSendNotification);
        clockField.setSuffix ("BPM");
        clockField.setCaption ("Internal Clock");
        clockField.showIcon = true;
        params->add ("NumberSlider 1, caption", clockField, 140, 60);

        auto& reverse = p.make<brc::ReverseSlider> (engine, attack);
        // The slider style and the editable 50 x 15 text box are set here, in the role of the
        // owner that the caption mentions.
        reverse.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        reverse.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 15);
        params->add ("ReverseSlider (owner's look)", reverse, 80, 100);

        auto& label = p.make<brc::ParamValueLabel> (engine, cutoff, true);
        // No mouse is over the tile, so the hovered state is put in directly.
        label.hover.snap (true);
        params->add ("ParamValueLabel (hovered)", label, 200, 24);

        auto& adsr = p.make<brc::ADSRParamControl> (engine, Palette::skyBlue, attack, "Synth-ADSR1-Decay",
                                                    "Synth-ADSR1-Sustain", "Synth-ADSR1-Release", "", "", "Synth-ADSR1",
                                                    nullptr, nullptr, nullptr, nullptr);
        // Voice 0 reports stage 2 at level 0.8, the decay of the caption, and every other voice
        // reports { 0, 0.0f }. The pair type is spelled out in both branches because a conditional
        // expression cannot take bare braced lists.
        adsr.voiceState = [] (int voice) { return voice == 0 ? std::pair<int, float> { 2, 0.8f } : std::pair<int, float> { 0, 0.0f }; };
        adsr.setBounds (0, 0, 424, 200);
        // Called by hand after the voice source and the bounds are set, so that what the control
        // does on a timer tick is done without waiting for one.
        adsr.timerCallback();
        params->add ("ADSRParamControl (one voice in decay)", adsr, 424, 200);

        auto& toggleOff = p.make<brc::ToggleButtonSwitch> (engine, "Synth-Engines1-On", "Layer 1", 0);
        params->add ("ToggleButtonSwitch", toggleOff, 140, 40); // its caption row over the track

        // As the grains panel's freeze switch: an icon, no text.
        auto& iconToggle = p.make<brc::ParamIconToggle> (engine, "Synth-Engines1-On");
        iconToggle.buttonStyle = 3;
        iconToggle.mainColour = Palette::accent;
        iconToggle.secondColour = Palette::textDim;
        iconToggle.pillShape = true;
        iconToggle.setPadding (0.0f, 0.0f);
        iconToggle.setIcon (p.tickIcon.get(), 6);
        params->add ("ParamIconToggle (style 3, icon)", iconToggle, 60, 42);

        auto& combo = p.make<brc::ParamComboBox> (engine, "Synth-Engines1-Selected");
        params->add ("ParamComboBox", combo, 200, 36);

        auto& captioned = p.make<brc::ParamComboBox> (engine, "Synth-Engines1-Selected", 1);
        captioned.showCaption = true;
        captioned.showArrow = true;
        params->add ("ParamComboBox (caption, style 1)", captioned, 200, 70);

        for (int kind = 0; kind <= 5; ++kind)
        {
            auto& plain = p.make<brc::Button> ("Kind " + juce::String (kind), 0.0f, kind);
            params->add ("brc::Button kind " + juce::String (kind), plain, 100, 30);
        }

        auto& record = p.make<brc::RecordButton> (engine, "Record");
        record.setRecordState (2);
        params->add ("RecordButton recording", record, 140, 32);

        params->add ("MacroSlider drawing", 240, 40, [] (juce::Graphics& g)
        {
            // This slider is never painted itself. It only carries the name and bounds for the
            // static drawing routine, so no MacroSlider has to be created.
            juce::Slider s (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            s.setName ("Macro A");
            s.setBounds (0, 0, 240, 40);
            brc::MacroSlider::drawLinearSlider (g, 0, 0, 240, 40, 0.6f, 0, 0, juce::Slider::LinearHorizontal, s, {}, 0.6f,
                                                Palette::accent, Palette::teal);
        });

        // cutoff is captured by value because the local string is gone by the time the sheet is
        // rendered; the engine is captured by reference because it lives in Parts. The menu is
        // built at each painting.
        params->add ("Parameter menu entries", 320, 420, [&engine, cutoff] (juce::Graphics& g)
        {
            brc::ParamPopMenu menu (engine, cutoff, nullptr);
            brc::BRCPopupLNF look (nullptr);
            std::vector<MenuRow> rows;

            for (const auto& entry : menu.describe())
                rows.push_back ({ entry == "---" ? juce::String() : entry, entry == "---" });

            drawMenu (g, look, 320, rows);
        });
    }

    allSheets.push_back (std::move (params));
}

// Defined here and not in the header because deleting Parts needs its full definition, which only
// this file has.
GalleryContent::~GalleryContent()
{
    // Tiles refer to components and looks inside Parts, so they go first. Doing it explicitly
    // keeps the order right even if the members are declared in another order.
    allSheets.clear();
    parts = nullptr;
}
} // namespace orvelle::gallery
