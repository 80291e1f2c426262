// The sign-in: user name and password, as in the program's login.
import { useRef, useState } from 'preact/hooks';
import { signIn, type Session } from '../api';
import { hata } from '../ui';

export function Giris(p: { girildi: (s: Session) => void; ilkMesaj?: string }) {
  const [adi, setAdi] = useState('');
  const [sifre, setSifre] = useState('');
  const [uyari, setUyari] = useState(p.ilkMesaj ?? '');
  const [bekliyor, setBekliyor] = useState(false);
  const adiRef = useRef<HTMLInputElement>(null);
  const sifreRef = useRef<HTMLInputElement>(null);

  const gir = async (e: Event) => {
    e.preventDefault();
    // What the boxes hold now: Enter may come before the last letter's render.
    const adi = (adiRef.current?.value ?? '').toUpperCase();
    const sifre = (sifreRef.current?.value ?? '').toUpperCase();
    if (!adi.trim()) {
      setUyari('Lütfen kullanıcı adını giriniz !');
      adiRef.current?.focus();
      return;
    }
    if (!sifre.trim()) {
      setUyari('Lütfen kullanıcı şifresini giriniz !');
      sifreRef.current?.focus();
      return;
    }
    setBekliyor(true);
    setUyari('');
    try {
      p.girildi(await signIn(adi, sifre));
    } catch (err) {
      setUyari(hata(err));
      setBekliyor(false);
      sifreRef.current?.select();
      sifreRef.current?.focus();
    }
  };

  return (
    <main class="giris">
      <form class="giris-kart" onSubmit={gir} aria-labelledby="giris-baslik" novalidate>
        <img src="logo.svg" alt="" height="40" />
        <h1 id="giris-baslik">Telmora Otomotiv B2B</h1>
        <label for="adi">Kullanıcı Adı</label>
        <input
          id="adi"
          ref={adiRef}
          name="username"
          autocomplete="username"
          autocapitalize="characters"
          spellcheck={false}
          autofocus
          value={adi}
          onInput={(e) => setAdi((e.currentTarget as HTMLInputElement).value.toUpperCase())}
        />
        <label for="sifre">Şifre</label>
        <input
          id="sifre"
          ref={sifreRef}
          type="password"
          name="password"
          autocomplete="current-password"
          value={sifre}
          // Capitals as the program's boxes write them (i becomes I, as there).
          onInput={(e) => setSifre((e.currentTarget as HTMLInputElement).value.toUpperCase())}
        />
        <p class="uyari" role="alert">
          {uyari}
        </p>
        <button type="submit" class="ana" disabled={bekliyor}>
          Giriş
        </button>
      </form>
    </main>
  );
}
