/*
 * Ties a shader program's life to that of its GL context: creation links it and looks up the
 * registered handles, closing undoes both in reverse. The shader pointer doubles as the linked
 * state.
 */
#include "ui/visual/RenderProgram.h"

namespace brc::OpenGLUtil
{
RenderProgram::RenderProgram() = default;

RenderProgram::~RenderProgram()
{
    // The contexts a program was linked in have closed by now (openGLContextClosing dropped the
    // shader); the handles hold no GL object of their own.
    releaseHandles();
}

void RenderProgram::setViewport (juce::Rectangle<float>) {}

void RenderProgram::releaseHandles() noexcept
{
    for (auto* handle : uniforms)
        handle->uniform.reset();

    for (auto* handle : attributes)
        handle->attribute.reset();
}

void RenderProgram::newOpenGLContextCreated()
{
    using namespace juce::gl;

    if (context == nullptr)
        return;

    auto newShader = std::make_unique<juce::OpenGLShaderProgram> (*context);

    // The new shader stays local until it has linked, so a failure changes no member and
    // createResources is not reached.
    if (! compileShaders (*newShader) || ! newShader->link())
        return;

    releaseHandles();
    shader = std::move (newShader);
    const auto id = shader->getProgramID();

    // A uniform the linker dropped as unused has location -1; its handle stays null, so draw code
    // must test it before setting a value.
    for (auto* handle : uniforms)
        if (glGetUniformLocation (id, handle->name.toRawUTF8()) >= 0)
            handle->uniform = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*shader, handle->name.toRawUTF8());

    for (auto* handle : attributes)
        if (glGetAttribLocation (id, handle->name.toRawUTF8()) >= 0)
            handle->attribute = std::make_unique<juce::OpenGLShaderProgram::Attribute> (*shader, handle->name.toRawUTF8());

    createResources();
}

void RenderProgram::renderOpenGL()
{
    const std::lock_guard<std::mutex> lock (programLock);
    draw();
}

void RenderProgram::openGLContextClosing()
{
    // Resources go first, while the shader and handles still exist for the subclass to use.
    releaseResources();
    releaseHandles();
    shader.reset();
}
} // namespace brc::OpenGLUtil
