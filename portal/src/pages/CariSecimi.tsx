// The salesperson's customer choice: the desk's list (own customers for a salesperson, all for a
// senior one; the server keeps it so) and ordering for the chosen customer.
import { useEffect, useState } from 'preact/hooks';
import { callTable, kayit, Rows } from '../api';
import { tutar } from '../format';
import { B, H, hataGoster, SanalListe, useGenis } from '../ui';

export function CariSecimi(p: { secildi: () => void }) {
  const [aranan, setAranan] = useState('');
  const [liste, setListe] = useState<Rows | null>(null);
  const genis = useGenis();

  const ara = async (e?: Event) => {
    e?.preventDefault();
    try {
      setListe(await callTable('CariAra', [kayit(), aranan.trim()]));
    } catch (err) {
      await hataGoster(err);
    }
  };
  useEffect(() => {
    ara();
  }, []);

  const sec = (i: number) => {
    const f = kayit().fields;
    f.FCARINO = liste!.num(i, 'CARINO');
    f.FCariAdi = liste!.text(i, 'CARIADI');
    f.Fcarikod = liste!.text(i, 'CARIKOD');
    p.secildi();
  };

  const l = liste;
  return (
    <section class="sayfa cariler" aria-labelledby="cari-baslik">
      <h2 id="cari-baslik">Cari Seçimi</h2>
      <form class="arama" role="search" onSubmit={ara}>
        <input
          type="search"
          aria-label="Cari Ara"
          placeholder="Cari kodu, adı, ili"
          value={aranan}
          autofocus
          onInput={(e) => setAranan((e.currentTarget as HTMLInputElement).value)}
        />
        <button type="submit" class="ana">
          Ara
        </button>
      </form>
      {l && (
        <SanalListe
          adet={l.length}
          satirBoyu={genis ? 34 : 116}
          etiket="Cariler"
          sinif="cari-listesi"
          kimlik={l}
          baslik={
            genis && (
              <>
                <B c="c-kod">Cari Kod</B>
                <B c="c-adi">Cari Adı</B>
                <B c="c-il">İl</B>
                <B c="c-satici">Satıcısı</B>
                <B c="c-para">Bakiye</B>
                <B c="c-sec2">
                  <span class="gizli">Seç</span>
                </B>
              </>
            )
          }
          satir={(i) => (
            <>
              <H c="c-kod" l="Cari Kod">
                {l.text(i, 'CARIKOD')}
              </H>
              <H c="c-adi" l="Cari Adı">
                {l.text(i, 'CARIADI')}
              </H>
              <H c="c-il" l="İl">
                {l.text(i, 'IL')}
              </H>
              <H c="c-satici" l="Satıcısı">
                {l.text(i, 'SATICISI')}
              </H>
              <H c="c-para" l="Bakiye">
                {tutar(l.num(i, 'TLBAKIYE'))}
              </H>
              <H c="c-sec2">
                <button type="button" class="ana" onClick={() => sec(i)}>
                  Seç
                </button>
              </H>
            </>
          )}
        />
      )}
    </section>
  );
}
