// The portal: sign-in, then the header and the pages of the program's main window.
import { render } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { callTable, field, session, setSession, signOut, whenExpired, type Session } from './api';
import { CariEkstre } from './pages/CariEkstre';
import { CariSecimi } from './pages/CariSecimi';
import { Giris } from './pages/Giris';
import { OncekiSiparisler } from './pages/OncekiSiparisler';
import { Sepet } from './pages/Sepet';
import { StokListesi } from './pages/StokListesi';
import { Mesajlar } from './ui';

type Sayfa = 'stok' | 'sepet' | 'onceki' | 'ekstre' | 'cari';

const sayfalar: { id: Sayfa; baslik: string }[] = [
  { id: 'stok', baslik: 'Stok Listesi' },
  { id: 'sepet', baslik: 'Sepet' },
  { id: 'onceki', baslik: 'Önceki Siparişler' },
  { id: 'ekstre', baslik: 'Cari Ekstre' },
];

function Ust(p: { sayfa: Sayfa; git: (s: Sayfa) => void; sepetAdet: number; cikis: () => void }) {
  const satici = field<number>('FMusteriTipi') <= 2;
  const cariVar = field<number>('FCARINO') > 0;
  return (
    <header class="ust">
      <div class="ust-bilgi">
        <img src="logo.svg" alt="" width="84" height="28" />
        <p class="marka">Telmora Otomotiv B2B</p>
        <p>
          <span class="etiket">Kullanıcı: </span>
          {field('FADI')}
        </p>
        <p>
          <span class="etiket">Firma: </span>
          {cariVar ? field('FCariAdi') : '—'}
        </p>
        {!satici && (
          <p>
            <span class="etiket">Temsilci: </span>
            {field('FSaticiAdi')}
          </p>
        )}
        <div class="ust-dugmeler">
          {satici && (
            <button type="button" onClick={() => p.git('cari')} aria-current={p.sayfa === 'cari' ? 'page' : undefined}>
              Başka Cari Seç
            </button>
          )}
          <button type="button" onClick={p.cikis}>
            Çıkış
          </button>
        </div>
      </div>
      {cariVar && (
        <nav aria-label="Sayfalar">
          {sayfalar.map((s) => (
            <button
              type="button"
              key={s.id}
              aria-label={s.baslik}
              aria-current={p.sayfa === s.id ? 'page' : undefined}
              onClick={() => p.git(s.id)}
            >
              {s.baslik}
              {s.id === 'sepet' && p.sepetAdet > 0 && (
                <span class="rozet" aria-hidden="true">
                  {p.sepetAdet}
                </span>
              )}
            </button>
          ))}
        </nav>
      )}
    </header>
  );
}

function Uygulama() {
  const [oturum, setOturum] = useState<Session | null>(session());
  const [sayfa, setSayfa] = useState<Sayfa>('stok');
  const [sepetAdet, setSepetAdet] = useState(0);
  const [yeniSiparis, setYeniSiparis] = useState(0);
  const [surum, setSurum] = useState(0); // a new customer was chosen
  const [girisMesaji, setGirisMesaji] = useState('');
  const aramaKutusu = useRef<HTMLInputElement | null>(null);
  const ana = useRef<HTMLElement>(null);

  useEffect(() => {
    whenExpired(() => {
      setGirisMesaji('Oturumun süresi dolmuş. Lütfen yeniden giriş yapınız.');
      setOturum(null);
    });
  }, []);

  const sepetSay = () => {
    const carino = field<number>('FCARINO');
    if (carino > 0)
      callTable('SepetVer2', [carino])
        .then((t) => setSepetAdet(t.length))
        .catch(() => undefined);
  };

  useEffect(() => {
    if (!oturum) return;
    document.title = 'Telmora Otomotiv B2B';
    if (field<number>('FCARINO') > 0) sepetSay();
  }, [oturum, surum]);

  const git = (s: Sayfa) => {
    setSayfa(s);
    // The page's heading takes the focus, so a screen reader announces the page.
    requestAnimationFrame(() => {
      const h = ana.current?.querySelector('h2') as HTMLElement | null;
      h?.setAttribute('tabindex', '-1');
      h?.focus();
    });
  };

  if (!oturum)
    return (
      <>
        <Giris
          ilkMesaj={girisMesaji}
          girildi={(s) => {
            setGirisMesaji('');
            setOturum(s);
            setSayfa(field<number>('FMusteriTipi') <= 2 && field<number>('FCARINO') <= 0 ? 'cari' : 'stok');
          }}
        />
        <Mesajlar />
      </>
    );

  const cikis = async () => {
    await signOut();
    setSession(null);
    setSepetAdet(0);
    setOturum(null);
  };

  const cariVar = field<number>('FCARINO') > 0;
  const gosterilen: Sayfa = cariVar ? sayfa : 'cari';
  return (
    <>
      <Ust sayfa={gosterilen} git={git} sepetAdet={sepetAdet} cikis={cikis} />
      <main ref={ana} key={surum}>
        {gosterilen === 'stok' && <StokListesi sepeteEklendi={sepetSay} aramaKutusu={aramaKutusu} />}
        {gosterilen === 'sepet' && (
          <Sepet
            degisti={setSepetAdet}
            gonderildi={(idno) => {
              setYeniSiparis(idno);
            }}
          />
        )}
        {gosterilen === 'onceki' && <OncekiSiparisler yeni={yeniSiparis} />}
        {gosterilen === 'ekstre' && <CariEkstre />}
        {gosterilen === 'cari' && (
          <CariSecimi
            secildi={() => {
              setSurum((n) => n + 1);
              setYeniSiparis(0);
              setSayfa('stok');
            }}
          />
        )}
      </main>
      <Mesajlar />
    </>
  );
}

const kok = document.getElementById('uygulama')!;
kok.textContent = '';
render(<Uygulama />, kok);
// The first page is there to type into (bench/bench_portal.py reads it).
performance.mark('ilk-sayfa');
