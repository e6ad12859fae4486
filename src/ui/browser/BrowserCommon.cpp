/*
 * Supplies the preset browser with shared helpers: name checks, icons, dialogs, small decorations,
 * pack lookups and pack pictures. Confirmations and notices first go to a replaceable function and
 * fall back to a dialog when none is set. The preset waiting for a new tag is remembered per
 * engine by its identifier and handed over once. Pack pictures come from the pack itself, or are
 * drawn from its title and colours and then kept for later calls.
 */
#include "ui/browser/BrowserCommon.h"

#include "core/Colours.h"

namespace brc
{
// Empty text contains none of these characters and so passes; callers that need a name test for
// emptiness themselves.
bool containsInvalidNameCharacters (const juce::String& text)
{
    return text.containsAnyOf ("*./\\[]:;|=,\"");
}

// Both checks run even if the first fails, and they write to the same label. With an empty name
// and an empty choice, the label therefore ends with the message about the choice.
bool checkSaveNameAndChoice (const juce::String& name, const juce::String& choice, juce::Label& label, const juce::String& invalidText,
                             const juce::String& noChoiceText)
{
    // Clears the message of an earlier attempt, so that a successful check leaves the label blank.
    label.setText ({}, juce::sendNotificationSync);
    bool ok = true;

    if (name.isEmpty())
    {
        label.setText ("Please provide a name for the preset.", juce::sendNotificationSync);
        ok = false;
    }
    else if (containsInvalidNameCharacters (name))
    {
        label.setText (invalidText, juce::sendNotificationSync);
        ok = false;
    }

    if (choice.isEmpty())
    {
        label.setText (noChoiceText, juce::sendNotificationSync);
        ok = false;
    }

    return ok;
}

namespace
{
// Paths are written in a 32 by 32 coordinate space, which must match the viewBox of the SVG text
// they are placed in.
const char* pathOf (BrowserIcon icon)
{
    switch (icon)
    {
        case BrowserIcon::play:        return "M10 6 L26 16 L10 26 Z";
        case BrowserIcon::pause:       return "M8 6 H13 V26 H8 Z M19 6 H24 V26 H19 Z";
        case BrowserIcon::starFilled:  return "M16 3 L19.8 11.6 L29 12.4 L22 18.6 L24.1 27.8 L16 23 L7.9 27.8 L10 18.6 L3 12.4 L12.2 11.6 Z";
        case BrowserIcon::starOutline: return "M16 3 L19.8 11.6 L29 12.4 L22 18.6 L24.1 27.8 L16 23 L7.9 27.8 L10 18.6 L3 12.4 L12.2 11.6 Z "
                                              "M16 8.2 L13.6 13.8 L7.6 14.3 L12.2 18.3 L10.8 24.2 L16 21.1 L21.2 24.2 L19.8 18.3 L24.4 14.3 L18.4 13.8 Z";
        case BrowserIcon::loadedMark:  return "M16 2 A14 14 0 1 0 16.01 2 Z M9 16.5 L11.5 14 L14.5 17 L21 10.5 L23.5 13 L14.5 22 Z";
        case BrowserIcon::pencil:      return "M21 4 L28 11 L12 27 L4 28 L5 20 Z";
        case BrowserIcon::trash:       return "M6 7 H26 V10 H6 Z M12 4 H20 V7 H12 Z M8 11 H24 L22.5 28 H9.5 Z";
        case BrowserIcon::library:     return "M5 5 H10 V27 H5 Z M12 5 H17 V27 H12 Z M19 7 L23.8 5.7 L29 26 L24.2 27.3 Z";
        case BrowserIcon::caretDown:   return "M6 11 L16 21 L26 11 L23 8 L16 15 L9 8 Z";
        case BrowserIcon::plus:        return "M14 4 H18 V14 H28 V18 H18 V28 H14 V18 H4 V14 H14 Z";
        case BrowserIcon::folder:      return "M3 7 H13 L16 10 H29 V26 H3 Z";
        case BrowserIcon::folderOpen:  return "M3 7 H13 L16 10 H26 V13 H8 L3 26 Z M9 15 H30 L25 26 H4 Z";
        case BrowserIcon::dots:        return "M4 13 H10 V19 H4 Z M13 13 H19 V19 H13 Z M22 13 H28 V19 H22 Z";
        case BrowserIcon::floppy:      return "M4 4 H23 L28 9 V28 H4 Z M9 6 V12 H21 V6 Z M9 18 V26 H23 V18 Z";
        case BrowserIcon::importBox:   return "M14 3 H18 V14 H23 L16 22 L9 14 H14 Z M4 18 H8 V25 H24 V18 H28 V29 H4 Z";
        case BrowserIcon::rescan:      return "M16 4 A12 12 0 0 1 27.5 12.5 L31 12 L26 19 L21 13 L24.3 12.8 A9 9 0 0 0 7 16 H4 A12 12 0 0 1 16 4 Z "
                                              "M16 28 A12 12 0 0 1 4.5 19.5 L1 20 L6 13 L11 19 L7.7 19.2 A9 9 0 0 0 25 16 H28 A12 12 0 0 1 16 28 Z";
        case BrowserIcon::download:    return "M14 3 H18 V14 H23 L16 21 L9 14 H14 Z M3 19 H9 L12 23 H20 L23 19 H29 V29 H3 Z";
        case BrowserIcon::plusCircle:  return "M16 2 A14 14 0 1 0 16.01 2 Z M14.5 9 V14.5 H9 V17.5 H14.5 V23 H17.5 V17.5 H23 V14.5 H17.5 V9 Z";
    }

    // Reached only for a value outside the enumeration; the empty path then draws nothing.
    return "";
}
} // namespace

std::unique_ptr<juce::Drawable> createBrowserDrawable (BrowserIcon icon)
{
    // The even-odd rule turns a shape inside another into a hole, as the inner star of the
    // outlined star needs.
    const auto svg = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">"
                                   "<path fill-rule=\"evenodd\" fill=\"#000000\" d=\"")
                     + pathOf (icon) + "\"/></svg>";

    if (auto xml = juce::parseXML (svg))
        if (auto drawable = juce::Drawable::createFromSVG (*xml))
            return drawable;

    // If parsing fails, an empty drawable is returned, so callers get an object and not null.
    return std::make_unique<juce::DrawablePath>();
}

std::unique_ptr<Drawable> createBrowserIcon (BrowserIcon icon, juce::Colour colour)
{
    auto d = Drawable::create (createBrowserDrawable (icon));
    d->setColour (colour);
    return d;
}

namespace
{
// Starts out empty. Keeping it inside a function means it is created on first use, whatever the
// order in which other statics are set up.
ConfirmFunction& confirmFunction()
{
    static ConfirmFunction f;
    return f;
}
} // namespace

void askToConfirm (const juce::String& title, const juce::String& question, std::function<void (bool)> answer)
{
    if (confirmFunction())
    {
        confirmFunction() (title, question, std::move (answer));
        return;
    }

    // The box returns at once and the answer arrives later, so the callback keeps its own copy of
    // the function. The first button gives 1; cancelling or dismissing gives 0 and so answers
    // false.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, question, "Delete", "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }));
}

// Passing an empty function brings the normal dialog back.
void setConfirmFunction (ConfirmFunction function)
{
    confirmFunction() = std::move (function);
}

GradientComponent::GradientComponent (juce::Colour c, std::unique_ptr<Drawable> i) : colour (c), icon (std::move (i))
{
    // Mouse clicks go through to whatever lies beneath the gradient.
    setInterceptsMouseClicks (false, false);
}

void GradientComponent::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // Both end points have x = 0, so the colour changes only from top to bottom: clear at the
    // upper edge, full at the lower one.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.0f), 0.0f, b.getY(), colour, 0.0f, b.getBottom(), false));
    g.fillRect (b);

    // Either the pointer or the drawable it refers to may be empty. The icon's 8 by 8 box is
    // centred 12 pixels below the component's middle.
    if (icon != nullptr && *icon)
        icon->get()->drawWithin (g, juce::Rectangle<float> (b.getCentreX() - 4.0f, b.getCentreY() + 12.0f - 4.0f, 8.0f, 8.0f),
                                 juce::RectanglePlacement::centred, 1.0f);
}

SeparationDot::SeparationDot()
{
    setInterceptsMouseClicks (false, false);
}

void SeparationDot::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.5f));
    g.fillEllipse (getLocalBounds().toFloat());
}

// Rounds up so that a component of this width does not cut the text: 41.2 becomes 42.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace brc

#include "chords/ChordManager.h"
#include "core/Engine.h"

namespace brc
{
juce::String packYearText (const juce::String& year)
{
    return year.isEmpty() ? juce::String() : juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + year;
}

int getPaletteCountForPack (Engine& engine, const juce::String& packTitle)
{
    const auto& library = engine.getChordManager().getPaletteLibrary();
    const auto found = library.find (packTitle);
    // A title without an entry in the palette library counts as zero palettes.
    return found != library.end() ? (int) found->second.size() : 0;
}
} // namespace brc

#include "library/PresetManager.h"

#include <map>

namespace brc
{
namespace
{
// Stores identifiers instead of preset pointers, so a waiting entry does not keep a preset alive.
std::map<Engine*, juce::String>& newTagTargets()
{
    static std::map<Engine*, juce::String> targets;
    return targets;
}
} // namespace

// Each engine has one slot: a second call replaces the first preset, and null clears the slot.
void setPresetForNewTag (Engine& engine, Preset::Ptr preset)
{
    if (preset == nullptr)
        newTagTargets().erase (&engine);
    else
        newTagTargets()[&engine] = preset->getUuidString();
}

// Empties the slot as it reads it, so a second call returns null. Null also comes back if the
// remembered preset is no longer among the manager's presets.
Preset::Ptr takePresetForNewTag (Engine& engine)
{
    const auto found = newTagTargets().find (&engine);

    if (found == newTagTargets().end())
        return nullptr;

    // The text is copied before the erase, which invalidates the iterator and the string it points
    // to.
    const auto uuid = found->second;
    newTagTargets().erase (found);
    return findPresetByUuid (engine, uuid);
}

Preset::Ptr findPresetByUuid (Engine& engine, const juce::String& uuid)
{
    for (const auto& p : engine.getPresetManager().getAllPresets())
        if (p->getUuidString() == uuid)
            return p;

    return nullptr;
}
} // namespace brc

#include "library/FileManager.h"
#include "ui/editor/EditorInterface.h"

namespace brc
{
// Returns the first problem as text for the user, or an empty string when the name can be used.
juce::String findPackNameProblem (Engine& engine, const juce::String& name)
{
    if (name.isEmpty())
        return "You need to name the pack!";

    if (containsInvalidNameCharacters (name) || ! FileManager::isPlainFolderName (name))
        return "You can't use that name!";

    for (const auto& pack : engine.getPresetManager().getPacks())
        if (pack->getTitle() == name)
            return "A pack with this name already exists!";

    // Catches a folder on disk that no loaded pack has as its title. A plain file of that name is
    // refused as well.
    if (FileManager::getInstance()->getPresetsFolder().getChildFile (name).exists())
        return "A pack folder with this name already exists!";

    return {};
}

namespace
{
NoticeFunction& noticeFunction()
{
    static NoticeFunction f;
    return f;
}
} // namespace

void showBrowserNotice (juce::Component& component, int iconType, const juce::String& title, const juce::String& text)
{
    if (noticeFunction())
    {
        noticeFunction() (iconType, title, text);
        return;
    }

    // Climbs from the component itself through its parents, and the nearest editor shows the
    // message. A component outside an editor reaches the top and gets the separate message box
    // below.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<EditorInterface*> (c))
        {
            editor->showMessageDialog (iconType, title, text, nullptr);
            return;
        }

    juce::AlertWindow::showMessageBoxAsync (iconType == 1 ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon,
                                            title, text);
}

void setNoticeFunction (NoticeFunction function)
{
    noticeFunction() = std::move (function);
}
} // namespace brc

#include "BinaryData.h"
#include "library/factory/FactoryArt.h"

namespace brc
{
// Tells whether a picture is the built-in placeholder. Identity is tested first, then size, then
// four sample pixels, so a separately loaded copy is recognised without comparing each pixel.
bool isDefaultPackPicture (const juce::Image& image)
{
    const auto fallback = juce::ImageCache::getFromMemory (BinaryData::preset_pack_default_image_png,
                                                           BinaryData::preset_pack_default_image_pngSize);

    // Handles two cases at once: an invalid image returns false, and one sharing the placeholder's
    // pixel data returns true.
    if (! image.isValid() || image == fallback)
        return image.isValid();

    // The cache may have let its copy go and loaded the picture again: compare what it shows.
    if (image.getBounds() != fallback.getBounds())
        return false;

    for (const auto& p : { juce::Point<int> (1, 1), fallback.getBounds().getCentre(), { fallback.getWidth() / 3, fallback.getHeight() / 4 },
                           { fallback.getWidth() - 2, fallback.getHeight() - 2 } })
        if (image.getPixelAt (p.x, p.y) != fallback.getPixelAt (p.x, p.y))
            return false;

    return true;
}

// Prefers the pack's own picture unless it is missing or the placeholder, then a picture drawn
// earlier, and draws a new one only when neither exists.
juce::Image getPackPicture (const PresetPack& pack, PackPicture kind)
{
    const auto& own = kind == PackPicture::square ? pack.squareImage : kind == PackPicture::rectangle ? pack.rectangleImage
                                                                                                      : pack.smallSquareImage;

    if (own.isValid() && ! isDefaultPackPicture (own))
        return own;

    const auto title = pack.getTitle();
    const juce::Point<int> size = kind == PackPicture::square ? juce::Point<int> (256, 256)
                                  : kind == PackPicture::rectangle ? juce::Point<int> (576, 256)
                                                                   : juce::Point<int> (64, 64);
    auto background = pack.getBackgroundColour(), foreground = pack.getForegroundColour();

    // Colours from the title where the pack names none: a hue of its own, dark behind light rings.
    const float hue = (float) ((juce::uint64) title.hashCode64() % 360u) / 360.0f;

    // Full transparency stands for a colour the pack does not name. The hue is the title's hash
    // modulo 360, so a remainder of 90 gives 0.25 and the same title gets the same colour again.
    if (background.isTransparent())
        background = juce::Colour::fromHSV (hue, 0.55f, 0.28f, 1.0f);

    // The foreground hue sits slightly further round the colour circle, and fmod wraps it: 0.97 +
    // 0.06 becomes 0.03.
    if (foreground.isTransparent())
        foreground = juce::Colour::fromHSV (std::fmod (hue + 0.06f, 1.0f), 0.35f, 0.95f, 1.0f);

    const auto accent = juce::Colour::fromHSV (hue, 0.7f, 0.85f, 1.0f);
    // The key uses the final colours, so a pack whose colours change gets a new picture. The
    // accent can be left out because it follows from the title, and the size because it follows
    // from the kind.
    const auto key = title + "/" + juce::String ((int) kind) + "/" + background.toString() + foreground.toString();

    static std::map<juce::String, juce::Image> drawn;

    if (auto found = drawn.find (key); found != drawn.end())
        return found->second;

    auto picture = factory::drawPackPicture ({ title, {}, background, foreground, accent }, size);
    drawn[key] = picture;
    // Copies of a juce::Image share their pixels, so drawing into the returned picture would also
    // alter the stored one.
    return picture;
}
} // namespace brc
