// The sample store at 1k, 10k and 50k rows: adding a row, finding one by uuid, deleting one.

#include "library/samples/PersistentStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
struct StoreOfSize
{
    explicit StoreOfSize (int rows)
    {
        folder.createDirectory();
        setenv ("ORVELLE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        // Drops an instance made under an earlier folder, so that the next line gets one created
        // after the variable was set.
        brc::PersistentStore::deleteInstance();
        store = brc::PersistentStore::getInstance();

        // Filled through the tool-free fast road: one transaction of plain inserts.
        brc::SqlDatabase db;
        // A second connection to the store's own file. The samples table is not created here, so
        // it must exist once the store does.
        db.open (store->getFile());
        // Without this, each insert would commit by itself, up to 50,000 times.
        db.run ("begin");

        for (int i = 0; i < rows; ++i)
        {
            brc::SqlDatabase::Parameter uuid, name;
            // The row number padded to 32 characters: row 7 becomes 31 zeros and a 7. findByUuid
            // and deleteSample build their keys the same way and must change along with it.
            uuid.value.setText (juce::String (i).paddedLeft ('0', 32));
            name.value.setText ("sample " + juce::String (i) + ".wav");
            db.run ("insert into samples (local_path, hash, uuid, name, primaryTag) values ('/Tag/x.wav', '', ?, ?, 'Tag')", { uuid, name });
        }

        db.run ("commit");
    }

    ~StoreOfSize()
    {
        // The store goes before the folder that holds its file.
        brc::PersistentStore::deleteInstance();
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-store-" + juce::Uuid().toString());
    brc::PersistentStore* store = nullptr;
};

brc::SampleDescriptor descriptor (int i)
{
    brc::SampleDescriptor d;
    // Keys such as "new0" cannot clash with the 32-digit ones of the filled rows.
    d.uuid = "new" + juce::String (i);
    d.name = "added " + juce::String (i) + ".wav";
    d.localPath = "/Tag/" + d.name;
    d.primaryTag = "Tag";
    return d;
}

void addSample (benchmark::State& state)
{
    StoreOfSize s ((int) state.range (0));
    int i = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (s.store->addSample (descriptor (i++)));
}

void findByUuid (benchmark::State& state)
{
    StoreOfSize s ((int) state.range (0));
    // For 1000 rows this is row 500, which the fill has inserted.
    const auto middle = juce::String (state.range (0) / 2).paddedLeft ('0', 32);

    for (auto _ : state)
        benchmark::DoNotOptimize (s.store->findSampleWithUuid (middle));
}

void deleteSample (benchmark::State& state)
{
    StoreOfSize s ((int) state.range (0));
    // Deletes from row 0 upwards; the 200 fixed iterations stay below the smallest store's 1000
    // rows, so each pass names a row that is still there.
    int i = 0;

    for (auto _ : state)
    {
        brc::SampleDescriptor d;
        d.uuid = juce::String (i++).paddedLeft ('0', 32);
        benchmark::DoNotOptimize (s.store->deleteSample (d));
    }
}
} // namespace

// The fixed count also bounds growth: 1000 rows end as at most 1200.
BENCHMARK (addSample)->Arg (1000)->Arg (10000)->Arg (50000)->Unit (benchmark::kMicrosecond)->Iterations (200);
BENCHMARK (findByUuid)->Arg (1000)->Arg (10000)->Arg (50000)->Unit (benchmark::kMicrosecond);
BENCHMARK (deleteSample)->Arg (1000)->Arg (10000)->Arg (50000)->Unit (benchmark::kMicrosecond)->Iterations (200);
