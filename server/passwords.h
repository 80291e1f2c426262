#pragma once

#include <QString>

namespace telmora::server {

class Database;

// Passwords are kept only as salted, slow hashes (Argon2id through libsodium's crypto_pwhash_str,
// at its interactive limits: 64 MiB and a fraction of a second per hash or check). The text form
// carries its own salt and limits, so a later change of limits leaves old hashes checkable.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);
bool isPasswordHash(const QString &stored);

// Replaces every password still stored in plain text (databases from before hashing) by its hash.
// Returns how many were replaced.
int hashPlainPasswords(Database &db);

// `count` random bytes as lower-case hex (libsodium's randombytes_buf).
QString randomHex(int count);
// A one-way digest of a token as hex (BLAKE2b-256): what the database keeps instead of the token.
QString tokenDigest(const QString &token);

} // namespace telmora::server
