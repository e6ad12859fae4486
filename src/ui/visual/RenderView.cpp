/*
 * Draws a list of shader programs into the part of a shared GL surface that this component covers.
 * Component callbacks measure that area and store it behind locks, raising viewportChanged;
 * renderOpenGL picks it up on the GL thread and passes it to the programs. To save work, a
 * finished picture can be kept and copied back by drawKeptPicture, or drawn small between
 * beginReducedPicture and endReducedPicture and stretched. Both rely on offscreen images that
 * belong to one GL context and are dropped with it.
 */
#include "ui/visual/RenderView.h"

#include "ui/visual/ContextManager.h"

#include <algorithm>
#include <cmath>

namespace brc::OpenGLUtil
{
RenderView::RenderView()
{
    setOpaque (true);
}

RenderView::~RenderView()
{
    // The parents hold this view as a listener and may outlive it, so it must be taken off them
    // here.
    forgetParents();

    for (auto* program : programs)
        if (program->getView() == this)
            program->setView (nullptr);
}

// Null and duplicates are ignored, so a program is drawn once per frame. Nothing is linked here:
// renderOpenGL skips the program until newOpenGLContextCreated has given it a shader.
void RenderView::addProgram (RenderProgram* program)
{
    if (program == nullptr || std::find (programs.begin(), programs.end(), program) != programs.end())
        return;

    program->setView (this);
    programs.push_back (program);
}

void RenderView::removeProgram (RenderProgram* program)
{
    const auto it = std::find (programs.begin(), programs.end(), program);

    if (it == programs.end())
        return;

    programs.erase (it);
    program->setView (nullptr);
}

juce::Rectangle<float> RenderView::getComponentViewport() const
{
    const std::lock_guard<std::mutex> lock (boundsLock);
    return componentViewport;
}

juce::Rectangle<float> RenderView::getGLViewport() const
{
    const std::lock_guard<std::mutex> lock (viewportLock);
    return glViewport;
}

// Returns true only when the stored rectangle changed; without a manager or attached component the
// old one stays.
bool RenderView::measureComponentViewport()
{
    auto* owner = getManager();
    auto* attached = owner != nullptr ? owner->getAttachedComponent() : nullptr;

    if (attached == nullptr)
        return false;

    double s = 1.0;

    if (attached->isTransformed())
    {
        const auto t = attached->getTransform();
        // The square root of the determinant is the transform's mean scale, whatever its rotation:
        // a plain scaling by 2 gives sqrt (2 * 2 - 0) = 2.
        s = std::sqrt (std::abs ((double) t.mat00 * t.mat11 - (double) t.mat01 * t.mat10));
    }

    const auto area = attached->getLocalArea (this, getLocalBounds());
    const double h = attached->getHeight();
    // GL counts y from the bottom, so the rectangle is flipped, then grown by one unit below and
    // above. With s = 1, a 100 x 50 view at (10, 20) in a component 400 high gives y = 400 - 50 -
    // 20 - 1 = 329 and height 52.
    const juce::Rectangle<float> measured { (float) (area.getX() * s), (float) ((h - area.getHeight() - area.getY()) * s - 1.0),
                                            (float) std::max (getWidth() * s, 0.0), (float) std::max (getHeight() * s + 2.0, 0.0) };
    {
        const std::lock_guard<std::mutex> lock (boundsLock);

        if (measured == componentViewport)
            return false;

        componentViewport = measured;
    }

    // Must stay outside the locked block: updateGLViewport takes boundsLock again through
    // getComponentViewport, and a std::mutex locked twice by one thread can deadlock.
    updateGLViewport();
    return true;
}

void RenderView::resized()
{
    // The result is ignored on purpose of order: viewResized runs on every resize, here after the
    // new viewport is stored, while updateComponentViewport calls it only for a changed rectangle.
    measureComponentViewport();
    viewResized();
}

void RenderView::updateComponentViewport()
{
    if (measureComponentViewport())
        viewResized();
}

void RenderView::moved()
{
    updateComponentViewport();
}

void RenderView::parentHierarchyChanged()
{
    watchParents();
    updateComponentViewport();
}

// Listens to the whole chain of parents, because moving a distant one shifts this view on the
// surface without calling its own moved(). The old chain is dropped first, so no parent is left
// watched after a move to another hierarchy.
void RenderView::watchParents()
{
    forgetParents();

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        p->addComponentListener (this);
        watchedParents.emplace_back (p);
    }
}

void RenderView::forgetParents()
{
    for (auto& p : watchedParents)
        if (p != nullptr)
            p->removeComponentListener (this);

    watchedParents.clear();
}

void RenderView::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Also sent (as neither moved nor resized) when a parent's transform changes.
    updateComponentViewport();
}

// The entry is nulled rather than erased; forgetParents skips nulls and so never touches the
// deleted parent.
void RenderView::componentBeingDeleted (juce::Component& component)
{
    for (auto& p : watchedParents)
        if (p.getComponent() == &component)
            p = nullptr;
}

void RenderView::requestFrame()
{
    if (auto* owner = getManager())
        owner->requestFrame();
}

// Asks for a frame only if none was rendered since the previous call. With 10 frames counted last
// time, a count of 10 now requests one, while 12 requests none and is remembered for the next
// call.
void RenderView::requestFrameUnlessOneWasRendered()
{
    auto* owner = getManager();

    if (owner == nullptr)
        return;

    const auto frames = owner->getNumFramesRendered();

    if (frames == framesAtLastRequest)
        owner->requestFrame();

    framesAtLastRequest = frames;
}

void RenderView::requestFrameForNewPicture()
{
    // Marked before the request, so that the requested frame cannot run ahead of the mark and show
    // the old picture.
    markPictureChanged();
    requestFrame();
}

bool RenderView::hasLinkedProgram() const noexcept
{
    return std::any_of (programs.begin(), programs.end(), [] (auto* p) { return p->getShader() != nullptr; });
}

namespace
{
/** Copies a rectangle between two frame buffers, pixel for pixel; the scissor test is off
    meanwhile (it would clip the copy's target), the bindings are put back afterwards. */
void copyPixels (GLuint from, juce::Rectangle<int> source, GLuint to, juce::Rectangle<int> target)
{
    using namespace juce::gl;
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv (GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    const bool scissor = glIsEnabled (GL_SCISSOR_TEST) == GL_TRUE;
    glDisable (GL_SCISSOR_TEST);

    glBindFramebuffer (GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer (source.getX(), source.getY(), source.getRight(), source.getBottom(), target.getX(), target.getY(),
                       target.getRight(), target.getBottom(), GL_COLOR_BUFFER_BIT, GL_NEAREST);

    glBindFramebuffer (GL_READ_FRAMEBUFFER, (GLuint) previousRead);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, (GLuint) previousDraw);

    if (scissor)
        glEnable (GL_SCISSOR_TEST);
}

// The surface being drawn to need not be framebuffer 0, so the current binding is queried.
GLuint currentDrawFrameBuffer()
{
    GLint current = 0;
    juce::gl::glGetIntegerv (juce::gl::GL_DRAW_FRAMEBUFFER_BINDING, &current);
    return (GLuint) current;
}
} // namespace

// Returns true when the kept copy was put on screen; on false the caller has to draw the programs.
// viewportChanged is only read here, since renderOpenGL clears it when it hands the viewport on.
bool RenderView::drawKeptPicture (juce::Rectangle<int> area)
{
    // Taken before the drawing: a change marked while the programs draw is drawn next time.
    const bool changed = pictureChanged.exchange (false);

    if (changed || viewportChanged.load() || ! kept.valid || kept.width != area.getWidth() || kept.height != area.getHeight())
    {
        // Drawn again with nothing new in it (a moving view that kept no copy, in a frame that a
        // repaint elsewhere caused): frames come between its pictures, so it keeps copies for a
        // while, although it moves.
        if (! changed && ! viewportChanged.load() && keepsPicture.load())
            newPicturesSinceRedraw = 0;

        return false;
    }

    copyPixels (kept.frameBuffer, { 0, 0, kept.width, kept.height }, currentDrawFrameBuffer(), area);
    return true;
}

void RenderView::keepDrawnPicture (juce::Rectangle<int> area)
{
    // After drawKeptPicture resets the counter, the next picturesKeptAfterRedraw pictures are
    // copied even if shouldKeepPicture() says no; then the counter rests at its limit.
    const bool framesBetweenPictures = keepsPicture.load() && newPicturesSinceRedraw < picturesKeptAfterRedraw;

    if (newPicturesSinceRedraw < picturesKeptAfterRedraw)
        ++newPicturesSinceRedraw;

    // ensureSize comes last, so no image is allocated for a picture that will not be kept.
    // Clearing valid prevents an older picture from being shown again.
    if (! (shouldKeepPicture() || framesBetweenPictures) || ! kept.ensureSize (area.getWidth(), area.getHeight(), false, false))
    {
        kept.valid = false;
        return;
    }

    copyPixels (currentDrawFrameBuffer(), area, kept.frameBuffer, { 0, 0, kept.width, kept.height });
    kept.valid = true;
}

void RenderView::setReducedScaleOnSoftwareRenderer (float share) noexcept
{
    softwareScale.store (juce::jlimit (0.25f, 1.0f, share));
}

void RenderView::forceReducedPicture (std::optional<bool> shouldReduce) noexcept
{
    // Packs the optional into one atomic int: -1 leaves the choice to the renderer type, 0 forces
    // full size, 1 forces a reduction.
    forcedReduction.store (shouldReduce.has_value() ? (*shouldReduce ? 1 : 0) : -1);
    markPictureChanged();
}

float RenderView::pictureScaleFor (bool softwareRenderer, int pixelHeight) const noexcept
{
    float share = softwareScale.load();

    switch (forcedReduction.load())
    {
        case 0: return 1.0f;
        // A forced reduction has to be visible even when no share below 1 was set, hence the
        // fallback to half size.
        case 1: share = share < 1.0f ? share : 0.5f; break;
        default:
            if (! softwareRenderer)
                return 1.0f;
            break;
    }

    if (pixelHeight > 0)
        share = juce::jlimit (share, 1.0f, (float) minimumReducedHeight / (float) pixelHeight);

    // Nearly the full size saves too little to be worth the extra image and its copy.
    return share > 0.9f ? 1.0f : share;
}

bool RenderView::OffscreenImage::ensureSize (int w, int h, bool withDepth, bool linearFilter)
{
    using namespace juce::gl;

    // Only the size is compared, so an image must be requested with the same depth and filter
    // flags each time; kept and reduced each do so.
    if (frameBuffer != 0 && width == w && height == h)
        return true;

    release();

    GLint previousTexture = 0, boundFrameBuffer = 0, previousRenderBuffer = 0;
    glGetIntegerv (GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &boundFrameBuffer);
    glGetIntegerv (GL_RENDERBUFFER_BINDING, &previousRenderBuffer);

    const auto filter = linearFilter ? GL_LINEAR : GL_NEAREST;
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture (GL_TEXTURE_2D, (GLuint) previousTexture);

    if (withDepth)
    {
        glGenRenderbuffers (1, &depth);
        glBindRenderbuffer (GL_RENDERBUFFER, depth);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindRenderbuffer (GL_RENDERBUFFER, (GLuint) previousRenderBuffer);
    }

    glGenFramebuffers (1, &frameBuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (withDepth)
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) boundFrameBuffer);

    if (! complete)
    {
        // Frees the partly built objects and zeroes the names, so the next call tries again from
        // the start.
        release();
        return false;
    }

    width = w;
    height = h;
    return true;
}

// Needs the owning context to be current. The zeroed names make a second call harmless; the valid
// flag of a kept picture is left to the caller.
void RenderView::OffscreenImage::release()
{
    using namespace juce::gl;

    if (frameBuffer != 0)
        glDeleteFramebuffers (1, &frameBuffer);

    if (depth != 0)
        glDeleteRenderbuffers (1, &depth);

    if (texture != 0)
        glDeleteTextures (1, &texture);

    frameBuffer = texture = depth = 0;
    width = height = 0;
}

bool RenderView::beginReducedPicture (juce::Rectangle<int> area, float scale)
{
    using namespace juce::gl;

    // Rounded up and at least 1, so a thin area still has pixels: 301 x 101 at 0.5 becomes 151 x
    // 51.
    const int w = juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale));
    const int h = juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale));

    if (area.isEmpty() || ! reduced.ensureSize (w, h, true, true))
        return false;

    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &reduced.previousFrameBuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, reduced.frameBuffer);
    juce::gl::glViewport (0, 0, w, h);
    glScissor (0, 0, w, h);
    // While this is set, renderOpenGL gives the programs the small image's size instead of the
    // view's. endReducedPicture must follow a true return to clear it and restore the framebuffer.
    reducedViewport = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
    return true;
}

void RenderView::endReducedPicture (juce::Rectangle<int> area)
{
    using namespace juce::gl;

    const auto target = (GLuint) reduced.previousFrameBuffer;
    glBindFramebuffer (GL_READ_FRAMEBUFFER, reduced.frameBuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, target);
    juce::gl::glViewport (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    // Set before the blit, which the scissor clips: the small image's rectangle would cut off the
    // stretched picture.
    glScissor (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    glBlitFramebuffer (0, 0, reduced.width, reduced.height, area.getX(), area.getY(), area.getRight(), area.getBottom(), GL_COLOR_BUFFER_BIT,
                       GL_LINEAR);
    glBindFramebuffer (GL_FRAMEBUFFER, target);
    reducedViewport.reset();
}

void RenderView::updateGLViewport()
{
    // Fetched before viewportLock is taken, so the two locks are never nested here. At a render
    // scale of 1.5, a width of 100 becomes 150 pixels.
    const auto area = getComponentViewport();

    if (auto* owner = getManager())
    {
        const double scale = owner->getLastRenderScale();
        const std::lock_guard<std::mutex> lock (viewportLock);
        glViewport = { (float) (area.getX() * scale), (float) (area.getY() * scale),
                       (float) (area.getWidth() * scale), (float) (area.getHeight() * scale) };
    }

    viewportChanged.store (true);
}

void RenderView::visibilityChanged()
{
    visible.store (isVisible());
}

void RenderView::newOpenGLContextCreated()
{
    // The objects of a closed context are gone with it.
    kept = {};
    // Overwritten instead of released, because deleting the old names could hit unrelated objects
    // in the new context.
    reduced = {};

    for (auto* program : programs)
        program->newOpenGLContextCreated();

    // Freshly linked programs hold no uniform values yet: they get the viewport again.
    viewportChanged.store (true);
}

void RenderView::renderOpenGL()
{
    bool expected = true;
    const auto viewport = reducedViewport.value_or (getGLViewport());
    // Takes and clears the flag in one atomic step. Comparing with programViewport also catches a
    // switch between reduced and full size, and a viewport stored between the read above and this
    // clearing.
    const bool changed = viewportChanged.compare_exchange_strong (expected, false) || viewport != programViewport;
    programViewport = viewport;

    ++picturesDrawn;
    preRender();

    for (auto* program : programs)
    {
        auto* shader = program->getShader();

        if (shader == nullptr)
            continue;

        // Must precede setViewport and the drawing, since GL sets uniforms on the program in use.
        shader->use();

        if (changed)
            program->setViewport (viewport);

        program->renderOpenGL();
    }

    postRender();
}

void RenderView::openGLContextClosing()
{
    // The context still exists here, so the images are deleted properly; valid is cleared by hand
    // because release() does not touch it.
    kept.release();
    kept.valid = false;
    reduced.release();

    for (auto* program : programs)
        program->openGLContextClosing();
}
} // namespace brc::OpenGLUtil
