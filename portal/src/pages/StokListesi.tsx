// The stock search: the program's search (codes, OEM numbers, name words) with its vehicle filter,
// the status and price cells for the account's type, quantity and "Sepete Ekle".
import { useEffect, useRef, useState } from 'preact/hooks';
import { call, callTable, field, kayit, Rows } from '../api';
import { adet as adetYaz, tutar } from '../format';
import { B, H, hataGoster, mesaj, SanalListe, useGenis } from '../ui';

// The program's legend of the status icons.
const durumlar: { [n: number]: string } = {
  1: 'Stok mevcut',
  2: 'Telefon Açınız',
  3: 'Yolda',
  4: 'Özel Sipariş',
  5: 'Tedarik Sürecinde',
  0: 'Yok',
};

export function Durum(p: { d: number }) {
  const metin = durumlar[p.d] ?? durumlar[0];
  return (
    <span class="durum">
      <img src={`stock-status-${p.d in durumlar ? p.d : 0}.svg`} alt="" width="18" height="18" />
      <span>{metin}</span>
    </span>
  );
}

interface Arac {
  marka: string;
  modeller: string[];
}

export function StokListesi(p: { sepeteEklendi: () => void; aramaKutusu: { current: HTMLInputElement | null } }) {
  const [metin, setMetin] = useState('');
  const [sonuc, setSonuc] = useState<Rows | null>(null);
  const [araniyor, setAraniyor] = useState(false);
  const [araclar, setAraclar] = useState<Arac[]>([]);
  const [marka, setMarka] = useState('');
  const [model, setModel] = useState('');
  const [durumYazi, setDurumYazi] = useState('');
  const adetler = useRef(new Map<number, string>());
  const genis = useGenis();
  const bayi = field<number>('FMusteriTipi') === 4;

  useEffect(() => {
    callTable('AracModelleriVer', [kayit()])
      .then((t) => {
        const m = new Map<string, string[]>();
        for (let i = 0; i < t.length; ++i) {
          const k = t.text(i, 'MARKA');
          if (!m.has(k)) m.set(k, []);
          m.get(k)!.push(t.text(i, 'MODEL'));
        }
        setAraclar([...m].map(([marka, modeller]) => ({ marka, modeller })));
      })
      .catch(() => setAraclar([]));
  }, []);

  const kutu = useRef<HTMLInputElement | null>(null);
  const ara = async (e?: Event) => {
    e?.preventDefault();
    const kod = (kutu.current?.value ?? metin).trim();
    if (!kod && !marka) return;
    performance.clearMarks();
    performance.mark('ara-basladi');
    setAraniyor(true);
    setDurumYazi('Aranıyor…');
    try {
      const t = marka
        ? await callTable('StokAraArac', [kod, marka, model, kayit()])
        : await callTable('StokAraGetir', [kod, kayit()]);
      adetler.current.clear();
      setSonuc(t);
      setDurumYazi(`${t.length} stok bulundu.`);
    } catch (err) {
      setDurumYazi('');
      await hataGoster(err);
    } finally {
      setAraniyor(false);
    }
  };

  const cizildi = () => {
    if (!performance.getEntriesByName('ara-basladi').length) return;
    performance.mark('satirlar-cizildi');
    performance.measure('ara-satirlar', 'ara-basladi', 'satirlar-cizildi');
  };

  const ekle = async (i: number) => {
    if (!sonuc) return;
    const yazi = (adetler.current.get(i) ?? '1').trim();
    const miktar = Number(yazi);
    // The program's line dialog takes the same range.
    if (!/^\d+$/.test(yazi) || miktar < 1 || miktar > 10000) {
      await mesaj('Adet yalnızca 1 ile 10000 arasında bir tam sayı olabilir.');
      return;
    }
    const s = sonuc;
    try {
      const r = await call('SepetEkle2', [
        kayit(),
        field<number>('FCARINO'),
        s.num(i, 'STOK_STOKNO'),
        s.text(i, 'BARKOD'),
        s.text(i, 'ADI'),
        miktar,
        s.num(i, 'KDV'),
        s.num(i, 'FIYAT'),
        s.num(i, 'IND1'),
        field<number>('FSirano'),
        s.num(i, 'K'),
        s.num(i, 'IND2'),
        s.num(i, 'IND3'),
        s.num(i, 'IND4'),
      ]);
      if (r[r.length - 1] === 1) {
        setDurumYazi(`${s.text(i, 'BARKOD')} ${s.text(i, 'ADI')}: ${adetYaz(miktar)} adet sepete eklendi.`);
        p.sepeteEklendi();
      } else {
        await mesaj('Sepete eklenemedi.');
      }
    } catch (err) {
      await hataGoster(err);
    }
  };

  const secilenArac = araclar.find((a) => a.marka === marka);
  const satir = (i: number) => {
    const s = sonuc!;
    const kamp = s.num(i, 'KAMPFIYAT');
    return (
      <>
        <H c="c-durum" l="Durum">
          <Durum d={s.num(i, 'DURUM')} />
        </H>
        <H c="c-kod" l="Barkod">
          {s.text(i, 'BARKOD')}
        </H>
        <H c="c-adi" l="Açıklama">
          {s.text(i, 'ADI')}
        </H>
        <H c="c-marka" l="Marka">
          {s.text(i, 'MARKA')} {s.text(i, 'MODEL')}
        </H>
        <H c="c-para" l="Liste Fiyatı">
          {tutar(s.num(i, 'LISTEFIYAT1'))}
        </H>
        {!bayi && (
          <H c="c-para c-kamp" l="Kampanyalı Fiyat">
            {kamp > 0 ? tutar(kamp) : ''}
          </H>
        )}
        <H c="c-ind" l="İndirim Oran">
          {s.text(i, 'INDIRIMYAZI')}
        </H>
        <H c="c-para" l="Net Fiyatı">
          {tutar(s.num(i, 'NETFIYAT'))}
        </H>
        <H c="c-para c-kdv" l="KDV Dahil Fiyat">
          {tutar(s.num(i, 'KDVDAHIL'))}
        </H>
        <H c="c-adet">
          <input
            type="text"
            inputMode="numeric"
            aria-label="Adet"
            maxLength={5}
            defaultValue={adetler.current.get(i) ?? '1'}
            onInput={(e) => adetler.current.set(i, (e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                ekle(i);
              }
            }}
          />
        </H>
        <H c="c-ekle">
          <button type="button" class="ekle" onClick={() => ekle(i)}>
            Sepete Ekle
          </button>
        </H>
      </>
    );
  };

  return (
    <section class="sayfa stok" aria-labelledby="stok-baslik">
      <h2 id="stok-baslik" class="gizli">
        Stok Listesi
      </h2>
      <form class="arama" role="search" onSubmit={ara}>
        <input
          ref={(el) => {
            p.aramaKutusu.current = el;
            kutu.current = el;
          }}
          type="search"
          aria-label="Stok Ara"
          placeholder="Stok Ara"
          enterKeyHint="search"
          autocomplete="off"
          value={metin}
          onInput={(e) => setMetin((e.currentTarget as HTMLInputElement).value)}
          readOnly={araniyor}
        />
        <button type="submit" class="ana" disabled={araniyor}>
          Ara
        </button>
        <select
          aria-label="Araç markası"
          value={marka}
          onChange={(e) => {
            setMarka((e.currentTarget as HTMLSelectElement).value);
            setModel('');
          }}
        >
          <option value="">Tüm Araçlar</option>
          {araclar.map((a) => (
            <option key={a.marka} value={a.marka}>
              {a.marka}
            </option>
          ))}
        </select>
        <select
          aria-label="Araç modeli"
          value={model}
          disabled={!secilenArac}
          onChange={(e) => setModel((e.currentTarget as HTMLSelectElement).value)}
        >
          <option value="">Tüm Modeller</option>
          {secilenArac?.modeller.map((m) => (
            <option key={m} value={m}>
              {m}
            </option>
          ))}
        </select>
      </form>
      <p class="durum-yazi" role="status">
        {durumYazi}
      </p>
      {sonuc && (
        <SanalListe
          adet={sonuc.length}
          satirBoyu={genis ? 34 : bayi ? 150 : 184}
          etiket="Stok Listesi"
          sinif={`stoklar${bayi ? ' bayi' : ''}`}
          kimlik={sonuc}
          cizildi={cizildi}
          baslik={
            genis && (
              <>
                <B c="c-durum">Durum</B>
                <B c="c-kod">Barkod</B>
                <B c="c-adi">Açıklama</B>
                <B c="c-marka">Marka / Model</B>
                <B c="c-para">Liste Fiyatı</B>
                {!bayi && <B c="c-para c-kamp">Kampanyalı Fiyat</B>}
                <B c="c-ind">İndirim Oran</B>
                <B c="c-para">Net Fiyatı</B>
                <B c="c-para c-kdv">KDV Dahil Fiyat</B>
                <B c="c-adet">Adet</B>
                <B c="c-ekle">
                  <span class="gizli">Sepete Ekle</span>
                </B>
              </>
            )
          }
          satir={satir}
        />
      )}
    </section>
  );
}
