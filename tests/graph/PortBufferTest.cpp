#include "graph/Node.h"
#include "graph/PortBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int n = brc::PortBuffer::numSamples;

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float patternSample (int seed, int i)
{
    return (float) ((i * 37 + seed * 11) % 29 - 14) * 0.0625f + (float) seed * 0.001f;
}

/** A port buffer on samples of its own beside a juce::AudioBuffer<float> of one channel, both
    filled alike (or both cleared): the twin the port buffer must follow. */
struct Twin
{
    std::array<float, n> storage {};
    brc::PortBuffer port;
    juce::AudioBuffer<float> reference { 1, n };

    Twin()
    {
        float* channels[] = { storage.data() };
        port.setDataToReferTo (channels, 1, n);
        port.clear();
        reference.clear();
    }

    void fill (int seed)
    {
        for (int i = 0; i < n; ++i)
        {
            port.getWritePointer (0)[i] = patternSample (seed, i);
            reference.getWritePointer (0)[i] = patternSample (seed, i);
        }
    }
};

enum class Op
{
    clear,
    clearRange,
    clearChannelRange,
    write,           // getWritePointer, then a sample written through it
    writePointerOnly,
    writeThroughKeptPointer, // a sample written through a pointer taken before, the mark untouched
    setSample,
    setNotClear,
    copyFromSource,  // copyFrom a port / a buffer
    copyFromPointer,
    copyFromPointerWithGain,
    addFromSource,
    applyGain,
    applyGainRamp,
    refer,           // setDataToReferTo other samples
};

struct Step
{
    Op op;
    int start = 0;
    int count = n;
    float gain = 1.0f, endGain = 1.0f;
    bool sourceCleared = false;
};

struct Sequence
{
    std::string name;
    std::vector<Step> steps;
};

void expectSame (const Twin& t, const std::string& where)
{
    ASSERT_EQ (t.port.hasBeenCleared(), t.reference.hasBeenCleared()) << where;

    for (int i = 0; i < n; ++i)
        ASSERT_EQ (bitsOf (t.port.getSample (0, i)), bitsOf (t.reference.getSample (0, i)))
            << where << ", sample " << i << ": " << t.port.getSample (0, i) << " against " << t.reference.getSample (0, i);

    for (const auto& [start, count] : { std::pair { 0, n }, std::pair { 5, 17 }, std::pair { 3, 0 } })
        ASSERT_EQ (bitsOf (t.port.getMagnitude (0, start, count)), bitsOf (t.reference.getMagnitude (0, start, count)))
            << where << ", magnitude from " << start;
}

void run (Twin& t, const Step& s, int stepIndex)
{
    // A source pair, filled or carrying the mark over a sample that a copy or a sum from it must
    // not read.
    Twin source;
    source.fill (stepIndex + 3);

    if (s.sourceCleared)
    {
        // A sample written under the mark through a pointer kept from before the clear.
        auto* keptPort = source.port.getWritePointer (0);
        auto* keptReference = source.reference.getWritePointer (0);
        source.port.clear();
        source.reference.clear();
        keptPort[0] = 7.0f;
        keptReference[0] = 7.0f;
    }

    std::array<float, n> raw {};

    for (int i = 0; i < n; ++i)
        raw[(size_t) i] = patternSample (stepIndex + 5, i);

    switch (s.op)
    {
        case Op::clear:
            t.port.clear();
            t.reference.clear();
            break;
        case Op::clearRange:
            t.port.clear (s.start, s.count);
            t.reference.clear (s.start, s.count);
            break;
        case Op::clearChannelRange:
            t.port.clear (0, s.start, s.count);
            t.reference.clear (0, s.start, s.count);
            break;
        case Op::write:
            t.port.getWritePointer (0)[s.start] = 2.5f;
            t.reference.getWritePointer (0)[s.start] = 2.5f;
            break;
        case Op::writePointerOnly:
            juce::ignoreUnused (t.port.getWritePointer (0, s.start), t.reference.getWritePointer (0, s.start));
            break;
        case Op::writeThroughKeptPointer:
            *const_cast<float*> (t.port.getReadPointer (0, s.start)) = -1.25f;
            *const_cast<float*> (t.reference.getReadPointer (0, s.start)) = -1.25f;
            break;
        case Op::setSample:
            t.port.setSample (0, s.start, s.gain);
            t.reference.setSample (0, s.start, s.gain);
            break;
        case Op::setNotClear:
            t.port.setNotClear();
            t.reference.setNotClear();
            break;
        case Op::copyFromSource:
            t.port.copyFrom (0, s.start, source.port, 0, n - s.count, s.count);
            t.reference.copyFrom (0, s.start, source.reference, 0, n - s.count, s.count);
            break;
        case Op::copyFromPointer:
            t.port.copyFrom (0, s.start, raw.data(), s.count);
            t.reference.copyFrom (0, s.start, raw.data(), s.count);
            break;
        case Op::copyFromPointerWithGain:
            t.port.copyFrom (0, s.start, raw.data(), s.count, s.gain);
            t.reference.copyFrom (0, s.start, raw.data(), s.count, s.gain);
            break;
        case Op::addFromSource:
            t.port.addFrom (0, s.start, source.port, 0, 0, s.count, s.gain);
            t.reference.addFrom (0, s.start, source.reference, 0, 0, s.count, s.gain);
            break;
        case Op::applyGain:
            t.port.applyGain (0, s.start, s.count, s.gain);
            t.reference.applyGain (0, s.start, s.count, s.gain);
            break;
        case Op::applyGainRamp:
            t.port.applyGainRamp (0, s.start, s.count, s.gain, s.endGain);
            t.reference.applyGainRamp (0, s.start, s.count, s.gain, s.endGain);
            break;
        case Op::refer:
        {
            // Both refer to their own copies of one run of samples.
            static std::array<float, n> portSide, referenceSide;
            portSide = raw;
            referenceSide = raw;
            float* p[] = { portSide.data() };
            float* r[] = { referenceSide.data() };
            t.port.setDataToReferTo (p, 1, n);
            t.reference.setDataToReferTo (r, 1, n);
            break;
        }
    }
}

/** The port buffer keeps juce::AudioBuffer<float>'s samples and cleared mark to the bit through
    sequences of the operations the engine uses on ports: the mark dropped by a write pointer,
    clear() that does nothing under the mark (even over samples written through a kept pointer),
    partial clears, copies and sums from a cleared source, gains of 0, 1 and others, ramps,
    and a buffer referring to other samples. */
TEST (PortBuffer, FollowsJuceAudioBufferThroughSequencesOfOperations)
{
    const std::vector<Sequence> sequences {
        { "created", {} },
        { "clear under the mark leaves samples a kept pointer wrote",
          { { Op::writePointerOnly }, { Op::clear }, { Op::writeThroughKeptPointer, 9 }, { Op::clear },
            { Op::setNotClear }, { Op::clear } } },
        { "write then clear, the whole and in part",
          { { Op::write, 4 }, { Op::clearRange, 2, 10 }, { Op::clearRange, 0, n }, { Op::write, 63 }, { Op::clear } } },
        { "a channel's region never sets the mark",
          { { Op::write, 1 }, { Op::clearChannelRange, 0, n }, { Op::clear }, { Op::clearChannelRange, 8, 8 } } },
        { "set sample drops the mark", { { Op::setSample, 12, 0, 0.0f }, { Op::clear }, { Op::setSample, 0, 0, -3.0f } } },
        { "copy from a cleared source into a cleared and a written buffer",
          { { Op::copyFromSource, 0, n, 1, 1, true }, { Op::write, 30 }, { Op::copyFromSource, 16, 32, 1, 1, true },
            { Op::copyFromSource, 0, n, 1, 1, true } } },
        { "copy from a sounding source, all and in part",
          { { Op::copyFromSource, 0, n }, { Op::clear }, { Op::copyFromSource, 40, 24 }, { Op::copyFromSource, 0, 0 } } },
        { "copy from samples, plain and with gains",
          { { Op::copyFromPointer, 0, n }, { Op::clear }, { Op::copyFromPointerWithGain, 0, n, 0.0f },
            { Op::copyFromPointerWithGain, 8, 16, 1.0f }, { Op::copyFromPointerWithGain, 0, n, 0.0f },
            { Op::clear }, { Op::copyFromPointerWithGain, 0, 32, -0.75f }, { Op::copyFromPointer, 0, 0 } } },
        { "sums into cleared and written buffers",
          { { Op::addFromSource, 0, n, 1.0f }, { Op::addFromSource, 0, n, 0.5f }, { Op::clear },
            { Op::addFromSource, 0, n, 0.0f }, { Op::addFromSource, 0, n, 1.0f, 1.0f, true },
            { Op::addFromSource, 10, 20, -2.0f }, { Op::clear }, { Op::addFromSource, 0, n, 0.3f },
            { Op::addFromSource, 0, 0, 1.0f } } },
        { "gains on a written and a cleared buffer",
          { { Op::copyFromPointer, 0, n }, { Op::applyGain, 0, n, 1.0f }, { Op::applyGain, 0, n, -0.5f },
            { Op::applyGain, 20, 10, 0.0f }, { Op::clear }, { Op::applyGain, 0, n, 3.0f } } },
        { "ramps, equal and unequal ends",
          { { Op::copyFromPointer, 0, n }, { Op::applyGainRamp, 0, n, 0.2f, 0.9f }, { Op::applyGainRamp, 8, 24, 0.5f, 0.5f },
            { Op::applyGainRamp, 0, n, 1.0f, 0.0f }, { Op::clear }, { Op::applyGainRamp, 0, n, 0.0f, 1.0f } } },
        { "referring to other samples drops the mark",
          { { Op::refer }, { Op::clear }, { Op::refer }, { Op::write, 2 }, { Op::clearRange, 0, n } } },
    };

    for (const auto& sequence : sequences)
    {
        Twin t;
        expectSame (t, sequence.name + ", at the start");

        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            run (t, sequence.steps[i], (int) i);
            expectSame (t, sequence.name + ", after step " + std::to_string (i + 1));

            if (HasFatalFailure())
                return;
        }
    }
}

/** Copies and sums from a port into a juce::AudioBuffer<float> follow that buffer's own copyFrom
    and addFrom from a buffer: a cleared port zeroes the region unless the destination carries
    the mark, and adds nothing. */
TEST (PortBuffer, CopiesAndSumsIntoJuceBuffersAsFromABuffer)
{
    struct Case
    {
        const char* name;
        bool sourceCleared, destinationCleared, add;
        int start, count;
        float gain;
    };

    for (const auto& c : { Case { "copy sounding into written", false, false, false, 0, n, 1.0f },
                           Case { "copy sounding into cleared, in part", false, true, false, 10, 30, 1.0f },
                           Case { "copy cleared into written, in part", true, false, false, 10, 30, 1.0f },
                           Case { "copy cleared into cleared", true, true, false, 0, n, 1.0f },
                           Case { "copy nothing", false, true, false, 0, 0, 1.0f },
                           Case { "add sounding into written", false, false, true, 0, n, 0.5f },
                           Case { "add sounding into cleared", false, true, true, 4, 20, 1.0f },
                           Case { "add cleared into written", true, false, true, 0, n, 1.0f },
                           Case { "add at gain 0", false, true, true, 0, n, 0.0f } })
    {
        Twin source;
        source.fill (1);

        if (c.sourceCleared)
        {
            source.port.clear();
            source.reference.clear();
        }

        juce::AudioBuffer<float> fromPort (2, n), fromBuffer (2, n);

        for (auto* b : { &fromPort, &fromBuffer })
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    b->setSample (ch, i, patternSample (ch + 7, i));

            if (c.destinationCleared)
                b->clear();
        }

        if (c.add)
        {
            brc::addPortInto (fromPort, 1, c.start, source.port, 0, c.count, c.gain);
            fromBuffer.addFrom (1, c.start, source.reference, 0, 0, c.count, c.gain);
        }
        else
        {
            brc::copyPortInto (fromPort, 1, c.start, source.port, 0, c.count);
            fromBuffer.copyFrom (1, c.start, source.reference, 0, 0, c.count);
        }

        EXPECT_EQ (fromPort.hasBeenCleared(), fromBuffer.hasBeenCleared()) << c.name;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (bitsOf (fromPort.getSample (ch, i)), bitsOf (fromBuffer.getSample (ch, i)))
                    << c.name << ", channel " << ch << ", sample " << i;
    }
}

/** What a block reads of a port (its samples pointer and cleared mark, the owner and the one-value
    step) lies in its first 40 bytes, so that on most placings of a port on the heap one line holds
    it all. */
TEST (PortBuffer, APortsHotFieldsLieAtItsStart)
{
    static_assert (sizeof (brc::PortBuffer) == 16, "the samples pointer and the mark, nothing else");

    brc::Output port ("Probe-out", "audio", nullptr);
    const auto* base = reinterpret_cast<const char*> (&port);
    const auto endOf = [base] (const auto& field) { return reinterpret_cast<const char*> (&field) + sizeof (field) - base; };

    EXPECT_LE (endOf (port.buffer), 40);
    EXPECT_LE (endOf (port.owner), 40);
    EXPECT_LE (endOf (port.oneValueStep), 40);

    // Created zeroed and carrying the mark.
    EXPECT_TRUE (port.buffer.hasBeenCleared());

    for (int i = 0; i < n; ++i)
        ASSERT_EQ (bitsOf (port.buffer.getSample (0, i)), 0u) << i;
}
} // namespace
