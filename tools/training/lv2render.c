/* Plays a list of MIDI events through an LV2 instrument offline and writes its left channel.
 *   lv2render PLUGIN.so BUNDLE_DIR URI RATE FRAMES < events > out.f32
 * events: one per line, "frame status data1 data2". */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "lv2/core/lv2.h"
#include "lv2/urid/urid.h"
#include "lv2/atom/atom.h"
#include "lv2/atom/util.h"
#include "lv2/midi/midi.h"
#include "lv2/worker/worker.h"

/* Loads one plug-in, reads the whole event list from standard input, then renders in fixed blocks
   of 256 frames, writing raw floats to standard output. Each block turns the events due in it into
   an atom sequence, runs the plug-in, and then hands back whatever its worker produced. The worker
   has no thread: scheduled work runs inside the plug-in's own call, and its answers wait in a
   shared queue until the run returns. The callbacks reach the plug-in through file-level state, so
   the process hosts a single instance. */
static char* uris[256];
static int nuris = 0;
static LV2_URID map_uri (LV2_URID_Map_Handle h, const char* uri)
{
    (void) h;
    /* An ID is the table index plus one, so the first URI gets 1 and 0 stays free, which LV2
       reserves for "no URID". */
    for (int i = 0; i < nuris; ++i)
        if (! strcmp (uris[i], uri)) return (LV2_URID) (i + 1);
    if (nuris == (int) (sizeof (uris) / sizeof (uris[0])))
    {
        fprintf (stderr, "lv2render: the plug-in maps more than %d URIs\n", nuris);
        exit (1);
    }
    uris[nuris] = strdup (uri);
    return (LV2_URID) ++nuris;
}

static const LV2_Worker_Interface* worker = NULL;
static LV2_Handle instance = NULL;
static struct { uint32_t size; char data[65536]; } responses[64];
static int nresponses = 0;

static LV2_Worker_Status respond (LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
{
    (void) h;
    /* The answer is copied because the plug-in's data need only last for this call, while delivery
       waits until after the run. */
    if (nresponses < 64 && size <= 65536) { responses[nresponses].size = size; memcpy (responses[nresponses].data, data, size); ++nresponses; }
    return LV2_WORKER_SUCCESS;
}
static LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
{
    (void) h;
    if (worker) worker->work (instance, respond, NULL, size, data);
    return LV2_WORKER_SUCCESS;
}

typedef struct { long frame; uint8_t msg[3]; } Event;

int main (int argc, char** argv)
{
    if (argc < 6) { fprintf (stderr, "usage\n"); return 2; }
    void* lib = dlopen (argv[1], RTLD_NOW);
    if (! lib) { fprintf (stderr, "%s\n", dlerror()); return 1; }
    LV2_Descriptor_Function fn = (LV2_Descriptor_Function) dlsym (lib, "lv2_descriptor");
    const LV2_Descriptor* d = NULL;
    /* The descriptor function returns NULL past its last index, so d is NULL after the loop when
       no URI matched. */
    for (uint32_t i = 0; (d = fn (i)); ++i)
        if (! strcmp (d->URI, argv[3])) break;
    if (! d) { fprintf (stderr, "no plugin %s\n", argv[3]); return 1; }
    double rate = atof (argv[4]);
    long frames = atol (argv[5]);
    LV2_URID_Map map = { NULL, map_uri };
    LV2_Worker_Schedule sched = { NULL, schedule };
    LV2_Feature fmap = { LV2_URID__map, &map }, fsched = { LV2_WORKER__schedule, &sched };
    const LV2_Feature* features[] = { &fmap, &fsched, NULL };
    char bundle[4096];
    /* LV2 requires the bundle path to end with a separator. */
    snprintf (bundle, sizeof bundle, "%s/", argv[2]);
    instance = d->instantiate (d, rate, bundle, features);
    if (! instance) { fprintf (stderr, "instantiate failed\n"); return 1; }
    if (d->extension_data) worker = (const LV2_Worker_Interface*) d->extension_data (LV2_WORKER__interface);

    Event* events = NULL; long n = 0, cap = 0; long f; unsigned a, b, c;
    while (scanf ("%ld %u %u %u", &f, &a, &b, &c) == 4) {
        if (n == cap) { cap = cap ? 2 * cap : 1024; events = realloc (events, (size_t) cap * sizeof (Event)); }
        events[n].frame = f; events[n].msg[0] = (uint8_t) a; events[n].msg[1] = (uint8_t) b; events[n].msg[2] = (uint8_t) c; ++n;
    }
    enum { BLOCK = 256 };
    static float left[BLOCK], right[BLOCK];
    /* 64-bit elements give the 8-byte alignment that atoms need. */
    static uint64_t inbuf[8192], outbuf[8192];
    LV2_URID midi = map_uri (NULL, LV2_MIDI__MidiEvent), seq = map_uri (NULL, LV2_ATOM__Sequence), chunk = map_uri (NULL, LV2_ATOM__Chunk);
    /* Port numbers are fixed here, so the plug-in must have event input, event output, left and
       right as ports 0 to 3. */
    d->connect_port (instance, 0, inbuf);
    d->connect_port (instance, 1, outbuf);
    d->connect_port (instance, 2, left);
    d->connect_port (instance, 3, right);
    if (d->activate) d->activate (instance);
    long next = 0;
    for (long at = 0; at < frames; at += BLOCK) {
        LV2_Atom_Sequence* s = (LV2_Atom_Sequence*) inbuf;
        s->atom.type = seq; s->atom.size = sizeof (LV2_Atom_Sequence_Body); s->body.unit = 0; s->body.pad = 0;
        /* Events must come sorted by frame, since the first one beyond this block stops the loop. */
        while (next < n && events[next].frame < at + BLOCK) {
            /* The next free place follows from the size so far: a 16-byte event header plus 3 MIDI
               bytes pads to 24, so the second event starts at offset 24. */
            LV2_Atom_Event* e = (LV2_Atom_Event*) ((char*) LV2_ATOM_CONTENTS (LV2_Atom_Sequence, s) + lv2_atom_pad_size (s->atom.size - sizeof (LV2_Atom_Sequence_Body)));
            /* Times are relative to the block: frame 300 in the block at 256 becomes 44. */
            e->time.frames = events[next].frame < at ? 0 : events[next].frame - at;
            e->body.type = midi; e->body.size = 3;
            memcpy (LV2_ATOM_BODY (&e->body), events[next].msg, 3);
            s->atom.size += (uint32_t) lv2_atom_pad_size (sizeof (LV2_Atom_Event) + 3);
            ++next;
        }
        LV2_Atom_Sequence* o = (LV2_Atom_Sequence*) outbuf;
        /* Reset before each run, because the plug-in reads its free space from this size and then
           overwrites it. */
        o->atom.type = chunk; o->atom.size = sizeof outbuf - sizeof (LV2_Atom);
        d->run (instance, BLOCK);
        if (worker) {
            for (int r = 0; r < nresponses; ++r) worker->work_response (instance, responses[r].size, responses[r].data);
            nresponses = 0;
            if (worker->end_run) worker->end_run (instance);
        }
        /* The plug-in still runs a full last block: with 600 frames, the block at 512 writes only
           88. */
        long count = frames - at < BLOCK ? frames - at : BLOCK;
        fwrite (left, sizeof (float), (size_t) count, stdout);
    }
    if (d->deactivate) d->deactivate (instance);
    d->cleanup (instance);
    return 0;
}
