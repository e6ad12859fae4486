#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
/**
    An icon that repaints itself in one colour. It owns a framework drawable and remembers the
    colour it was last painted in: the first setColour replaces originalColour (black unless the
    owner says otherwise before that call), every later one replaces the previous colour. So an
    icon that also holds a second shape in the new colour merges with it; only exact colour
    matches are replaced.

    Message thread only.
*/
class Drawable
{
public:
    /** Takes ownership of the drawing (which may be null: every operation then does nothing). */
    static std::unique_ptr<Drawable> create (std::unique_ptr<juce::Drawable> drawing);

    explicit Drawable (std::unique_ptr<juce::Drawable> drawing);
    virtual ~Drawable();

    /** Repaints the drawing in the colour (juce::Drawable::replaceColour of the remembered colour). */
    void setColour (juce::Colour colour);

    juce::Drawable* get() const noexcept { return drawable.get(); }
    juce::Drawable* operator->() const noexcept { return drawable.get(); }
    explicit operator bool() const noexcept { return drawable != nullptr; }

    /** A deep copy (drawing and remembered colours). */
    std::unique_ptr<Drawable> createCopy() const;

    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour originalColour { 0xff000000 };
    bool recoloured = false;
    juce::Colour currentColour { 0x00000000 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drawable)
};

/** Draws a horizontal three-slice image into area: a left cap and a right cap, each a square as
    wide as the image is high, drawn as wide as the area is high, and the middle stretched
    between them. An area narrower than its height shows only (part of) the left cap.
    Message thread (any thread with its own Graphics). */
void drawThreeSliceImage (juce::Graphics& g, juce::Rectangle<int> area, const juce::Image& image);
} // namespace brc
