#include "ui/palette/PreviewPaletteKey.h"

#include "core/BrcKeyboardState.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
namespace
{
constexpr std::uint8_t paletteKeyKind = 22;
} // namespace

PreviewPaletteKey::PreviewPaletteKey (Engine& e, int midiNote, BrcKeyboardState& previewState) :
    PaletteWhiteKey (e, nullptr, midiNote),
    state (previewState)
{
}

PreviewPaletteKey::~PreviewPaletteKey()
{
    // The base's destructor can no longer reach this key's own note-off.
    releaseNow();
}

void PreviewPaletteKey::setPlaying (bool isPlaying)
{
    if (playing != isPlaying)
    {
        playing = isPlaying;
        repaint();
    }
}

void PreviewPaletteKey::mouseDown (const juce::MouseEvent& event)
{
    if (getKeyboardArea() == nullptr)
        return;

    PaletteWhiteKey::mouseDown (event);
}

void PreviewPaletteKey::mouseEnter (const juce::MouseEvent& event)
{
    PaletteWhiteKey::mouseEnter (event);

    // Outside the keyboard area the key shows its help text itself (its exit hides it).
    if (getKeyboard() == nullptr)
        showHelpTextFor (*this, helpText);
}

void PreviewPaletteKey::mouseExit (const juce::MouseEvent& event)
{
    if (! exitSuppressed)
        PaletteWhiteKey::mouseExit (event);
}

void PreviewPaletteKey::startChord()
{
    state.noteOn (1, getNote(), 100.0f / 127.0f, true, paletteKeyKind);
}

void PreviewPaletteKey::endChord()
{
    state.noteOff (1, getNote(), 0.8f, true);
}
} // namespace brc
