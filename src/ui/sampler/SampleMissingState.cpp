/*
 * Shows the panel for a sample whose file is gone and carries out the two ways on from there.
 * Texts and actions work from the public missingSample record, which the constructor does not
 * fill, so it has to be set before they mean anything. Relinking runs from chooseRelinkFile
 * through an asynchronous chooser to relinkTo, which copies the file, stores the rewritten record
 * and then reloads the sampler; forgetting goes straight to the preset manager. The paint and
 * resized methods share one centred block 150 high, so their constants have to change together.
 */
#include "ui/sampler/SampleMissingState.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "library/SamplerInterface.h"
#include "ui/sampler/SampleFormats.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// A sheet with a folded corner and a question mark: the file that is not where it was.
constexpr const char* sampleMissingSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"25\" height=\"30\" viewBox=\"0 0 25 30\">"
    "<title>Sample Missing</title>"
    "<path d=\"M2 1h14l7 7v21H2Z M16 1v7h7\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" stroke-linejoin=\"round\"/>"
    "<path d=\"M9.5 13.5a3 3 0 1 1 4.2 2.7c-0.9 0.5-1.2 1-1.2 2v1\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" stroke-linecap=\"round\"/>"
    "<circle cx=\"12.5\" cy=\"23.5\" r=\"1.3\" fill=\"#000000\"/></svg>";

// The lens has its centre at 13.5, 13.5 and a radius of 7.5. The handle starts at 18.5, 18.5,
// about 7.1 from that centre, so it joins the ring without a visible gap.
std::unique_ptr<juce::Drawable> magnifierIcon()
{
    return Icons::createLineIcon ([] (juce::Path& p)
    {
        p.addEllipse (6.0f, 6.0f, 15.0f, 15.0f);
        p.startNewSubPath (18.5f, 18.5f);
        p.lineTo (26.0f, 26.0f);
    }, 32.0f, 3.0f);
}

// Each new sub-path lifts the pen: lid, grip, tapered can, two ribs. The can is left open at the
// top because the lid line at y = 9 already closes it.
std::unique_ptr<juce::Drawable> trashIcon()
{
    return Icons::createLineIcon ([] (juce::Path& p)
    {
        p.startNewSubPath (6.0f, 9.0f);
        p.lineTo (26.0f, 9.0f);
        p.startNewSubPath (12.5f, 9.0f);
        p.lineTo (12.5f, 5.5f);
        p.lineTo (19.5f, 5.5f);
        p.lineTo (19.5f, 9.0f);
        p.startNewSubPath (8.5f, 9.0f);
        p.lineTo (10.0f, 27.0f);
        p.lineTo (22.0f, 27.0f);
        p.lineTo (23.5f, 9.0f);
        p.startNewSubPath (14.0f, 13.5f);
        p.lineTo (14.0f, 22.5f);
        p.startNewSubPath (18.0f, 13.5f);
        p.lineTo (18.0f, 22.5f);
    }, 32.0f, 2.5f);
}
} // namespace

SampleMissingState::SampleMissingState (Engine& engineToUse, SamplerInterface& samplerToUse, juce::Colour accent)
    : relinkButton (engineToUse, "Relink"),
      forgetButton (engineToUse, "Forget"),
      engine (engineToUse),
      sampler (samplerToUse),
      colour (accent)
{
    relinkButton.setButtonText ("Relink");
    relinkButton.buttonStyle = 0;
    relinkButton.mainColour = colour;
    relinkButton.secondColour = Palette::background;
    relinkButton.pillShape = true;
    relinkButton.setPadding (16.0f, 6.0f);
    relinkButton.setIcon (magnifierIcon().get());
    // The button is a member, so its callback cannot outlive the captured this.
    relinkButton.onClick = [this] { chooseRelinkFile(); };

    forgetButton.setButtonText ("Forget");
    forgetButton.buttonStyle = 1;
    forgetButton.mainColour = Palette::slate;
    forgetButton.pillShape = true;
    forgetButton.setPadding (16.0f, 6.0f);
    forgetButton.setIcon (trashIcon().get());
    forgetButton.onClick = [this] { forget(); };

    addAndMakeVisible (relinkButton);
    addAndMakeVisible (forgetButton);

    icon = juce::Drawable::createFromImageData (sampleMissingSvg, std::strlen (sampleMissingSvg));

    // The picture is pure black, so this one replacement tints all of it. If the SVG gave no
    // drawable, paint leaves its space empty and the texts keep their places.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
}

SampleMissingState::~SampleMissingState() = default;

juce::String SampleMissingState::getFileName() const
{
    // Cutting at both separators in turn handles either style of path: "/Drums\kick.wav" becomes
    // "Drums\kick.wav", then "kick.wav". A path without separators comes through whole.
    return missingSample.localPath.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

juce::String SampleMissingState::getTitle() const
{
    return juce::String::fromUTF8 ("Missing sample: \xe2\x80\x9c") + getFileName() + juce::String::fromUTF8 ("\xe2\x80\x9d");
}

juce::String SampleMissingState::getSubtitle() const
{
    // The quotes are spelled as UTF-8 bytes, which a juce::String has to be told through fromUTF8.
    // The space after \x9d also ends the escape; a hex digit directly behind it would be read as
    // part of it.
    return juce::String::fromUTF8 ("Drop \xe2\x80\x9c") + getFileName() + juce::String::fromUTF8 ("\xe2\x80\x9d here to relink the file.");
}

void SampleMissingState::chooseRelinkFile()
{
    const auto start = engine.getSampleManager().getSampleFile (missingSample);
    const auto title = "Find the file " + getFileName() + " to relink";
    const auto pattern = SampleFormats::patternOf (SampleFormats::chooserExtensions());
    // The answer comes later, when this component may already be deleted; the pointer is then null
    // and the answer is dropped. A cancelled chooser gives an empty file, which fails
    // existsAsFile, so nothing happens.
    juce::Component::SafePointer<SampleMissingState> safe (this);
    auto done = [safe] (const juce::File& result) {
        if (safe != nullptr && result.existsAsFile())
            safe->relinkTo (result);
    };

    if (chooser)
    {
        chooser (title, start, pattern, done);
        return;
    }

    // Held in a member because a juce::FileChooser has to stay alive until its asynchronous dialog
    // has answered; a local one would be destroyed on return.
    nativeChooser = std::make_unique<juce::FileChooser> (title, start, pattern);
    nativeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [done] (const juce::FileChooser& fc) { done (fc.getResult()); });
}

// The copy comes before the record, so the new path is not written until a file stands there. For
// example, with no tag and another kick.wav already in "Imported", the copy becomes kick2.wav and
// the record gets "/Imported/kick2.wav".
bool SampleMissingState::relinkTo (const juce::File& file)
{
    const auto tag = missingSample.primaryTag.isNotEmpty() ? missingSample.primaryTag : juce::String ("Imported");
    const auto folder = FileManager::getInstance()->getSamplesFolder().getChildFile (tag);

    // The tag names a folder inside the samples folder, never one outside it.
    if (! FileAccess::liesBelow (folder, FileManager::getInstance()->getSamplesFolder()))
        return false;

    folder.createDirectory();
    // If the chosen file already lies in this folder, target equals file: both the renaming and
    // the copy are skipped, and the record simply names the file in place.
    auto target = folder.getChildFile (file.getFileName());

    // Another file of that name may belong to another record: never replace it.
    if (target.exists() && target != file)
        target = target.getNonexistentSibling (false);

    // The chosen file is outside content: only a regular file is copied, nothing half written.
    if (target != file && ! FileAccess::copyFile (file, target))
        return false;

    missingSample.localPath = "/" + tag + "/" + target.getFileName();
    missingSample.originalPath = {};

    if (! engine.getSampleManager().updateSampleDescriptor (missingSample))
        return false;

    // Only the uuid is handed over, so the record with the new path has to be stored before this
    // call.
    sampler.setSample (missingSample.uuid);
    return true;
}

void SampleMissingState::forget()
{
    engine.getPresetManager().removeSampleReferences (missingSample.uuid);
}

void SampleMissingState::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // Top of the centred block: 75 in a panel 300 high, and negative below a height of 150, where
    // the block sticks out equally above and below.
    const float top = b.getY() + (b.getHeight() - 150.0f) / 2.0f;

    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> (33.6f, 33.6f).withCentre ({ b.getCentreX(), top + 16.8f }),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (colour);

    const auto titleFont = getFont (6);
    // 101.4 is what the block has left under the title's top edge (150 - 33.6 - 15). The title
    // takes its share first, then a gap of up to 10, then the subtitle: a title 24 high leaves it
    // at most 67.4. The limits keep each height from going negative.
    const float h1 = std::min (101.4f, titleFont.getHeight());
    const float titleTop = top + 33.6f + 15.0f;
    g.setFont (titleFont);
    g.drawText (getTitle(), juce::Rectangle<float> (b.getX(), titleTop, b.getWidth(), h1), juce::Justification::centred, false);

    const auto subFont = getFont (14);
    const float gap = std::min (101.4f - h1, 10.0f);
    g.setColour (Palette::textDim);
    g.setFont (subFont);
    g.drawText (getSubtitle(), juce::Rectangle<float> (b.getX(), titleTop + h1 + gap, b.getWidth(), std::min (101.4f - h1 - gap, subFont.getHeight())),
                juce::Justification::centred, false);
}

void SampleMissingState::resized()
{
    const auto block = getLocalBounds().withSizeKeepingCentre (247, 150);
    // The row ends exactly at the block's lower edge, as 117 + 33 = 150.
    const auto row = juce::Rectangle<int> (block.getX(), block.getY() + 117, 247, 33);

    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.justifyContent = juce::FlexBox::JustifyContent::center;
    // Margins are given as top, right, bottom, left, so the 12 is the space between the two
    // buttons.
    flex.items.add (juce::FlexItem (relinkButton).withWidth ((float) relinkButton.getIdealWidth()).withHeight (33.0f).withMargin ({ 0, 12, 0, 0 }));
    flex.items.add (juce::FlexItem (forgetButton).withWidth ((float) forgetButton.getIdealWidth()).withHeight (33.0f));
    flex.performLayout (row);
}
} // namespace brc
