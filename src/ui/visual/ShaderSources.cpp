#include "ui/visual/ShaderSources.h"

#include <BinaryData.h>

namespace brc::ShaderSources
{
namespace
{
juce::String text (const char* data, int size)
{
    // The embedded texts are padded with blanks at the end; the compiler ignores them.
    return juce::String::fromUTF8 (data, size);
}
} // namespace

juce::String quadVertex() { return text (BinaryData::Quad_vertex_glsl, BinaryData::Quad_vertex_glslSize); }
juce::String oscilloscopeFragment() { return text (BinaryData::Oscilloscope_frag_sdf_line_glsl, BinaryData::Oscilloscope_frag_sdf_line_glslSize); }
juce::String blobDisplaceVertex() { return text (BinaryData::Blob_Displace_vertex_glsl, BinaryData::Blob_Displace_vertex_glslSize); }
juce::String blobFragment() { return text (BinaryData::Blob_frag_glsl, BinaryData::Blob_frag_glslSize); }
} // namespace brc::ShaderSources
