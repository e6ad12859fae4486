#pragma once

// The program's own pictures: the three pages of the quick-start guide and the About page's
// picture, painted here with the faces the program embeds.

#include "SyntheticImages.h"

#include <string>

namespace orvelle::resources
{
struct ArtFaces
{
    std::string heavy; // titles
    std::string book;  // running text
};

/** Page 1 (chords), 2 (the blob and the macros) or 3 (sound design, presets) of the quick-start
    guide: 3040 x 2048 pixels on a light ground, the text on the left and a drawing of the part
    of the editor it speaks of on the right (the top right corner is left clear for the
    guide's close button). */
ImageSpec makeGuidePage (int page, const ArtFaces& faces);

/** The About page's picture: 840 x 840 pixels, the blob over the chord keys. */
ImageSpec makeAboutPicture();

/** The texts of a guide page (for the manifest). */
std::string describeGuidePage (int page);
} // namespace orvelle::resources
