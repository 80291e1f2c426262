// The SQLite statement wrapper on an in-memory database; the database files' permissions.

#include "server/sqlitedb.h"
#include "server/storage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace telmora::server;

class TestStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test slot, so each case that uses m_db starts from a new
    // connection holding one empty table t and nothing else.
    void init()
    {
        // An in-memory SQLite database belongs to its one connection and is gone when that
        // connection closes, so no rows carry over from one case to the next.
        m_db = std::make_unique<Database>(QStringLiteral(":memory:"));
        m_db->execScript("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL, data BLOB)");
    }
    // Runs after every slot: it closes the connection, which throws away that case's in-memory
    // data.
    void cleanup() { m_db.reset(); }

    void bindAndRead_roundTripsEveryKind()
    {
        Statement ins(*m_db, "INSERT INTO t (name, price, data) VALUES (?, ?, ?)");
        // The name mixes Turkish letters, both quote kinds, % and _, so the round trip shows bound
        // text is stored as UTF-8 and never read as SQL.
        const QString name = QStringLiteral("FREN BALATASI ÖN ğüşıİçö \"'%_");
        // The length 15 is given explicitly because the bytes contain NULs; without it,
        // construction from a char pointer would stop at the first zero.
        const QByteArray blob("\x00\x01\xff zero\x00inside", 15);
        ins.bind(1, name).bind(2, 1234.56).bindBlob(3, blob);
        ins.run();
        ins.reset();
        // The second row gets a NULL name, an integer 7 in the REAL column and an empty blob, each
        // read back below.
        ins.bindNull(1).bind(2, qint64(7)).bindBlob(3, QByteArray());
        ins.run();

        Statement sel(*m_db, "SELECT id, name, price, data FROM t ORDER BY id");
        QVERIFY(sel.step());
        // In an empty table the INTEGER PRIMARY KEY column gets rowid 1 for the first insert and 2
        // for the second.
        QCOMPARE(sel.int64(0), qint64(1));
        QCOMPARE(sel.text(1), name);
        QCOMPARE(sel.real(2), 1234.56);
        QCOMPARE(sel.blob(3), blob);
        QVERIFY(sel.step());
        QVERIFY(sel.isNull(1));
        // A NULL column reads as a null QString, which is distinct from an empty one.
        QVERIFY(sel.text(1).isNull());
        // The integer 7 comes back as 7.0 because the price column is declared REAL.
        QCOMPARE(sel.real(2), 7.0);
        QVERIFY(!sel.isNull(3)); // an empty blob stays a blob, not NULL
        QCOMPARE(sel.blob(3).size(), 0);
        QVERIFY(!sel.step());
        QCOMPARE(sel.columnName(1), QStringLiteral("name"));
    }

    void parameters_areNeverSql()
    {
        Statement ins(*m_db, "INSERT INTO t (name) VALUES (?)");
        // The count of 1 below shows the whole text was stored as one value: the DROP never ran,
        // and the table is still there.
        ins.bind(1, "x'); DROP TABLE t; --");
        ins.run();
        QCOMPARE(queryInt(*m_db, "SELECT COUNT(*) FROM t"), qint64(1));
        Statement sel(*m_db, "SELECT name FROM t WHERE name = ?");
        sel.bind(1, QStringLiteral("x'); DROP TABLE t; --"));
        QVERIFY(sel.step());
    }

    void reset_reusesThePreparedStatement()
    {
        Statement ins(*m_db, "INSERT INTO t (name) VALUES (?)");
        // Each round binds, runs and resets one prepared statement, giving 100 rows; the NULL
        // check shows every round's binding took effect.
        for (int i = 0; i < 100; ++i) {
            ins.bind(1, QString::number(i));
            ins.run();
            ins.reset();
        }
        QCOMPARE(queryInt(*m_db, "SELECT COUNT(*) FROM t"), qint64(100));
        QCOMPARE(queryInt(*m_db, "SELECT COUNT(*) FROM t WHERE name IS NULL"), qint64(0));
    }

    void errors_throwWithSqliteText()
    {
        try {
            // Preparing the statement throws SqlError from the constructor, so QFAIL is reached
            // only if preparation succeeds.
            Statement bad(*m_db, "SELECT nosuchcolumn FROM t");
            QFAIL("prepare should fail");
        } catch (const SqlError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"nosuchcolumn"), e.what());
        }
        m_db->execScript("CREATE TABLE u (k TEXT PRIMARY KEY)");
        Statement ins(*m_db, "INSERT INTO u (k) VALUES (?)");
        ins.bind(1, "a");
        ins.run();
        ins.reset();
        ins.bind(1, "a");
        // A second "a" breaks the primary key on k, so run throws.
        QVERIFY_THROWS_EXCEPTION(SqlError, ins.run());
        // A failed step leaves the statement reusable after reset.
        ins.reset();
        ins.bind(1, "b");
        ins.run();
        QCOMPARE(queryInt(*m_db, "SELECT COUNT(*) FROM u"), qint64(2));
    }

    void transaction_rollsBackUnlessCommitted()
    {
        {
            Transaction tx(*m_db);
            m_db->execScript("INSERT INTO t (name) VALUES ('kept')");
            tx.commit();
        }
        try {
            // The throw destroys tx without a commit, so its destructor rolls back 'lost' and the
            // count stays at the one committed row.
            Transaction tx(*m_db);
            m_db->execScript("INSERT INTO t (name) VALUES ('lost')");
            throw std::runtime_error("failure in the middle");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(queryInt(*m_db, "SELECT COUNT(*) FROM t"), qint64(1));
        // The connection is usable for the next transaction.
        Transaction tx(*m_db);
        tx.commit();
    }

    void storage_givesEachThreadItsOwnConnection()
    {
        QTemporaryDir dir;
        // The ayar table is already present in a new Storage file; no CREATE is run here.
        Storage storage(dir.filePath(QStringLiteral("s.db")));
        Database *mine = &storage.db();
        Database *other = nullptr;
        std::thread t([&] {
            // Called on another thread, db() returns a different Database; back on the main thread
            // it returns the first one again.
            other = &storage.db();
            storage.write([](Database &db) { db.execScript("INSERT INTO ayar (anahtar, deger) VALUES ('k', 'v')"); });
        });
        t.join();
        QVERIFY(other && other != mine);
        QCOMPARE(&storage.db(), mine);
        QCOMPARE(queryInt(*mine, "SELECT COUNT(*) FROM ayar WHERE anahtar = 'k'"), qint64(1));
        // A failing write leaves nothing behind.
        QVERIFY_THROWS_EXCEPTION(SqlError, storage.write([](Database &db) {
            db.execScript("INSERT INTO ayar (anahtar, deger) VALUES ('k2', 'v')");
            // The duplicate key 'k' throws, and the count of 1 below shows the earlier 'k2' insert
            // was rolled back with it.
            db.execScript("INSERT INTO ayar (anahtar, deger) VALUES ('k', 'duplicate')");
        }));
        QCOMPARE(queryInt(*mine, "SELECT COUNT(*) FROM ayar"), qint64(1));
    }

    // Statements are kept by their connection for reuse; a kept one must behave like a new one.
    void keptStatements_behaveLikeNewOnes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.db"));
        Database reader(path);
        reader.execScript("CREATE TABLE n (v INTEGER)");
        reader.execScript("INSERT INTO n VALUES (1), (2)");
        // The same text is used by several statements, so they meet the connection's kept
        // statement for this text.
        const char *sql = "SELECT v FROM n ORDER BY v";
        {
            // Left on its first row: its read snapshot must end with it.
            Statement st(reader, sql);
            // The statement is left on its first row; if its read were not ended, reader would
            // keep the old snapshot and count 2 rows instead of 3.
            QVERIFY(st.step());
        }
        Database writer(path);
        writer.execScript("INSERT INTO n VALUES (3)");
        {
            Statement st(reader, sql);
            int rows = 0;
            while (st.step())
                ++rows;
            QCOMPARE(rows, 3);
        }
        // Two live statements of one text, nested: each has its own cursor.
        {
            Statement outer(reader, sql);
            Statement inner(reader, sql);
            // outer stays on row 1 while inner steps twice to row 2.
            QVERIFY(outer.step() && inner.step() && inner.step());
            QCOMPARE(outer.int64(0), qint64(1));
            QCOMPARE(inner.int64(0), qint64(2));
        }
        // Bindings do not carry over to the next use.
        {
            Statement st(reader, "SELECT COUNT(*) FROM n WHERE v > ?");
            st.bind(1, qint64(1));
            QVERIFY(st.step());
            QCOMPARE(st.int64(0), qint64(2));
        }
        {
            Statement st(reader, "SELECT COUNT(*) FROM n WHERE v > ?");
            QVERIFY(st.step());
            // The unbound parameter is NULL, and v > NULL is never true, so the count is 0.
            QCOMPARE(st.int64(0), qint64(0)); // NULL: nothing is greater
        }
        // A statement made from a temporary text, kept after the text is gone, then the schema changes.
        for (int round = 0; round < 2; ++round) {
            // The temporary std::string is destroyed at the end of this full expression, so a kept
            // statement must not rely on its pointer.
            Statement st(reader, (std::string("SELECT SUM(v) FROM n") + " WHERE v < 10").c_str());
            QVERIFY(st.step());
            // Round 0 sums 1+2+3 = 6; round 1 also includes the inserted 4, giving 10.
            QCOMPARE(st.int64(0), qint64(6 + round * 4));
            if (round == 0) {
                // The schema is changed through the other connection while reader still keeps this
                // statement; round 1 must run it anyway.
                writer.execScript("ALTER TABLE n ADD COLUMN w TEXT; INSERT INTO n (v) VALUES (4)");
            }
        }
        // The table can be dropped while its statements are kept.
        reader.execScript("DROP TABLE n");
        // Construction must not throw here; the error for the dropped table shows only at step.
        Statement gone(reader, sql);
        QVERIFY_THROWS_EXCEPTION(SqlError, gone.step());
    }

    // A thread that moves on to a new storage gets that storage's connection.
    void storage_newStorageOnTheSameThread()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<Storage>(dir.filePath(QStringLiteral("a.db")));
        first->db().execScript("INSERT INTO ayar (anahtar, deger) VALUES ('a', '1')");
        // Once first is destroyed, this thread must not keep a.db's connection: second must read
        // b.db, and third must see a.db's row again.
        first.reset();
        Storage second(dir.filePath(QStringLiteral("b.db")));
        QCOMPARE(queryInt(second.db(), "SELECT COUNT(*) FROM ayar"), qint64(0));
        Storage third(dir.filePath(QStringLiteral("a.db")));
        QCOMPARE(queryInt(third.db(), "SELECT COUNT(*) FROM ayar"), qint64(1));
        QCOMPARE(queryInt(second.db(), "SELECT COUNT(*) FROM ayar"), qint64(0));
    }

    // The database holds every customer's data and the password hashes: owner-only, journals too.
    void newDatabase_ownerOnlyFilesAndFolders()
    {
        QTemporaryDir dir;
        // Neither veri nor veri/telmora exists yet; Storage creates both folders, and each must
        // end up 0700.
        const QString path = dir.filePath(QStringLiteral("veri/telmora/s.db"));
        Storage storage(path);
        storage.write([](Database &db) { db.execScript("INSERT INTO ayar (anahtar, deger) VALUES ('k', 'v')"); });
        QCOMPARE(mode(dir.filePath(QStringLiteral("veri"))), 0700);
        QCOMPARE(mode(dir.filePath(QStringLiteral("veri/telmora"))), 0700);
        for (const char *suffix : {"", "-wal", "-shm"}) {
            // The -wal and -shm files exist after a write only when the database uses write-ahead
            // logging.
            QVERIFY2(QFile::exists(path + QLatin1String(suffix)), suffix);
            QCOMPARE(mode(path + QLatin1String(suffix)), 0600);
        }
    }

    void existingLooseFiles_narrowedOnOpen()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("ortak"));
        QCOMPARE(::mkdir(folder.toUtf8().constData(), 0755), 0);
        const QString path = folder + QStringLiteral("/s.db");
        // first stays open so that its -wal and -shm files still exist when chmod runs on them.
        Database first(path);
        first.execScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        QFile(path + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QCOMPARE(::chmod((path + QLatin1String(suffix)).toUtf8().constData(), 0664), 0);
        // Opening the database again narrows all four files to 0600, but leaves the existing
        // folder at the mode it had.
        Database second(path);
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QCOMPARE(mode(path + QLatin1String(suffix)), 0600);
        QCOMPARE(queryInt(second, "SELECT COUNT(*) FROM t"), qint64(1));
        // A folder that was there before is the operator's and stays as it is.
        QCOMPARE(mode(folder), 0755);
    }

private:
    static int mode(const QString &path)
    {
        struct stat st{};
        // Masking with 07777 keeps the permission and special bits and drops the file type; -1 for
        // a failed stat never equals an expected mode.
        return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    // Owned by the test object; it is recreated in init and released in cleanup.
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
