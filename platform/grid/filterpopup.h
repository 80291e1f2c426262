#pragma once

#include <QFrame>
#include <QIcon>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

// The list a header filter button opens: "(Tümü)" and every distinct value of the column with a
// check box. "Tamam" applies the ticked values, "Vazgeç" or a click outside leaves the filter.
class FilterPopup : public QFrame
{
    Q_OBJECT
public:
    struct Entry {
        QString key;
        QString label;
        QIcon icon;
    };
    FilterPopup(const QList<Entry> &entries, const QStringList &accepted, QWidget *parent = nullptr);

    QStringList checkedKeys() const;     // empty when every value is ticked (no filter)
    QListWidget *list() const { return m_list; }
    void accept();

Q_SIGNALS:
    void applied(const QStringList &acceptedKeys);

private:
    void onItemChanged(QListWidgetItem *item);

    QListWidget *m_list;
    bool m_updating = false;
};
