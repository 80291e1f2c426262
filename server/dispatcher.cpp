/*
 * Routes one remote call by name to its implementation and turns every outcome into a status, an
 * encoded body and a log text. call looks the method up and demands a live session unless the
 * method's access rule is open. It then decodes the arguments, authorizes them for the account and
 * runs the handler taken from kHandlers. Each exception type it catches maps to one status.
 */
#include "dispatcher.h"

#include "authorization.h"
#include "servercall.h"
#include "sessions.h"
#include "database.h"
#include "storage.h"

#include "remote/record.h"

#include <array>

namespace telmora::server {

namespace {

using Handler = std::vector<remote::Value> (*)(ServerContext &, std::vector<remote::Value>);

// Runs implementation F of method M on the decoded arguments; the answer slots come back.
template <remote::Method M, void (*F)(ServerContext &, Call<M> &)>
std::vector<remote::Value> run(ServerContext &ctx, std::vector<remote::Value> args)
{
    // The call owns the decoded arguments; F writes its answer into it, and takeAnswer then hands
    // the answer back.
    Call<M> call(std::move(args));
    F(ctx, call);
    return call.takeAnswer();
}

// Index = catalogue number - 1, straight from the catalogue's own list.
constexpr std::array<Handler, remote::methodCount> kHandlers{{
#define TM_SRV_HANDLER(number, name, ...) &run<remote::Method::name, &methods::name>,
    TELMORA_SERVER_METHODS(TM_SRV_HANDLER)
#undef TM_SRV_HANDLER
}};

Dispatcher::Reply failure(int status, const QString &text)
{
    // The same text goes into the encoded error body and into the log outcome.
    return {status, remote::encodeError(text), text};
}

} // namespace

Dispatcher::Dispatcher(Storage &storage, Sessions &sessions) : m_storage(storage), m_sessions(sessions) {}

const QString &Dispatcher::noSessionText()
{
    // The text is built once on first use, and later calls return the same object.
    static const QString text =
        QStringLiteral("Oturum açılmamış ya da oturumun süresi dolmuş. Lütfen programı yeniden başlatıp giriş yapınız.");
    return text;
}

Dispatcher::Reply Dispatcher::call(std::string_view method, std::string_view body, const QString &token)
{
    const remote::MethodInfo *info = remote::findMethod(method);
    if (!info)
        return failure(404, u"unknown method " + QString::fromUtf8(method.data(), qsizetype(method.size())));
    // Catalogue numbers start at 1 and enum values at 0, so number 1 is Method(0) and runs
    // kHandlers[0].
    const remote::Method m = remote::Method(info->number - 1);
    try {
        std::optional<Account> account;
        if (!accessRule(m).open) {
            account = m_sessions.check(token);
            if (!account)
                return failure(401, noSessionText());
        }
        std::vector<remote::Value> args = remote::decodeRequest(*info, body);
        if (account)
            authorize(m_storage.db(), *account, m, args);
        // Open methods run with a null account pointer.
        ServerContext ctx{m_storage, account ? &*account : nullptr};
        const std::vector<remote::Value> answer = kHandlers[std::size_t(m)](ctx, std::move(args));
        return {200, remote::encodeAnswer(*info, answer), QStringLiteral("ok")};
    } catch (const Forbidden &e) {
        return failure(403, e.text());
    } catch (const WireError &e) {
        return failure(400, e.message());
    } catch (const RecordFormatError &e) {
        return failure(400, QString::fromLatin1(info->name) + u": " + e.message());
    } catch (const MethodError &e) {
        return failure(400, e.text());
    } catch (const SqlError &e) {
        // A busy database gets 503 so the client can try again; other SQL failures get 500.
        if (e.isBusy())
            return failure(503, QStringLiteral("%1: the database is busy, try again").arg(QString::fromLatin1(info->name)));
        return failure(500, QStringLiteral("%1: database error: %2").arg(QString::fromLatin1(info->name), QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        return failure(500, QStringLiteral("%1: internal error: %2").arg(QString::fromLatin1(info->name), QString::fromUtf8(e.what())));
    }
}

} // namespace telmora::server
