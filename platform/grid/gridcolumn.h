#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class QPainter;
class QRect;

// What a grid column shows.
enum class ColumnKind {
    Auto,     // text, number or date chosen from the bound field's type
    Text,
    Number,   // the field's display format, right-aligned
    Date,
    Icon,     // an icon chosen by the cell's value (iconByValue); no text
    Check,    // a check box: ticked for 1, clear for anything else
    Custom,   // painted by `paint`
    Unbound,  // value given by `unboundValue`, shown as text
    Picture,  // image bytes (any format QImage recognises); bad bytes show nothing
};

// One column of a GridView. `name` is the column's own name (the windows toggle columns by it,
// e.g. "cxGrid1DBTableView1KALAN"); `fieldName` binds it to a dataset field.
struct GridColumn {
    QString name;
    QString fieldName;
    QString caption;                   // empty: the field name (or the column name when unbound)
    bool showCaption = true;           // false: an empty header cell
    ColumnKind kind = ColumnKind::Auto;
    int weight = 1;                    // width weight for KolonlariDagit, 0..4
    int width = 100;
    bool visible = true;
    bool listed = true;                // offered in the header's column customisation
    bool focusable = true;
    bool filterable = true;
    bool sortable = true;
    bool fixedWidth = false;           // not resized by the user, best fit or KolonlariDagit
    bool editable = false;             // editing when the grid is not read-only
    bool wordWrap = false;
    bool verticalCentre = true;
    Qt::Alignment alignment = {};      // horizontal part; empty: by kind (numbers right, icons centred)
    bool toggleOnClick = true;         // Check: a click toggles 1/0 and emits checkToggled()
    QMap<qint64, QString> iconByValue; // Icon: value -> resource path (":/icons/...")
    // `row` is a dataset row; the row's place in the view (for alternating colours) is
    // GridView::model()->viewRow(row). A Custom painter fills the whole cell itself.
    std::function<QVariant(int row)> unboundValue;                                  // Unbound
    std::function<void(QPainter *, const QRect &, int row, bool selected)> paint;   // Custom

    QString effectiveCaption() const
    {
        if (!showCaption)
            return QString();
        if (!caption.isEmpty())
            return caption;
        return fieldName.isEmpty() ? name : fieldName;
    }
};

enum class SummaryKind { Count, Sum };

// A figure of the footer band or of a group footer, shown under the column `columnName`.
// `format` is a number pattern ("#,###,##0.00"); empty: the field's display format for sums and
// plain digits for counts.
struct GridSummary {
    QString columnName;
    SummaryKind kind = SummaryKind::Count;
    QString format;
};
