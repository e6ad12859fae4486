// The blob renderer: its sphere, the cube-map reader's checks, the values it hands the shaders,
// its bindings to the live look, and real frames under Mesa (background, surface, wireframe).

#include "GLHarness.h"
#include "UiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/visual/BlobConfig.h"
#include "ui/visual/BlobRenderProgram.h"
#include "ui/visual/DdsCubeMap.h"
#include "ui/visual/ShaderSources.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using brc::BlobRenderProgram;
using brc::DdsCubeMap;
using brc::SphereMesh;

TEST (SphereMesh, SegmentsAreClampedAndTheGridCoversTheSphere)
{
    const std::tuple<int, int, int> cases[] = { { 1, 2, 3 }, { 2, 2, 3 }, { 260, 260, 347 }, { 1000, 512, 683 } };

    for (const auto& [segments, height, width] : cases)
    {
        SphereMesh mesh;
        mesh.generate (segments, 1.0f);
        EXPECT_EQ (mesh.heightSegments, height) << segments;
        EXPECT_EQ (mesh.widthSegments, width) << segments;
        EXPECT_EQ (mesh.getNumVertices(), (height + 1) * (width + 1));
        // The pole rows have one triangle per quad, the others two.
        EXPECT_EQ (mesh.indices.size(), (size_t) (width * (2 * height - 2) * 3));
    }

    SphereMesh mesh;
    mesh.generate (8, 1.0f);
    const int n = mesh.getNumVertices();

    for (int i = 0; i < n; ++i)
    {
        const float* v = mesh.vertices.data() + i * SphereMesh::floatsPerVertex;
        ASSERT_NEAR (v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-5f);
        ASSERT_NEAR (v[3] * v[3] + v[4] * v[4] + v[5] * v[5], 1.0f, 1e-5f);
        ASSERT_NEAR (v[0], v[3], 1e-6f);
    }

    // Top pole first at the image centre; the bottom pole on the circle of radius 0.707.
    EXPECT_NEAR (mesh.vertices[1], 1.0f, 1e-6f);
    EXPECT_NEAR (mesh.uvs[0], 0.5f, 1e-6f);
    EXPECT_NEAR (mesh.uvs[1], 0.5f, 1e-6f);
    const size_t last = mesh.uvs.size() - 6;
    EXPECT_NEAR (std::hypot (mesh.uvs[last] - 0.5f, mesh.uvs[last + 1] - 0.5f), 0.70710677f, 1e-5f);
    EXPECT_NEAR (mesh.positions[mesh.positions.size() - 2], -1.0f, 1e-6f);

    for (auto index : mesh.indices)
        ASSERT_LT (index, (std::uint32_t) n);
}

//==============================================================================
std::vector<char> bytes (const char* data, int size) { return { data, data + size }; }

void put32 (std::vector<char>& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = (char) ((v >> (8 * i)) & 0xff);
}

TEST (DdsCubeMap, TheEmbeddedMapsReadAsHalfFloatCubesWithTheirLevels)
{
    const auto irradiance = DdsCubeMap::parse (BinaryData::PP_Irradiance_dds, (size_t) BinaryData::PP_Irradiance_ddsSize);
    ASSERT_TRUE (irradiance.has_value());
    EXPECT_EQ (irradiance->width, 128);
    EXPECT_EQ (irradiance->mipLevels, 1);
    EXPECT_EQ (irradiance->headerSize, 148u);
    EXPECT_EQ (irradiance->texelType, DdsCubeMap::TexelType::halfFloat);
    ASSERT_EQ (irradiance->images.size(), 6u);
    EXPECT_EQ (irradiance->images.back().offset + irradiance->images.back().size, (size_t) BinaryData::PP_Irradiance_ddsSize);

    const auto radiance = DdsCubeMap::parse (BinaryData::PP_Radiance_dds, (size_t) BinaryData::PP_Radiance_ddsSize);
    ASSERT_TRUE (radiance.has_value());
    ASSERT_EQ (radiance->images.size(), 30u);
    EXPECT_EQ (radiance->images[4].width, 8);
    EXPECT_EQ (radiance->images[5].face, 1);
    EXPECT_EQ (radiance->images[5].level, 0);
    EXPECT_EQ (radiance->images[5].offset, 148u + (size_t) (128 * 128 + 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8) * 8);
}

TEST (DdsCubeMap, ShortOrMislabelledDataIsRefused)
{
    const auto good = bytes (BinaryData::PP_Irradiance_dds, BinaryData::PP_Irradiance_ddsSize);

    auto shortByOne = good;
    shortByOne.pop_back();

    auto floats = good; // says 16-byte texels but holds 8-byte ones
    put32 (floats, 128, 2);

    auto unknownFormat = good;
    put32 (unknownFormat, 128, 71);

    auto noExtension = good;
    std::memcpy (noExtension.data() + 84, "DXT5", 4);

    auto notDds = good;
    notDds[0] = 'X';

    auto huge = good;
    put32 (huge, 16, 0x7fffffff);

    const std::pair<const char*, const std::vector<char>*> cases[] = { { "one byte short", &shortByOne }, { "float texels", &floats },
                                                                       { "unknown format", &unknownFormat }, { "no DX10 header", &noExtension },
                                                                       { "not DDS", &notDds }, { "huge width", &huge } };

    for (const auto& [name, data] : cases)
        EXPECT_FALSE (DdsCubeMap::parse (data->data(), data->size()).has_value()) << name;

    EXPECT_FALSE (DdsCubeMap::parse (good.data(), 100).has_value());

    // The same header with room for float texels reads as floats.
    auto roomy = floats;
    roomy.resize (148 + (size_t) 6 * 128 * 128 * 16);
    const auto map = DdsCubeMap::parse (roomy.data(), roomy.size());
    ASSERT_TRUE (map.has_value());
    EXPECT_EQ (map->texelType, DdsCubeMap::TexelType::fullFloat);
    EXPECT_EQ (map->images[1].offset, 148u + (size_t) 128 * 128 * 16);
}

//==============================================================================
TEST (BlobUniforms, RippleCountFollowsTheNoteWhenAsked)
{
    const std::tuple<float, bool, int, float> cases[] = {
        { 16.13f, false, 60, 16.13f }, { 16.13f, true, -1, 6.0f }, { 16.13f, true, 127, 11.5f }, { 16.13f, true, 0, 1.2f }, { 500.0f, false, -1, 200.0f }, { -3.0f, false, -1, 0.0f },
    };

    for (const auto& [waves, pitch, note, expected] : cases)
        EXPECT_NEAR (BlobRenderProgram::surfaceWaves (waves, pitch, note), expected, 1e-4f) << waves << " " << pitch << " " << note;
}

TEST (BlobUniforms, GradientValuesPickTheirImages)
{
    int size = -1;

    for (int value : { 1, 0, 18, -5 })
    {
        EXPECT_EQ (BlobRenderProgram::gradientImage (value, size), nullptr) << value;
        EXPECT_EQ (size, 0);
    }

    EXPECT_EQ (BlobRenderProgram::gradientImage (10, size), BinaryData::sunset_png);
    EXPECT_EQ (size, BinaryData::sunset_pngSize);
    EXPECT_EQ (BlobRenderProgram::gradientImage (2, size), BinaryData::black_and_white_1_png);
    EXPECT_EQ (BlobRenderProgram::gradientImage (17, size), BinaryData::yellow_gold_png);
}

TEST (BlobUniforms, TheCameraIsExpressedInModelSpace)
{
    using namespace brc::OpenGLUtil;
    const auto still = BlobRenderProgram::cameraInModelSpace (identityMatrix(), { 0, 0, 2 });
    EXPECT_EQ (still, (std::array<float, 3> { 0, 0, 2 }));

    // A yaw of +90 degrees turns the model, so the camera sits on the model's -x side.
    const auto turned = BlobRenderProgram::cameraInModelSpace (rotate (identityMatrix(), 1.5707964f, { 0, 1, 0 }), { 0, 0, 2 });
    EXPECT_NEAR (turned[0], -2.0f, 1e-5f);
    EXPECT_NEAR (turned[2], 0.0f, 1e-5f);
}

TEST (SphereMesh, TheSegmentCountFollowsThePixelsTheBlobIsDrawnAt)
{
    // (look's segments, viewport height, the mesh is what one sees, segments): the visible quads'
    // mean edge about 3.5 pixels, never more than the look asks for.
    const std::tuple<float, float, bool, int> cases[] = {
        { 260.0f, 602.0f, false, 153 },  // the macro page's stage at zoom 1
        { 260.0f, 301.0f, false, 77 },   // zoom 0.5
        { 260.0f, 1204.0f, false, 260 }, // zoom 2: the look's count
        { 64.0f, 602.0f, false, 64 },    { 260.0f, 4.0f, false, 2 },   { 260.0f, 0.0f, false, 260 },
        { 260.0f, -5.0f, false, 260 },   { 260.0f, 602.0f, true, 260 }, // wireframe or flat shading
        { 11.5f, 602.0f, false, 12 },
    };

    for (const auto& [look, height, shows, expected] : cases)
        EXPECT_EQ (BlobRenderProgram::segmentsFor (look, height, shows), expected) << look << " at " << height << " px, shows " << shows;
}

//==============================================================================
class BlobBinding : public orvelle::uitest::EngineSuite
{
protected:
    void bind()
    {
        program.setConfigTree (live);
        live.addListener (&program);
        program.bindConfig();
    }

    void TearDown() override { live.removeListener (&program); }

    juce::ValueTree live = brc::BlobConfig::createDefault();
    BlobRenderProgram program { engine() };
};

TEST_F (BlobBinding, CachedSettingsAndLightsFollowTheLiveLook)
{
    EXPECT_EQ (program.getSetting ("MATERIAL", "roughness"), 0.0f); // unbound: the default
    bind();

    EXPECT_FLOAT_EQ (program.getSetting ("MATERIAL", "roughness"), 0.1f);
    EXPECT_FLOAT_EQ (program.getSetting ("GEOMETRY", "segments"), 260.0f);
    EXPECT_EQ (program.getBackgroundColour(), juce::Colour (0xfffcc400));

    auto lights = program.getLightColours();
    ASSERT_EQ (lights.size(), 3u);
    EXPECT_EQ (lights[0], (std::array<float, 3> { 200.0f, 200.0f, 200.0f }));
    EXPECT_EQ (lights[1], (std::array<float, 3> { 0.0f, 0.0f, 0.0f }));

    auto lighting = live.getChildWithName ("LIGHTING");
    lighting.getChild (1).setProperty ("positionY", -4.0, nullptr);
    lighting.getChild (2).setProperty ("color", "ffff0000", nullptr);
    lighting.getChild (2).setProperty ("intensity", 0.5, nullptr);
    EXPECT_EQ (program.getLightPositions()[1], (std::array<float, 3> { 3.0f, -4.0f, 3.0f }));
    EXPECT_EQ (program.getLightColours()[2], (std::array<float, 3> { 50.0f, 0.0f, 0.0f }));

    // A light-like property elsewhere changes no light.
    live.getChildWithName ("MATERIAL").setProperty ("intensity", 9.0, nullptr);
    EXPECT_EQ (program.getLightColours()[0], (std::array<float, 3> { 200.0f, 200.0f, 200.0f }));

    // A look applied by copy reaches the cached values; a removed property reads as default.
    auto look = brc::BlobConfig::createDefault();
    look.getChildWithName ("MATERIAL").setProperty ("wireframe", true, nullptr);
    look.getChildWithName ("MATERIAL").removeProperty ("roughness", nullptr);
    brc::BlobConfig::applyLook (look, live);
    EXPECT_TRUE (program.isWireframe());
    EXPECT_EQ (program.getSetting ("MATERIAL", "roughness"), 0.0f);
}

TEST_F (BlobBinding, ANewSegmentCountRebuildsTheMeshOnTheMessageThread)
{
    bind();
    live.getChildWithName ("GEOMETRY").setProperty ("segments", 11.5, nullptr);
    EXPECT_EQ (program.getMesh().heightSegments, 3); // not yet: the rebuild is posted
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return program.getMesh().heightSegments == 12; }));
    EXPECT_EQ (program.getMesh().widthSegments, 16);
}

//==============================================================================
/** Draws after the blob in the same view: a quad in one colour. */
class AfterProgram : public brc::OpenGLUtil::RenderProgram
{
public:
    bool compileShaders (juce::OpenGLShaderProgram& p) override
    {
        return p.addVertexShader (brc::ShaderSources::quadVertex())
            && p.addFragmentShader ("#version 140\nout vec4 c;\nvoid main() { c = vec4 (0.0, 0.0, 1.0, 1.0); }\n");
    }

    void createResources() override {}
    void releaseResources() override {}
    void draw() override { juce::gl::glDrawArrays (juce::gl::GL_TRIANGLE_STRIP, 0, 4); }
};

class BlobRender : public BlobBinding
{
};

TEST_F (BlobRender, TheBlobSitsInTheMiddleOfItsBackground)
{
    live.getChildWithName ("MATERIAL").setProperty ("surfaceColor", "ff0000ff", nullptr);
    bind();
    program.connectToMasterOutput();

    orvelle::gltest::ReadbackView view;
    view.addProgram (&program);
    orvelle::gltest::GLWindow gl (320, 260);
    gl.addView (view, { 10, 10, 300, 240 });

    ORVELLE_START_GL_WINDOW (gl);

    ASSERT_TRUE (gl.renderFrames (view, 2));
    ASSERT_TRUE (program.isLinked()) << "the blob's shaders did not compile or link";

    const auto picture = view.getPicture();
    const juce::Colour background (0xfffcc400);

    for (auto p : { juce::Point<int> (1, 1), { 298, 1 }, { 1, 238 }, { 298, 238 } })
        EXPECT_TRUE (orvelle::uitest::isNear (picture.getPixelAt (p.x, p.y), background, 2)) << p.toString();

    // The sphere (radius about 1 seen from 2 with a 90 degree view) covers the centre.
    const auto centre = juce::Rectangle<int> (130, 100, 40, 40);
    EXPECT_EQ (orvelle::uitest::countNear (picture, centre, background, 10), 0);
    const auto ink = orvelle::uitest::inkBounds (picture, background, 10);
    EXPECT_TRUE (ink.contains (centre));
    EXPECT_LT (ink.getWidth(), 300);
    EXPECT_NEAR ((float) ink.getCentreX(), 150.0f, 12.0f);

    // As lines the blob leaves background between its edges, and a program drawn after it in
    // the same frame is filled again.
    live.getChildWithName ("MATERIAL").setProperty ("wireframe", true, nullptr);
    live.getChildWithName ("GEOMETRY").setProperty ("segments", 12.0, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return program.getMesh().heightSegments == 12; }));
    ASSERT_TRUE (gl.renderFrames (view, 2));
    const auto lines = view.getPicture();
    EXPECT_GT (orvelle::uitest::countNear (lines, centre, background, 10), 100);
    EXPECT_GT (orvelle::uitest::countNotNear (lines, centre, background, 10), 20);

}

/** How far two pictures of one size are apart: the mean over all pixels of the largest channel
    difference, and the share of pixels whose largest difference is beyond `far`. */
std::pair<double, double> pictureDifference (const juce::Image& a, const juce::Image& b, int far)
{
    double sum = 0.0;
    int beyond = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
            sum += d;
            beyond += d > far ? 1 : 0;
        }

    const double n = juce::jmax (1, a.getWidth() * a.getHeight());
    return { sum / n, beyond / n };
}

TEST_F (BlobRender, AMeshMatchedToItsPixelsLooksLikeTheLooksFullMesh)
{
    // The default look, rippling and pushed out by its noise at a fixed moment, seen at the
    // macro page's stage height at zoom 1 and at the largest zoom (2), narrower than the stage
    // (the blob sits in the middle; the width only adds background).
    bind();
    program.setAnimationTime (3.7);

    orvelle::gltest::ReadbackView view;
    view.addProgram (&program);
    orvelle::gltest::GLWindow gl (760, 1204);
    gl.addView (view, { 0, 0, 760, 600 });

    ORVELLE_START_GL_WINDOW (gl);

    for (const int height : { 600, 1202 })
    {
        view.setBounds (0, 0, 760, height);
        program.setMeshFollowsViewport (false);
        ASSERT_TRUE (gl.renderFrames (view, 2));
        ASSERT_EQ (program.getMesh().heightSegments, 260);
        const auto full = view.getPicture();

        program.setMeshFollowsViewport (true);
        ASSERT_TRUE (gl.renderFrames (view, 2));
        const int matched = program.getMesh().heightSegments;
        EXPECT_EQ (matched, BlobRenderProgram::segmentsFor (260.0f, (float) height + 2.0f, false)) << height;
        const auto lean = view.getPicture();

        ASSERT_EQ (full.getBounds(), lean.getBounds());
        ASSERT_EQ (full.getHeight(), height);
        const auto [mean, share] = pictureDifference (full, lean, 24);
        EXPECT_LT (mean, 0.5) << height << " px, " << matched << " segments";
        EXPECT_LT (share, 0.002) << height << " px, " << matched << " segments";
    }

}

TEST_F (BlobRender, OnASoftwareRendererTheBlobDrawnAtHalfSizeLooksLikeTheFullPicture)
{
    // The default look at a fixed moment at the macro page's stage height at zoom 1. A real GPU
    // draws at full size; a software renderer draws half the size in each direction and scales
    // the picture up. Each path is forced here (the tests run on Mesa's software renderer).
    bind();
    program.setAnimationTime (3.7);

    orvelle::gltest::ReadbackView view;
    view.addProgram (&program);
    view.setReducedScaleOnSoftwareRenderer (0.5f);
    // (software renderer, the view's height in pixels, the share drawn): half the size, but
    // never less than 300 pixels high, and nearly the full size is the full size; a GPU draws
    // everything at full size.
    const std::tuple<bool, int, float> shares[] = {
        { false, 602, 1.0f }, { false, 1204, 1.0f }, { true, 602, 0.5f },  { true, 1204, 0.5f }, { true, 301, 1.0f },
        { true, 320, 1.0f },  { true, 482, 300.0f / 482.0f }, { true, 0, 0.5f }, { true, 100, 1.0f },
    };

    for (const auto& [software, height, share] : shares)
        EXPECT_FLOAT_EQ (view.pictureScaleFor (software, height), share) << software << ", " << height << " px";

    orvelle::gltest::GLWindow gl (760, 640);
    gl.addView (view, { 0, 20, 760, 600 });

    ORVELLE_START_GL_WINDOW (gl);

    view.forceReducedPicture (false);
    ASSERT_TRUE (gl.renderFrames (view, 2));
    const auto full = view.getPicture();
    const int fullSegments = program.getMesh().heightSegments;
    EXPECT_EQ (fullSegments, BlobRenderProgram::segmentsFor (260.0f, 602.0f, false));

    view.forceReducedPicture (true);
    ASSERT_TRUE (gl.renderFrames (view, 2));
    const auto half = view.getPicture();
    // Its mesh follows the size it is drawn at.
    EXPECT_EQ (program.getMesh().heightSegments, BlobRenderProgram::segmentsFor (260.0f, 301.0f, false));

    // Back at full size the picture is the full one again, pixel for pixel.
    view.forceReducedPicture (false);
    ASSERT_TRUE (gl.renderFrames (view, 2));
    const auto again = view.getPicture();

    ASSERT_EQ (full.getBounds(), half.getBounds());
    ASSERT_EQ (full.getBounds(), again.getBounds());
    EXPECT_EQ (pictureDifference (full, again, 0), std::make_pair (0.0, 0.0));

    // Close (measured 0.73 and 0.6 %): the mean difference under 1.5 of 255, under 1.2 % of the
    // pixels more than 24 apart (the silhouette's and the ripples' edges, softened), and the
    // blob where it was, within 3 pixels at each edge.
    const auto [mean, share] = pictureDifference (full, half, 24);
    EXPECT_GT (mean, 0.0) << "the reduced picture was not drawn";
    EXPECT_LT (mean, 1.5);
    EXPECT_LT (share, 0.012);
    const auto background = full.getPixelAt (0, 0);
    const auto fullInk = orvelle::uitest::inkBounds (full, background, 10), halfInk = orvelle::uitest::inkBounds (half, background, 10);
    EXPECT_NEAR (halfInk.getX(), fullInk.getX(), 3);
    EXPECT_NEAR (halfInk.getY(), fullInk.getY(), 3);
    EXPECT_NEAR (halfInk.getRight(), fullInk.getRight(), 3);
    EXPECT_NEAR (halfInk.getBottom(), fullInk.getBottom(), 3);

}

TEST_F (BlobRender, AWireframeBlobLeavesLaterProgramsFilled)
{
    live.getChildWithName ("MATERIAL").setProperty ("wireframe", true, nullptr);
    bind();
    AfterProgram after;

    orvelle::gltest::ReadbackView view;
    view.addProgram (&program);
    view.addProgram (&after);
    orvelle::gltest::GLWindow gl (200, 160);
    gl.addView (view, { 0, 0, 200, 160 });

    ORVELLE_START_GL_WINDOW (gl);

    ASSERT_TRUE (gl.renderFrames (view, 2));
    const auto picture = view.getPicture();
    EXPECT_EQ (orvelle::uitest::countNotNear (picture, picture.getBounds(), juce::Colour (0xff0000ff), 2), 0);
}
} // namespace
