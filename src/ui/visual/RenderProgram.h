#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace brc::OpenGLUtil
{
class RenderView;

/** A uniform of a program by name; null until a link found an active uniform of that name. */
struct UniformHandle
{
    explicit UniformHandle (juce::String uniformName) : name (std::move (uniformName)) {}

    juce::String name;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> uniform;

    juce::OpenGLShaderProgram::Uniform* get() const noexcept { return uniform.get(); }
};

/** A vertex attribute by name; same rule as UniformHandle. */
struct AttributeHandle
{
    explicit AttributeHandle (juce::String attributeName) : name (std::move (attributeName)) {}

    juce::String name;
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> attribute;
};

/**
    One shader program with its uniforms and GL objects, drawn inside a RenderView. Programs are
    owned outside the editor (the engine's visualiser programs) and are linked again in every new
    context. A failed compile or link leaves the program unlinked, and the view skips it.

    Threads: construction, handle registration and setContext on the message thread; the
    renderer callbacks, setViewport and draw on the GL thread; draw runs with programLock held,
    and subclasses guard values they share with other threads with the same lock or atomics.
*/
class RenderProgram : public juce::OpenGLRenderer
{
public:
    RenderProgram();
    ~RenderProgram() override;

    /** Compiles and links a new shader for the context; on success resolves the handles and
        calls createResources. GL thread. */
    void newOpenGLContextCreated() override;

    /** draw() under programLock. GL thread, shader in use. */
    void renderOpenGL() override;

    /** releaseResources, then drops the handles and the shader. GL thread. */
    void openGLContextClosing() override;

    /** Adds the sources to the shader (binding attribute locations where needed); true when
        both compiled. GL thread. */
    virtual bool compileShaders (juce::OpenGLShaderProgram& program) = 0;

    /** Makes buffers and textures after a successful link. GL thread. */
    virtual void createResources() = 0;

    /** Deletes them when the context closes. GL thread. */
    virtual void releaseResources() = 0;

    /** The GL calls of one frame. GL thread, programLock held. */
    virtual void draw() = 0;

    /** The view's GL viewport in pixels, whenever it changed. GL thread. */
    virtual void setViewport (juce::Rectangle<float> glViewport);

    /** The linked shader, or null. GL thread. */
    juce::OpenGLShaderProgram* getShader() const noexcept { return shader.get(); }
    bool isLinked() const noexcept { return shader != nullptr; }

    void setContext (juce::OpenGLContext* newContext) noexcept { context = newContext; }
    juce::OpenGLContext* getContext() const noexcept { return context; }

    void setView (RenderView* newView) noexcept { view = newView; }
    RenderView* getView() const noexcept { return view; }

    /** The lock held while drawing; the engine takes it while it prepares the program. */
    std::mutex& getProgramLock() noexcept { return programLock; }

protected:
    /** Subclass constructors register the handles they own as members. Message thread. */
    void registerUniform (UniformHandle& handle) { uniforms.push_back (&handle); }
    void registerAttribute (AttributeHandle& handle) { attributes.push_back (&handle); }

    juce::OpenGLContext* context = nullptr;
    std::mutex programLock;

private:
    void releaseHandles() noexcept;

    RenderView* view = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::vector<UniformHandle*> uniforms;
    std::vector<AttributeHandle*> attributes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderProgram)
};
} // namespace brc::OpenGLUtil
