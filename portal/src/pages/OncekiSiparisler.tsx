// Previous orders (the sent order first) and an order's detail.
import { useEffect, useState } from 'preact/hooks';
import { call, callTable, field, Rows } from '../api';
import { adet, tarih, tarihSaat, tutar } from '../format';
import { B, H, hataGoster, SanalListe, useGenis } from '../ui';

export function OncekiSiparisler(p: { yeni: number }) {
  const carino = field<number>('FCARINO');
  const [liste, setListe] = useState<Rows | null>(null);
  const [sira, setSira] = useState<number[]>([]);
  const [ayrinti, setAyrinti] = useState<number>(0);
  const genis = useGenis();

  useEffect(() => {
    callTable('OncekiSiparisler', [carino])
      .then((t) => {
        const s = t.rows.map((_, i) => i);
        // The order just sent comes first.
        const yeni = s.findIndex((i) => t.num(i, 'IDNO') === p.yeni);
        if (yeni > 0) s.unshift(...s.splice(yeni, 1));
        setListe(t);
        setSira(s);
      })
      .catch((err) => hataGoster(err));
  }, [carino, p.yeni]);

  if (ayrinti) return <SiparisAyrintisi idno={ayrinti} kapat={() => setAyrinti(0)} />;
  const l = liste;
  return (
    <section class="sayfa onceki" aria-labelledby="onceki-baslik">
      <h2 id="onceki-baslik">Önceki Siparişler</h2>
      {l && l.length === 0 && <p class="bos">Önceki siparişiniz yok.</p>}
      {l && (
        <SanalListe
          adet={sira.length}
          satirBoyu={genis ? 34 : 124}
          etiket="Önceki Siparişler"
          sinif="siparisler"
          kimlik={l}
          baslik={
            genis && (
              <>
                <B c="c-no">Sipariş No</B>
                <B c="c-tarih">Tarih</B>
                <B c="c-durum2">Durum</B>
                <B c="c-teslim">Teslim</B>
                <B c="c-kargo">Kargo</B>
                <B c="c-para">Net Tutar</B>
                <B c="c-para">Vergi</B>
                <B c="c-para">Tutar</B>
                <B c="c-incele">
                  <span class="gizli">Siparişi İncele</span>
                </B>
              </>
            )
          }
          satir={(k) => {
            const i = sira[k];
            return (
              <>
                <H c="c-no" l="Sipariş No">
                  {l.text(i, 'IDNO')}
                </H>
                <H c="c-tarih" l="Tarih">
                  {tarihSaat(l.num(i, 'TARIH'))}
                </H>
                <H c="c-durum2" l="Durum">
                  {l.text(i, 'DURUM')}
                </H>
                <H c="c-teslim" l="Teslim">
                  {l.text(i, 'TESLIM')}
                </H>
                <H c="c-kargo" l="Kargo">
                  {l.text(i, 'KARGOADI')}
                </H>
                <H c="c-para" l="Net Tutar">
                  {tutar(l.num(i, 'NETTUTAR'))}
                </H>
                <H c="c-para" l="Vergi">
                  {tutar(l.num(i, 'VERGI'))}
                </H>
                <H c="c-para c-kdv" l="Tutar">
                  {tutar(l.num(i, 'TUTAR'))}
                </H>
                <H c="c-incele">
                  <button type="button" onClick={() => setAyrinti(l.num(i, 'IDNO'))}>
                    Siparişi İncele
                  </button>
                </H>
              </>
            );
          }}
        />
      )}
    </section>
  );
}

interface Dip {
  FSizinMesaj?: string;
  FDurumu?: string;
  FVeren?: string;
  FKargo?: string;
  FBizimMesaj?: string;
  FTeslimCinsi?: string;
  FKargoCinsi?: string;
}

function SiparisAyrintisi(p: { idno: number; kapat: () => void }) {
  const carino = field<number>('FCARINO');
  const [satirlar, setSatirlar] = useState<Rows | null>(null);
  const [dip, setDip] = useState<Dip>({});

  useEffect(() => {
    Promise.all([callTable('SiparisAyrintisi2', [carino, p.idno]), call('SiparisAytintisiDip', [carino, p.idno])])
      .then(([t, d]) => {
        setSatirlar(t);
        const r = d[d.length - 1] as { fields?: Dip } | null;
        setDip(r?.fields ?? {});
      })
      .catch((err) => hataGoster(err));
  }, [p.idno]);

  const s = satirlar;
  return (
    <section class="sayfa ayrinti" aria-labelledby="ayrinti-baslik">
      <div class="baslik-satiri">
        <h2 id="ayrinti-baslik">Sipariş No: {p.idno}</h2>
        <button type="button" onClick={p.kapat} autofocus>
          Kapat
        </button>
      </div>
      <dl class="bilgiler" aria-label="Sipariş Bilgileri">
        <dt>Sipariş Durumu:</dt>
        <dd>{dip.FDurumu}</dd>
        <dt>Veren:</dt>
        <dd>{dip.FVeren}</dd>
        <dt>Teslim Cinsi:</dt>
        <dd>{dip.FTeslimCinsi}</dd>
        <dt>Kargo Cinsi:</dt>
        <dd>{dip.FKargoCinsi}</dd>
        <dt>Kargo:</dt>
        <dd>{dip.FKargo}</dd>
        <dt>Mesajınız:</dt>
        <dd>{dip.FSizinMesaj}</dd>
        <dt>Siparişi Alanın Notu:</dt>
        <dd>{dip.FBizimMesaj}</dd>
      </dl>
      <div class="tablo ayrinti-satirlari" role="table" aria-label="Sipariş satırları">
        <div role="row" class="satir baslik">
          <div role="columnheader" class="c-kod">Barkod</div>
          <div role="columnheader" class="c-adi">Stok Açıklama</div>
          <div role="columnheader" class="c-sayi">Miktar</div>
          <div role="columnheader" class="c-sayi">Kalan</div>
          <div role="columnheader" class="c-para">Birim Fiyat</div>
          <div role="columnheader" class="c-ind">İndirim Oran</div>
          <div role="columnheader" class="c-para">Net Tutar</div>
          <div role="columnheader" class="c-tarih">Tarih</div>
        </div>
        {s &&
          s.rows.map((_, i) => (
            <div role="row" class="satir" key={i}>
              <div role="cell" class="c-kod" data-l="Barkod">{s.text(i, 'BARKOD')}</div>
              <div role="cell" class="c-adi" data-l="Stok Açıklama">{s.text(i, 'STOKADI')}</div>
              <div role="cell" class="c-sayi" data-l="Miktar">{adet(s.num(i, 'MIKTAR'))}</div>
              <div role="cell" class="c-sayi" data-l="Kalan">{adet(s.num(i, 'KALAN'))}</div>
              <div role="cell" class="c-para" data-l="Birim Fiyat">{tutar(s.num(i, 'BIRIMFIYAT'))}</div>
              <div role="cell" class="c-ind" data-l="İndirim Oran">{s.text(i, 'INDIRIMYAZI')}</div>
              <div role="cell" class="c-para" data-l="Net Tutar">{tutar(s.num(i, 'NETTUTAR'))}</div>
              <div role="cell" class="c-tarih" data-l="Tarih">{tarih(s.num(i, 'TARIH'))}</div>
            </div>
          ))}
      </div>
    </section>
  );
}
