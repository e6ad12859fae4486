/*
 * Runs a short Python script in a child process that prints one line per track, message and
 * detail, then rebuilds a MidoFile from those lines. The first word of a line picks the field it
 * fills, so the script's print calls and the parser's branches must change together.
 */
#include "support/MidoReader.h"

namespace orvelle::test
{
MidoFile readWithMido (const juce::File& file)
{
    // t sums the delta times within one track, which makes the printed ticks absolute. "msg" has a
    // line of its own before any detail line, so a tempo counts as one message, not two.
    static const char* script = R"PY(
import sys, mido
m = mido.MidiFile(sys.argv[1])
print("file", m.type, m.ticks_per_beat)
for track in m.tracks:
    print("track")
    t = 0
    for msg in track:
        t += msg.time
        if msg.type == "end_of_track":
            continue
        print("msg")
        if msg.type == "set_tempo":
            print("tempo", msg.tempo, t)
        elif msg.type == "time_signature":
            print("ts", "%d/%d" % (msg.numerator, msg.denominator), t)
        elif msg.type in ("note_on", "note_off"):
            on = msg.type == "note_on" and msg.velocity > 0
            print("on" if on else "off", msg.note, msg.velocity, msg.channel, t)
)PY";

    MidoFile view;
    juce::ChildProcess python;
    if (! python.start (juce::StringArray { "/usr/bin/python3", "-c", script, file.getFullPathName() }))
    {
        view.error = "python3 did not start";
        return view;
    }
    // Read to the end before waiting, so the script cannot stall on a full pipe. stderr is
    // captured too, which puts a Python traceback into error.
    const auto output = python.readAllProcessOutput();
    if (! python.waitForProcessToFinish (60000) || python.getExitCode() != 0)
        view.error = output.isEmpty() ? juce::String ("python3 failed") : output;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto w = juce::StringArray::fromTokens (line, " ", "");
        if (w[0] == "file")
        {
            view.type = w[1].getIntValue();
            view.ticksPerBeat = w[2].getIntValue();
        }
        else if (w[0] == "track")
            view.tracks.emplace_back();
        else if (view.tracks.empty())
            continue;
        else if (w[0] == "msg")
            ++view.tracks.back().messages;
        else if (w[0] == "tempo")
            view.tracks.back().tempos.emplace_back (w[1].getIntValue(), w[2].getLargeIntValue());
        else if (w[0] == "ts")
            view.tracks.back().timeSignatures.emplace_back (w[1], w[2].getLargeIntValue());
        else if (w[0] == "on" || w[0] == "off")
        {
            auto& track = view.tracks.back();
            const MidoFile::Event e { w[0] == "on", w[1].getIntValue(), w[2].getIntValue(), w[3].getIntValue(),
                                      w[4].getLargeIntValue() };
            track.events.push_back (e);
            // An off closes the oldest open note: ons of note 60 at ticks 0 and 10 with offs at 20
            // and 30 end at 20 and 30. An off that finds no open note stays in events alone.
            if (e.on)
                track.notes.push_back ({ e.note, e.velocity, e.channel, e.tick, -1 });
            else
                for (auto& n : track.notes)
                    if (n.off < 0 && n.number == e.note && n.channel == e.channel)
                    {
                        n.off = e.tick;
                        break;
                    }
        }
    }
    return view;
}
} // namespace orvelle::test
