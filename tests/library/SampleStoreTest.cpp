// The SQL record layer and the sample store: values bound as parameters, the three tables of a
// fresh database, Debian's sqlite3 tool as a peer in both directions, and damaged databases.

#include "LibraryFixtures.h"

#include "core/FileAccess.h"
#include "library/samples/PersistentStore.h"
#include "library/sql/SqlDatabase.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvelle::librarytest;

/** Runs Debian's sqlite3 tool on the file; its standard output. */
juce::String sqliteTool (const juce::File& db, const juce::String& sql)
{
    juce::ChildProcess tool;

    if (! tool.start (juce::StringArray { "sqlite3", "-separator", "|", "-nullvalue", "<null>", db.getFullPathName(), sql }))
        return "<no sqlite3>";

    auto out = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (10000);
    return out.trim();
}

class SampleStore : public testing::Test
{
protected:
    void TearDown() override { brc::PersistentStore::deleteInstance(); }

    brc::PersistentStore& store() { return *brc::PersistentStore::getInstance(); }
    juce::File dbFile() const { return data.get().getChildFile ("Samples.db"); }

    static brc::SampleDescriptor sample (const juce::String& uuid, const juce::String& name, const juce::String& tag = "Drums")
    {
        brc::SampleDescriptor d;
        d.uuid = uuid;
        d.name = name;
        d.localPath = "/" + tag + "/" + name;
        d.primaryTag = tag;
        return d;
    }

    ScopedDataFolder data;
};

TEST_F (SampleStore, AFreshDatabaseGetsItsTablesWithTheStatedColumns)
{
    EXPECT_TRUE (store().getAllSamples().isEmpty());
    EXPECT_EQ (store().getTagNames(), juce::StringArray ({ "Imported" }));

    EXPECT_EQ (sqliteTool (dbFile(), "select group_concat(name, ',') from pragma_table_info('samples')"),
               "_ID,local_path,hash,uuid,midiNote,bpm,name,tags,type,detectedPitch,primaryTag,source,original_path,is_favorite");
    EXPECT_EQ (sqliteTool (dbFile(), "select group_concat(type || ':' || \"notnull\" || ':' || pk, ',') from pragma_table_info('samples')"),
               "INTEGER:0:1,TEXT:1:0,TEXT:1:0,TEXT:0:0,TEXT:0:0,TEXT:0:0,TEXT:0:0,TEXT:0:0,TEXT:0:0,REAL:0:0,TEXT:0:0,TEXT:0:0,TEXT:0:0,INTEGER:0:0");
    EXPECT_EQ (sqliteTool (dbFile(), "select sql from sqlite_master where name = 'recent_samples'"),
               "CREATE TABLE recent_samples (_ID INTEGER PRIMARY KEY, uuid TEXT NOT NULL, name TEXT NOT NULL, primaryTag TEXT, midiNote TEXT, lastUsed INTEGER NOT NULL)");
    EXPECT_EQ (sqliteTool (dbFile(), "select sql from sqlite_master where name = 'tags'"),
               "CREATE TABLE tags (_ID INTEGER PRIMARY KEY, name TEXT NOT NULL)");
}

TEST_F (SampleStore, RowsTravelBothWaysBetweenTheStoreAndSqliteTool)
{
    auto d = sample ("aaaa", "kick.wav");
    d.bpm = 93.5;
    d.detectedPitch = 55.25;
    d.isFavorite = true;
    ASSERT_TRUE (store().addSample (d));

    EXPECT_EQ (sqliteTool (dbFile(), "select local_path, hash, uuid, midiNote, bpm, name, primaryTag, source, original_path, is_favorite, detectedPitch from samples"),
               "/Drums/kick.wav||aaaa||93.50000000|kick.wav|Drums|user||1|55.25");

    // A row the tool writes, with NULL cells, reads back with empty texts and zero numbers.
    sqliteTool (dbFile(), "insert into samples (local_path, hash, uuid, name, primaryTag) values ('/Bass/sub.wav', '', 'bbbb', 'sub.wav', 'Bass')");
    const auto all = store().getAllSamples();
    ASSERT_EQ (all.size(), 2);
    EXPECT_EQ (all[0].uuid, "bbbb"); // ordered by primary tag: Bass before Drums
    EXPECT_EQ (all[0].tags, "");
    EXPECT_EQ (all[0].source, "");
    EXPECT_EQ (all[0].bpm, 0.0);
    EXPECT_EQ (all[1].bpm, 93.5);
    EXPECT_TRUE (all[1].isFavorite);
    EXPECT_GT (all[1].id, 0);
}

TEST_F (SampleStore, TextHoldingQuotesAndSqlIsStoredAndFoundVerbatim)
{
    const juce::String hostile[] { "it's", "x'); DROP TABLE samples; --", "a\"b;c", "Robert'); DELETE FROM tags; --", "ünï ☃" };

    for (int i = 0; i < 5; ++i)
    {
        auto d = sample ("u" + juce::String (i), hostile[i], hostile[(i + 1) % 5]);
        ASSERT_TRUE (store().addSample (d)) << hostile[i];
    }

    for (int i = 0; i < 5; ++i)
    {
        const auto found = store().findSampleWithUuid ("u" + juce::String (i));
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (found->name, hostile[i]);
        EXPECT_EQ (found->primaryTag, hostile[(i + 1) % 5]);
    }

    EXPECT_EQ (store().getAllSamples().size(), 5);
    EXPECT_EQ (store().getTagNames().size(), 6); // "Imported" and the five
    EXPECT_TRUE (store().containsSampleWithUuid ("u2"));
    EXPECT_FALSE (store().containsSampleWithUuid ("u2' or '1'='1"));
    EXPECT_TRUE (store().deleteSample (sample ("u9' or '1'='1", "x")));
    EXPECT_EQ (store().getAllSamples().size(), 5);
}

TEST_F (SampleStore, UpdatesDeletesAndTagsReportWhatHappened)
{
    ASSERT_TRUE (store().addSample (sample ("aaaa", "kick.wav")));
    EXPECT_FALSE (store().updateSample (sample ("zzzz", "none.wav")));
    EXPECT_TRUE (store().deleteSample (sample ("zzzz", "none.wav")));

    auto renamed = sample ("aaaa", "Kick Hard.wav", "Kicks");
    EXPECT_TRUE (store().updateSample (renamed));
    ASSERT_EQ (store().getAllSamples().size(), 1);
    EXPECT_EQ (store().getAllSamples()[0].name, "Kick Hard.wav");

    EXPECT_FALSE (store().addTag ("Drums")); // added with the sample already
    EXPECT_TRUE (store().addTag ("drums"));  // another tag: letter case counts
    EXPECT_EQ (store().getAllTags(), juce::StringArray ({ "Drums", "Imported", "drums" }));

    EXPECT_TRUE (store().deleteSample (renamed));
    EXPECT_TRUE (store().getAllSamples().isEmpty());
}

TEST_F (SampleStore, WritingADescriptorLogsEveryFieldAndItsEnd)
{
    auto d = sample ("bbbb", "snare.wav");
    d.detectedPitch = 220.5;
    d.bpm = 96.0;
    d.isFavorite = true;
    d.tags = "dry;short";

    LogCapture logs;
    ASSERT_TRUE (store().addSample (d));

    const auto& lines = logs.lines;
    const int first = lines.indexOf ("PersistentStore: Serializing sample descriptor to record.");
    ASSERT_GE (first, 0);
    const juce::StringArray expected { "Sample Name: snare.wav", "Local Path: /Drums/snare.wav", "Original Path: ", "Hash: ",
                                       "UUID: bbbb", "MIDI Note: ", "Tags: dry;short", "Type: ", "Detected Pitch: 220.5",
                                       "Primary Tag: Drums", "Source: user", "Is Favorite: true", "BPM: 96",
                                       "PersistentStore: Serialization complete for sample: snare.wav" };

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[first + 1 + i], expected[i]);

    // An update is written (and logged) before its row is looked for, also when there is none.
    LogCapture updateLogs;
    EXPECT_FALSE (store().updateSample (sample ("cccc", "ghost.wav")));
    EXPECT_TRUE (updateLogs.lines.contains ("PersistentStore: Serialization complete for sample: ghost.wav"));
}

TEST_F (SampleStore, ADamagedOrUnwritableDatabaseGivesEmptyResultsAndFalse)
{
    dbFile().replaceWithText (juce::String::repeatedString ("this is not a database ", 200));

    EXPECT_TRUE (store().getAllSamples().isEmpty());
    EXPECT_FALSE (store().addSample (sample ("aaaa", "kick.wav")));
    EXPECT_FALSE (store().containsSampleWithUuid ("aaaa"));
    EXPECT_TRUE (store().getAllTags().isEmpty());
    EXPECT_FALSE (store().addTag ("x"));

    // The file is left as it was: nothing overwrote the user's data.
    EXPECT_TRUE (dbFile().loadFileAsString().startsWith ("this is not a database"));
}

// Someone else's database under the name, or one whose tables have other columns, is not this
// program's to change: no table or index is added, nothing is written, and the store stays
// closed. A pipe of that name is not opened at all (SQLite would wait on it for ever).
TEST_F (SampleStore, AForeignDatabaseIsLeftAsItIs)
{
    struct Case
    {
        const char* what;
        const char* sql;
        const char* reason;
    };

    const Case cases[] = {
        { "another program's tables", "create table notes (id integer primary key, text text); insert into notes (text) values ('mine');",
          "it holds the table 'notes'" },
        { "our table name with other columns", "create table samples (_ID INTEGER PRIMARY KEY, path TEXT);",
          "its table 'samples' has the columns _ID, path" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dbFile().deleteFile();
        sqliteTool (dbFile(), c.sql);
        const auto schema = sqliteTool (dbFile(), ".schema");
        juce::MemoryBlock before;
        ASSERT_TRUE (dbFile().loadFileAsData (before));

        orvelle::librarytest::LogCapture log;
        EXPECT_TRUE (store().getAllSamples().isEmpty());
        EXPECT_FALSE (store().addSample (sample ("aaaa", "kick.wav")));
        EXPECT_FALSE (store().addTag ("x"));
        EXPECT_TRUE (log.contains ("PersistentStore: open failed on " + dbFile().getFullPathName() + ": it is not this program's sample database ("
                                   + juce::String (c.reason) + "); it is left as it is"));
        brc::PersistentStore::deleteInstance();

        juce::MemoryBlock after;
        ASSERT_TRUE (dbFile().loadFileAsData (after));
        EXPECT_TRUE (after == before);
        EXPECT_EQ (sqliteTool (dbFile(), ".schema"), schema);
    }

    dbFile().deleteFile();
    ASSERT_TRUE (orvelle::test::makeNamedPipe (dbFile()));
    ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { EXPECT_TRUE (store().getAllSamples().isEmpty()); }, { dbFile() }));
    EXPECT_EQ (brc::FileAccess::kindOfEntry (dbFile()), brc::FileKind::namedPipe);
}

// SQLite keeps files beside the database: the rollback journal, and in WAL mode the log and the
// shared-memory index. A named pipe under any of those names is refused like a pipe named
// Samples.db: the store stays closed, nothing waits, and the pipe is left where it is.
TEST_F (SampleStore, APipeBesideTheDatabaseIsRefusedLikeAPipeInItsPlace)
{
    for (const auto& [suffix, journalMode] : { std::pair { "-journal", "DELETE" }, std::pair { "-wal", "WAL" }, std::pair { "-shm", "WAL" } })
    {
        SCOPED_TRACE (suffix);
        EXPECT_TRUE (store().addSample (sample ("aaaa", "kick.wav")));
        brc::PersistentStore::deleteInstance();
        sqliteTool (dbFile(), juce::String ("PRAGMA journal_mode=") + journalMode + ";");

        const auto companion = dbFile().getSiblingFile (dbFile().getFileName() + suffix);
        ASSERT_TRUE (orvelle::test::makeNamedPipe (companion));

        orvelle::librarytest::LogCapture log;
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { EXPECT_TRUE (store().getAllSamples().isEmpty()); }, { companion }));
        EXPECT_FALSE (store().addTag ("x"));
        EXPECT_TRUE (log.contains ("PersistentStore: open failed on " + dbFile().getFullPathName() + ": Samples.db" + suffix
                                   + " is a named pipe; it is left as it is"));
        brc::PersistentStore::deleteInstance();
        EXPECT_EQ (brc::FileAccess::kindOfEntry (companion), brc::FileKind::namedPipe);

        // Gone again, the database opens with what it held.
        ASSERT_TRUE (companion.deleteFile());
        EXPECT_TRUE (store().containsSampleWithUuid ("aaaa"));
        brc::PersistentStore::deleteInstance();
        dbFile().deleteFile();
    }
}

TEST (SqlLayer, DefinitionsAndValuesAsTheStoreWritesThem)
{
    EXPECT_EQ (brc::SqlField::key().getDefinition(), "_ID INTEGER PRIMARY KEY");
    EXPECT_EQ (brc::SqlField ("name", brc::SqlFieldType::text, brc::SqlField::notNull).getDefinition(), "name TEXT NOT NULL");
    EXPECT_EQ (brc::SqlField ("flag", brc::SqlFieldType::boolean).getDefinition(), "flag INTEGER");
    EXPECT_EQ (brc::SqlField ("bare", brc::SqlFieldType::undefined).getDefinition(), "bare");

    brc::SqlValue v;
    EXPECT_TRUE (v.isNull());
    v.setDouble (120.0);
    EXPECT_EQ (v.asText(), "120.00000000");
    v.setBool (true);
    EXPECT_TRUE (v.asBool());
    v.setText ("true");
    EXPECT_FALSE (v.asBool()); // only "1" reads as true
    v.setText ("12abc");
    EXPECT_EQ (v.asInteger(), 12);

    const brc::SqlFieldSet fields ({ brc::SqlField::key(), brc::SqlField ("a", brc::SqlFieldType::text), brc::SqlField ("a", brc::SqlFieldType::real) });
    EXPECT_EQ (fields.getByName ("a")->getIndex(), 2); // the later of two equal names
    EXPECT_EQ (fields.getColumnList(), "_ID, a, a");
}
} // namespace

namespace
{
TEST (SqlLayer, RowsAreReadByPositionAndTableOperationsReportWhatTheyDid)
{
    ScopedDataFolder data;
    brc::SqlDatabase db;
    ASSERT_TRUE (db.open (data.get().getChildFile ("layer.db")));

    const auto columns = [] (std::vector<brc::SqlField> extra)
    {
        std::vector<brc::SqlField> all { brc::SqlField::key() };
        all.insert (all.end(), extra.begin(), extra.end());
        return brc::SqlFieldSet (std::move (all));
    };

    brc::SqlTable wide (db, "t", columns ({ brc::SqlField ("a", brc::SqlFieldType::text), brc::SqlField ("b", brc::SqlFieldType::real) }));
    EXPECT_FALSE (wide.exists());
    ASSERT_TRUE (wide.create());
    EXPECT_TRUE (wide.create()); // there already: no second CREATE, still true

    brc::SqlRecord row (wide.getFields());
    row.setText ("a", "it's");
    row.setDouble ("b", 120.0);
    row.setText ("missing", "ignored");
    ASSERT_TRUE (wide.addRecord (row));

    // Read over fewer columns: the rest has no name; read over more: the extra names give null.
    brc::SqlTable narrow (db, "t", columns ({ brc::SqlField ("a", brc::SqlFieldType::text) }));
    ASSERT_TRUE (narrow.open());
    ASSERT_EQ (narrow.getRecordCount(), 1);
    const auto* n = narrow.getRecord (0);
    EXPECT_EQ (n->getValue (juce::String ("a"))->asText(), "it's");
    EXPECT_EQ (n->getValue (juce::String ("b")), nullptr);
    ASSERT_NE (n->getValueAt (2), nullptr);
    EXPECT_TRUE (n->getValueAt (2)->isNull()); // the column past the field set holds a null value
    EXPECT_EQ (n->getValueAt (2)->getType(), brc::SqlFieldType::undefined);

    brc::SqlTable over (db, "t", columns ({ brc::SqlField ("a", brc::SqlFieldType::text), brc::SqlField ("b", brc::SqlFieldType::real),
                                            brc::SqlField ("c", brc::SqlFieldType::text) }));
    ASSERT_TRUE (over.open());
    EXPECT_DOUBLE_EQ (over.getRecord (0)->getValue (juce::String ("b"))->asDouble(), 120.0);
    EXPECT_EQ (over.getRecord (0)->getValue (juce::String ("c")), nullptr);

    // A found row, then an update whose key is null: it changes no row and still succeeds.
    const auto* found = wide.findFirstWhereEquals ("a", "it's");
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getKeyValue()->asInteger(), 1);
    brc::SqlRecord keyless (wide.getFields());
    keyless.setText ("a", "changed");
    EXPECT_TRUE (wide.updateRecord (keyless));
    EXPECT_EQ (wide.findFirstWhereEquals ("a", "changed"), nullptr);

    // A failing statement keeps SQLite's error; an empty condition deletes every row.
    brc::SqlTable absent (db, "missing_table", columns ({}));
    EXPECT_FALSE (absent.open());
    EXPECT_TRUE (absent.getErrorText().containsIgnoreCase ("no such table")) << absent.getErrorText();
    ASSERT_TRUE (wide.addRecord (row));
    EXPECT_TRUE (wide.deleteWhereEquals ({}, {}));
    ASSERT_TRUE (wide.open());
    EXPECT_EQ (wide.getRecordCount(), 0);
}
} // namespace
