#include "ui/fx/FXControls.h"

namespace brc
{
FXControls::FXControls (Engine& e, EditorInterface& ed, ModuleInfo module, juce::Colour c) :
    engine (e), editor (ed), moduleInfo (std::move (module)), colour (c)
{
}
} // namespace brc
