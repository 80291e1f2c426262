/*
 * A popup checklist for a column filter. Row 0 is the all item, and each later row carries its
 * entry's key under KeyRole. onItemChanged keeps the all item and the value rows in step,
 * checkedKeys reads the ticks back, and accept emits applied and closes. WA_DeleteOnClose makes
 * the popup delete itself however it closes.
 */
#include "platform/grid/filterpopup.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

FilterPopup::FilterPopup(const QList<Entry> &entries, const QStringList &accepted, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(u"filterPopup"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"filterList"_s);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);

    // An empty accepted list means no filter, so every box starts ticked.
    const bool all = accepted.isEmpty();
    auto *allItem = new QListWidgetItem(u"(Tümü)"_s, m_list);
    allItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const Entry &e : entries) {
        // An entry with an empty label still gets a visible placeholder text, while its key stays
        // as given.
        auto *item = new QListWidgetItem(e.icon, e.label.isEmpty() ? u"(Boş)"_s : e.label, m_list);
        item->setData(KeyRole, e.key);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(all || accepted.contains(e.key) ? Qt::Checked : Qt::Unchecked);
    }
    // The all item is set before itemChanged is connected, so filling the list triggers no
    // syncing.
    allItem->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    connect(m_list, &QListWidget::itemChanged, this, &FilterPopup::onItemChanged);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(u"Tamam"_s, this);
    ok->setObjectName(u"filterOk"_s);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    cancel->setObjectName(u"filterCancel"_s);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &FilterPopup::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // Height allows 1.5 line heights per row plus 90 for margins and buttons, capped at 420.
    // Example: 10 entries with 16-pixel lines give 90 + 11 * 24 = 354.
    resize(260, qMin(420, 90 + int(entries.size() + 1) * m_list->fontMetrics().height() * 3 / 2));
}

void FilterPopup::onItemChanged(QListWidgetItem *item)
{
    // The setCheckState calls below emit itemChanged again, and m_updating stops that from
    // recursing.
    if (m_updating)
        return;
    m_updating = true;
    // Ticking or clearing the all item copies its state to every value; changing a value ticks the
    // all item only when every value is ticked.
    if (m_list->row(item) == 0) {
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(item->checkState());
    } else {
        bool all = true;
        for (int i = 1; i < m_list->count() && all; ++i)
            all = m_list->item(i)->checkState() == Qt::Checked;
        m_list->item(0)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
}

QStringList FilterPopup::checkedKeys() const
{
    QStringList keys;
    bool all = true;
    for (int i = 1; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            keys << m_list->item(i)->data(KeyRole).toString();
        else
            all = false;
    }
    // Returning an empty list when every value is ticked tells the receiver there is no filter.
    return all ? QStringList() : keys;
}

void FilterPopup::accept()
{
    QStringList keys = checkedKeys();
    // Nothing ticked: an empty list would mean "no filter", so pass a key no value has.
    if (keys.isEmpty() && m_list->count() > 1 && m_list->item(0)->checkState() != Qt::Checked)
        keys << QStringLiteral("\u0000none");
    Q_EMIT applied(keys);
    close();
}
