/*
 * Builds every table and index on an SQLite or PostgreSQL database and brings older databases up
 * to date. kSchema holds the SQLite form; postgreSqlSchema rewrites that same text with an ordered
 * list of regex substitutions into PostgreSQL types, keys and collation, and wraps it in one
 * transaction under an advisory lock. createSchema runs whichever script fits the connection, then
 * addLaterColumns, which probes for a column added since and alters the table only when the probe
 * finds it missing. Every CREATE in the scripts carries IF NOT EXISTS, so on an existing database
 * they create only what is absent. dayNumberNow stands apart: the current local time as a day
 * number.
 */
#include "schema.h"

#include "database.h"

#include <QDateTime>

#include <regex>
#include <string>

namespace telmora::server {

// Portable SQL except the full-text table (stok_ara), which a PostgreSQL backend replaces with a
// trigram index on the same text.
static const char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS ayar (
  anahtar TEXT PRIMARY KEY,
  deger   TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS resim (
  resimno INTEGER PRIMARY KEY,
  jpeg    BLOB NOT NULL
);

CREATE TABLE IF NOT EXISTS stok (
  stokno         INTEGER PRIMARY KEY,
  kod            TEXT NOT NULL,
  adi            TEXT NOT NULL,
  digeradi       TEXT NOT NULL DEFAULT '',
  oem1           TEXT NOT NULL DEFAULT '',
  oem2           TEXT NOT NULL DEFAULT '',
  oem3           TEXT NOT NULL DEFAULT '',
  oem4           TEXT NOT NULL DEFAULT '',
  oemno          TEXT NOT NULL DEFAULT '',
  ureticikodu    TEXT NOT NULL DEFAULT '',
  finishkod      TEXT NOT NULL DEFAULT '',
  dpkod          TEXT NOT NULL DEFAULT '',
  pkod           TEXT NOT NULL DEFAULT '',
  ozelkod        TEXT NOT NULL DEFAULT '',
  barkodno       INTEGER NOT NULL DEFAULT 0,
  birim          TEXT NOT NULL DEFAULT 'ADET',
  departman      TEXT NOT NULL DEFAULT '',
  anagrup        TEXT NOT NULL DEFAULT '',
  altgrup        TEXT NOT NULL DEFAULT '',
  marka          TEXT NOT NULL DEFAULT '',
  model          TEXT NOT NULL DEFAULT '',
  durum          INTEGER NOT NULL DEFAULT 1 CHECK (durum BETWEEN 0 AND 5),
  kalan          REAL NOT NULL DEFAULT 0,
  alinansiparis  REAL NOT NULL DEFAULT 0,
  verilensiparis REAL NOT NULL DEFAULT 0,
  listefiyat     REAL NOT NULL DEFAULT 0,
  isk1           REAL NOT NULL DEFAULT 0,
  isk2           REAL NOT NULL DEFAULT 0,
  isk3           REAL NOT NULL DEFAULT 0,
  isk4           REAL NOT NULL DEFAULT 0,
  kdv            REAL NOT NULL DEFAULT 20,
  kampanya       INTEGER NOT NULL DEFAULT 0,
  kampfiyat      REAL NOT NULL DEFAULT 0,
  yeni           INTEGER NOT NULL DEFAULT 0,
  resimno        INTEGER REFERENCES resim(resimno)
);
CREATE INDEX IF NOT EXISTS stok_yeni ON stok(yeni) WHERE yeni <> 0;
CREATE INDEX IF NOT EXISTS stok_kampanya ON stok(kampanya) WHERE kampanya <> 0;
CREATE INDEX IF NOT EXISTS stok_barkod ON stok(barkodno) WHERE barkodno <> 0;

-- Every code a stock is found by (stock code, OEM numbers, manufacturer code), upper case with
-- blanks and punctuation removed, so "1K0 698 151" and "1K0-698151" meet.
CREATE TABLE IF NOT EXISTS stok_kod (
  anahtar TEXT NOT NULL,
  stokno  INTEGER NOT NULL REFERENCES stok(stokno)
);
CREATE INDEX IF NOT EXISTS stok_kod_anahtar ON stok_kod(anahtar);

-- Name words: folded name, other name, brand, model and group; trigram index for substrings.
CREATE VIRTUAL TABLE IF NOT EXISTS stok_ara USING fts5(metin, tokenize='trigram');

CREATE TABLE IF NOT EXISTS satici (
  saticino INTEGER PRIMARY KEY,
  adi      TEXT NOT NULL,
  telefon  TEXT NOT NULL DEFAULT '',
  mail     TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS cari (
  carino         INTEGER PRIMARY KEY,
  carikod        TEXT NOT NULL UNIQUE,
  cariadi        TEXT NOT NULL,
  yetkili        TEXT NOT NULL DEFAULT '',
  ozelkod        TEXT NOT NULL DEFAULT '',
  kod1           TEXT NOT NULL DEFAULT '',
  kod2           TEXT NOT NULL DEFAULT '',
  kod3           TEXT NOT NULL DEFAULT '',
  kod4           TEXT NOT NULL DEFAULT '',
  kod5           TEXT NOT NULL DEFAULT '',
  tel1           TEXT NOT NULL DEFAULT '',
  tel2           TEXT NOT NULL DEFAULT '',
  gsm            TEXT NOT NULL DEFAULT '',
  fax1           TEXT NOT NULL DEFAULT '',
  fax2           TEXT NOT NULL DEFAULT '',
  email          TEXT NOT NULL DEFAULT '',
  adres1         TEXT NOT NULL DEFAULT '',
  adres2         TEXT NOT NULL DEFAULT '',
  ilce           TEXT NOT NULL DEFAULT '',
  il             TEXT NOT NULL DEFAULT '',
  ulke           TEXT NOT NULL DEFAULT 'TÜRKİYE',
  vergidairesi   TEXT NOT NULL DEFAULT '',
  vergino        TEXT NOT NULL DEFAULT '',
  anagrup        TEXT NOT NULL DEFAULT '',
  altgrup        TEXT NOT NULL DEFAULT '',
  indirim        REAL NOT NULL DEFAULT 0,
  vade           INTEGER NOT NULL DEFAULT 30,
  vadekontrolgun INTEGER NOT NULL DEFAULT 0,
  vadekontrolay  INTEGER NOT NULL DEFAULT 0,
  kampanya       INTEGER NOT NULL DEFAULT 1,
  saticino       INTEGER REFERENCES satici(saticino)
);

CREATE TABLE IF NOT EXISTS kullanici (
  sirano      INTEGER PRIMARY KEY,
  adi         TEXT NOT NULL UNIQUE,
  sifre       TEXT NOT NULL,   -- Argon2id hash (passwords.h), never the password
  mail        TEXT NOT NULL DEFAULT '',
  musteritipi INTEGER NOT NULL CHECK (musteritipi BETWEEN 1 AND 4),
  carino      INTEGER NOT NULL DEFAULT 0,
  saticino    INTEGER REFERENCES satici(saticino),
  aktif       INTEGER NOT NULL DEFAULT 1,
  versiyon    INTEGER NOT NULL DEFAULT 3,
  webgiris    INTEGER NOT NULL DEFAULT 0   -- 1: may sign in from a browser (the portal)
);

CREATE TABLE IF NOT EXISTS istasyon (
  bilgisayarid TEXT PRIMARY KEY,
  kullanici    INTEGER NOT NULL REFERENCES kullanici(sirano),
  kayittarihi  REAL NOT NULL DEFAULT 0
);

-- Session tokens: a digest of each token (never the token), its account and its end (Unix seconds).
CREATE TABLE IF NOT EXISTS oturum (
  ozet      TEXT PRIMARY KEY,
  kullanici INTEGER NOT NULL REFERENCES kullanici(sirano),
  istasyon  TEXT NOT NULL,
  acilis    INTEGER NOT NULL,
  bitis     INTEGER NOT NULL
);

-- Failed sign-ins by key ("ws:<workstation>", "ip:<address>") and when (Unix milliseconds); see
-- signinlimit.h. Shared by every server on the database.
CREATE TABLE IF NOT EXISTS girishata (
  anahtar TEXT NOT NULL,
  zaman   INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS girishata_anahtar ON girishata(anahtar, zaman);
CREATE INDEX IF NOT EXISTS girishata_zaman ON girishata(zaman);

CREATE TABLE IF NOT EXISTS teslim (
  id  INTEGER PRIMARY KEY,
  adi TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS kargotur (
  id  INTEGER PRIMARY KEY,
  adi TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS kargofirma (
  sirano   INTEGER PRIMARY KEY,
  kargotur INTEGER NOT NULL REFERENCES kargotur(id),
  adi      TEXT NOT NULL,
  uyari    TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS sepet (
  sirano     INTEGER PRIMARY KEY,
  carino     INTEGER NOT NULL REFERENCES cari(carino),
  stokno     INTEGER NOT NULL REFERENCES stok(stokno),
  miktar     REAL NOT NULL CHECK (miktar > 0),
  birimfiyat REAL NOT NULL,
  ind1       REAL NOT NULL DEFAULT 0,
  ind2       REAL NOT NULL DEFAULT 0,
  ind3       REAL NOT NULL DEFAULT 0,
  ind4       REAL NOT NULL DEFAULT 0,
  kdv        REAL NOT NULL,
  k          INTEGER NOT NULL DEFAULT 0,
  sec        INTEGER NOT NULL DEFAULT 1,
  verenid    INTEGER NOT NULL DEFAULT 0,
  tarih      REAL NOT NULL,
  aciklama   TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS sepet_cari ON sepet(carino);
-- A stock is in one basket once: adding it again raises the line in one statement (ON CONFLICT).
CREATE UNIQUE INDEX IF NOT EXISTS sepet_cari_stok ON sepet(carino, stokno);

-- durum: 1 received, 2 approved, 3 seen, 4 partly prepared, 5 prepared, 6 shipped.
CREATE TABLE IF NOT EXISTS siparis (
  idno       INTEGER PRIMARY KEY,
  carino     INTEGER NOT NULL REFERENCES cari(carino),
  tarih      REAL NOT NULL,
  verenid    INTEGER NOT NULL DEFAULT 0,
  teslimid   INTEGER NOT NULL,
  kargoid    INTEGER NOT NULL,
  kargofirma INTEGER NOT NULL,
  aciklama   TEXT NOT NULL DEFAULT '',
  bizimmesaj TEXT NOT NULL DEFAULT '',
  saticinotu TEXT NOT NULL DEFAULT '',
  durum      INTEGER NOT NULL DEFAULT 1 CHECK (durum BETWEEN 1 AND 6)
);
CREATE INDEX IF NOT EXISTS siparis_cari ON siparis(carino);
CREATE INDEX IF NOT EXISTS siparis_tarih ON siparis(tarih);

-- Order lines; kalan is the outstanding balance still to be delivered.
CREATE TABLE IF NOT EXISTS siparissatir (
  sirano       INTEGER PRIMARY KEY,
  idno         INTEGER NOT NULL REFERENCES siparis(idno),
  carino       INTEGER NOT NULL,
  stokno       INTEGER NOT NULL REFERENCES stok(stokno),
  miktar       REAL NOT NULL,
  teslimedilen REAL NOT NULL DEFAULT 0,
  kalan        REAL NOT NULL,
  birimfiyat   REAL NOT NULL,
  ilkfiyat     REAL NOT NULL,
  ind1         REAL NOT NULL DEFAULT 0,
  ind2         REAL NOT NULL DEFAULT 0,
  ind3         REAL NOT NULL DEFAULT 0,
  ind4         REAL NOT NULL DEFAULT 0,
  kdv          REAL NOT NULL,
  verenid      INTEGER NOT NULL DEFAULT 0,
  tarih        REAL NOT NULL,
  sepetsirano  INTEGER NOT NULL DEFAULT 0,
  aciklama     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS siparissatir_siparis ON siparissatir(idno);
CREATE INDEX IF NOT EXISTS siparissatir_cari ON siparissatir(carino, stokno);

CREATE TABLE IF NOT EXISTS teslimat (
  sirano INTEGER PRIMARY KEY,
  satir  INTEGER NOT NULL REFERENCES siparissatir(sirano),
  tarih  REAL NOT NULL,
  miktar REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS fatura (
  idno     INTEGER PRIMARY KEY,
  carino   INTEGER NOT NULL REFERENCES cari(carino),
  tarih    REAL NOT NULL,
  evrakno  TEXT NOT NULL,
  tur      TEXT NOT NULL DEFAULT 'Satış Faturası',
  vade     INTEGER NOT NULL DEFAULT 30,
  saticino INTEGER,
  siparis  INTEGER,
  irsaliye TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS fatura_cari ON fatura(carino);
CREATE TABLE IF NOT EXISTS faturasatir (
  sirano     INTEGER PRIMARY KEY,
  idno       INTEGER NOT NULL REFERENCES fatura(idno),
  stokno     INTEGER NOT NULL REFERENCES stok(stokno),
  miktar     REAL NOT NULL,
  birimfiyat REAL NOT NULL,
  ind1       REAL NOT NULL DEFAULT 0,
  ind2       REAL NOT NULL DEFAULT 0,
  kdv        REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS faturasatir_fatura ON faturasatir(idno);

-- tur: 'Tahsilat' (money received) or 'Tediye' (money paid out).
CREATE TABLE IF NOT EXISTS tahsilat (
  idno     INTEGER PRIMARY KEY,
  carino   INTEGER NOT NULL REFERENCES cari(carino),
  tarih    REAL NOT NULL,
  tur      TEXT NOT NULL,
  cins     TEXT NOT NULL,
  vade     REAL NOT NULL,
  tutar    REAL NOT NULL,
  aciklama TEXT NOT NULL DEFAULT '',
  evrakno  TEXT NOT NULL DEFAULT '',
  ref      TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS tahsilat_cari ON tahsilat(carino);

CREATE TABLE IF NOT EXISTS sanalpos (
  sirano    INTEGER PRIMARY KEY,
  tahsilat  INTEGER NOT NULL UNIQUE REFERENCES tahsilat(idno),
  kartsahibi TEXT NOT NULL,
  kartno    TEXT NOT NULL,
  banka     TEXT NOT NULL,
  taksit    INTEGER NOT NULL DEFAULT 1,
  onaykodu  TEXT NOT NULL,
  tutar     REAL NOT NULL,
  tarih     REAL NOT NULL
);

-- The account statement: one movement per document.
CREATE TABLE IF NOT EXISTS carihareket (
  sirano   INTEGER PRIMARY KEY,
  carino   INTEGER NOT NULL REFERENCES cari(carino),
  tarih    REAL NOT NULL,
  turadi   TEXT NOT NULL,
  evrak    TEXT NOT NULL DEFAULT '',
  borc     REAL NOT NULL DEFAULT 0,
  alacak   REAL NOT NULL DEFAULT 0,
  kur      TEXT NOT NULL DEFAULT 'TL',
  idno     INTEGER NOT NULL DEFAULT 0,
  vade     REAL NOT NULL DEFAULT 0,
  aciklama TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS carihareket_cari ON carihareket(carino, tarih);

-- Announcements (acilis = 0) and opening adverts (acilis = 1), pictures as JPEG.
CREATE TABLE IF NOT EXISTS duyuru (
  sirano INTEGER PRIMARY KEY,
  acilis INTEGER NOT NULL DEFAULT 0,
  sira   INTEGER NOT NULL DEFAULT 0,
  baslik TEXT NOT NULL,
  arama  TEXT NOT NULL DEFAULT '',
  resim  BLOB
);

-- Banners: 1 header animation (GIF), 2 top strip (GIF), 3 bottom picture (BMP).
CREATE TABLE IF NOT EXISTS banner (
  no   INTEGER PRIMARY KEY CHECK (no BETWEEN 1 AND 3),
  veri BLOB NOT NULL
);

CREATE TABLE IF NOT EXISTS dosya (
  sirano INTEGER PRIMARY KEY,
  adi    TEXT NOT NULL,
  veri   BLOB NOT NULL
);

CREATE TABLE IF NOT EXISTS giden (
  sirano INTEGER PRIMARY KEY,
  tarih  REAL NOT NULL,
  konu   TEXT NOT NULL,
  govde  TEXT NOT NULL,
  durum  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS arama_log (
  sirano   INTEGER PRIMARY KEY,
  tarih    REAL NOT NULL,
  kullanici INTEGER NOT NULL DEFAULT 0,
  kod      TEXT NOT NULL,
  adet     INTEGER NOT NULL DEFAULT 0
);
)sql";

// The same tables for PostgreSQL: its own names for the types, engine-numbered keys, text
// compared byte by byte as SQLite does (code prefixes, sort order), and a trigram index on a
// plain table for the name words.
std::string postgreSqlSchema()
{
    // A copy of the SQLite text; the rules below are applied to it one after another, each seeing
    // the output of the rules before it.
    std::string s = kSchema;
    // The order matters. The fts5 rule runs first so the plain table it inserts still passes the
    // TEXT rule and gets the "C" collation. INTEGER PRIMARY KEY comes before the bare INTEGER
    // rule; the other way round, "resimno INTEGER PRIMARY KEY" would become "BIGINT PRIMARY KEY"
    // with no identity. The identity text contains no INTEGER, so the later rules leave it alone.
    // \b keeps a type word that is part of a longer word from being replaced.
    const std::pair<std::regex, const char *> rules[] = {
        {std::regex(R"(CREATE VIRTUAL TABLE IF NOT EXISTS stok_ara USING fts5\([^)]*\);)"),
         "CREATE TABLE IF NOT EXISTS stok_ara (rowid BIGINT PRIMARY KEY, metin TEXT NOT NULL);\n"
         "CREATE INDEX IF NOT EXISTS stok_ara_metin ON stok_ara USING gin (metin gin_trgm_ops);"},
        {std::regex(R"(\bINTEGER PRIMARY KEY\b)"), "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {std::regex(R"(\bINTEGER\b)"), "BIGINT"},
        {std::regex(R"(\bREAL\b)"), "DOUBLE PRECISION"},
        {std::regex(R"(\bBLOB\b)"), "BYTEA"},
        {std::regex(R"(\bTEXT\b)"), "TEXT COLLATE \"C\""},
    };
    // regex_replace replaces every match in the whole script, not just the first, so each rule
    // covers all tables at once.
    for (const auto &[re, to] : rules)
        s = std::regex_replace(s, re, to);
    // Several servers may start on one empty database together.
    return "BEGIN; SELECT pg_advisory_xact_lock(72616); CREATE EXTENSION IF NOT EXISTS pg_trgm;\n" + s + "\nCOMMIT;";
}

// Columns added after databases were in use: added to a database that lacks them.
static void addLaterColumns(Database &db)
{
    // Stays false when the probe returns no row.
    bool has = false;
    {
        Statement st(db, db.isPostgreSql() ? "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                                             "AND table_name = 'kullanici' AND column_name = 'webgiris'"
                                           : "SELECT 1 FROM pragma_table_info('kullanici') WHERE name = 'webgiris'");
        // step() returning true means a row came back, that is, the column exists.
        has = st.step();
    }
    // A database created from the current kSchema already declares webgiris, so it returns here
    // and is left untouched.
    if (has)
        return;
    // PostgreSQL takes the same advisory lock key as postgreSqlSchema and uses ADD COLUMN IF NOT
    // EXISTS. A second server that passed the probe at the same moment therefore waits for the
    // first, then finds the column and adds nothing. The SQLite branch has no such guard and
    // relies on the probe alone.
    if (db.isPostgreSql())
        // Under the schema's lock: several servers may open an older database together.
        db.execScript("BEGIN; SELECT pg_advisory_xact_lock(72616); "
                      "ALTER TABLE kullanici ADD COLUMN IF NOT EXISTS webgiris BIGINT NOT NULL DEFAULT 0; COMMIT;");
    else
        db.execScript("ALTER TABLE kullanici ADD COLUMN webgiris INTEGER NOT NULL DEFAULT 0;");
}

// The CREATE script runs first and the later columns after it. On a new database the tables
// already include webgiris, so the probe returns early. On an older one, CREATE TABLE IF NOT
// EXISTS leaves the existing kullanici as it was, and addLaterColumns then adds webgiris with
// default 0, so every existing account starts with browser sign-in switched off.
void createSchema(Database &db)
{
    // isPostgreSql alone picks the dialect; every other connection gets the SQLite text as
    // written.
    if (db.isPostgreSql()) {
        // A function-local static, so the regex rewriting runs once per process, on first use. The
        // language guarantees this initialisation happens only once even when several threads
        // reach it together.
        static const std::string pg = postgreSqlSchema();
        db.execScript(pg.c_str());
    } else {
        // The SQLite script runs unchanged, including the fts5 virtual table with its trigram
        // tokenizer.
        db.execScript(kSchema);
    }
    // Runs on both engines and after every createSchema, so a database opened by a newer server
    // gains the column on its first start.
    addLaterColumns(db);
}

// The integer part counts calendar days since 30 December 1899, and the fraction is the local time
// of day. For example, 31 December 1899 at 12:00 gives 1 + 43 200 000 / 86 400 000 = 1.5, and 1
// January 1900 at 06:00 gives 2.25.
double dayNumberNow()
{
    // Only the date of this value is used. Being static, it is built once.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime now = QDateTime::currentDateTime();
    // daysTo counts whole calendar dates between the two days, so the integer part does not depend
    // on the clock time or on an offset change during the day.
    const qint64 days = epoch.date().daysTo(now.date());
    // msecsSinceStartOfDay is below 86 400 000, so the fraction stays in [0, 1). It is wall-clock
    // time, read in the same local zone as the date.
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace telmora::server
