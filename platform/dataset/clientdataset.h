#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>
#include <vector>

// Field kinds of a client-side dataset; the same set travels on the wire.
enum class FieldType { Int32, Int64, Float, Currency, Text, Memo, Date, DateTime, Bool, Blob };

QString fieldTypeName(FieldType t);                   // "int32", "float", ... as on the wire
bool fieldTypeFromName(const QString &name, FieldType *out);
FieldType requireFieldType(const QString &name);      // throws std::invalid_argument on an unknown name

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
};

// An in-memory table with typed columns, a cursor and change notifications, standing in for a
// client dataset of the desktop platform. Storage is columnar. Date and DateTime values are held as
// days since 30 December 1899 (fraction = time of day) and read back as QDate / QDateTime.
//
// Thread contract: a dataset belongs to one thread at a time. A background load builds a fresh
// dataset and hands it to the user-interface thread, which swaps it in with takeContentFrom().
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    // Structure. setFields() replaces the columns, drops all rows and opens the dataset.
    void setFields(const QList<FieldDef> &defs);
    QList<FieldDef> fields() const;
    int fieldCount() const;
    int fieldIndex(const QString &name) const;         // case-insensitive; -1 when absent
    FieldDef field(int index) const;
    QString displayFormat(int index) const;
    void setDisplayFormat(int index, const QString &format);

    bool isActive() const;                              // open
    void open();
    void close();                                        // drops structure and rows

    // Rows.
    int rowCount() const;
    QVariant value(int row, int field) const;           // null QVariant for a null cell
    bool isNull(int row, int field) const;
    double doubleValue(int row, int field) const;       // numeric view of any number/date/bool cell
    QString textValue(int row, int field) const;        // raw text, no display format
    // A text cell's stored UTF-8 (empty for null); valid until the dataset is changed.
    std::string_view textUtf8(int row, int field) const;
    QString displayText(int row, int field) const;      // with the field's display format, user's locale
    void setValue(int row, int field, const QVariant &v); // editing; emits cellChanged

    // Bulk building (loaders). appendRow() adds a row of nulls and returns its index.
    // Misuse (a value of the wrong kind, an unknown index, a row of the wrong length) throws
    // std::invalid_argument or std::out_of_range with a readable message; nothing is half-written.
    void reserveRows(int n);
    int appendRow();
    int appendRow(const QVariantList &values);          // one value per column, converted as setValue()
    void setNull(int row, int field);
    void setInt(int row, int field, qint64 v);
    void setDouble(int row, int field, double v);       // floats, currency, dates as day numbers
    void setText(int row, int field, const QString &v);
    void setBool(int row, int field, bool v);
    void setBlob(int row, int field, const QByteArray &v);
    void emptyDataSet();                                 // keeps the columns, drops the rows

    // Replaces structure and rows with those of `other` (left empty); one reset notification.
    void takeContentFrom(ClientDataSet &other);

    // Cursor.
    int recNo() const;                                   // current row, -1 when empty
    bool eof() const;
    void first();
    void next();
    void last();
    void setRecNo(int row);
    bool locate(const QString &fieldName, const QVariant &value);
    QVariant fieldByName(const QString &name) const;     // at the cursor; throws on an unknown name
    void setFieldByName(const QString &name, const QVariant &v);

    // Row order of `field` sorted by value (nulls first when ascending, stable; text by the
    // locale's collation). The dataset itself is not reordered.
    std::vector<int> sortedRows(int field, Qt::SortOrder order) const;

    // Day numbers as stored for Date / DateTime fields.
    static double dateToDays(const QDate &d);
    static double dateTimeToDays(const QDateTime &dt);
    static QDateTime daysToDateTime(double days);

    // Notifications to bound views; nested. While disabled nothing is emitted; the last
    // enableControls() emits one structureChanged() or rowsReset() when something changed.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

Q_SIGNALS:
    void structureChanged();                             // columns and rows replaced
    void rowsReset();                                    // rows replaced, same columns
    void cellChanged(int row, int field);
    void rowAppended(int row);                           // a row added at the end (controls enabled)
    void currentChanged(int row);

private:
    friend class DataSetLoader;
    void notifyStructure();
    void notifyRows();
    void notifyCell(int row, int field);
    void notifyCurrent();
    void copyCell(const ClientDataSet &from, int fromRow, int field, int row);

    struct Private;
    std::unique_ptr<Private> d;
};
