/*
 * Turns meter readings into a 0..1 level, runs the tick while the picture is on screen and picks
 * the animation class for an effect type. Subclasses extend advanceAnimation: the base refreshes
 * the level, and they can shape it before handing their frame's inputs to repaintIfChanged.
 * Visibility and parent changes, the component's own and those a nested listener reports from its
 * ancestors, end in updateTicking, which starts or stops the timer.
 */
#include "ui/visual/FXAnimation.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "dsp/sources/Crossfader.h"
#include "dsp/sources/OutModule.h"
#include "ui/visual/DelayAnimation.h"
#include "ui/visual/EffectIconAnimations.h"
#include "ui/visual/GrainsAnimation.h"
#include "ui/visual/ParticleAnimations.h"
#include "ui/visual/ShapeAnimations.h"
#include "ui/visual/TapeAnimation.h"
#include "ui/visual/WaveformAnimations.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace brc
{
/** Tells the animation when one of its parents is shown or hidden, or the parents change. */
struct FXAnimation::Watcher : juce::ComponentListener
{
    explicit Watcher (FXAnimation& a) : owner (a) { attach(); }
    ~Watcher() override { detach(); }

    // Registers with every ancestor, because a component gets no visibility callback of its own
    // when one of its parents is hidden. Detaching first means repeated calls do not register
    // twice.
    void attach()
    {
        detach();
        for (auto* p = owner.getParentComponent(); p != nullptr; p = p->getParentComponent())
        {
            p->addComponentListener (this);
            watched.emplace_back (p);
        }
    }

    void detach()
    {
        for (auto& p : watched)
            if (p != nullptr)
                p->removeComponentListener (this);
        watched.clear();
    }

    void componentVisibilityChanged (juce::Component&) override { owner.updateTicking(); }
    void componentParentHierarchyChanged (juce::Component&) override
    {
        attach();
        owner.updateTicking();
    }
    void componentBeingDeleted (juce::Component& c) override
    {
        // The entry is emptied, not erased; detach skips empty ones.
        c.removeComponentListener (this);
        for (auto& p : watched)
            if (p == &c)
                p = nullptr;
    }

    FXAnimation& owner;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
};

FXAnimation::FXAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    engine (e), colour (c), moduleId (module.id), isInsertChain (isInsertChainId (module.id)),
    chainIndex (isInsertChain ? chainIndexOf (module.id) : 0)
{
    setInterceptsMouseClicks (false, false);
    auto& graph = engine.getGraph();
    // A missing module leaves a null pointer. An insert chain without a crossfader falls back to
    // the output meters, and with neither the level reads as silence.
    crossfader = dynamic_cast<Crossfader*> (graph.findModule ("MasterFx-MasterFx0-Crossfader1"));
    outModule = dynamic_cast<OutModule*> (graph.findModule ("MasterFx-MasterFx0-OutModule1"));
    watcher = std::make_unique<Watcher> (*this);
}

FXAnimation::~FXAnimation()
{
    // The watcher goes first, since its callbacks run updateTicking, which could start the timer
    // again.
    watcher = nullptr;
    stopTimer();
}

bool FXAnimation::isInsertChainId (const juce::String& moduleId)
{
    return moduleId.contains ("InsertFx");
}

int FXAnimation::chainIndexOf (const juce::String& moduleId)
{
    // The search skips other digits: "InsertFx-InsertFx2-Chorus1" yields 1, from the last part of
    // the id, and "InsertFx-InsertFx10" yields 0 because the run is "10".
    const int start = moduleId.indexOfAnyOf ("01");
    if (start < 0)
        return 0;

    int end = start;
    while (end < moduleId.length() && juce::CharacterFunctions::isDigit (moduleId[end]))
        ++end;

    return moduleId.substring (start, end) == "1" ? 1 : 0;
}

float FXAnimation::levelFromReadings (float a, float b, const juce::NormalisableRange<float>& range)
{
    // Two readings of 0.1 give -20 dB, which a -60..0 range maps to 0.67. The test for m above 0
    // keeps log10 away from zero.
    const auto m = (a + b) * 0.5f;
    auto dB = m > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (m)) : -100.0f;
    dB = juce::jlimit (-60.0f, 0.0f, dB);
    return range.convertTo0to1 (dB);
}

void FXAnimation::advanceAnimation()
{
    float a = 0.0f, b = 0.0f;

    if (isInsertChain && crossfader != nullptr)
    {
        // Chain 0 reads meters 4 and 5, chain 1 reads 6 and 7.
        const int first = chainIndex == 1 ? 6 : 4;
        a = crossfader->meterValue (first);
        b = crossfader->meterValue (first + 1);
    }
    else if (outModule != nullptr)
    {
        a = outModule->meterValue (0);
        b = outModule->meterValue (1);
    }

    level = levelFromReadings (a, b, levelRange);
}

void FXAnimation::repaintIfChanged (std::initializer_list<float> frameInputs)
{
    // The comparison is exact. The stored list is empty before the first request, so a first frame
    // with inputs gets through.
    if (lastFrameInputs.size() == frameInputs.size() && std::equal (frameInputs.begin(), frameInputs.end(), lastFrameInputs.begin()))
        return;

    lastFrameInputs.assign (frameInputs.begin(), frameInputs.end());
    ++frameRequests;
    repaint();
}

void FXAnimation::parentHierarchyChanged()
{
    if (watcher != nullptr)
        watcher->attach();
    updateTicking();
}

void FXAnimation::updateTicking()
{
    bool shown = ticks && isVisible();
    for (auto* p = getParentComponent(); shown && p != nullptr; p = p->getParentComponent())
        shown = p->isVisible();
    // Without a parent the loop has nothing to check, so a detached component would count as
    // shown.
    shown = shown && getParentComponent() != nullptr;

    // An already running timer is left alone so that repeated notices do not restart its clock.
    if (shown && ! isTimerRunning())
        startAnimationTimer (tickRate);
    else if (! shown && isTimerRunning())
        stopTimer();
}

juce::Colour FXAnimation::toward (juce::Colour c, juce::Colour target, float p)
{
    return c.interpolatedWith (target, juce::jlimit (0.0f, 1.0f, p));
}

AudioParam* FXAnimation::findParam (const juce::String& key) const
{
    return moduleId.isEmpty() ? nullptr : engine.getParam (moduleId + "-" + key);
}

float FXAnimation::normalised (AudioParam* param, float fallback) const
{
    return param != nullptr ? param->getValue() : fallback;
}

void FXAnimation::shapeMasterLevel (AudioParam* drywetA, AudioParam* drywetB)
{
    // Lifts quiet sound: 0.1 becomes about 0.55 and 0.5 about 0.90. Full level gives about 1.11,
    // so drawings can see values above 1; 0 stays 0.
    level = std::pow (1.4f * level, 0.3f);
    if (drywetA != nullptr && drywetB != nullptr && drywetA->getValue() == 0.0f && drywetB->getValue() == 0.0f)
        level = 0.0f;
}

juce::int64 FXAnimation::freshSeed()
{
    static std::atomic<juce::uint64> counter { 0 };
    // A different start per process, a different instance count per animation; the golden-ratio
    // step spreads neighbouring counts over the whole seed space.
    static const auto base = (juce::uint64) juce::Random::getSystemRandom().nextInt64()
                             ^ (juce::uint64) juce::Time::getHighResolutionTicks();
    const auto n = counter.fetch_add (1) + 1;
    // The step is odd, and the multiplications and shift-xor steps below are reversible in 64
    // bits, so within one process different counts cannot end in the same seed.
    auto x = base + n * 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return (juce::int64) (x ^ (x >> 31));
}

std::unique_ptr<FXAnimation> FXAnimation::create (Engine& e, const ModuleInfo& module, const juce::Colour& c)
{
    const auto& type = module.type;
    // Types are matched exactly, including case; callers must be ready for null.
    if (type == "Vintage") return std::make_unique<VintageAnimation> (e, module, c);
    if (type == "TubeDistortion") return std::make_unique<TubeAnimation> (e, module, c);
    if (type == "Eq") return std::make_unique<EqAnimation> (e, module, c);
    if (type == "Reverb") return std::make_unique<ReverbAnimation> (e, module, c);
    if (type == "Shimmer") return std::make_unique<ShimmerAnimation> (e, module, c);
    if (type == "Crusher") return std::make_unique<CrusherAnimation> (e, module, c);
    if (type == "Waveshaper") return std::make_unique<WaveshaperAnimation> (e, module, c);
    if (type == "Chorus") return std::make_unique<ChorusAnimation> (e, module, c);
    if (type == "Lazer") return std::make_unique<LazerAnimation> (e, module, c);
    if (type == "Noise") return std::make_unique<NoiseAnimation> (e, module, c);
    if (type == "Grains") return std::make_unique<GrainsAnimation> (e, module, c);
    if (type == "TapeDrive") return std::make_unique<TapeAnimation> (e, module, c);
    if (type == "Delay") return std::make_unique<DelayAnimation> (e, module, c);
    return nullptr;
}
} // namespace brc
