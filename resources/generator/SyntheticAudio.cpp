/*
 * Synthesises stereo impulse responses and noise beds and encodes them as WAV or AIFF files of a
 * byte size fixed beforehand. framesForFileSize turns that size into a frame count,
 * makeImpulseResponse or makeNoiseBed fills that many frames, and encodeAudioFile writes them and
 * puts the leftover bytes into a padding chunk. The two size functions share fixedOverhead, so the
 * header layout has to change in both places at once. Both generators run seeded random noise
 * through small filters that carry state from sample to sample, so each channel is computed in
 * time order. Both finish with normalise, which sets the final peak.
 */
#include "SyntheticAudio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvelle::resources
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// One frame holds a sample for each channel: stereo at 24 bits gives 2 * 3 = 6 bytes. The division
// expects a bit depth that is a multiple of 8.
std::size_t bytesPerFrame (const AudioFileFormat& f)
{
    return static_cast<std::size_t> (f.numChannels) * static_cast<std::size_t> (f.bitsPerSample / 8);
}

// Bytes of a file around its samples, with an empty padding chunk.
std::size_t fixedOverhead (const AudioFileFormat& f)
{
    // These sums have to match what encodeAudioFile writes, chunk by chunk: 62 bytes for AIFF, 66
    // for float WAV and 52 for integer WAV. If a header field is added there but not here, the
    // size check at its end throws.
    if (f.container == AudioContainer::aiff)
        return 12 + 26 + 8 + 16; // FORM, COMM, ANNO header, SSND header with offset and block size

    if (f.isFloat)
        return 12 + 26 + 12 + 8 + 8; // RIFF, fmt (18), fact, JUNK header, data header

    return 12 + 24 + 8 + 8; // RIFF, fmt (16), JUNK header, data header
}

// The AIFF annotation names the file a stand-in, so it needs room for its text. A WAV padding
// chunk is never left empty: some readers (JUCE's among them) stop at an empty unknown chunk.
constexpr std::size_t aiffNoteSpace = 80;
constexpr std::size_t smallestWavPadding = 4;

// The value has to be positive. 48000 lies between 2^15 and 2^16, so the exponent is 15, stored as
// 16383 + 15 = 16398, and the mantissa is 48000 shifted left by 48 bits.
void appendExtended80 (Bytes& b, int value)
{
    // IEEE 754 80-bit extended, as AIFF stores its sample rate.
    int exponent = 0;

    // Ends with exponent at the position of the highest set bit.
    while ((static_cast<std::uint64_t> (value) >> (exponent + 1)) != 0)
        ++exponent;

    // This format stores its leading one explicitly, so the highest set bit has to land on bit 63.
    const auto mantissa = static_cast<std::uint64_t> (value) << (63 - exponent);
    appendBE16 (b, static_cast<std::uint32_t> (16383 + exponent));
    appendBE32 (b, static_cast<std::uint32_t> (mantissa >> 32));
    appendBE32 (b, static_cast<std::uint32_t> (mantissa & 0xffffffffu));
}

// Full scale is symmetric: at 16 bits the factor is 32767, so -1.0 becomes -32767 and the lowest
// code, -32768, is not produced. Input beyond the range is clipped first, which keeps it from
// wrapping to the opposite sign.
std::int32_t quantise (float x, int bits)
{
    const double scale = static_cast<double> ((1u << (bits - 1)) - 1u);
    const double clipped = std::max (-1.0, std::min (1.0, static_cast<double> (x)));
    return static_cast<std::int32_t> (std::lround (clipped * scale));
}

// Float samples take four little-endian bytes whatever bitsPerSample and bigEndian say, so a float
// format needs bitsPerSample 32 for bytesPerFrame to agree with what is written here.
void appendSample (Bytes& b, float x, const AudioFileFormat& f, bool bigEndian)
{
    if (f.isFloat)
    {
        std::uint32_t bits = 0;
        // Copies the bit pattern as it is; a cast would convert the value to an integer.
        std::memcpy (&bits, &x, sizeof (bits));
        appendLE32 (b, bits);
        return;
    }

    // Unsigned, so that the shifts below work on the two's complement bits: -1 becomes 0xffffffff
    // and its low bytes are all 0xff.
    const auto v = static_cast<std::uint32_t> (quantise (x, f.bitsPerSample));
    const int numBytes = f.bitsPerSample / 8;

    for (int i = 0; i < numBytes; ++i)
    {
        // For 24 bits the shifts run 16, 8, 0 in big-endian order and 0, 8, 16 in little-endian
        // order.
        const int shift = bigEndian ? 8 * (numBytes - 1 - i) : 8 * i;
        b.push_back (static_cast<std::uint8_t> ((v >> shift) & 0xffu));
    }
}

// One-pole filters and a state-variable band-pass, enough to colour noise.
struct OnePole
{
    // a is the share of the previous output that is kept and z is that output. Until setCutoff is
    // called a is 0 and lowpass returns its input unchanged.
    double a = 0.0, z = 0.0;
    // A higher cut-off gives a smaller a: 9000 Hz at 48000 gives exp(-1.178), about 0.31.
    void setCutoff (double hz, int rate) { a = std::exp (-twoPi * hz / rate); }
    double lowpass (double x) { return z = x * (1.0 - a) + z * a; }
    // Calls lowpass and so advances the same z; one instance should serve either lowpass or
    // highpass, called once per sample.
    double highpass (double x) { return x - lowpass (x); }
};

struct BandPass
{
    // low and band are the filter's memory, so each audio channel needs its own instance.
    double low = 0.0, band = 0.0;
    double process (double x, double hz, double q, int rate)
    {
        // The centre is capped at a fifth of the sample rate, which holds f to about 1.18 at most;
        // this filter structure becomes unstable when f grows too large.
        const double f = 2.0 * std::sin (3.141592653589793 * std::min (hz, rate * 0.2) / rate);
        // The order matters: low moves on with the previous band, high is taken from the new low,
        // and band is updated last. A larger q damps band less and narrows the resonance.
        low += f * band;
        const double high = x - low - band / q;
        band += f * high;
        return band;
    }
};

// Paul Kellet's economical pink filter.
struct Pink
{
    // Three leaky sums of the same white noise with different memories: b0 forgets slowest and
    // carries the lowest frequencies, b2 forgets fastest. Their sum approximates the pink slope.
    double b0 = 0, b1 = 0, b2 = 0;
    double process (double white)
    {
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return (b0 + b1 + b2 + white * 0.1848) * 0.25;
    }
};

// Short decaying bursts at random times: the clicks of crackle and vinyl.
struct Clicks
{
    // The rate per second becomes a chance per sample: 25 clicks a second at 48000 Hz gives about
    // 0.0005.
    Clicks (double perSecond, double minLevel, double maxLevel, int rate, std::uint64_t seed) :
        probability (perSecond / rate), low (minLevel), high (maxLevel), sampleRate (rate), random (seed)
    {
    }

    // Has to be called once per sample. There is a single voice, so a new click replaces the level
    // and decay of one still fading.
    double process()
    {
        if (random.unit() < probability)
        {
            level = (low + (high - low) * random.unit()) * (random.unit() < 0.5 ? -1.0 : 1.0);
            // Time constant of 0.3 to 1.8 ms for a unit() of 0 to 1, which is about 14 to 86
            // samples at 48000 Hz.
            decay = std::exp (-1.0 / (sampleRate * (0.0003 + 0.0015 * random.unit())));
        }

        // The burst is noise under a falling level, not a single spike.
        const double out = level * random.bipolar();
        level *= decay;
        return out;
    }

    double probability, low, high;
    int sampleRate;
    Random random;
    // Both start at zero, so the output is silent until the first click is drawn.
    double level = 0.0, decay = 0.0;
};

// One gain, taken from the louder channel, is applied to both, which preserves the stereo balance.
// A peak of 0.8 with a target of 0.5 gives a gain of 0.625.
void normalise (StereoAudio& audio, double peakTarget)
{
    double peak = 0.0;

    for (const auto* channel : { &audio.left, &audio.right })
        for (auto x : *channel)
            peak = std::max (peak, static_cast<double> (std::abs (x)));

    // Silent or empty audio has no peak to scale from; going on would divide by zero.
    if (peak <= 0.0)
        return;

    const auto gain = static_cast<float> (peakTarget / peak);

    for (auto* channel : { &audio.left, &audio.right })
        for (auto& x : *channel)
            x *= gain;
}
} // namespace

// Rounds down to whole frames and leaves the remainder to the padding chunk. For 24-bit stereo WAV
// and 1000 bytes the overhead is 52 + 4, so 944 / 6 gives 157 frames; encodeAudioFile then pads
// with 1000 - 52 - 942 = 6 bytes.
std::size_t framesForFileSize (const AudioFileFormat& format, std::size_t totalBytes)
{
    const auto overhead = fixedOverhead (format) + (format.container == AudioContainer::aiff ? aiffNoteSpace : smallestWavPadding);

    // Checked before the subtraction below, which is unsigned and would wrap to a huge count.
    if (totalBytes < overhead)
        throw std::runtime_error ("audio file size too small for its headers");

    return (totalBytes - overhead) / bytesPerFrame (format);
}

Bytes encodeAudioFile (const StereoAudio& audio, const AudioFileFormat& f, std::size_t totalBytes)
{
    // The sample loops write one left and one right value per frame, so both vectors need the same
    // length.
    if (f.numChannels != 2 || audio.left.size() != audio.right.size())
        throw std::runtime_error ("stand-in recordings are stereo");

    const auto frames = audio.left.size();
    const auto dataBytes = frames * bytesPerFrame (f);
    const auto overhead = fixedOverhead (f);

    // Also keeps the unsigned padding below from wrapping.
    if (dataBytes + overhead > totalBytes)
        throw std::runtime_error ("audio does not fit its file size");

    const auto padding = totalBytes - overhead - dataBytes;

    // RIFF and AIFF chunks start at even offsets, and an odd chunk would need a filler byte that
    // fixedOverhead does not count. With two channels the sample data is even, and so is the
    // overhead, so this throws exactly when totalBytes is odd.
    if (padding % 2 != 0)
        throw std::runtime_error ("padding chunks must have an even size");

    Bytes b;
    b.reserve (totalBytes);

    if (f.container == AudioContainer::wav)
    {
        appendText (b, "RIFF");
        // The RIFF size leaves out its own identifier and size field, hence the 8.
        appendLE32 (b, static_cast<std::uint32_t> (totalBytes - 8));
        appendText (b, "WAVE");

        appendText (b, "fmt ");
        appendLE32 (b, f.isFloat ? 18u : 16u);
        // Format tag 3 is IEEE float and 1 is integer PCM.
        appendLE16 (b, f.isFloat ? 3u : 1u);
        appendLE16 (b, static_cast<std::uint32_t> (f.numChannels));
        appendLE32 (b, static_cast<std::uint32_t> (f.sampleRate));
        // Bytes per second: 48000 frames of 6 bytes make 288000.
        appendLE32 (b, static_cast<std::uint32_t> (static_cast<std::size_t> (f.sampleRate) * bytesPerFrame (f)));
        appendLE16 (b, static_cast<std::uint32_t> (bytesPerFrame (f)));
        appendLE16 (b, static_cast<std::uint32_t> (f.bitsPerSample));

        if (f.isFloat)
        {
            // Length of the format extension, here empty; it is the two bytes that make the chunk
            // 18 instead of 16.
            appendLE16 (b, 0);
            appendText (b, "fact");
            appendLE32 (b, 4);
            appendLE32 (b, static_cast<std::uint32_t> (frames));
        }

        // Readers skip this chunk by its length, so the samples after it are found wherever the
        // padding ends.
        appendText (b, "JUNK");
        appendLE32 (b, static_cast<std::uint32_t> (padding));
        appendZeros (b, padding);

        appendText (b, "data");
        appendLE32 (b, static_cast<std::uint32_t> (dataBytes));

        for (std::size_t i = 0; i < frames; ++i)
        {
            appendSample (b, audio.left[i], f, false);
            appendSample (b, audio.right[i], f, false);
        }
    }
    else
    {
        // appendSample ignores the byte order for floats, so a float format is turned away before
        // any AIFF byte is written.
        if (f.isFloat)
            throw std::runtime_error ("AIFF stand-ins are integer PCM");

        appendText (b, "FORM");
        appendBE32 (b, static_cast<std::uint32_t> (totalBytes - 8));
        appendText (b, "AIFF");

        appendText (b, "COMM");
        // 2 bytes of channels, 4 of frames, 2 of bit depth and 10 of sample rate.
        appendBE32 (b, 18);
        appendBE16 (b, static_cast<std::uint32_t> (f.numChannels));
        appendBE32 (b, static_cast<std::uint32_t> (frames));
        appendBE16 (b, static_cast<std::uint32_t> (f.bitsPerSample));
        appendExtended80 (b, f.sampleRate);

        std::string note = "Orvelle stand-in recording, synthesised by the resource generator.";
        // Spaces fill the chunk to its full length. The note has 66 characters and fits the 80
        // bytes framesForFileSize sets aside; with less padding it is cut short.
        note.resize (padding, ' ');
        appendText (b, "ANNO");
        appendBE32 (b, static_cast<std::uint32_t> (padding));
        appendText (b, note);

        appendText (b, "SSND");
        // The chunk length includes the offset and block size fields, both zero, that come before
        // the samples.
        appendBE32 (b, static_cast<std::uint32_t> (dataBytes + 8));
        appendBE32 (b, 0);
        appendBE32 (b, 0);

        for (std::size_t i = 0; i < frames; ++i)
        {
            appendSample (b, audio.left[i], f, true);
            appendSample (b, audio.right[i], f, true);
        }
    }

    // Catches a header that has drifted from fixedOverhead, or a float format whose bitsPerSample
    // is not 32.
    if (b.size() != totalBytes)
        throw std::runtime_error ("audio file came out at the wrong size");

    return b;
}

namespace
{
/** What sets one response apart: its level contour, colour and structure. */
struct ResponseCharacter
{
    double predelay = 0.004;      // seconds of silence before the first sound
    double attack = 0.002;        // seconds of the onset ramp
    double brightness = 9000.0;   // low-pass cut-off (Hz) at the start; the tail darkens from it
    double darkening = 0.08;      // the cut-off's factor at the end
    double density = 1.0;         // share of samples that carry noise (below 1: sparse, grainy)
    double holdShare = 0.0;       // gated: share of the length held before the cut
    double swell = 0.0;           // seconds of a slow swell before the decay
    double breathing = 0.0;       // depth of a slow level modulation
    double echoSeconds[2] {};     // discrete repeats per channel (0: none)
    double echoFeedback = 0.0;    // level of each repeat relative to the one before
    int earlyReflections = 0;     // discrete taps in the first 60 ms
};

// Starts from the defaults above and changes what the name calls for. Names are matched exactly,
// and an unknown one gets the plain defaults without an error.
ResponseCharacter characterOf (const std::string& name)
{
    ResponseCharacter c;

    if (name == "Ambience")
    {
        c.brightness = 8000.0;
        c.earlyReflections = 12;
    }
    else if (name == "Ambiverb")
    {
        c.predelay = 0.01;
        c.brightness = 10000.0;
        c.earlyReflections = 8;
    }
    else if (name == "Breath")
    {
        c.attack = 0.02;
        c.swell = 0.25;
        c.breathing = 0.35;
        c.brightness = 5000.0;
        c.darkening = 0.15;
    }
    else if (name == "Gated Reverb")
    {
        c.holdShare = 0.7;
        c.brightness = 12000.0;
        c.darkening = 0.5;
    }
    else if (name == "Digital Hall")
    {
        c.predelay = 0.02;
        c.brightness = 16000.0;
        c.earlyReflections = 6;
    }
    else if (name == "Plate")
    {
        c.predelay = 0.001;
        c.attack = 0.0005;
        c.brightness = 17000.0;
        c.darkening = 0.2;
    }
    else if (name == "Soft Plate")
    {
        c.predelay = 0.001;
        c.attack = 0.003;
        c.brightness = 7000.0;
        c.darkening = 0.15;
    }
    else if (name == "Tascam")
    {
        // A small tape machine's slap: a few darker repeats.
        c.predelay = 0.012;
        c.brightness = 6000.0;
        // The two channels repeat at different times, so their echoes do not line up and the
        // repeats spread across the stereo field.
        c.echoSeconds[0] = 0.071;
        c.echoSeconds[1] = 0.083;
        c.echoFeedback = 0.55;
    }
    else if (name == "Rainger")
    {
        // Short and grainy: sparse impulses, like rain on a roof.
        c.predelay = 0.002;
        c.brightness = 14000.0;
        // At 48000 Hz this leaves about 960 impulses a second on average.
        c.density = 0.02;
    }
    else if (name == "Tunnel")
    {
        // Long and dark with a flutter of repeats off the walls.
        c.predelay = 0.03;
        c.attack = 0.01;
        c.brightness = 4000.0;
        c.darkening = 0.1;
        c.echoSeconds[0] = 0.113;
        c.echoSeconds[1] = 0.131;
        c.echoFeedback = 0.6;
    }

    return c;
}
} // namespace

// Each channel is built on its own in a fixed order: filtered noise under an envelope, then the
// early reflections, then the echoes over both. Normalising comes last, because the added taps and
// echoes can raise the peak. Zero frames give two empty channels.
StereoAudio makeImpulseResponse (const std::string& name, std::size_t frames, int sampleRate, std::uint64_t seed)
{
    StereoAudio ir;
    std::vector<float>* channels[2] = { &ir.left, &ir.right };
    const auto character = characterOf (name);
    const double length = static_cast<double> (frames) / sampleRate;
    const double predelay = character.predelay;

    for (int c = 0; c < 2; ++c)
    {
        auto& out = *channels[c];
        out.assign (frames, 0.0f);
        // The second channel gets a different seed so that the two do not carry the same noise.
        Random random (c == 0 ? seed : seed ^ 0x5bd1e995u);
        OnePole lowpass;

        for (std::size_t i = 0; i < frames; ++i)
        {
            const double t = static_cast<double> (i) / sampleRate;

            if (t < predelay)
                continue;

            // Runs from 0 at the first sound to 1 at the end; the lower limit keeps the divisor
            // from getting close to zero when hardly any length remains after the predelay.
            const double u = (t - predelay) / std::max (1e-3, length - predelay);
            double envelope = std::min (1.0, (t - predelay) / character.attack);

            // The two gated pieces meet at the cut: with a share of 0.7 both give exp(-0.84),
            // about 0.43, so there is no jump. After it the level falls by a further factor of
            // exp(-4), about 0.018, within the next 0.05 of the length.
            if (character.holdShare > 0.0)
                envelope *= u < character.holdShare ? std::exp (-1.2 * u)
                                                    : std::exp (-1.2 * character.holdShare) * std::exp (-80.0 * (u - character.holdShare));
            else
                envelope *= std::exp (-6.907755 * u); // -60 dB at the end

            // Starts at 0.3 of the level and reaches all of it after the swell time.
            if (character.swell > 0.0)
                envelope *= 0.3 + 0.7 * std::min (1.0, (t - predelay) / character.swell);

            // A depth of 0.35 moves the level between 1 and 0.65, about once every 1.4 seconds.
            if (character.breathing > 0.0)
                envelope *= 1.0 - character.breathing * 0.5 * (1.0 - std::cos (twoPi * 0.7 * t));

            // The tail darkens as it decays, as real rooms lose their highs first.
            const double progress = static_cast<double> (i) / static_cast<double> (frames);
            // Set anew for each sample while the filter memory carries on. With the defaults the
            // cut-off slides from 9300 Hz to about 1020 Hz; the added 300 Hz keeps very dark tails
            // from closing completely.
            lowpass.setCutoff (character.brightness * std::pow (character.darkening, progress) + 300.0, sampleRate);

            double excitation = random.bipolar();

            // Sparse mode keeps just the sign of the noise. Dividing by the root of the density
            // holds the average power steady: at 0.02 the impulses are about 7.07 high, and 0.02 *
            // 50 = 1.
            if (character.density < 1.0)
                excitation = random.unit() < character.density ? (excitation < 0.0 ? -1.0 : 1.0) / std::sqrt (character.density) : 0.0;

            out[i] = static_cast<float> (lowpass.lowpass (excitation) * envelope);
        }

        // Early reflections: single taps of falling level in the first 60 ms.
        for (int k = 0; k < character.earlyReflections; ++k)
        {
            // Times are drawn independently, from 3 to 60 ms after the predelay, so the levels
            // fall in order of k and not of time. Twelve taps go from 0.9 down to 0.35.
            const double at = predelay + 0.003 + 0.057 * random.unit();
            const auto index = static_cast<std::size_t> (at * sampleRate);

            if (index < frames)
                out[index] += static_cast<float> ((random.unit() < 0.5 ? -1.0 : 1.0) * (0.9 - 0.6 * k / std::max (1, character.earlyReflections)));
        }

        // Discrete repeats: the response so far, delayed and fed back.
        if (character.echoSeconds[c] > 0.0)
        {
            const auto delay = static_cast<std::size_t> (character.echoSeconds[c] * sampleRate);

            // Has to run forwards in place: out[i - delay] already holds earlier repeats, so a
            // feedback of 0.55 gives 0.55, then about 0.30, and so on. Running backwards would
            // give a single repeat.
            for (std::size_t i = delay; i < frames; ++i)
                out[i] += static_cast<float> (character.echoFeedback) * out[i - delay];

            // The repeats keep the overall decay: the envelope is applied again over them.
            for (std::size_t i = 0; i < frames; ++i)
                out[i] *= static_cast<float> (std::exp (-3.0 * static_cast<double> (i) / static_cast<double> (frames)));
        }
    }

    normalise (ir, 0.5);
    return ir;
}

// Generators, filters and clicks are held per channel, and their state runs through the whole bed.
// An unknown kind throws at the first frame, so with zero frames it goes unnoticed.
StereoAudio makeNoiseBed (const std::string& kind, std::size_t frames, int sampleRate, std::uint64_t seed)
{
    StereoAudio out;
    out.left.resize (frames);
    out.right.resize (frames);

    Random random[2] = { Random (seed), Random (seed * 7919u + 17u) };
    OnePole hp[2], lp[2];
    Pink pink[2];
    BandPass band[2];
    // The click rates are 25 a second for crackle, 30 for dirty vinyl and 2 for clean vinyl; the
    // seeds differ so that clicks fall at different times left and right.
    Clicks clicks[2] = { Clicks (kind == "crackle" ? 25.0 : (kind == "dirtyVinyl" ? 30.0 : 2.0), 0.1, 0.6, sampleRate, seed + 1),
                         Clicks (kind == "crackle" ? 25.0 : (kind == "dirtyVinyl" ? 30.0 : 2.0), 0.1, 0.6, sampleRate, seed + 2) };

    for (int c = 0; c < 2; ++c)
    {
        hp[c].setCutoff (kind == "air" ? 6000.0 : 3000.0, sampleRate);
        lp[c].setCutoff (kind == "wind" ? 900.0 : 12000.0, sampleRate);
    }

    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;

        for (int c = 0; c < 2; ++c)
        {
            const double white = random[c].bipolar();
            double x = 0.0;

            if (kind == "white")
                x = 0.25 * white;
            else if (kind == "hiss")
                x = 0.2 * hp[c].highpass (white);
            else if (kind == "air")
                x = 0.3 * hp[c].highpass (pink[c].process (white));
            else if (kind == "hum")
            {
                // Eight harmonics from 50 to 400 Hz, each weaker in proportion to its number. The
                // phase offset also grows with h, so the right channel is the left one shifted in
                // time by about 1 ms.
                for (int h = 1; h <= 8; ++h)
                    x += std::sin (twoPi * 50.0 * h * t + 0.3 * c * h) * 0.12 / h;

                x += 0.005 * white;
            }
            else if (kind == "crackle")
                x = 0.01 * white + clicks[c].process();
            else if (kind == "cleanVinyl" || kind == "dirtyVinyl")
            {
                // Dirty vinyl raises the noise, clicks and rumble together; the 0.55 Hz rumble is
                // one turn of a record at 33 turns a minute.
                const bool dirty = kind == "dirtyVinyl";
                x = (dirty ? 0.06 : 0.02) * pink[c].process (white) + (dirty ? 1.0 : 0.3) * clicks[c].process() + (dirty ? 0.02 : 0.008) * std::sin (twoPi * 0.55 * t); // record rotation rumble
            }
            else if (kind == "open")
                x = 0.35 * pink[c].process (white) * (0.6 + 0.4 * std::sin (twoPi * 0.07 * t + c));
            else if (kind == "helium")
            {
                // The centre drifts between 1500 and 3900 Hz over 20 seconds, with the right
                // channel at another point of the cycle.
                const double centre = 2700.0 + 1200.0 * std::sin (twoPi * 0.05 * t + 1.7 * c);
                x = 0.5 * band[c].process (white, centre, 8.0, sampleRate);
            }
            else if (kind == "wind")
            {
                // Gusts: slowly varying level and a resonance that wanders with it.
                const double gust = 0.5 + 0.5 * std::sin (twoPi * 0.11 * t + 0.9 * c) * std::sin (twoPi * 0.037 * t);
                // gust stays within 0 to 1, so the centre moves between 350 and 850 Hz and the
                // gain below between 0.18 and 0.6.
                const double centre = 350.0 + 500.0 * gust;
                x = 0.6 * (0.3 + 0.7 * gust) * band[c].process (lp[c].lowpass (white), centre, 2.0, sampleRate);
            }
            else
                throw std::runtime_error ("unknown noise kind " + kind);

            (c == 0 ? out.left : out.right)[i] = static_cast<float> (x);
        }
    }

    // Because the peak is set here, the factors above settle the balance within a kind, not its
    // final loudness.
    normalise (out, kind == "white" ? 0.25 : 0.5);
    return out;
}
} // namespace orvelle::resources
