// The grid by keyboard: Tab leaves it, Enter on a row reaches whoever asked for it and otherwise
// the window's default button.
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A dialog: an edit, the grid, an edit, and a default button.
struct Pencere {
    QDialog dialog;
    // The child widgets are created in layout order, and Qt's default tab order follows creation
    // order, so Tab from the grid reaches `sonra` and Backtab reaches `once`.
    QLineEdit *once = new QLineEdit(&dialog);
    ClientDataSet ds;
    GridView *grid = new GridView(&dialog);
    QLineEdit *sonra = new QLineEdit(&dialog);
    QPushButton *tamam = new QPushButton(u"Tamam"_s, &dialog);

    Pencere()
    {
        ds.setFields({{u"KOD"_s, FieldType::Text, 10}, {u"ADI"_s, FieldType::Text, 40}});
        ds.appendRow({u"A1"_s, u"Fren balatası"_s});
        ds.appendRow({u"B2"_s, u"Yağ filtresi"_s});
        ds.appendRow({u"C3"_s, u"Far ampulü"_s});
        // The second string of each column matches a field name set on ds above, and the first
        // string is the id that setFocusedColumn uses.
        grid->setColumns({{u"colKOD"_s, u"KOD"_s, u"Kod"_s}, {u"colADI"_s, u"ADI"_s, u"Adı"_s}});
        grid->attachDataSet(&ds);
        // A default button in a QDialog receives a Return that no focused widget consumed; the
        // Enter tests below rely on this.
        tamam->setDefault(true);
        auto *lay = new QVBoxLayout(&dialog);
        lay->addWidget(once);
        lay->addWidget(grid);
        lay->addWidget(sonra);
        lay->addWidget(tamam);
        dialog.resize(500, 400);
        // The dialog is shown here so the tests can wait for it to become active before sending
        // keys.
        dialog.show();
    }
    // Keys and focus go to the inner table view, not to GridView itself.
    QWidget *table() const { return grid->tableView(); }
};

} // namespace

class TstGridKlavye : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tab_leavesTheGridBothWays()
    {
        Pencere p;
        QVERIFY(QTest::qWaitForWindowActive(&p.dialog));
        // The focused cell is set before the key presses so the checks below can prove that Tab
        // did not move it.
        p.grid->setFocusedRow(1);
        p.grid->setFocusedColumn(u"colKOD"_s);
        p.table()->setFocus();
        QCOMPARE(QApplication::focusWidget(), p.table());

        // Tab must leave the grid rather than move to the next cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.sonra);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), p.table());
        // Backtab from the grid goes back past it, to the edit created before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), p.once);
        // The focused cell did not move while the focus went through.
        QCOMPARE(p.grid->focusedRow(), 1);
        QCOMPARE(p.grid->focusedColumn(), u"colKOD"_s);
    }

    void enter_activatesRowOrGoesToDefaultButton_data()
    {
        QTest::addColumn<bool>("dinleyen");
        QTest::addColumn<int>("tus");
        QTest::newRow("listened, Return") << true << int(Qt::Key_Return);
        QTest::newRow("listened, keypad Enter") << true << int(Qt::Key_Enter);
        // With no listener connected, Return must fall through to the default button.
        QTest::newRow("nobody listens: the default button") << false << int(Qt::Key_Return);
    }
    void enter_activatesRowOrGoesToDefaultButton()
    {
        QFETCH(bool, dinleyen);
        QFETCH(int, tus);
        Pencere p;
        QVERIFY(QTest::qWaitForWindowActive(&p.dialog));
        // Records the (row, column) of each activated signal; it is connected only when the row
        // has a listener.
        QList<std::pair<int, QString>> etkin;
        if (dinleyen)
            QObject::connect(p.grid, &GridView::activated, &p.dialog,
                             [&](int row, const QString &col) { etkin.append({row, col}); });
        QSignalSpy basildi(p.tamam, &QPushButton::clicked);
        p.grid->setFocusedRow(2);
        p.grid->setFocusedColumn(u"colADI"_s);
        p.table()->setFocus();
        QTest::keyClick(p.table(), Qt::Key(tus));
        if (dinleyen) {
            // Exactly one activation is expected, carrying the focused row 2 and column colADI.
            QCOMPARE(etkin, (QList<std::pair<int, QString>>{{2, u"colADI"_s}}));
            QCOMPARE(basildi.count(), 0);
            // Enter went to the listener only: the default button was not clicked and the dialog
            // stays open.
            QVERIFY(p.dialog.isVisible());
        } else {
            QCOMPARE(basildi.count(), 1);
        }
    }

    void enter_withoutRowGoesOn()
    {
        Pencere p;
        QVERIFY(QTest::qWaitForWindowActive(&p.dialog));
        int etkin = 0;
        QObject::connect(p.grid, &GridView::activated, &p.dialog, [&] { ++etkin; });
        QSignalSpy basildi(p.tamam, &QPushButton::clicked);
        // Emptying the data leaves no focused row, so Enter has nothing to activate and must reach
        // the default button.
        p.ds.emptyDataSet();
        p.table()->setFocus();
        QTest::keyClick(p.table(), Qt::Key_Return);
        QCOMPARE(etkin, 0);
        QCOMPARE(basildi.count(), 1);
    }

    // A group row opens and closes from the keyboard; the group keeps the focus and the window's
    // default button is not pressed.
    void grupSatiri_klavyeyleAcilirKapanir_data()
    {
        QTest::addColumn<bool>("acikti");
        QTest::addColumn<int>("tus");
        // acik is the expected state of group 1 after the key.
        QTest::addColumn<bool>("acik");
        QTest::newRow("+ opens") << false << int(Qt::Key_Plus) << true;
        QTest::newRow("right opens") << false << int(Qt::Key_Right) << true;
        QTest::newRow("- closes") << true << int(Qt::Key_Minus) << false;
        QTest::newRow("left closes") << true << int(Qt::Key_Left) << false;
        // A closing key on a closed group leaves it closed, yet the key must still not reach the
        // default button.
        QTest::newRow("- on a closed group") << false << int(Qt::Key_Minus) << false;
        QTest::newRow("space opens") << false << int(Qt::Key_Space) << true;
        // On a group row, Enter toggles the group instead of activating it or pressing the default
        // button.
        QTest::newRow("enter closes") << true << int(Qt::Key_Return) << false;
    }
    void grupSatiri_klavyeyleAcilirKapanir()
    {
        QFETCH(bool, acikti);
        QFETCH(int, tus);
        QFETCH(bool, acik);
        Pencere p;
        QVERIFY(QTest::qWaitForWindowActive(&p.dialog));
        QSignalSpy basildi(p.tamam, &QPushButton::clicked);
        p.grid->groupBy(u"colKOD"_s);
        // The codes A1, B2 and C3 differ, so grouping by code gives three groups of one row each.
        QCOMPARE(p.grid->groupCount(), 3);
        if (acikti)
            p.grid->expandAll();
        else
            p.grid->collapseAll();
        auto *t = p.grid->tableView();
        t->setFocus();
        // The second group's row (each group: its row, its rows when open, its footer).
        const int satir = acikti ? 3 : 2;
        t->setCurrentIndex(t->model()->index(satir, 1));
        QTest::keyClick(t, Qt::Key(tus));
        // Only the second group changes; the first keeps the state it had before the key.
        QCOMPARE(p.grid->model()->isGroupExpanded(1), acik);
        QCOMPARE(p.grid->model()->isGroupExpanded(0), acikti);
        // The current row must still be group 1's group row, and must not have moved into the
        // group's rows or its footer.
        QCOMPARE(p.grid->model()->groupOf(t->currentIndex().row()), 1);
        QCOMPARE(p.grid->model()->rowKind(t->currentIndex().row()), GridModel::GroupHeaderRow);
        QCOMPARE(basildi.count(), 0);
    }
};

QTEST_MAIN(TstGridKlavye)
#include "tst_gridklavye.moc"
