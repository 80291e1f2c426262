#include "servercall.h"

#include <cmath>

namespace telmora::server {

Call::Call(const remote::MethodInfo &method, std::vector<remote::Value> args)
    : m_method(method), m_args(std::move(args)), m_answer(method.params.size() + 1)
{
}

const remote::Value &Call::arg(int i) const
{
    if (i < 0 || std::size_t(i) >= m_args.size())
        throw std::logic_error("argument ordinal out of range");
    return m_args[std::size_t(i)];
}

void Call::refuse(int i, const QString &why) const
{
    throw MethodError(QString::fromLatin1(m_method.name) + u": " + QString::fromLatin1(m_method.params[std::size_t(i)].name)
                      + u' ' + why);
}

QString Call::text(int i) const
{
    if (const auto *s = std::get_if<QString>(&arg(i)))
        return *s;
    refuse(i, QStringLiteral("must be a text"));
}

qint32 Call::int32(int i) const
{
    if (const auto *v = std::get_if<qint64>(&arg(i))) {
        if (*v < INT32_MIN || *v > INT32_MAX)
            refuse(i, QStringLiteral("is out of the int32 range"));
        return qint32(*v);
    }
    refuse(i, QStringLiteral("must be an integer"));
}

double Call::number(int i) const
{
    if (const auto *d = std::get_if<double>(&arg(i))) {
        if (!std::isfinite(*d))
            refuse(i, QStringLiteral("must be a finite number"));
        return *d;
    }
    if (const auto *v = std::get_if<qint64>(&arg(i)))
        return double(*v);
    refuse(i, QStringLiteral("must be a number"));
}

double Call::number(int i, double lo, double hi) const
{
    const double d = number(i);
    if (d < lo || d > hi)
        refuse(i, QStringLiteral("must be between %1 and %2, not %3").arg(lo).arg(hi).arg(d));
    return d;
}

bool Call::flag(int i) const
{
    if (const auto *b = std::get_if<bool>(&arg(i)))
        return *b;
    refuse(i, QStringLiteral("must be true or false"));
}

const TSonucBilgisi *Call::sessionOrNull(int i) const
{
    const auto *p = std::get_if<remote::RecordPtr>(&arg(i));
    if (!p || !*p)
        return nullptr;
    const auto *s = dynamic_cast<const TSonucBilgisi *>(p->get());
    if (!s)
        refuse(i, QStringLiteral("must be a TSonucBilgisi record"));
    return s;
}

const TSonucBilgisi &Call::session(int i) const
{
    if (const TSonucBilgisi *s = sessionOrNull(i))
        return *s;
    refuse(i, QStringLiteral("is required (the session record)"));
}

void Call::setOut(int i, remote::Value v)
{
    m_answer.at(std::size_t(i)) = std::move(v);
}

void Call::setResult(remote::Value v)
{
    m_answer.back() = std::move(v);
}

} // namespace telmora::server
