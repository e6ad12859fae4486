/*
 * Builds the blob's control panel from a flat list of rows, each with a label, an optional control
 * and a kind number. The constructor first creates the controls, then pushes the rows in display
 * order, and finally makes the controls visible. layOut walks that list from top to bottom,
 * setting bounds and, when paint hands it a graphics context, drawing the captions in the same
 * pass. Rows hold plain pointers to controls owned elsewhere in the object, so a control must not
 * be removed while its row remains.
 */
#include "ui/visual/BlobControlLayout.h"

namespace brc
{
namespace
{
juce::ToggleButton& makeToggle (std::vector<std::unique_ptr<juce::ToggleButton>>& list, const juce::String& label)
{
    // The toggle lives on the heap, so the returned reference and the pointer kept in rows stay
    // valid when the vector grows.
    list.push_back (std::make_unique<juce::ToggleButton> (label));
    return *list.back();
}

ColourChangeButton& makeColour (std::vector<std::unique_ptr<ColourChangeButton>>& list, const juce::String& label, const juce::ValueTree& section,
                                const char* property)
{
    list.push_back (std::make_unique<ColourChangeButton> (label));
    auto& button = *list.back();
    // A missing section or property reads as a void var, so the button then starts from an empty
    // string.
    button.getColourValue() = section[property].toString();
    button.valueChanged (button.getColourValue()); // shown at once, not after the value's async update
    return button;
}
} // namespace

BlobControlLayout::BlobControlLayout (Engine& ownerEngine, const juce::ValueTree& live, BlobLookFiles::Dialogs* dialogs)
    : engine (ownerEngine),
      liveConfig (live),
      lookFiles (ownerEngine, live, dialogs)
{
    // The last number is the kind layOut switches on: 0 a caption with its control, 1 a toggle
    // over the full width, 2 a section title, 3 a light heading, 4 the position heading, 5 the
    // Save and Load pair, 6 a full-width button. Kinds 0, 1 and 6 need a control, because layOut
    // uses the pointer unchecked.
    auto title = [this] (const juce::String& text) { rows.push_back ({ text, nullptr, 2 }); };
    auto labelled = [this] (juce::Component& c, const juce::String& text) { rows.push_back ({ text, &c, 0 }); };
    auto toggle = [this] (juce::Component& c, const juce::String& text) { rows.push_back ({ text, &c, 1 }); };

    const auto environment = liveConfig.getChildWithName ("ENVIRONMENT");
    auto& ambient = addSlider ("Ambient Light", 0, 2);
    auto& environmentLight = addSlider ("Environment Light", 0, 5);
    auto& background = makeColour (colourButtons, "Background Color", environment, "backgroundColor");
    auto& foreground = makeColour (colourButtons, "Foreground (UI) Color", environment, "foregroundColor");

    const auto material = liveConfig.getChildWithName ("MATERIAL");
    auto& surfaceColour = makeColour (colourButtons, "Blob Surface Color", material, "surfaceColor");

    const char* gradients[] = { "None", "Black & White 1", "Black & White 2", "Black & White 3", "Coral", "Grove", "Neon", "Seafoam", "Spacey",
                                "Sunset", "Concrete", "Grid", "Crushed Metal", "Bricks", "Neptune", "tendo", "Gold", "Liquid Gold" };

    // Ids start at 1 because JUCE's ComboBox keeps 0 for no selection: "None" is 1 and "Liquid
    // Gold" 18. The loop bound has to follow the array's length.
    for (int i = 0; i < 18; ++i)
        gradientBox.addItem (gradients[i], i + 1);

    auto& transparencySlider = addSlider ("Transparency", 0, 1);
    auto& roughnessSlider = addSlider ("Roughness", 0, 1);
    auto& metallicSlider = addSlider ("Metallic", 0, 1);
    auto& wireframe = makeToggle (toggles, "Wireframe");

    // The order of the push_back calls must match macroLabels and surfaceLabels below, which are
    // paired with these vectors by index.
    std::vector<juce::Slider*> macro, surface;
    macro.push_back (&addSlider ("Distort", 0, 1.5));
    macro.push_back (&addSlider ("Distort Audio Influence", 0, 1.5));
    macro.push_back (&addSlider ("Frequency", 0.01, 5));
    macro.push_back (&addSlider ("Speed", 0, 3));
    macro.push_back (&addSlider ("Pole Amount", 0, 1));
    surface.push_back (&addSlider ("Distort", 0, 8));
    surface.push_back (&addSlider ("Distort Audio Influence", 0, 8));
    surface.push_back (&addSlider ("Frequency", 0.01, 5));
    surface.push_back (&addSlider ("Number of Waves", 0, 20));
    auto& pitchWaves = makeToggle (toggles, "Pitch Controls Number of Waves");
    surface.push_back (&addSlider ("Speed", 0, 3));
    surface.push_back (&addSlider ("Pole Amount", 0, 1));

    auto& segments = addSlider ("Segments", 1, 512, 46);
    auto& shadedNoise = makeToggle (toggles, "Shaded Noise Distortion");

    const auto lighting = liveConfig.getChildWithName ("LIGHTING");
    // For each light, slot 0 is the colour button, 1 the intensity, and 2 to 4 the X, Y and Z
    // sliders.
    std::array<std::array<juce::Component*, 5>, 3> lights {};

    for (int n = 0; n < 3; ++n)
    {
        // getChild gives an invalid tree past the end, so a look with fewer than three lights
        // still gets all its buttons.
        lights[(size_t) n][0] = &makeColour (colourButtons, "Color", lighting.getChild (n), "color");
        lights[(size_t) n][1] = &addSlider ("Intensity", 0, 5);

        for (int axis = 0; axis < 3; ++axis)
            lights[(size_t) n][(size_t) axis + 2] = &addSlider (juce::String::charToString ((juce::juce_wchar) ('X' + axis)), -10, 10);
    }

    saveButton.onClick = [this] { lookFiles.saveBlobToFile(); };
    loadButton.onClick = [this] { lookFiles.loadBlobFromFile(); };
    resetButton.onClick = [this] { lookFiles.resetToPackBlob(); };
    saveToPackButton.onClick = [this] { lookFiles.saveToLoadedPack(); };

    // From here on, row order is screen order, whatever order the controls were made in: the point
    // lights come before both noise sections. It also decides which of several equal labels
    // findControl returns.
    title ("Evironment");
    labelled (ambient, "Ambient Light");
    labelled (environmentLight, "Environment Light");
    labelled (background, "Background Color");
    labelled (foreground, "Foreground (UI) Color");
    title ("Material");
    labelled (surfaceColour, "Blob Surface Color");
    labelled (gradientBox, "Surface Gradient");
    labelled (transparencySlider, "Transparency");
    labelled (roughnessSlider, "Roughness");
    labelled (metallicSlider, "Metallic");
    toggle (wireframe, "Wireframe");
    title ("Point Lights");

    for (int n = 0; n < 3; ++n)
    {
        rows.push_back ({ "Light " + juce::String (n + 1), nullptr, 3 });
        labelled (*lights[(size_t) n][0], "Color");
        labelled (*lights[(size_t) n][1], "Intensity");
        rows.push_back ({ "Position", nullptr, 4 });
        labelled (*lights[(size_t) n][2], "X");
        labelled (*lights[(size_t) n][3], "Y");
        labelled (*lights[(size_t) n][4], "Z");
    }

    const char* macroLabels[] = { "Distort", "Distort Audio Influence", "Frequency", "Speed", "Pole Amount" };
    title ("Macro Noise");

    for (size_t i = 0; i < macro.size(); ++i)
        labelled (*macro[i], macroLabels[i]);

    const char* surfaceLabels[] = { "Distort", "Distort Audio Influence", "Frequency", "Number of Waves", "Speed", "Pole Amount" };
    title ("Surface Noise");

    for (size_t i = 0; i < surface.size(); ++i)
    {
        labelled (*surface[i], surfaceLabels[i]);

        // Index 3 is "Number of Waves". The toggle that belongs to it is not in the surface
        // vector, so its row is slipped in here.
        if (i == 3)
            toggle (pitchWaves, "Pitch Controls Number of Waves");
    }

    title ("Gemoetry");
    labelled (segments, "Segments");
    toggle (shadedNoise, "Shaded Noise Distortion");
    rows.push_back ({ "Save", &saveButton, 5 });
    rows.push_back ({ "Reset to Loaded Pack Blob", &resetButton, 6 });
    rows.push_back ({ "Save to Loaded Pack", &saveToPackButton, 6 });

    for (auto& row : rows)
        if (row.control != nullptr)
            addAndMakeVisible (*row.control);

    // The kind 5 row carries only saveButton, so the loop above does not reach loadButton.
    addAndMakeVisible (loadButton);
}

BlobControlLayout::~BlobControlLayout() = default;

juce::Slider& BlobControlLayout::addSlider (const juce::String& label, double low, double high, int textWidth)
{
    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider->setName (label);
    // An interval of 0 leaves the slider continuous. Only the text is rounded to one decimal, so a
    // "Frequency" at its low end of 0.01 reads 0.0.
    slider->setRange (low, high, 0.0);
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, textWidth, 26);
    slider->setNumDecimalPlacesToDisplay (1);
    sliders.push_back (std::move (slider));
    return *sliders.back();
}

juce::Component* BlobControlLayout::findControl (const juce::String& label) const
{
    // Labels repeat, and the first match wins: "Color" gives the first light's button and
    // "Distort" the Macro Noise slider. Headings have no control and are passed over.
    for (const auto& row : rows)
        if (row.label == label && row.control != nullptr)
            return row.control;

    // "Load" has no row of its own. The cast is needed because a const method sees the member as
    // const, while rows hold non-const pointers.
    return label == "Load" ? const_cast<juce::TextButton*> (&loadButton) : nullptr;
}

void BlobControlLayout::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.8f));
    // Painting sets the controls' bounds again; setBounds does nothing when they are unchanged, so
    // this causes no further repaint.
    layOut (&g);
}

// With a null g the pass only places controls. Sharing one walk keeps captions and controls
// aligned. The panel's height is not consulted, so rows can run past its bottom edge.
void BlobControlLayout::layOut (juce::Graphics* g)
{
    constexpr int rowHeight = 26;
    // The margin is 24 px on each side: a panel 300 wide leaves 252, and one under 48 leaves 0
    // instead of a negative width.
    const int x = 24, width = juce::jmax (0, getWidth() - 48);
    int y = 0;

    const juce::Font titleFont (18.0f, juce::Font::bold), headingFont (18.0f), positionFont (16.0f), labelFont (14.0f);
    auto text = [g] (const juce::String& s, juce::Rectangle<int> area, const juce::Font& font)
    {
        if (g == nullptr)
            return;

        g->setColour (juce::Colours::white);
        g->setFont (font);
        g->drawText (s, area, juce::Justification::centredLeft, true);
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];

        switch (row.kind)
        {
            case 2:
                // For the first title y goes from 0 to 26, the text takes 18, and the first
                // control row starts at 44.
                y += rowHeight; // an empty row before every section
                text (row.label, { x, y, width, (int) titleFont.getHeight() }, titleFont);
                y += (int) titleFont.getHeight();
                break;
            case 3:
                y += 4;
                text (row.label, { x, y, width, (int) headingFont.getHeight() }, headingFont);
                y += (int) headingFont.getHeight();
                break;
            case 4:
                text (row.label, { x, y, width, (int) positionFont.getHeight() }, positionFont);
                y += (int) positionFont.getHeight();
                break;
            case 1:
                row.control->setBounds (x, y, width, rowHeight);
                y += rowHeight;
                break;
            case 5:
            {
                y += 4;
                // A width of 252 gives two buttons of 118 with 16 px between them, at x 24 and
                // 158. With 253, half is still 126 and the Load button takes the odd pixel.
                const int half = width / 2;
                saveButton.setBounds (x, y, juce::jmax (0, half - 8), rowHeight);
                loadButton.setBounds (x + half + 8, y, juce::jmax (0, width - half - 8), rowHeight);
                y += rowHeight;
                break;
            }
            case 6:
                y += 4;
                row.control->setBounds (x, y, width, rowHeight);
                y += rowHeight;
                break;
            default:
            {
                // The caption gets its 120 px first: of 252 the control keeps 132, starting at x
                // 144. At a width of 120 or less nothing is left for the control.
                const int labelWidth = juce::jmin (width, 120);
                text (row.label, { x, y, labelWidth, rowHeight }, labelFont);
                row.control->setBounds (x + labelWidth, y, width - labelWidth, rowHeight);
                y += rowHeight;
                break;
            }
        }
    }
}
} // namespace brc
