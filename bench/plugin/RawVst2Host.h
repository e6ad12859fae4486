#pragma once

// A host loop of our own for VST2 plug-ins: the library is opened with dlopen, each instance made
// through its VSTPluginMain and driven through the effect's dispatcher, setParameter and
// processReplacing, with nothing of JUCE's hosting code in between. It serves the benchmarks that
// measure our plug-in beside another synth in one process run.
//
// Only the part of the VST2 binary interface these benchmarks use is declared here: the effect
// record, the event records and the opcodes named below.

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rawvst
{
struct Effect;

using Dispatcher = std::intptr_t (*) (Effect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
using HostCallback = std::intptr_t (*) (Effect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
using ProcessFn = void (*) (Effect*, float** inputs, float** outputs, std::int32_t numFrames);
using SetParameterFn = void (*) (Effect*, std::int32_t index, float value);
using GetParameterFn = float (*) (Effect*, std::int32_t index);

/** The effect record every VST2 plug-in hands its host. */
struct Effect
{
    std::int32_t magic;
    Dispatcher dispatcher;
    ProcessFn process;
    SetParameterFn setParameter;
    GetParameterFn getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t reserved1;
    std::intptr_t reserved2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueId;
    std::int32_t version;
    ProcessFn processReplacing;
    void* processDoubleReplacing;
    char future[56];
};

struct MidiEvent
{
    std::int32_t type = 1; // a MIDI event
    std::int32_t byteSize = sizeof (MidiEvent);
    std::int32_t deltaFrames = 0;
    std::int32_t flags = 0;
    std::int32_t noteLength = 0;
    std::int32_t noteOffset = 0;
    char midiData[4] {};
    char detune = 0;
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;
};

/** The event list of one block: a count, a reserved word and that many event pointers. */
template <size_t Capacity>
struct Events
{
    std::int32_t numEvents = 0;
    std::intptr_t reserved = 0;
    void* events[Capacity] {};
};

namespace op
{
constexpr std::int32_t open = 0, close = 1, getParamName = 8, setSampleRate = 10, setBlockSize = 11, mainsChanged = 12,
                       processEvents = 25, startProcess = 71, stopProcess = 72;
}

namespace hostop
{
constexpr std::int32_t automate = 0, version = 1, currentId = 2, idle = 3, wantMidi = 6, getTime = 7, ioChanged = 13,
                       getSampleRate = 16, getBlockSize = 17, getCurrentProcessLevel = 23, getVendorString = 32,
                       getProductString = 33, getVendorVersion = 34, canDo = 37, updateDisplay = 42, beginEdit = 43,
                       endEdit = 44;
}

/** What this host answers: version 2.4, 48 kHz and 64 frames unless told otherwise, no time
    information (the plug-ins then play at their own tempo), MIDI wanted, every "can do" no. */
inline double hostSampleRate = 48000.0;
inline std::int32_t hostBlockSize = 64;

inline std::intptr_t hostCallback (Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float)
{
    switch (opcode)
    {
        case hostop::version: return 2400;
        case hostop::wantMidi: return 1;
        case hostop::getSampleRate: return (std::intptr_t) hostSampleRate;
        case hostop::getBlockSize: return hostBlockSize;
        case hostop::getCurrentProcessLevel: return 0;
        case hostop::getVendorString:
        case hostop::getProductString:
            std::strcpy (static_cast<char*> (ptr), "rawvst");
            return 1;
        case hostop::getVendorVersion: return 1;
        default: return 0;
    }
}

/** An opened plug-in library. Closing it is left to the process's exit: plug-ins commonly leave
    threads or atexit handlers behind that must not outlive their code. */
class Library
{
public:
    explicit Library (const std::string& path)
        : handle (dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            throw std::runtime_error ("cannot open " + path + ": " + dlerror());

        entry = reinterpret_cast<Effect* (*) (HostCallback)> (dlsym (handle, "VSTPluginMain"));

        if (entry == nullptr)
            throw std::runtime_error (path + " has no VSTPluginMain");
    }

    Effect* makeEffect() const
    {
        auto* effect = entry (&hostCallback);

        if (effect == nullptr || effect->magic != 0x56737450) // 'VstP'
            throw std::runtime_error ("the plug-in made no effect");

        return effect;
    }

private:
    void* handle;
    Effect* (*entry) (HostCallback) = nullptr;
};

/** One running instance: opened, told the rate and block size, switched on and started. */
class Instance
{
public:
    Instance (const Library& library, double sampleRate, int blockSize)
        : effect (library.makeEffect()), frames (blockSize)
    {
        dispatch (op::open);
        dispatch (op::setSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch (op::setBlockSize, 0, blockSize);
        dispatch (op::mainsChanged, 0, 1);
        dispatch (op::startProcess);

        for (int c = 0; c < std::max (2, (int) effect->numOutputs); ++c)
            outputs.emplace_back ((size_t) blockSize, 0.0f);

        for (int c = 0; c < (int) effect->numInputs; ++c)
            inputs.emplace_back ((size_t) blockSize, 0.0f);

        for (auto& channel : outputs)
            outputPointers.push_back (channel.data());

        for (auto& channel : inputs)
            inputPointers.push_back (channel.data());
    }

    ~Instance()
    {
        dispatch (op::stopProcess);
        dispatch (op::mainsChanged, 0, 0);
        dispatch (op::close);
    }

    std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void setParameter (int index, float normalisedValue) { effect->setParameter (effect, index, normalisedValue); }
    float getParameter (int index) const { return effect->getParameter (effect, index); }
    int getNumParameters() const noexcept { return effect->numParams; }

    /** Queues a note-on (velocity above 0) or note-off (velocity 0) for the next block. */
    void queueNote (int note, int velocity, int channel = 0)
    {
        if (pending.size() >= maxEvents)
            return;

        MidiEvent event;
        event.midiData[0] = (char) ((velocity > 0 ? 0x90 : 0x80) | (channel & 15));
        event.midiData[1] = (char) (note & 127);
        event.midiData[2] = (char) (velocity & 127);
        pending.push_back (event);
    }

    /** Sends the queued events, then renders one block into the output channels. */
    void processBlock()
    {
        if (! pending.empty())
        {
            events.numEvents = (std::int32_t) pending.size();

            for (size_t i = 0; i < pending.size(); ++i)
                events.events[i] = &pending[i];

            dispatch (op::processEvents, 0, 0, &events);
            events.numEvents = 0;
        }

        effect->processReplacing (effect, inputPointers.data(), outputPointers.data(), frames);
        pending.clear();
    }

    const std::vector<float>& output (int channel) const { return outputs[(size_t) channel]; }
    std::vector<float>& input (int channel) { return inputs[(size_t) channel]; }

private:
    static constexpr size_t maxEvents = 128;

    Effect* effect;
    std::int32_t frames;
    std::vector<std::vector<float>> outputs, inputs;
    std::vector<float*> outputPointers, inputPointers;
    std::vector<MidiEvent> pending;
    Events<maxEvents> events;
};
} // namespace rawvst
