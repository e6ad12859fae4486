// Pieces the preset and pack browser shares: the name test for everything it writes to disk,
// its icons, the question it asks before deleting, and two small painted components.

#pragma once

#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brc
{
/** True when the text holds any of  * . " / \ [ ] : ; | = ,  (names the browser turns into
    files and folders must hold none). Any thread. */
bool containsInvalidNameCharacters (const juce::String& text);

/** The save dialogs' check of a typed name and the chosen pack or folder: the label is cleared,
    then gets "Please provide a name for the preset." for an empty name, invalidText for a name
    holding a character names may not hold, and noChoiceText (last, so it wins) when nothing is
    chosen. True when all is well. Message thread. */
bool checkSaveNameAndChoice (const juce::String& name, const juce::String& choice, juce::Label& label, const juce::String& invalidText,
                             const juce::String& noChoiceText);

/** The browser's artwork: inline SVG documents drawn in black on a 32 x 32 view box, so that
    brc::Drawable recolours them. */
enum class BrowserIcon
{
    play,         // right-pointing triangle
    pause,        // two bars
    starFilled,
    starOutline,
    loadedMark,   // check cut out of a filled circle
    pencil,
    trash,
    library,      // book spines
    caretDown,
    plus,
    folder,
    folderOpen,
    dots,         // three dots
    floppy,
    importBox,    // arrow into a box
    rescan,       // circular arrows
    download,     // tray with a downward arrow
    plusCircle
};

/** A new drawable of the icon; never null. Message thread; allocates. */
std::unique_ptr<juce::Drawable> createBrowserDrawable (BrowserIcon icon);

/** The icon as a brc::Drawable recoloured from black to the colour. Message thread; allocates. */
std::unique_ptr<Drawable> createBrowserIcon (BrowserIcon icon, juce::Colour colour);

/** Asks the user to confirm a destructive step (title, question, answer callback run later on
    the message thread with true for "Delete"). The default shows an asynchronous OK / Cancel
    box; tests replace it. Message thread. */
using ConfirmFunction = std::function<void (const juce::String& title, const juce::String& question,
                                            std::function<void (bool)> answer)>;
void askToConfirm (const juce::String& title, const juce::String& question, std::function<void (bool)> answer);
void setConfirmFunction (ConfirmFunction function);

/** A vertical fade from transparent to its colour, with a small icon just below its middle;
    takes no clicks. */
class GradientComponent : public juce::Component
{
public:
    GradientComponent (juce::Colour colour, std::unique_ptr<Drawable> icon);
    void paint (juce::Graphics&) override;

    juce::Colour colour;
    std::unique_ptr<Drawable> icon;
};

/** A filled dot in the text colour at half alpha, over its whole bounds. */
class SeparationDot : public juce::Component
{
public:
    SeparationDot();
    void paint (juce::Graphics&) override;
};

/** The width of the text in the font, rounded up (pixels). */
int textWidth (const juce::Font& font, const juce::String& text);
} // namespace brc

namespace brc
{
class Engine;

/** The pack's year as the browser shows it: "© 2026" (a bare "2026" in every row said
    nothing), empty for a pack without a date. */
juce::String packYearText (const juce::String& year);

/** How many palettes the chord library lists for the pack title (exact match; 0 when none).
    Message thread. */
int getPaletteCountForPack (Engine& engine, const juce::String& packTitle);
} // namespace brc

#include "library/presets/Preset.h"

namespace brc
{
/** The preset that the "New Tag" dialog tags with the tag it creates, remembered per engine by
    uuid (null: none). Message thread. */
void setPresetForNewTag (Engine& engine, Preset::Ptr preset);

/** The remembered preset as it is listed now (null when none was set or it is gone); the
    memory is cleared. Message thread. */
Preset::Ptr takePresetForNewTag (Engine& engine);

/** The catalogue's preset with that uuid text, null when none. Message thread. */
Preset::Ptr findPresetByUuid (Engine& engine, const juce::String& uuid);
} // namespace brc

namespace brc
{
/** Why the text cannot name a new pack, or empty when it can: it must not be empty, hold no
    invalid character, be no pack's title and name no existing file or folder in Presets. Every
    new pack name (created, renamed) passes through here. Message thread. */
juce::String findPackNameProblem (Engine& engine, const juce::String& name);

/** A short notice (icon type 1 done, 2 failed, 3 invalid input) through the editor that holds
    the component, or an asynchronous alert box outside an editor; tests replace it. */
using NoticeFunction = std::function<void (int iconType, const juce::String& title, const juce::String& text)>;
void showBrowserNotice (juce::Component& component, int iconType, const juce::String& title, const juce::String& text);
void setNoticeFunction (NoticeFunction function);
} // namespace brc

#include "library/packs/PresetPack.h"

namespace brc
{
/** The pack pictures the browser and the preset button draw. */
enum class PackPicture
{
    square,     // "pack_square"
    rectangle,  // "pack_rectangle"
    small       // "pack_square_small"
};

/** The pack's picture of that kind. A pack without a picture of its own (the library gives it
    the embedded default) gets one drawn from its title, in its colours when it has them, else in
    colours taken from the title: each such pack looks like itself, not like every other.
    Drawn pictures are kept per title and kind. Message thread. */
juce::Image getPackPicture (const PresetPack& pack, PackPicture kind);

/** True when the image is the library's embedded default pack picture. */
bool isDefaultPackPicture (const juce::Image& image);
} // namespace brc
