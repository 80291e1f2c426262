#pragma once

#include <QString>
#include <QWidget>

class ClientDataSet;
class GridView;
class Oturum;
class QAction;
class QMenu;
class QPushButton;
class SekmeYukleyici;

// The "Cari Ekstre" tab page of the main window: the customer's account statement, one row per
// movement in the server's order, with the running balance the client computes over the rows.
// From a row the user opens the invoice or the collection behind it. The statement is loaded
// through the tab loader each time the page is shown; the documents through SunucuIsi while the
// page refuses input.
class CariEkstreSekmesi : public QWidget
{
    Q_OBJECT
public:
    // `ekstre` (EKSTRE) belongs to the main window; `gifekstre` is the busy indicator shown while
    // the statement loads (may be null).
    CariEkstreSekmesi(Oturum *oturum, ClientDataSet *ekstre, QWidget *gifekstre, QWidget *parent = nullptr);
    ~CariEkstreSekmesi() override;

    static QString baslik();

    // Loads the statement (also on every showing of the page). False when a load already runs.
    // Another customer empties it at once (the loader is bound to the session's customer).
    bool sccariekstreShow();
    bool yukleniyor() const;
    // "Hareket İncele", double-click, Enter: the document of the focused row.
    void H1Click();
    void ExcelKaydetClick();
    void EkstrePdfClick();

    GridView *cxGrid5;
    QMenu *popekstre;
    QAction *H1;
    QPushButton *excelkaydet, *ekstrepdf;

Q_SIGNALS:
    // A load has ended and its message, if any, is answered.
    void Yuklendi(bool basarisiz);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kolonlariKur();

    Oturum *m_oturum;
    ClientDataSet *m_ekstre;
    SekmeYukleyici *m_yukleyici;
    QWidget *m_dugmeler;
};
