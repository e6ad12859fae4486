#pragma once

#include "GallerySheet.h"

#include <memory>
#include <vector>

namespace orvelle::gallery
{
/** Keeps X errors of a server without a window manager from ending the process. */
void ignoreXErrors();

/** Everything the sheets show: the engine, the looks and the components, alive while the sheets
    are rendered. */
class GalleryContent
{
public:
    GalleryContent();
    ~GalleryContent();

    const std::vector<std::unique_ptr<Sheet>>& sheets() const noexcept { return allSheets; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
    std::vector<std::unique_ptr<Sheet>> allSheets;
};
} // namespace orvelle::gallery
