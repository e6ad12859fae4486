#include "Mp3FuzzTarget.h"
#include "Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

using namespace orvelle::test::detect;

namespace
{
Bytes readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return Bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}

/** One mutation of a seed: flipped bits, overwritten runs, planted headers, cuts, splices. */
Bytes mutate (const Bytes& seed, const Bytes& other, std::mt19937& random)
{
    Bytes b = seed;
    auto pick = [&random] (std::size_t n) { return n == 0 ? std::size_t { 0 } : static_cast<std::size_t> (random() % n); };
    const int edits = 1 + static_cast<int> (random() % 8);
    for (int e = 0; e < edits && ! b.empty(); ++e)
    {
        switch (random() % 7)
        {
            case 0: b[pick (b.size())] ^= static_cast<std::uint8_t> (1u << (random() % 8)); break;
            case 1: b[pick (b.size())] = static_cast<std::uint8_t> (random()); break;
            case 2:
            {
                const auto at = pick (b.size()), n = std::min<std::size_t> (b.size() - at, 1 + pick (64));
                for (std::size_t i = 0; i < n; ++i)
                    b[at + i] = static_cast<std::uint8_t> (random() % 2 ? 0xFF : random());
                break;
            }
            case 3:
            {
                // A plausible header somewhere: sync, any version, layer and rates.
                const auto at = pick (b.size() > 4 ? b.size() - 4 : 1);
                if (at + 4 <= b.size())
                {
                    b[at] = 0xFF;
                    b[at + 1] = static_cast<std::uint8_t> (0xE0 | (random() & 0x1F));
                    b[at + 2] = static_cast<std::uint8_t> (random());
                    b[at + 3] = static_cast<std::uint8_t> (random());
                }
                break;
            }
            case 4: b.resize (pick (b.size() + 1)); break;
            case 5:
            {
                const auto at = pick (b.size()), n = pick (b.size() - at + 1);
                b.erase (b.begin() + static_cast<std::ptrdiff_t> (at), b.begin() + static_cast<std::ptrdiff_t> (at + n));
                break;
            }
            default:
            {
                if (other.empty())
                    break;
                const auto from = pick (other.size()), n = std::min<std::size_t> (other.size() - from, pick (4096));
                const auto at = pick (b.size() + 1);
                b.insert (b.begin() + static_cast<std::ptrdiff_t> (at), other.begin() + static_cast<std::ptrdiff_t> (from),
                          other.begin() + static_cast<std::ptrdiff_t> (from + n));
                break;
            }
        }
    }
    return b;
}
} // namespace

// A bounded mutation run, with the sample decoding of all three layers, over the lame, twolame
// and our own Layer I and Layer III (intensity stereo, mixed blocks) fixtures and hand-made
// frames. Each input lives in a heap block of exactly its size, so an AddressSanitizer build
// reports any read past it. The number of inputs is ORVELLE_MP3_FUZZ_ITERATIONS (default 20000;
// the sanitizer pass of the test command runs 100000).
TEST (Mp3Fuzz, MutatedFilesNeverReadOrWriteOutsideTheirBuffers)
{
    // Seeds of every layer and kind, each cut to its first few frames (and its last 400 bytes,
    // where the trailing tags are) so that every input decodes in a short time.
    std::vector<Bytes> seeds;
    for (const auto* name : { "cbr_stereo_44k.mp3", "vbr_mono_32k.mp3", "mpeg2_stereo_22k.mp3", "mpeg25_mono_8k.mp3", "id3v2_44k.mp3",
                              "id3v1_44k.mp3", "cbr_notag_44k.mp3", "hits_joint_44k.mp3", "cbr_joint_48k.mp3", "l1_joint_48k.mp1",
                              "l2_joint_44k_192_crc.mp2", "l2_joint_22k_64.mp2", "l2_free_44k.mp2", "l3_intensity_ms_48k.mp3",
                              "l3_intensity_ms_16k.mp3", "l3_mixed_ms_22k.mp3" })
    {
        auto b = readFile (std::string (ORVELLE_MP3_FIXTURES) + "/" + name);
        ASSERT_FALSE (b.empty()) << name;
        if (b.size() > 3400)
        {
            Bytes cut (3400);
            std::copy (b.begin(), b.begin() + 3000, cut.begin());
            std::copy (b.end() - 400, b.end(), cut.begin() + 3000);
            b = std::move (cut);
        }
        seeds.push_back (std::move (b));
    }
    seeds.push_back (repeat (frame (mpeg1Layer3Header (0), 300), 6));          // free format
    seeds.push_back (text ("ID3") + Bytes { 4, 0, 0x10, 0x7F, 0x7F, 0x7F, 0x7F }); // a tag claiming 256 MB
    seeds.push_back (Bytes (64, 0xFF));

    const char* env = std::getenv ("ORVELLE_MP3_FUZZ_ITERATIONS");
    const long iterations = env != nullptr ? std::max (1L, std::atol (env)) : 20000L;

    std::mt19937 random (20261226u);
    long decodedInputs = 0;
    for (long i = 0; i < iterations; ++i)
    {
        const auto& seed = seeds[static_cast<size_t> (random() % seeds.size())];
        const auto& other = seeds[static_cast<size_t> (random() % seeds.size())];
        const auto input = mutate (seed, other, random);
        auto exact = std::make_unique<std::uint8_t[]> (std::max<std::size_t> (1, input.size()));
        std::copy (input.begin(), input.end(), exact.get());
        decodedInputs += fuzzMp3Input (exact.get(), input.size()) > 0 ? 1 : 0;
    }
    // The mutations keep enough of the streams intact that most inputs decode to samples, so
    // the run exercises the sample decoding and not only the frame finding.
    std::printf ("%ld inputs, %ld of them decoded to samples\n", iterations, decodedInputs);
    EXPECT_GT (decodedInputs, iterations / 5);
}
