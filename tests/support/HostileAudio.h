#pragma once

// Audio files no honest program writes, made byte by byte in the test: WAV and AIFF files of any
// channel count, rate and sample format with chunks that claim what they like, and FLAC and Ogg
// Vorbis files encoded by JUCE and then patched (a claimed length, a second stream). With them,
// a bound on what one call may take: its time and the growth of the process's peak resident
// memory.

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvelle::test
{
inline void putLe (std::string& s, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back ((char) ((v >> (8 * i)) & 0xff));
}

inline void putBe (std::string& s, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back ((char) ((v >> (8 * i)) & 0xff));
}

/** A RIFF chunk: id, the stated length (the body's own unless given), the body, its pad byte. */
inline std::string riffChunk (const char* id, const std::string& body, std::int64_t statedLength = -1)
{
    std::string s (id, 4);
    putLe (s, (std::uint64_t) (statedLength >= 0 ? statedLength : (std::int64_t) body.size()), 4);
    s += body;
    if ((body.size() & 1) != 0)
        s.push_back (0);
    return s;
}

/** An IFF (AIFF) chunk, big-endian. */
inline std::string iffChunk (const char* id, const std::string& body, std::int64_t statedLength = -1)
{
    std::string s (id, 4);
    putBe (s, (std::uint64_t) (statedLength >= 0 ? statedLength : (std::int64_t) body.size()), 4);
    s += body;
    if ((body.size() & 1) != 0)
        s.push_back (0);
    return s;
}

/** A WAV or AIFF file's shape. Integer samples hold a ramp of small values; floating-point
    ones hold `values` (cycled) when given, else 0.25. */
struct PcmShape
{
    int channels = 1;
    int bits = 16;
    bool floatingPoint = false;
    double rate = 44100.0;
    int frames = 64;
    std::vector<float> values;
    std::string before;              ///< chunks before the audio chunk
    std::string after;               ///< chunks after it
    std::int64_t statedAudioBytes = -1;
    std::int64_t statedFrames = -1;  ///< AIFF's common chunk (the real count when -1)
};

inline std::string pcmSamples (const PcmShape& p, bool bigEndian)
{
    std::string s;
    const int bytes = p.bits / 8;
    for (int i = 0; i < p.frames; ++i)
        for (int c = 0; c < p.channels; ++c)
        {
            if (p.floatingPoint)
            {
                const auto index = (std::size_t) (i * p.channels + c);
                const float v = p.values.empty() ? 0.25f : p.values[index % p.values.size()];
                std::uint32_t bits32;
                std::memcpy (&bits32, &v, 4);
                bigEndian ? putBe (s, bits32, 4) : putLe (s, bits32, 4);
                continue;
            }
            const auto v = (std::uint64_t) (std::int64_t) ((i % 50) * 64 + c);
            bigEndian ? putBe (s, v, bytes) : putLe (s, v, bytes);
        }
    return s;
}

/** The format chunk's body of a WAV file. */
inline std::string wavFormat (int tag, int channels, std::uint32_t rate, int bits)
{
    std::string f;
    putLe (f, (std::uint64_t) tag, 2);
    putLe (f, (std::uint64_t) channels, 2);
    putLe (f, rate, 4);
    putLe (f, (std::uint64_t) rate * (std::uint64_t) (channels * bits / 8), 4);
    putLe (f, (std::uint64_t) (channels * bits / 8), 2);
    putLe (f, (std::uint64_t) bits, 2);
    return f;
}

inline std::string wavFile (const PcmShape& p)
{
    const auto audio = pcmSamples (p, false);
    const auto body = std::string ("WAVE") + riffChunk ("fmt ", wavFormat (p.floatingPoint ? 3 : 1, p.channels, (std::uint32_t) p.rate, p.bits))
                      + p.before + riffChunk ("data", audio, p.statedAudioBytes) + p.after;
    std::string s ("RIFF");
    putLe (s, body.size(), 4);
    return s + body;
}

/** An RF64 file: its ds64 chunk states dataBytes, the data chunk 0xFFFFFFFF. */
inline std::string rf64File (const PcmShape& p, std::uint64_t statedDataBytes)
{
    const auto audio = pcmSamples (p, false);
    const auto rest = riffChunk ("fmt ", wavFormat (1, p.channels, (std::uint32_t) p.rate, p.bits)) + riffChunk ("data", audio, 0xffffffffLL);
    std::string ds64;
    putLe (ds64, 4 + 8 + 28 + rest.size(), 8); // the RIFF size the 32-bit field cannot hold
    putLe (ds64, statedDataBytes, 8);
    putLe (ds64, statedDataBytes / (std::uint64_t) (p.channels * p.bits / 8), 8);
    putLe (ds64, 0, 4);
    std::string s ("RF64");
    putLe (s, 0xffffffffu, 4);
    return s + "WAVE" + riffChunk ("ds64", ds64) + rest;
}

/** A rate as AIFF's 80-bit extended number. */
inline std::string extended80 (double value)
{
    std::string s;
    int exponent = 0;
    const double mantissa = std::frexp (value, &exponent); // value = m * 2^e, 0.5 <= m < 1
    putBe (s, (std::uint64_t) (16383 + exponent - 1), 2);
    putBe (s, (std::uint64_t) std::ldexp (mantissa, 64), 8);
    return s;
}

inline std::string aiffFile (const PcmShape& p)
{
    std::string comm;
    putBe (comm, (std::uint64_t) p.channels, 2);
    putBe (comm, (std::uint64_t) (p.statedFrames >= 0 ? p.statedFrames : p.frames), 4);
    putBe (comm, (std::uint64_t) p.bits, 2);
    comm += extended80 (p.rate);
    std::string ssnd;
    putBe (ssnd, 0, 8);
    ssnd += pcmSamples (p, true);
    const auto body = std::string ("AIFF") + iffChunk ("COMM", comm) + p.before
                      + iffChunk ("SSND", ssnd, p.statedAudioBytes >= 0 ? p.statedAudioBytes + 8 : -1) + p.after;
    std::string s ("FORM");
    putBe (s, body.size(), 4);
    return s + body;
}

/** The audio encoded by JUCE's writer of the format (FLAC: 16 bits; Ogg Vorbis: quality 5). */
inline std::string encodeWith (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryBlock block;
    {
        auto* out = new juce::MemoryOutputStream (block, false);
        const bool vorbis = format.getFormatName().containsIgnoreCase ("ogg");
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (out, rate, (unsigned) audio.getNumChannels(), vorbis ? 32 : 16, {}, vorbis ? 5 : 0));
        if (writer == nullptr)
        {
            delete out;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return std::string ((const char*) block.getData(), block.getSize());
}

/** A sine at 440 Hz, amplitude 0.5, on every channel. */
inline juce::AudioBuffer<float> sineAudio (int channels, int frames, double rate)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    return audio;
}

/** A FLAC file whose STREAMINFO claims `total` frames (36 bits). */
inline std::string flacClaiming (std::string flac, std::uint64_t total)
{
    // "fLaC", the block header, then STREAMINFO: the count is the low nibble of byte 13 and
    // bytes 14 to 17.
    auto* info = reinterpret_cast<unsigned char*> (flac.data()) + 8;
    info[13] = (unsigned char) ((info[13] & 0xf0) | ((total >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        info[14 + i] = (unsigned char) ((total >> (24 - 8 * i)) & 0xff);
    return flac;
}

inline std::uint32_t oggCrc (const unsigned char* data, std::size_t n)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= (std::uint32_t) data[i] << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

/** The offsets of the whole Ogg pages of a file (walked by their segment tables; a page cut
    short by the end of the file is left out). */
inline std::vector<std::size_t> oggPages (const std::string& ogg)
{
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size() && ogg.compare (at, 4, "OggS") == 0;)
    {
        const auto segments = (unsigned char) ogg[at + 26];
        if (at + 27 + segments > ogg.size())
            break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += (unsigned char) ogg[at + 27 + i];
        if (at + 27 + segments + body > ogg.size())
            break;
        pages.push_back (at);
        at += 27 + segments + body;
    }
    return pages;
}

/** Writes the page's CRC again after an edit. */
inline void fixOggCrc (std::string& ogg, std::size_t page)
{
    const auto segments = (unsigned char) ogg[page + 26];
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i)
        length += (unsigned char) ogg[page + 27 + i];
    for (int i = 0; i < 4; ++i)
        ogg[page + 22 + (std::size_t) i] = 0;
    const auto crc = oggCrc (reinterpret_cast<const unsigned char*> (ogg.data()) + page, length);
    for (int i = 0; i < 4; ++i)
        ogg[page + 22 + (std::size_t) i] = (char) ((crc >> (8 * i)) & 0xff);
}

/** An Ogg file whose last page claims `granule` frames (with its CRC made right). */
inline std::string oggClaiming (std::string ogg, std::uint64_t granule)
{
    const auto pages = oggPages (ogg);
    const auto last = pages.back();
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + (std::size_t) i] = (char) ((granule >> (8 * i)) & 0xff);
    fixOggCrc (ogg, last);
    return ogg;
}

/** An Ogg Vorbis file whose second codebook has its first code made a bit longer, so that its
    codes no longer fill their tree (its page's CRC made right). The Vorbis library then stops
    building its codebooks after the first, keeps the half-built table, and the next decode
    after a seek divides by the zero dimension of a book it never built. */
inline std::string oggWithBrokenCodebook (std::string ogg)
{
    // The byte where the third packet (the setup header) starts, and its page.
    std::size_t setup = 0, setupPage = 0;
    int packet = 0;
    for (const auto page : oggPages (ogg))
    {
        const auto segments = (unsigned char) ogg[page + 26];
        std::size_t at = page + 27 + segments;
        for (std::size_t i = 0; i < segments && packet < 3; ++i)
        {
            if (packet == 2 && setup == 0)
            {
                setup = at;
                setupPage = page;
            }
            const auto lace = (unsigned char) ogg[page + 27 + i];
            at += lace;
            packet += lace < 255 ? 1 : 0;
        }
    }

    std::size_t bit = 64; // after the packet type, "vorbis" and the count of codebooks
    auto read = [&] (int n)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i, ++bit)
            v |= (std::uint64_t) (((unsigned char) ogg[setup + bit / 8] >> (bit % 8)) & 1) << i;
        return v;
    };
    auto bitsToHold = [] (std::uint64_t v)
    {
        int n = 0;
        for (; v != 0; v >>= 1)
            ++n;
        return n;
    };

    // Past the first codebook (as the Vorbis setup header lays it out) to the second one's
    // first code length.
    read (24);
    const auto dim = read (16), entries = read (24);
    if (read (1) == 0)
    {
        const bool sparse = read (1) != 0;
        for (std::uint64_t e = 0; e < entries; ++e)
            if (! sparse || read (1) != 0)
                read (5);
    }
    else
    {
        read (5);
        for (std::uint64_t current = 0; current < entries;)
            current += read (bitsToHold (entries - current));
    }
    if (const auto lookup = read (4); lookup == 1 || lookup == 2)
    {
        read (32);
        read (32);
        const auto valueBits = read (4) + 1;
        read (1);
        std::uint64_t values = entries * dim;
        if (lookup == 1)
            for (values = 0; std::pow ((double) (values + 1), (double) dim) <= (double) entries;)
                ++values;
        bit += (std::size_t) (values * valueBits);
    }

    read (24 + 16 + 24);
    const bool ordered = read (1) != 0, sparse = ! ordered && read (1) != 0;
    const std::size_t lengthAt = bit + (sparse ? 1 : 0);
    bit = lengthAt;
    auto length = (int) read (5);
    length = length < 31 ? length + 1 : length - 1;
    for (int i = 0; i < 5; ++i)
    {
        auto& byte = ogg[setup + (lengthAt + (std::size_t) i) / 8];
        const int mask = 1 << ((lengthAt + (std::size_t) i) % 8);
        byte = (char) (((length >> i) & 1) != 0 ? (byte | mask) : (byte & ~mask));
    }
    fixOggCrc (ogg, setupPage);
    return ogg;
}

inline juce::File writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

//==============================================================================
/** The process's resident memory now and at its peak since the last reset (bytes; -1 when
    /proc/self/status cannot be read). */
inline std::int64_t residentBytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stoll (line.substr (std::strlen (field))) * 1024;
    return -1;
}

/** Starts a new peak: the kernel's high-water mark of resident memory is reset to what is
    resident now. False where the kernel does not offer it. */
inline bool resetPeakResident()
{
    std::ofstream clear ("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

/** The threads of the process now. */
inline int countThreads()
{
    int n = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        n += entry.getFile().getFileName().containsOnly ("0123456789") ? 1 : 0;
    return n;
}

struct Bounded
{
    bool finished = false;
    double seconds = 0.0;
    std::int64_t peakGrowth = -1; ///< bytes of resident memory above what was resident at the start
};

/** Runs fn on a thread of its own and waits for it, at most ceilingSeconds. A call that has not
    returned by then is left running (detached: it owns everything it uses) and reported as
    unfinished; the test that made it fails. The peak growth of resident memory is measured
    from the start of the call. */
inline Bounded runBounded (std::function<void()> fn, double ceilingSeconds)
{
    struct Shared
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();

    Bounded result;
    const bool peaks = resetPeakResident();
    const auto before = residentBytes ("VmRSS:");
    const auto started = std::chrono::steady_clock::now();

    std::thread worker ([shared, fn = std::move (fn)]
                        {
                            fn();
                            const std::lock_guard<std::mutex> lock (shared->m);
                            shared->done = true;
                            shared->cv.notify_all();
                        });
    {
        std::unique_lock<std::mutex> lock (shared->m);
        result.finished = shared->cv.wait_for (lock, std::chrono::duration<double> (ceilingSeconds), [&] { return shared->done; });
    }

    if (result.finished)
        worker.join();
    else
        worker.detach();

    result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    if (peaks && before >= 0)
        result.peakGrowth = std::max<std::int64_t> (0, residentBytes ("VmHWM:") - before);
    return result;
}
} // namespace orvelle::test
