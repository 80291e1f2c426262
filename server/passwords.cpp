/*
 * Hashes and checks passwords with libsodium's Argon2 string form, replaces plain-text passwords
 * in the kullanici table by such hashes, and makes random hex tokens and their one-way digests.
 * Every function that reaches libsodium goes through initSodium, whose static local runs
 * sodium_init once per process; if that failed, each later call throws again.
 */
#include "passwords.h"

#include "database.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace telmora::server {

namespace {

void initSodium()
{
    // Thread-safe and idempotent; fails only when no randomness source can be opened.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    initSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str_verify reads a NUL-terminated string that must fit in
    // crypto_pwhash_STRBYTES, so an empty hash, or one of that length or longer, is refused here
    // before it reaches libsodium.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool isPasswordHash(const QString &stored)
{
    // Only the prefix is checked; any other stored text counts as a plain password.
    return stored.startsWith(QLatin1String("$argon2"));
}

int hashPlainPasswords(Database &db)
{
    std::vector<std::pair<qint64, QString>> plain;
    {
        Statement st(db, "SELECT sirano, sifre FROM kullanici");
        while (st.step())
            if (!isPasswordHash(st.text(1)))
                plain.emplace_back(st.int64(0), st.text(1));
    }
    for (const auto &[sirano, password] : plain) {
        Statement up(db, "UPDATE kullanici SET sifre = ? WHERE sirano = ?");
        up.bind(1, hashPassword(password)).bind(2, sirano);
        up.run();
    }
    return int(plain.size());
}

QString randomHex(int count)
{
    initSodium();
    // Yields 2 × count hex characters; for example, 16 bytes give 32.
    QByteArray bytes(count, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

QString tokenDigest(const QString &token)
{
    initSodium();
    // The digest is unkeyed and crypto_generichash_BYTES long, so the hex text is twice that
    // length.
    const QByteArray in = token.toLatin1();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(in.constData()), quint64(in.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

} // namespace telmora::server
