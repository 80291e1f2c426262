/*
 * Checks and converts the decoded arguments of one method call and collects its answer. Each typed
 * accessor reads the argument at an ordinal and returns it when the variant holds the expected
 * kind. Otherwise it throws a MethodError naming the method and the parameter. Out values and the
 * result are stored in one vector that the caller takes.
 */
#include "servercall.h"

#include <cmath>

namespace telmora::server {

// The answer has one slot per parameter plus the result at the end: three parameters give four
// slots, with the result at index 3.
CallBase::CallBase(const remote::MethodInfo &method, std::vector<remote::Value> args)
    : m_method(method), m_args(std::move(args)), m_answer(method.params.size() + 1)
{
    if (m_args.size() != m_method.params.size())
        throw std::logic_error("argument count does not match the catalogue");
}

const remote::Value &CallBase::arg(std::size_t i) const
{
    return m_args.at(i);
}

void CallBase::refuseAt(std::size_t i, const QString &why) const
{
    throw MethodError(QString::fromLatin1(m_method.name) + u": " + QString::fromLatin1(m_method.params[i].name) + u' ' + why);
}

QString CallBase::textAt(std::size_t i) const
{
    if (const auto *s = std::get_if<QString>(&arg(i)))
        return *s;
    refuseAt(i, QStringLiteral("must be a text"));
}

qint32 CallBase::int32At(std::size_t i) const
{
    // Only an integer is accepted here; a double is refused even when whole. An integer outside
    // the 32-bit range is refused rather than truncated.
    if (const auto *v = std::get_if<qint64>(&arg(i))) {
        if (*v < INT32_MIN || *v > INT32_MAX)
            refuseAt(i, QStringLiteral("is out of the int32 range"));
        return qint32(*v);
    }
    refuseAt(i, QStringLiteral("must be an integer"));
}

double CallBase::numberAt(std::size_t i) const
{
    if (const auto *d = std::get_if<double>(&arg(i))) {
        if (!std::isfinite(*d))
            refuseAt(i, QStringLiteral("must be a finite number"));
        return *d;
    }
    // An integer argument also counts as a number and is converted to double.
    if (const auto *v = std::get_if<qint64>(&arg(i)))
        return double(*v);
    refuseAt(i, QStringLiteral("must be a number"));
}

double CallBase::numberAt(std::size_t i, double lo, double hi) const
{
    const double d = numberAt(i);
    if (d < lo || d > hi)
        refuseAt(i, QStringLiteral("must be between %1 and %2, not %3").arg(lo).arg(hi).arg(d));
    return d;
}

bool CallBase::flagAt(std::size_t i) const
{
    if (const auto *b = std::get_if<bool>(&arg(i)))
        return *b;
    refuseAt(i, QStringLiteral("must be true or false"));
}

const TSonucBilgisi *CallBase::sessionOrNullAt(std::size_t i) const
{
    // A missing or null record gives nullptr, while a record of another type is refused.
    const auto *p = std::get_if<remote::RecordPtr>(&arg(i));
    if (!p || !*p)
        return nullptr;
    const auto *s = dynamic_cast<const TSonucBilgisi *>(p->get());
    if (!s)
        refuseAt(i, QStringLiteral("must be a TSonucBilgisi record"));
    return s;
}

const TSonucBilgisi &CallBase::sessionAt(std::size_t i) const
{
    if (const TSonucBilgisi *s = sessionOrNullAt(i))
        return *s;
    refuseAt(i, QStringLiteral("is required (the session record)"));
}

void CallBase::setOutAt(std::size_t i, remote::Value v)
{
    m_answer.at(i) = std::move(v);
}

void CallBase::setResult(remote::Value v)
{
    m_answer.back() = std::move(v);
}

std::vector<std::pair<QLatin1StringView, QString>> CallBase::textParams() const
{
    std::vector<std::pair<QLatin1StringView, QString>> out;
    for (std::size_t i = 0; i < m_method.params.size(); ++i) {
        const remote::ParamInfo &p = m_method.params[i];
        if (!p.out && p.kind == remote::Kind::Text)
            out.emplace_back(QLatin1StringView(p.name), textAt(i));
    }
    return out;
}

} // namespace telmora::server
