// The toolkit gallery: renders every look, control and dialog of the UI toolkit into PNG sheets
// at zoom 1 and 2, so the toolkit can be looked at without the editor. Not part of the product.
//
//     orvelle_toolkit_gallery <output folder>
//
// It runs in a fresh temporary data folder and home of its own (an engine is made for the
// controls that need one), and needs an X display (xvfb-run).

#include "GallerySheet.h"
#include "GallerySheets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
/** The data folder, home and XDG folder of this run: fresh, removed at exit. */
struct PrivateFolders
{
    PrivateFolders()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvelle-gallery-" + juce::Uuid().toString());

        for (const auto* name : { "data", "home", "xdg" })
            root.getChildFile (name).createDirectory();

        setenv ("ORVELLE_DATA_DIR", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", root.getChildFile ("xdg").getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateFolders() { root.deleteRecursively(); }

    juce::File root;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    return stream != nullptr && juce::PNGImageFormat().writeImageToStream (image, *stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: orvelle_toolkit_gallery <output folder>\n";
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    PrivateFolders folders;
    int failures = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        orvelle::gallery::ignoreXErrors();

        if (! output.createDirectory())
        {
            std::cerr << "cannot create " << output.getFullPathName() << "\n";
            return 1;
        }

        {
            orvelle::gallery::GalleryContent content;

            for (auto& sheet : content.sheets())
            {
                juce::Image images[2];

                for (const int zoom : { 1, 2 })
                {
                    const auto file = output.getChildFile (sheet->getTitle().toLowerCase().replaceCharacter (' ', '-')
                                                           + "@" + juce::String (zoom) + "x.png");
                    const auto image = sheet->render ((float) zoom);
                    images[zoom - 1] = image;

                    if (writePng (image, file))
                        std::cout << file.getFullPathName() << " (" << sheet->size() << " tiles, "
                                  << image.getWidth() << " x " << image.getHeight() << ")\n";
                    else
                        ++failures;
                }

                // Every tile draws, and the same at both zooms.
                for (const auto& fault : sheet->findFaults (images[0], images[1]))
                {
                    std::cerr << fault << "\n";
                    ++failures;
                }
            }
        }

        juce::DeletedAtShutdown::deleteAll();
    }

    return failures == 0 ? 0 : 1;
}
