// The statement with its running balance (the server's), the statement PDF and the receipts' PDFs.
import { useEffect, useState } from 'preact/hooks';
import { call, callTable, download, field, Rows, statementPdf, streamBlob } from '../api';
import { tarih, tutar } from '../format';
import { B, H, hataGoster, mesaj, SanalListe, useGenis } from '../ui';

export function CariEkstre() {
  const carino = field<number>('FCARINO');
  const [ekstre, setEkstre] = useState<Rows | null>(null);
  const [mesgul, setMesgul] = useState(false);
  const genis = useGenis();

  useEffect(() => {
    callTable('CariEkstreVer', [carino])
      .then(setEkstre)
      .catch((err) => hataGoster(err));
  }, [carino]);

  const pdf = async () => {
    setMesgul(true);
    try {
      download(await statementPdf(carino), `ekstre-${field('Fcarikod') || carino}.pdf`);
    } catch (err) {
      await hataGoster(err);
    } finally {
      setMesgul(false);
    }
  };

  const makbuz = async (idno: number) => {
    setMesgul(true);
    try {
      const r = await call('SanalposSiranoVer', [idno]);
      const sirano = Number(r[r.length - 1]);
      let blob: Blob | null = null;
      if (sirano > 0) {
        // The stream is the return value, after the out parameter "boy".
        const pdf = await call('SAnalPosPdfVer', [sirano, null]);
        blob = streamBlob(pdf[pdf.length - 1]);
      }
      if (!blob) await mesaj('Sanal POS makbuzu indirilemedi.');
      else download(blob, `makbuz-${sirano}.pdf`);
    } catch (err) {
      await hataGoster(err);
    } finally {
      setMesgul(false);
    }
  };

  const e = ekstre;
  const son = e && e.length ? e.length - 1 : -1;
  return (
    <section class="sayfa ekstre" aria-labelledby="ekstre-baslik" aria-busy={mesgul}>
      <div class="baslik-satiri">
        <h2 id="ekstre-baslik">Cari Ekstre</h2>
        {e && son >= 0 && (
          <p class="bakiye">
            Bakiye: <b>{tutar(Math.abs(e.num(son, 'BAKIYE')))} {e.text(son, 'D')}</b>
          </p>
        )}
        <button type="button" onClick={pdf} disabled={mesgul}>
          Ekstre PDF
        </button>
      </div>
      {e && e.length === 0 && <p class="bos">Hesap hareketi yok.</p>}
      {e && (
        <SanalListe
          adet={e.length}
          satirBoyu={genis ? 34 : 154}
          etiket="Cari Ekstre"
          sinif="hareketler"
          kimlik={e}
          baslik={
            genis && (
              <>
                <B c="c-tarih">Tarih</B>
                <B c="c-tur">Evrak Türü</B>
                <B c="c-evrak">Evrak No</B>
                <B c="c-adi">Açıklama</B>
                <B c="c-tarih">Vade</B>
                <B c="c-para">Borç</B>
                <B c="c-para">Alacak</B>
                <B c="c-para">Bakiye</B>
                <B c="c-d">B/A</B>
                <B c="c-pdf">
                  <span class="gizli">PDF Al</span>
                </B>
              </>
            )
          }
          satir={(i) => (
            <>
              <H c="c-tarih" l="Tarih">
                {tarih(e.num(i, 'TARIH'))}
              </H>
              <H c="c-tur" l="Evrak Türü">
                {e.text(i, 'TURADI')}
              </H>
              <H c="c-evrak" l="Evrak No">
                {e.text(i, 'EVRAK')}
              </H>
              <H c="c-adi" l="Açıklama">
                {e.text(i, 'ACIKLAMA')}
              </H>
              <H c="c-tarih c-vade" l="Vade">
                {tarih(e.num(i, 'VADE'))}
              </H>
              <H c="c-para" l="Borç">
                {tutar(e.num(i, 'BORC'))}
              </H>
              <H c="c-para" l="Alacak">
                {tutar(e.num(i, 'ALACAK'))}
              </H>
              <H c="c-para c-kdv" l="Bakiye">
                {tutar(Math.abs(e.num(i, 'BAKIYE')))}
              </H>
              <H c="c-d" l="B/A">
                {e.text(i, 'D')}
              </H>
              <H c="c-pdf">
                {e.text(i, 'TURADI') === 'Tahsilat' && (
                  <button type="button" disabled={mesgul} onClick={() => makbuz(e.num(i, 'IDNO'))}>
                    PDF Al
                  </button>
                )}
              </H>
            </>
          )}
        />
      )}
    </section>
  );
}
