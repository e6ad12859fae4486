/*
 * Draws the blob with OpenGL: a sphere mesh whose shaders take their settings from the
 * configuration tree, the animation time and an audio meter. Tree changes refresh cached values
 * and lights at once, whereas GPU work is only marked through gradientChanged and meshChanged,
 * which draw consumes while the context is current. The mesh, the lights and the rotation each
 * have their own mutex, held just long enough to copy, replace or upload them. createResources
 * must run before draw, and releaseResources ends the life of the GL objects.
 */
#include "ui/visual/BlobRenderProgram.h"

#include "core/Engine.h"
#include "graph/AudioGraph.h"
#include "graph/AudioModule.h"
#include "ui/visual/DdsCubeMap.h"
#include "ui/visual/RenderView.h"
#include "ui/visual/ShaderSources.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace brc
{
using namespace juce::gl;

BlobRenderProgram::BlobRenderProgram (Engine& ownerEngine)
    : engine (ownerEngine)
{
    // These are the uniforms that draw writes; it tests each handle for null before using it.
    for (auto* handle : { &projectionMatrixU, &viewMatrixU, &cameraPositionU, &ambientLightStrengthU, &envMapStrengthU, &macroDistortU,
                          &macroDistortAudioInfluenceU, &macroFrequencyU, &macroPoleAmountU, &macroTimeSecondsU, &surfaceDistortU,
                          &surfaceDistortAudioInfluenceU, &surfaceFrequencyU, &surfaceNumWavesU, &surfacePoleAmountU, &surfaceTimeSecondsU,
                          &blobColorU, &transparencyU, &useGradientTextureU, &gradientTextureU, &metallicU, &roughnessU, &fixNormalsU,
                          &envIrradianceMapU, &envRadiancePrefilterMapU, &lightPositionsU, &lightColorsU, &audioMaxMagnitudeU })
        registerUniform (*handle);
}

BlobRenderProgram::~BlobRenderProgram()
{
    // A rebuild still queued by triggerAsyncUpdate must not reach a destroyed object.
    cancelPendingUpdate();

    if (configTree.isValid())
        configTree.removeListener (this);
}

void BlobRenderProgram::connectToMasterOutput()
{
    // Both flags are raised so that the next draw reloads the gradient and uploads the mesh again.
    gradientChanged = true;
    meshChanged = true;
    audioSource = engine.getGraph().findModule ("MasterFx-MasterFx0-OutModule1");
}

float BlobRenderProgram::getOutputLevel() const
{
    // The atomic pointer is read once, so the null test and both meter reads use the same module.
    // The result is the louder of meters 0 and 1, or 0 without a source.
    auto* source = audioSource.load();
    return source != nullptr ? juce::jmax (source->meterValue (0), source->meterValue (1)) : 0.0f;
}

// Points every cached value at its section of configTree. The values stay tied to the trees given
// here, so this must run again whenever configTree is replaced by another tree. A missing section
// gives an invalid child, and its values then read as the defaults: 0, false or transparent black.
void BlobRenderProgram::bindConfig()
{
    auto bindFloat = [this] (Float& value, const char* section, const char* property)
    {
        auto tree = configTree.getChildWithName (section);
        value.referTo (tree, property, 0.0f);
    };
    auto bindBool = [this] (Bool& value, const char* section, const char* property)
    {
        auto tree = configTree.getChildWithName (section);
        value.referTo (tree, property, false);
    };
    auto bindColour = [this] (Colour& value, const char* section, const char* property)
    {
        auto tree = configTree.getChildWithName (section);
        value.referTo (tree, property, juce::Colour());
    };

    bindFloat (ambientLighting, "ENVIRONMENT", "ambientLighting");
    bindFloat (lightMap, "ENVIRONMENT", "lightMap");
    bindColour (backgroundColor, "ENVIRONMENT", "backgroundColor");
    bindBool (skybox, "ENVIRONMENT", "skybox");

    bindColour (surfaceColor, "MATERIAL", "surfaceColor");
    {
        auto tree = configTree.getChildWithName ("MATERIAL");
        surfaceGradient.referTo (tree, "surfaceGradient", 0);
    }
    bindFloat (transparency, "MATERIAL", "transparency");
    bindFloat (roughness, "MATERIAL", "roughness");
    bindFloat (metallic, "MATERIAL", "metallic");
    bindFloat (clearcoat, "MATERIAL", "clearcoat");
    bindFloat (clearcoatRoughness, "MATERIAL", "clearcoatRoughness");
    bindBool (flatShading, "MATERIAL", "flatShading");
    bindBool (wireframe, "MATERIAL", "wireframe");

    bindFloat (macroDistort, "MACRO_NOISE", "distort");
    bindFloat (macroDistortAudioInfluence, "MACRO_NOISE", "distortAudioInfluence");
    bindFloat (macroFrequency, "MACRO_NOISE", "frequency");
    bindFloat (macroSpeed, "MACRO_NOISE", "speed");
    bindFloat (macroPoleAmount, "MACRO_NOISE", "poleAmount");

    bindFloat (surfaceDistort, "SURFACE_NOISE", "distort");
    bindFloat (surfaceDistortAudioInfluence, "SURFACE_NOISE", "distortAudioInfluence");
    bindFloat (surfaceFrequency, "SURFACE_NOISE", "frequency");
    bindFloat (numberOfWaves, "SURFACE_NOISE", "numberOfWaves");
    bindBool (pitchControlsNumberOfWaves, "SURFACE_NOISE", "pitchControlsNumberOfWaves");
    bindFloat (surfaceSpeed, "SURFACE_NOISE", "speed");
    bindFloat (surfacePoleAmount, "SURFACE_NOISE", "poleAmount");

    bindFloat (segments, "GEOMETRY", "segments");
    bindBool (fixNormals, "GEOMETRY", "fixNormals");

    {
        // The arrays are sized under the lock, and the scope ends before the loop below because
        // readLight locks the same mutex, which cannot be locked twice by one thread.
        const std::lock_guard<std::mutex> lock (lightsLock);
        lightColours.clear();
        lightPositions.clear();
        lightingTree = configTree.getChildWithName ("LIGHTING");
        lightColours.resize ((size_t) lightingTree.getNumChildren());
        lightPositions.resize ((size_t) lightingTree.getNumChildren());
    }

    for (int i = 0; i < lightingTree.getNumChildren(); ++i)
        readLight (i);

    gradientChanged = true;
}

// Converts one child of the lighting tree into the numbers sent to the shader. Each colour
// channel, 0 to 1, is multiplied by the intensity and by 100: opaque red "ffff0000" at intensity
// 0.5 becomes 50, 0, 0.
void BlobRenderProgram::readLight (int index)
{
    const auto light = lightingTree.getChild (index);
    const auto colour = juce::Colour::fromString (light["color"].toString());
    const float intensity = (float) light["intensity"];
    const std::array<float, 3> c { colour.getFloatRed() * intensity * 100.0f, colour.getFloatGreen() * intensity * 100.0f,
                                   colour.getFloatBlue() * intensity * 100.0f };
    const std::array<float, 3> p { (float) light["positionX"], (float) light["positionY"], (float) light["positionZ"] };

    // The tree is read and the values are computed before locking, so a draw waits only for two
    // small copies.
    const std::lock_guard<std::mutex> lock (lightsLock);

    // The arrays keep the size bindConfig gave them, so an index of -1 or of a light added since
    // then is ignored.
    if (index >= 0 && index < (int) lightColours.size())
    {
        lightColours[(size_t) index] = c;
        lightPositions[(size_t) index] = p;
    }
}

void BlobRenderProgram::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A new look shows at once, moving or not.
    if (auto* shownIn = getView())
        shownIn->requestFrameForNewPicture();

    if (property == juce::Identifier ("segments") || property == juce::Identifier ("wireframe") || property == juce::Identifier ("flatShading"))
    {
        // Deferring the rebuild merges a burst of changes into one, and by then the cached values
        // have seen the new property too.
        triggerAsyncUpdate();
    }
    else if (property == juce::Identifier ("color") || property == juce::Identifier ("intensity") || property == juce::Identifier ("positionX")
             || property == juce::Identifier ("positionY") || property == juce::Identifier ("positionZ"))
    {
        // The property names alone do not prove that a light changed, so only direct children of
        // the lighting tree are read.
        if (lightingTree.isValid() && tree.getParent() == lightingTree)
            readLight (lightingTree.indexOf (tree));
    }
    else if (property == juce::Identifier ("surfaceGradient"))
    {
        // This listener may be called before the cached value's own, so the cache is refreshed
        // before the flag lets draw read it.
        surfaceGradient.forceUpdateOfCachedValue();
        gradientChanged = true;
    }
}

// Chooses the number of height segments: the look's own number when the mesh itself is visible or
// the height is unknown, otherwise just enough for the drawn size, never more than the look asks
// for.
int BlobRenderProgram::segmentsFor (float lookSegments, float height, bool meshShows) noexcept
{
    // Limiting before rounding keeps the conversion to int in range.
    const int look = (int) std::lround (juce::jlimit (0.0f, 100000.0f, lookSegments));

    // Written as a negated comparison so that a NaN height takes this path along with zero and
    // negative ones.
    if (meshShows || ! (height > 0.0f))
        return look;

    // The blob covers a disc of about 0.577 h across (tan 30 degrees of the half height), a
    // quarter of the sphere faces the camera, and n height segments make n x 4n/3 quads: the
    // visible quads' mean edge is sqrt (pi/4 x 0.577^2 h^2 / (n^2 / 3)) = 0.886 h / n.
    const float matched = std::ceil (0.886f * height / pixelsPerSegment);
    // If pixelsPerSegment were 4, a height of 800 would give 0.886 x 800 / 4 = 177.2, rounded up
    // to 178. A look of 256 segments would then use 178, and a look of 100 would keep its 100.
    return juce::jmin (look, (int) juce::jlimit (2.0f, 512.0f, matched));
}

// Regenerates the mesh in memory if its density has to change and tells whether it did. It makes
// no GL calls; the caller raises meshChanged so that draw uploads the result.
bool BlobRenderProgram::rebuildMesh()
{
    // Lines and flat facets reveal the individual triangles, so a density that varied with the
    // viewport would visibly alter the look.
    const bool meshShows = wireframe.get() || flatShading.get() || ! meshFollowsViewport.load();
    // The limit also covers the look's own number, which segmentsFor can return outside 2 to 512.
    const int wanted = juce::jlimit (2, 512, segmentsFor (segments.get(), viewportHeight.load(), meshShows));
    const std::lock_guard<std::mutex> lock (meshLock);

    // The test for empty indices makes the first call generate a mesh even if the stored density
    // already matches.
    if (wanted == mesh.heightSegments && ! mesh.indices.empty())
        return false;

    mesh.generate (wanted, 1.0f);
    return true;
}

void BlobRenderProgram::setMeshFollowsViewport (bool shouldFollow)
{
    meshFollowsViewport.store (shouldFollow);

    if (rebuildMesh())
        meshChanged = true;

    if (auto* shownIn = getView())
        shownIn->requestFrameForNewPicture();
}

void BlobRenderProgram::handleAsyncUpdate()
{
    rebuildMesh();
    // Raised whatever rebuildMesh returns; with an unchanged density this only repeats an upload.
    meshChanged = true;

    if (auto* shownIn = getView())
        shownIn->requestFrameForNewPicture();
}

void BlobRenderProgram::setRotation (const OpenGLUtil::Matrix4& newRotation)
{
    const std::lock_guard<std::mutex> lock (rotationLock);
    rotation = newRotation;
}

OpenGLUtil::Matrix4 BlobRenderProgram::getRotation() const
{
    const std::lock_guard<std::mutex> lock (rotationLock);
    return rotation;
}

std::vector<std::array<float, 3>> BlobRenderProgram::getLightColours() const
{
    const std::lock_guard<std::mutex> lock (lightsLock);
    return lightColours;
}

std::vector<std::array<float, 3>> BlobRenderProgram::getLightPositions() const
{
    const std::lock_guard<std::mutex> lock (lightsLock);
    return lightPositions;
}

// Returns a full copy, so the caller can use the mesh without holding the lock, at the cost of
// copying all vertices and indices.
SphereMesh BlobRenderProgram::getMesh() const
{
    const std::lock_guard<std::mutex> lock (meshLock);
    return mesh;
}

float BlobRenderProgram::getSetting (const juce::String& section, const juce::String& property) const
{
    const std::pair<const char*, const Float*> table[] = {
        { "ENVIRONMENT.ambientLighting", &ambientLighting }, { "ENVIRONMENT.lightMap", &lightMap },
        { "MATERIAL.transparency", &transparency }, { "MATERIAL.roughness", &roughness }, { "MATERIAL.metallic", &metallic },
        { "MACRO_NOISE.distort", &macroDistort }, { "MACRO_NOISE.frequency", &macroFrequency }, { "MACRO_NOISE.speed", &macroSpeed },
        { "SURFACE_NOISE.distort", &surfaceDistort }, { "SURFACE_NOISE.numberOfWaves", &numberOfWaves }, { "GEOMETRY.segments", &segments },
    };
    // The key has the form "MATERIAL.roughness". An unlisted name returns 0, which a caller cannot
    // tell from a setting that is 0.
    const auto key = section + "." + property;

    for (const auto& [name, value] : table)
        if (key == name)
            return value->get();

    if (key == "MATERIAL.surfaceGradient")
        return (float) surfaceGradient.get();

    return 0.0f;
}

// With pitch control the note replaces the configured number: note 0 gives 1.2, note 60 gives 60 x
// 10.3 / 127 + 1.2 = about 6.07, and note 127 gives 11.5. The value -1 stands for no note and
// gives 6.
float BlobRenderProgram::surfaceWaves (float waves, bool pitchControls, int currentNote) noexcept
{
    float result = waves;

    if (pitchControls)
        result = currentNote == -1 ? 6.0f : (float) currentNote * 10.3f / 127.0f + 1.2f;

    return juce::jlimit (0.0f, 200.0f, result);
}

const char* BlobRenderProgram::gradientImage (int value, int& size) noexcept
{
    // The order is part of the look format, since a stored surfaceGradient value v selects entry v
    // - 2. Value 2 is the first image, 10 is sunset and 17 the last; moving an entry would change
    // what existing looks show.
    const std::pair<const char*, int> images[] = {
        { BinaryData::black_and_white_1_png, BinaryData::black_and_white_1_pngSize }, { BinaryData::black_and_white_2_png, BinaryData::black_and_white_2_pngSize },
        { BinaryData::black_and_white_3_png, BinaryData::black_and_white_3_pngSize }, { BinaryData::coral_png, BinaryData::coral_pngSize },
        { BinaryData::grove_png, BinaryData::grove_pngSize }, { BinaryData::neon_png, BinaryData::neon_pngSize },
        { BinaryData::seafoam_png, BinaryData::seafoam_pngSize }, { BinaryData::spacey_png, BinaryData::spacey_pngSize },
        { BinaryData::sunset_png, BinaryData::sunset_pngSize }, { BinaryData::concrete_png, BinaryData::concrete_pngSize },
        { BinaryData::grid_png, BinaryData::grid_pngSize }, { BinaryData::crushed_metal_png, BinaryData::crushed_metal_pngSize },
        { BinaryData::bricks_png, BinaryData::bricks_pngSize }, { BinaryData::neptune_png, BinaryData::neptune_pngSize },
        { BinaryData::tendo_png, BinaryData::tendo_pngSize }, { BinaryData::yellow_gold_png, BinaryData::yellow_gold_pngSize },
    };

    if (value < 2 || value > 17)
    {
        size = 0;
        return nullptr;
    }

    size = images[value - 2].second;
    return images[value - 2].first;
}

// Expresses the camera position in the coordinates of the unrotated sphere, so that the shader can
// compare it with the model's own positions. An identity matrix returns the camera unchanged.
std::array<float, 3> BlobRenderProgram::cameraInModelSpace (const OpenGLUtil::Matrix4& r, std::array<float, 3> camera) noexcept
{
    std::array<float, 3> result {};

    for (int c = 0; c < 3; ++c)
        result[(size_t) c] = OpenGLUtil::at (r, 0, c) * camera[0] + OpenGLUtil::at (r, 1, c) * camera[1]
                           + OpenGLUtil::at (r, 2, c) * camera[2] + OpenGLUtil::at (r, 3, c);

    return result;
}

//==============================================================================
bool BlobRenderProgram::compileShaders (juce::OpenGLShaderProgram& program)
{
    // Attribute locations take effect at linking, so they are bound beforehand. The numbers 0, 1
    // and 2 must match the attribute pointers set in createResources.
    glBindAttribLocation (program.getProgramID(), 0, "position");
    glBindAttribLocation (program.getProgramID(), 1, "normal");
    glBindAttribLocation (program.getProgramID(), 2, "uv");
    return program.addVertexShader (ShaderSources::blobDisplaceVertex()) && program.addFragmentShader (ShaderSources::blobFragment());
}

void BlobRenderProgram::setViewport (juce::Rectangle<float> area)
{
    // An area without height gets the ratio 1 instead of a division by zero.
    aspect = area.getHeight() > 0.0f ? area.getWidth() / area.getHeight() : 1.0f;

    // The mesh follows the size the blob is drawn at: a new zoom, a new density.
    viewportHeight.store (area.getHeight());

    if (rebuildMesh())
        meshChanged = true;
}

// The element buffer binding is stored in the bound vertex array, so vertexArray must be bound
// when this is called, or another array would be altered. The caller must not hold meshLock, which
// is taken here.
void BlobRenderProgram::uploadMesh()
{
    const std::lock_guard<std::mutex> lock (meshLock);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (mesh.vertices.size() * sizeof (float)), mesh.vertices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (mesh.indices.size() * sizeof (std::uint32_t)), mesh.indices.data(), GL_DYNAMIC_DRAW);
}

void BlobRenderProgram::loadCubeMap (unsigned int texture, const char* data, int size)
{
    // A negative size becomes 0, as a direct cast to size_t would turn it into a huge length.
    const auto map = DdsCubeMap::parse (data, (size_t) juce::jmax (0, size));

    if (! map)
        return;

    glBindTexture (GL_TEXTURE_CUBE_MAP, texture);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    // The highest level is stated because a mipmapped texture is incomplete, and cannot be sampled
    // properly, if levels in its range are absent. With 9 levels the last is 8.
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, map->mipLevels - 1);
    glTexParameterf (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_LOD, 0.0f);
    glTexParameterf (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LOD, (float) (map->mipLevels - 1));

    const GLenum type = map->texelType == DdsCubeMap::TexelType::fullFloat ? (GLenum) GL_FLOAT : (GLenum) GL_HALF_FLOAT;

    // The six face targets are consecutive GL constants, so the face number is added to the first.
    // Each image is an offset into data, which must therefore stay valid until the loop ends.
    for (const auto& image : map->images)
        glTexImage2D ((GLenum) (GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum) image.face), image.level, GL_RGBA16F, image.width, image.height, 0,
                      GL_RGBA, type, data + image.offset);

    glBindTexture (GL_TEXTURE_CUBE_MAP, 0);
}

// The result tells whether the shader should use the gradient texture: false when the value names
// no image, in which case the plain surface colour remains. Needs a current GL context.
bool BlobRenderProgram::loadGradient (int value)
{
    int size = 0;
    const char* data = gradientImage (value, size);

    if (data == nullptr)
        return false;

    const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size).convertedToFormat (juce::Image::ARGB);

    if (! image.isValid())
        return true; // the previous texture stays

    std::vector<juce::uint8> pixels ((size_t) (image.getWidth() * image.getHeight() * 4));
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = bitmap.getPixelColour (x, y);
                // Pixels are written as tightly packed RGBA whatever the image's own byte order.
                // In an image 4 pixels wide, x = 1 and y = 2 start at byte (2 x 4 + 1) x 4 = 36.
                auto* p = pixels.data() + (size_t) ((y * image.getWidth() + x) * 4);
                p[0] = c.getRed();
                p[1] = c.getGreen();
                p[2] = c.getBlue();
                p[3] = c.getAlpha();
            }
    }

    // The texture is created once and later gradients replace its contents. The owning context is
    // recorded for releaseResources.
    if (gradient.id == 0)
    {
        glGenTextures (1, &gradient.id);
        glBindTexture (GL_TEXTURE_2D, gradient.id);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gradient.owner = juce::OpenGLContext::getCurrentContext();
    }

    glBindTexture (GL_TEXTURE_2D, gradient.id);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    // The sRGB format makes the GPU convert the colours to linear values when the shader samples
    // them.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_SRGB_ALPHA, image.getWidth(), image.getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture (GL_TEXTURE_2D, 0);
    gradient.width = image.getWidth();
    gradient.height = image.getHeight();
    return true;
}

void BlobRenderProgram::createResources()
{
    // Built first so that uploadMesh below has vertices and indices to send.
    rebuildMesh();

    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);
    uploadMesh();

    // A vertex is laid out as three position floats, three normal floats and two texture
    // coordinates. The normal therefore starts at byte 3 x 4 = 12 and the coordinates at 6 x 4 =
    // 24; a change to the layout in SphereMesh must be repeated here.
    constexpr GLsizei stride = SphereMesh::floatsPerVertex * sizeof (float);
    glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (12));
    glVertexAttribPointer (2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (24));
    glEnableVertexAttribArray (0);
    glEnableVertexAttribArray (1);
    glEnableVertexAttribArray (2);
    glBindVertexArray ((GLuint) previousArray);

    glGenTextures (1, &irradianceMap);
    loadCubeMap (irradianceMap, BinaryData::PP_Irradiance_dds, BinaryData::PP_Irradiance_ddsSize);
    glGenTextures (1, &radianceMap);
    loadCubeMap (radianceMap, BinaryData::PP_Radiance_dds, BinaryData::PP_Radiance_ddsSize);

    // Loads sunset, so a gradient texture exists before the first draw; the look's own choice
    // follows through gradientChanged.
    loadGradient (10);
}

void BlobRenderProgram::releaseResources()
{
    glDeleteVertexArrays (1, &vertexArray);
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
    glDeleteTextures (1, &radianceMap);
    glDeleteTextures (1, &irradianceMap);
    // GL ignores the name 0 in delete calls, so releasing twice does no harm.
    vertexArray = vertexBuffer = indexBuffer = radianceMap = irradianceMap = 0;

    // Texture names belong to a context, so in a different one the same number could denote
    // another texture. The record is cleared in either case.
    if (gradient.id != 0 && gradient.owner == juce::OpenGLContext::getCurrentContext())
        glDeleteTextures (1, &gradient.id);

    gradient = {};
}

// Renders one frame. The uniform calls act on the program in use, so this one must already be
// active, with its context current.
void BlobRenderProgram::draw()
{
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glEnable (GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable (GL_CULL_FACE);
    glCullFace (GL_BACK);
    glEnable (GL_BLEND);
    // This blend expects colours already multiplied by their alpha.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    juce::OpenGLHelpers::clear (backgroundColor.get());

    const bool lines = wireframe.get();

    if (lines)
        glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);

    const double t = animationTime.load();

    if (auto* u = projectionMatrixU.get())
    {
        const auto projection = OpenGLUtil::perspective (1.5707964f, aspect, 0.1f, 20.0f);
        u->setMatrix4 (projection.data(), 1, false);
    }

    {
        // One copy of the rotation serves both the view matrix and the camera position, so the two
        // agree even if setRotation is called during the frame.
        const auto r = getRotation();

        if (auto* u = viewMatrixU.get())
        {
            const auto viewMatrix = OpenGLUtil::multiply (OpenGLUtil::translation (-cameraPosition[0], -cameraPosition[1], -cameraPosition[2]), r);
            u->setMatrix4 (viewMatrix.data(), 1, false);
        }

        if (auto* u = cameraPositionU.get())
        {
            const auto c = cameraInModelSpace (r, cameraPosition);
            u->set (c[0], c[1], c[2]);
        }
    }

    auto setFloat = [] (OpenGLUtil::UniformHandle& handle, float value)
    {
        if (auto* u = handle.get())
            u->set (value);
    };
    auto setInt = [] (OpenGLUtil::UniformHandle& handle, int value)
    {
        if (auto* u = handle.get())
            u->set ((GLint) value);
    };

    setFloat (ambientLightStrengthU, ambientLighting.get());
    setFloat (envMapStrengthU, lightMap.get());

    if (auto* u = blobColorU.get())
    {
        const auto c = surfaceColor.get();
        u->set (c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue());
    }

    bool expected = true;

    // Testing and clearing are one atomic step, so a change that arrives during loading raises the
    // flag again for the next frame. The uniform is set only here because a program keeps its
    // uniform values between draws.
    if (gradientChanged.compare_exchange_strong (expected, false))
        setInt (useGradientTextureU, loadGradient (surfaceGradient.get()) ? 1 : 0);

    setFloat (transparencyU, transparency.get());
    setFloat (roughnessU, roughness.get());
    setFloat (metallicU, metallic.get());
    setInt (fixNormalsU, fixNormals.get() ? 1 : 0);

    setFloat (macroDistortU, macroDistort.get());
    setFloat (macroDistortAudioInfluenceU, macroDistortAudioInfluence.get());
    setFloat (macroFrequencyU, macroFrequency.get());
    setFloat (macroPoleAmountU, macroPoleAmount.get());
    // Wrapping in double before the cast keeps the float precise however long the animation runs.
    // Speed 0.5 at 27 seconds gives 13.5, which wraps to 3.5.
    setFloat (macroTimeSecondsU, (float) std::fmod ((double) macroSpeed.get() * t, 10.0));

    setFloat (surfaceDistortU, surfaceDistort.get());
    setFloat (surfaceDistortAudioInfluenceU, surfaceDistortAudioInfluence.get());
    setFloat (surfaceFrequencyU, surfaceFrequency.get());
    setFloat (surfaceNumWavesU, surfaceWaves (numberOfWaves.get(), pitchControlsNumberOfWaves.get(), engine.getCurrentVoiceNote()));
    setFloat (surfacePoleAmountU, surfacePoleAmount.get());
    setFloat (surfaceTimeSecondsU, (float) std::fmod ((double) surfaceSpeed.get() * t, 10.0));

    {
        const std::lock_guard<std::mutex> lock (lightsLock);
        // At most three lights are sent. With none, the calls are skipped, because front() needs a
        // non-empty vector, and the uniforms keep their previous values.
        const auto n = (GLsizei) juce::jmin ((int) lightColours.size(), 3);

        if (auto* u = lightColorsU.get(); u != nullptr && n > 0)
            glUniform3fv (u->uniformID, n, lightColours.front().data());

        if (auto* u = lightPositionsU.get(); u != nullptr && n > 0)
            glUniform3fv (u->uniformID, n, lightPositions.front().data());
    }

    if (auto* source = audioSource.load())
        setFloat (audioMaxMagnitudeU, source->meterValue (2));

    // Each sampler uniform receives the number of the texture unit its map is bound to: 0
    // irradiance, 1 radiance, 2 gradient.
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_CUBE_MAP, irradianceMap);
    setInt (envIrradianceMapU, 0);
    glActiveTexture (GL_TEXTURE1);
    glBindTexture (GL_TEXTURE_CUBE_MAP, radianceMap);
    setInt (envRadiancePrefilterMapU, 1);
    glActiveTexture (GL_TEXTURE2);
    glBindTexture (GL_TEXTURE_2D, gradient.id);
    setInt (gradientTextureU, 2);

    // Programs drawn later in the frame (and the context's own drawing) use the vertex array
    // that was bound before: put it back afterwards.
    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray (vertexArray);
    // A failed compare_exchange_strong stores the actual value in expected, so it must be set to
    // true again after its use for the gradient.
    expected = true;

    // Comes after binding vertexArray, which uploadMesh relies on, and before the lock below,
    // which uploadMesh takes itself.
    if (meshChanged.compare_exchange_strong (expected, false))
        uploadMesh();

    {
        const std::lock_guard<std::mutex> lock (meshLock);
        glDrawElements (GL_TRIANGLES, (GLsizei) mesh.indices.size(), GL_UNSIGNED_INT, nullptr);
    }

    glBindVertexArray ((GLuint) previousArray);
    glActiveTexture (GL_TEXTURE0);

    // Polygon mode is context-wide state, and left on lines it would turn later drawing into
    // outlines.
    if (lines)
        glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);

    glDisable (GL_DEPTH_TEST);
    glDisable (GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glDisable (GL_CULL_FACE);
    glDisable (GL_BLEND);
}
} // namespace brc
