#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brc
{
/**
    The eight process-wide typeface handles made from the embedded fonts, in two sets of four
    faces. The text styles of the editor read set 0 or set 1 by their flag.

        face      set 0                   set 1
        Regular   MediumLL-Tabular.otf    MediumLL-Tabular.otf
        SemiBold  MediumLL-SemiBold.otf   MediumLL-SemiBold.otf
        Book      MediumLL-Book.otf       MediumLL-Book.otf
        Accent    Inter_18pt-Medium.ttf   MediumLL-Book.otf

    Every handle is its own typeface object, so the four files give eight objects.

    The handles are made together on first use rather than during static initialisation, which
    keeps font creation out of the time when a host is still loading the plug-in and JUCE may not
    be set up; afterwards every caller sees the same handles. They are released when JUCE shuts
    down (juce::DeletedAtShutdown) rather than during static destruction, so that a host that
    unloads the plug-in frees them in good order; should JUCE be started again in the same
    process, the next call makes new handles. Fonts made from them hold their own references and
    stay valid.

    Thread: any. The first call makes the typefaces (allocates, reads the font data); later calls
    only read.
*/
class EmbeddedTypefaces
{
public:
    enum class Face
    {
        regular,
        semiBold,
        book,
        accent
    };

    static constexpr int numSets = 2;

    /** The handle of a face in set 0 or 1 (other set numbers read set 0). */
    static juce::Typeface::Ptr get (Face face, int set = 0);

    static juce::Typeface::Ptr getRegular (int set = 0) { return get (Face::regular, set); }
    static juce::Typeface::Ptr getSemiBold (int set = 0) { return get (Face::semiBold, set); }
    static juce::Typeface::Ptr getBook (int set = 0) { return get (Face::book, set); }
    static juce::Typeface::Ptr getAccent (int set = 0) { return get (Face::accent, set); }

private:
    EmbeddedTypefaces() = delete;
};
} // namespace brc
