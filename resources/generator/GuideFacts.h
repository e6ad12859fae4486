#pragma once

// What the quick-start guide's third page shows of the starter pack: its name, how many presets
// it holds and the rows of the browser drawn beside the text. The factory content's tests check
// them against the pack the program installs, so the guide tells what a first start finds.

namespace orvelle::resources::guide
{
inline constexpr const char* starterPack = "Orvelle Starter";
inline constexpr int starterPackPresets = 14;

struct ShownPreset
{
    const char* name;
    const char* tag;
};

/** The browser rows of the drawing, in order; the second is drawn as the one loaded. */
inline constexpr ShownPreset shownPresets[] = {
    { "Warm Saw Pad", "Pads" }, { "Glass Keys", "Keys" },     { "Round Bass", "Bass" },
    { "Super Lead", "Leads" },  { "Hollow Pluck", "Plucks" }, { "Airy Octaves", "Pads" },
};
} // namespace orvelle::resources::guide
