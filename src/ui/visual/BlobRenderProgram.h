#pragma once

#include "core/CachedValues.h"
#include "ui/visual/Matrix4.h"
#include "ui/visual/RenderProgram.h"
#include "ui/visual/SphereMesh.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace brc
{
class AudioModule;
class Engine;

/**
    The blob: a sphere pushed in and out by two layers of animated noise, swelling with the
    master output's level, lit by up to three point lights and two environment cube maps,
    optionally tinted by a gradient image. The engine owns the one instance; the blob view binds
    it to its live look (bindConfig) and writes the camera rotation.

    Every setting the shaders use is a cached value that the message thread keeps current
    (through the look's listeners) and the GL thread reads without waiting; the lights are
    copied under their lock, the rotation and the mesh under theirs. No lock is taken inside
    another.

    Threads: construction, bindConfig, connectToMasterOutput, the tree callbacks and the mesh
    rebuild on the message thread; createResources, draw and releaseResources on the GL thread.
*/
class BlobRenderProgram : public OpenGLUtil::RenderProgram,
                          public juce::ValueTree::Listener,
                          private juce::AsyncUpdater
{
public:
    explicit BlobRenderProgram (Engine& engine);
    ~BlobRenderProgram() override;

    /** Takes the master output module as the source of the audio level and asks for the mesh
        and gradient to be uploaded again. Message thread. */
    void connectToMasterOutput();

    /** The look tree the cached values follow; then bindConfig. Message thread. */
    void setConfigTree (const juce::ValueTree& tree) { configTree = tree; }
    const juce::ValueTree& getConfigTree() const noexcept { return configTree; }

    /** Binds every cached setting to its section's property (by type) and reads the lights.
        Message thread. */
    void bindConfig();

    /** The time the noise is animated with, in seconds: a clock the blob view runs only while
        the blob moves (0 until then), so a resting blob keeps its shape and takes up its motion
        where it left it. Any thread. */
    void setAnimationTime (double seconds) noexcept { animationTime.store (seconds); }
    double getAnimationTime() const noexcept { return animationTime.load(); }

    /** The master output's level now (the larger RMS meter of the output module), 0 before
        connectToMasterOutput. Any thread. */
    float getOutputLevel() const;

    /** The camera rotation (written by the blob view). Any thread; takes the rotation lock. */
    void setRotation (const OpenGLUtil::Matrix4& newRotation);
    OpenGLUtil::Matrix4 getRotation() const;

    bool compileShaders (juce::OpenGLShaderProgram& program) override;
    void createResources() override;
    void releaseResources() override;
    void draw() override;
    void setViewport (juce::Rectangle<float> glViewport) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    /** The ripple count the shader gets: numberOfWaves, or with pitch control 6 before any note
        and note x 10.3 / 127 + 1.2 after, clamped to 0..200. Any thread. */
    static float surfaceWaves (float numberOfWaves, bool pitchControls, int currentNote) noexcept;

    /** The sphere's segment count for a look's "segments" drawn in a viewport of the given
        height in pixels: as many as give the visible quads a mean edge of about
        pixelsPerSegment pixels (the sphere is seen from twice its radius with a 90 degree
        view, so it covers about 0.58 of the height and a quarter of it faces the camera), never
        more than the look asks for. An unknown height (0 or less), a wireframe or a flat-shaded
        look, whose mesh is what one sees, keep the look's count. */
    static int segmentsFor (float lookSegments, float viewportHeight, bool meshShows) noexcept;

    static constexpr float pixelsPerSegment = 3.5f;

    /** Whether the mesh follows the viewport's size (segmentsFor; the default) or always has
        the look's segment count (the picture the look describes, for comparisons). Message
        thread. */
    void setMeshFollowsViewport (bool shouldFollow);

    /** The gradient image of a surfaceGradient value (2..17), or null with its size 0. */
    static const char* gradientImage (int surfaceGradient, int& size) noexcept;

    /** The camera in model space: for each of the rotation's first three columns c,
        dot (c.xyz, camera) + c.w. Any thread. */
    static std::array<float, 3> cameraInModelSpace (const OpenGLUtil::Matrix4& rotation, std::array<float, 3> camera) noexcept;

    /** The lights as the shader gets them (colour x intensity x 100, position). Any thread. */
    std::vector<std::array<float, 3>> getLightColours() const;
    std::vector<std::array<float, 3>> getLightPositions() const;

    /** The mesh (for checks). Message thread. */
    SphereMesh getMesh() const;

    /** Cached settings, readable from any thread. */
    float getSetting (const juce::String& section, const juce::String& property) const;
    bool isWireframe() const { return wireframe.get(); }
    juce::Colour getBackgroundColour() const { return backgroundColor.get(); }
    juce::Colour getSurfaceColour() const { return surfaceColor.get(); }

private:
    void handleAsyncUpdate() override;
    void readLight (int index);
    void uploadMesh();
    /** Builds the mesh for the look's segments and the viewport's height; returns whether
        it changed. Takes the mesh lock; allocates. */
    bool rebuildMesh();
    bool loadGradient (int surfaceGradient);
    void loadCubeMap (unsigned int texture, const char* data, int size);

    using Float = CachedValueReadOnly<AtomicWrapper<float>>;
    using Int = CachedValueReadOnly<AtomicWrapper<int>>;
    using Bool = CachedValueReadOnly<AtomicWrapper<bool>>;
    using Colour = CachedValueReadOnly<MutexWrapper<juce::Colour>>;

    OpenGLUtil::Matrix4 rotation = OpenGLUtil::identityMatrix();
    mutable std::mutex rotationLock;
    juce::ValueTree configTree;

    Float ambientLighting, lightMap;
    Colour backgroundColor;
    Bool skybox;
    Colour surfaceColor;
    Int surfaceGradient;
    Float transparency, roughness, metallic, clearcoat, clearcoatRoughness;
    Bool flatShading, wireframe;
    Float macroDistort, macroDistortAudioInfluence, macroFrequency, macroSpeed, macroPoleAmount;
    Float surfaceDistort, surfaceDistortAudioInfluence, surfaceFrequency, numberOfWaves;
    Bool pitchControlsNumberOfWaves;
    Float surfaceSpeed, surfacePoleAmount;
    Float segments;
    Bool fixNormals;

    std::atomic<bool> gradientChanged { true };
    juce::ValueTree lightingTree;
    std::vector<std::array<float, 3>> lightColours, lightPositions;
    mutable std::mutex lightsLock;
    float aspect = 1.0f;
    std::array<float, 3> cameraPosition { 0.0f, 0.0f, 2.0f };

    OpenGLUtil::UniformHandle projectionMatrixU { "projectionMatrix" }, viewMatrixU { "viewMatrix" }, cameraPositionU { "cameraPosition" },
        ambientLightStrengthU { "ambientLightStrength" }, envMapStrengthU { "envMapStrength" }, macroDistortU { "macroDistort" },
        macroDistortAudioInfluenceU { "macroDistortAudioInfluence" }, macroFrequencyU { "macroFrequency" }, macroPoleAmountU { "macroPoleAmount" },
        macroTimeSecondsU { "macroTimeSeconds" }, surfaceDistortU { "surfaceDistort" }, surfaceDistortAudioInfluenceU { "surfaceDistortAudioInfluence" },
        surfaceFrequencyU { "surfaceFrequency" }, surfaceNumWavesU { "surfaceNumWaves" }, surfacePoleAmountU { "surfacePoleAmount" },
        surfaceTimeSecondsU { "surfaceTimeSeconds" }, blobColorU { "blobColor" }, transparencyU { "transparency" },
        useGradientTextureU { "useGradientTexture" }, gradientTextureU { "gradientTexture" }, metallicU { "metallic" }, roughnessU { "roughness" },
        fixNormalsU { "fixNormals" }, envIrradianceMapU { "envIrradianceMap" }, envRadiancePrefilterMapU { "envRadiancePrefilterMap" },
        lightPositionsU { "lightPositions" }, lightColorsU { "lightColors" }, audioMaxMagnitudeU { "audioMaxMagnitude" };

    struct Texture
    {
        unsigned int id = 0;
        int width = 0, height = 0;
        juce::OpenGLContext* owner = nullptr;
    } gradient;

    std::atomic<bool> meshChanged { false };
    std::atomic<float> viewportHeight { 0.0f };
    std::atomic<bool> meshFollowsViewport { true };
    unsigned int vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, radianceMap = 0, irradianceMap = 0;
    mutable std::mutex meshLock;
    SphereMesh mesh;

    Engine& engine;
    std::atomic<AudioModule*> audioSource { nullptr };
    std::atomic<double> animationTime { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobRenderProgram)
};
} // namespace brc
