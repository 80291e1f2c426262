// The basket: the server's (the program's) lines, their selection, the totals the server computes,
// delivery and cargo, the note and "Gönder" with the program's confirmation.
import { useEffect, useState } from 'preact/hooks';
import { basketTotals, call, callTable, field, kayit, Rows, type Totals } from '../api';
import { adet, tarihSaat, tutar } from '../format';
import { hata, hataGoster, mesaj, onayla } from '../ui';

interface Secenek {
  id: number;
  adi: string;
}

function secenekler(t: Rows, id: string): Secenek[] {
  const l: Secenek[] = [];
  for (let i = 0; i < t.length; ++i) l.push({ id: t.num(i, id), adi: t.text(i, 'ADI') });
  return l;
}

export function Sepet(p: { degisti: (satir: number) => void; gonderildi: (idno: number) => void }) {
  const carino = field<number>('FCARINO');
  const [sepet, setSepet] = useState<Rows | null>(null);
  const [toplam, setToplam] = useState<Totals | null>(null);
  const [teslimler, setTeslimler] = useState<Secenek[]>([]);
  const [turler, setTurler] = useState<Secenek[]>([]);
  const [firmalar, setFirmalar] = useState<Secenek[]>([]);
  const [teslim, setTeslim] = useState(0);
  const [tur, setTur] = useState(0);
  const [firma, setFirma] = useState(0);
  const [not, setNot] = useState('');
  const [uyari, setUyari] = useState('');
  const [mesgul, setMesgul] = useState(false);

  const yukle = async () => {
    try {
      const [s, t] = await Promise.all([callTable('SepetVer2', [carino]), basketTotals(carino)]);
      setSepet(s);
      setToplam(t);
      p.degisti(s.length);
    } catch (err) {
      await hataGoster(err);
    }
  };

  useEffect(() => {
    yukle();
    Promise.all([callTable('TeslimVer', []), callTable('KargoVer', [])])
      .then(([t, k]) => {
        const tl = secenekler(t, 'ID');
        setTeslimler(tl);
        // The program starts on the second delivery option when there is one.
        setTeslim(tl.length > 1 ? tl[1].id : tl[0]?.id ?? 0);
        setTurler(secenekler(k, 'ID'));
      })
      .catch((err) => hataGoster(err));
    call('CariVadeGunGecmismiBul', [carino])
      .then((r) => setUyari(String(r[r.length - 1] ?? '')))
      .catch(() => setUyari(''));
  }, [carino]);

  const turSec = async (id: number) => {
    setTur(id);
    setFirma(0);
    try {
      const f = secenekler(await callTable('KargolarVer', [id]), 'SIRANO');
      setFirmalar(f);
      if (f.length === 1) setFirma(f[0].id);
    } catch (err) {
      await hataGoster(err);
    }
  };

  const islem = async (f: () => Promise<unknown>) => {
    setMesgul(true);
    try {
      await f();
    } catch (err) {
      await hataGoster(err);
    } finally {
      await yukle();
      setMesgul(false);
    }
  };

  const sec = (i: number, secim: number) => islem(() => call('SepetSecimGuncelle', [sepet!.num(i, 'SIRANO'), secim]));
  const hepsi = (secim: number) =>
    islem(async () => {
      for (let i = 0; i < sepet!.length; ++i) await call('SepetSecimGuncelle', [sepet!.num(i, 'SIRANO'), secim]);
    });
  const sil = async (i: number) => {
    if (!(await onayla('Satırı silmek istiyor musunuz ', 'Satır Sil'))) return;
    await islem(async () => {
      await call('SepetSatirSil', [kayit(), sepet!.num(i, 'SIRANO'), '']);
      await mesaj('Satır silindi !');
    });
  };
  const hepsiniSil = async () => {
    if (!(await onayla('Tüm Sepeti Silmek İstiyor musunuz ', 'Hepsini Sil'))) return;
    await islem(async () => {
      await call('SepetHepsiniSil', [kayit()]);
      await mesaj('Sepet Silindi !');
    });
  };

  const gonder = async () => {
    if (!toplam || toplam.secili === 0) return mesaj('Gönderilecek Parça Yok ');
    if (!teslim) return mesaj('Lütfen Teslim Durumu Seçiniz !');
    if (!tur) return mesaj('Lütfen Kargo Türünü Seçiniz !');
    if (!firma) return mesaj('Lütfen Kargo  Seçiniz !');
    const ad = (l: Secenek[], id: number) => l.find((s) => s.id === id)?.adi ?? '';
    const ozet = [
      `Kullanıcı: ${field('FADI')}`,
      `Cari     : ${field('FCariAdi')}`,
      `Teslim   : ${ad(teslimler, teslim)}`,
      `Kargo    : ${ad(turler, tur)}`,
      `Tutar    : ${tutar(toplam.genel)}`,
      `Kargo    : ${ad(firmalar, firma)}`,
      `Açıklama : ${not}`,
    ].join('\n');
    const metin = `${ozet}\n\n${uyari ? uyari + '\n\n' : ''}Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?`;
    if (!(await onayla(metin, 'Sipariş Onay'))) return;
    setMesgul(true);
    try {
      const r = await call('SiparisKaydet', [kayit(), carino, teslim, tur, not, field<number>('FSirano'), firma]);
      if (r[r.length - 1] !== true) {
        await mesaj('Sipariş Göndermede Hata');
        return;
      }
      // The order just made is the customer's newest.
      let idno = 0;
      let zaman = 0;
      try {
        const o = await callTable('OncekiSiparisler', [carino]);
        for (let i = 0; i < o.length; ++i) {
          const t = o.num(i, 'TARIH');
          const no = o.num(i, 'IDNO');
          if (t > zaman || (t === zaman && no > idno)) {
            zaman = t;
            idno = no;
          }
        }
      } catch {
        idno = 0;
      }
      setNot('');
      p.gonderildi(idno);
      await mesaj(
        'Siparişiniz Gönderildi !' + (idno > 0 ? `\nSipariş No: ${idno}   Tarih: ${tarihSaat(zaman)}` : ''),
        'Sipariş',
      );
    } catch (err) {
      await mesaj(hata(err) + '\nSipariş Göndermede Hata');
    } finally {
      await yukle();
      setMesgul(false);
    }
  };

  const s = sepet;
  return (
    <section class="sayfa sepet" aria-labelledby="sepet-baslik" aria-busy={mesgul}>
      <h2 id="sepet-baslik">Sepet</h2>
      {uyari && (
        <p class="uyari" role="alert">
          {uyari}
        </p>
      )}
      <div class="dugmeler">
        <button type="button" onClick={() => hepsi(1)} disabled={mesgul || !s?.length}>
          Hepsini Seç
        </button>
        <button type="button" onClick={() => hepsi(0)} disabled={mesgul || !s?.length}>
          Seçimleri Kaldır
        </button>
        <button type="button" onClick={hepsiniSil} disabled={mesgul || !s?.length}>
          Hepsini Sil
        </button>
      </div>
      <div class="tablo sepet-satirlari" role="table" aria-label="Sepet satırları">
        <div role="row" class="satir baslik">
          <div role="columnheader" class="c-sec">
            Seç
          </div>
          <div role="columnheader" class="c-kod">
            Barkod
          </div>
          <div role="columnheader" class="c-adi">
            Stok Açıklama
          </div>
          <div role="columnheader" class="c-sayi">
            Miktar
          </div>
          <div role="columnheader" class="c-para">
            Birim Fiyat
          </div>
          <div role="columnheader" class="c-ind">
            İndirim Oran
          </div>
          <div role="columnheader" class="c-para">
            Net Tutar
          </div>
          <div role="columnheader" class="c-sil">
            <span class="gizli">Satır Sil</span>
          </div>
        </div>
        {s && s.length === 0 && <p class="bos">Sepetinizde ürün yok.</p>}
        {s &&
          s.rows.map((_, i) => (
            <div role="row" class="satir" key={s.num(i, 'SIRANO')}>
              <div role="cell" class="c-sec">
                <input
                  type="checkbox"
                  aria-label="Seç"
                  checked={s.num(i, 'SEC') === 1}
                  disabled={mesgul}
                  onChange={(e) => sec(i, (e.currentTarget as HTMLInputElement).checked ? 1 : 0)}
                />
              </div>
              <div role="cell" class="c-kod" data-l="Barkod">
                {s.text(i, 'BARKOD')}
              </div>
              <div role="cell" class="c-adi" data-l="Stok Açıklama">
                {s.text(i, 'STOKADI')}
              </div>
              <div role="cell" class="c-sayi" data-l="Miktar">
                {adet(s.num(i, 'MIKTAR'))}
              </div>
              <div role="cell" class="c-para" data-l="Birim Fiyat">
                {tutar(s.num(i, 'BIRIMFIYAT'))}
              </div>
              <div role="cell" class="c-ind" data-l="İndirim Oran">
                {s.text(i, 'INDIRIMYAZI')}
              </div>
              <div role="cell" class="c-para" data-l="Net Tutar">
                {tutar(s.num(i, 'NETTUTAR'))}
              </div>
              <div role="cell" class="c-sil">
                <button type="button" onClick={() => sil(i)} disabled={mesgul}>
                  Satır Sil
                </button>
              </div>
            </div>
          ))}
      </div>
      <div class="sepet-alt">
        <dl class="toplamlar" aria-label="Toplamlar">
          <dt>Ara Toplam:</dt>
          <dd>{tutar(toplam?.aratoplam ?? 0)}</dd>
          <dt>İndirim Toplam:</dt>
          <dd>{tutar(toplam?.indirim ?? 0)}</dd>
          <dt>Toplam:</dt>
          <dd>{tutar(toplam?.net ?? 0)}</dd>
          <dt>Vergi:</dt>
          <dd>{tutar(toplam?.vergi ?? 0)}</dd>
          <dt>Genel Toplam:</dt>
          <dd class="genel">{tutar(toplam?.genel ?? 0)}</dd>
        </dl>
        <div class="gonderim">
          <fieldset>
            <legend>Teslim Durumu</legend>
            {teslimler.map((t) => (
              <label key={t.id}>
                <input type="radio" name="teslim" checked={teslim === t.id} onChange={() => setTeslim(t.id)} />
                {t.adi}
              </label>
            ))}
          </fieldset>
          <fieldset>
            <legend>Kargo Türleri</legend>
            {turler.map((t) => (
              <label key={t.id}>
                <input type="radio" name="kargotur" checked={tur === t.id} onChange={() => turSec(t.id)} />
                {t.adi}
              </label>
            ))}
          </fieldset>
          <label class="alan">
            Kargo
            <select value={String(firma)} onChange={(e) => setFirma(Number((e.currentTarget as HTMLSelectElement).value))}>
              <option value="0"> </option>
              {firmalar.map((f) => (
                <option key={f.id} value={String(f.id)}>
                  {f.adi}
                </option>
              ))}
            </select>
          </label>
          <label class="alan">
            Mesaj
            <textarea rows={2} maxLength={500} value={not} onInput={(e) => setNot((e.currentTarget as HTMLTextAreaElement).value)} />
          </label>
          <button type="button" class="ana gonder" onClick={gonder} disabled={mesgul}>
            Gönder
          </button>
        </div>
      </div>
    </section>
  );
}
