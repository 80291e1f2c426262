// Shared pieces: the modal messages and confirmations, the virtual row list, the layout switch.
import type { ComponentChildren, VNode } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ServerError } from './api';

// ---- messages -------------------------------------------------------------------------------

interface Soru {
  baslik: string;
  metin: string;
  evetHayir: boolean;
  cevap: (evet: boolean) => void;
}

let goster: ((s: Soru | null) => void) | null = null;

// A message the user closes with "Tamam".
export function mesaj(metin: string, baslik = 'Mesaj'): Promise<void> {
  return new Promise((cevap) => goster?.({ baslik, metin, evetHayir: false, cevap: () => cevap() }));
}

// A question answered with "Evet" or "Hayır" (Escape: "Hayır").
export function onayla(metin: string, baslik = 'Onay'): Promise<boolean> {
  return new Promise((cevap) => goster?.({ baslik, metin, evetHayir: true, cevap }));
}

export function Mesajlar() {
  const [soru, setSoru] = useState<Soru | null>(null);
  const ref = useRef<HTMLDialogElement>(null);
  const onceki = useRef<Element | null>(null);
  useEffect(() => {
    goster = (s) => {
      onceki.current = document.activeElement;
      setSoru(s);
    };
    return () => {
      goster = null;
    };
  }, []);
  useEffect(() => {
    const d = ref.current;
    if (soru && d && !d.open) d.showModal();
  }, [soru]);
  const kapat = (evet: boolean) => {
    const s = soru;
    ref.current?.close();
    setSoru(null);
    // Back to where the keyboard was, unless the answer moved it.
    const o = onceki.current as HTMLElement | null;
    if (o && document.contains(o)) o.focus();
    s?.cevap(evet);
  };
  return (
    <dialog
      ref={ref}
      class="mesaj"
      aria-labelledby="mesaj-baslik"
      aria-describedby="mesaj-metin"
      onCancel={(e) => {
        e.preventDefault();
        kapat(false);
      }}
    >
      {soru && (
        <form method="dialog" onSubmit={(e) => e.preventDefault()}>
          <h2 id="mesaj-baslik">{soru.baslik}</h2>
          <p id="mesaj-metin" class="mesaj-metin">
            {soru.metin}
          </p>
          <div class="dugmeler">
            {soru.evetHayir ? (
              <>
                <button type="button" class="ana" autofocus onClick={() => kapat(true)}>
                  Evet
                </button>
                <button type="button" onClick={() => kapat(false)}>
                  Hayır
                </button>
              </>
            ) : (
              <button type="button" class="ana" autofocus onClick={() => kapat(true)}>
                Tamam
              </button>
            )}
          </div>
        </form>
      )}
    </dialog>
  );
}

// ---- layout ---------------------------------------------------------------------------------

const genisSorgu = '(min-width: 900px)';

// True on a desk-sized window (dense table rows), false on a phone (cards).
export function useGenis(): boolean {
  const [genis, setGenis] = useState(() => matchMedia(genisSorgu).matches);
  useEffect(() => {
    const m = matchMedia(genisSorgu);
    const f = () => setGenis(m.matches);
    m.addEventListener('change', f);
    return () => m.removeEventListener('change', f);
  }, []);
  return genis;
}

// ---- virtual rows ---------------------------------------------------------------------------

interface SanalListeProps {
  adet: number;
  satirBoyu: number;
  satir: (i: number) => VNode;
  baslik?: ComponentChildren; // the header row (desk layout)
  etiket: string;
  sinif?: string;
  // Called after rows of a new answer were painted.
  cizildi?: () => void;
  kimlik?: unknown; // changes when a new answer arrives
}

// Only the rows in view (and a few around) are in the document, so a list of any length scrolls
// without freezing. Rows are absolutely placed in a box as tall as all of them.
export function SanalListe(p: SanalListeProps) {
  const kutu = useRef<HTMLDivElement>(null);
  const [ust, setUst] = useState(0);
  const [boy, setBoy] = useState(800);
  useLayoutEffect(() => {
    const el = kutu.current!;
    const ro = new ResizeObserver(() => setBoy(el.clientHeight));
    ro.observe(el);
    setBoy(el.clientHeight);
    return () => ro.disconnect();
  }, []);
  useLayoutEffect(() => {
    if (kutu.current) kutu.current.scrollTop = 0;
    setUst(0);
  }, [p.kimlik]);
  useEffect(() => {
    if (!p.cizildi) return;
    // After the next paint.
    const f = requestAnimationFrame(() => setTimeout(() => p.cizildi?.(), 0));
    return () => cancelAnimationFrame(f);
  }, [p.kimlik]);
  const fazla = 6;
  const ilk = Math.max(0, Math.floor(ust / p.satirBoyu) - fazla);
  const son = Math.min(p.adet, Math.ceil((ust + boy) / p.satirBoyu) + fazla);
  const satirlar: VNode[] = [];
  for (let i = ilk; i < son; ++i) {
    satirlar.push(
      <div
        key={i}
        role="row"
        aria-rowindex={i + 2}
        class="satir"
        style={{ transform: `translateY(${i * p.satirBoyu}px)`, height: `${p.satirBoyu}px` }}
      >
        {p.satir(i)}
      </div>,
    );
  }
  return (
    <div
      ref={kutu}
      class={`sanal ${p.sinif ?? ''}`}
      role="table"
      aria-label={p.etiket}
      aria-rowcount={p.adet + 1}
      onScroll={(e) => setUst((e.currentTarget as HTMLDivElement).scrollTop)}
    >
      {p.baslik && (
        <div role="row" aria-rowindex={1} class="satir baslik">
          {p.baslik}
        </div>
      )}
      <div role="rowgroup" class="govde" style={{ height: `${p.adet * p.satirBoyu}px` }}>
        {satirlar}
      </div>
    </div>
  );
}

// A header cell and a data cell; the data cell carries its caption for the phone's cards.
export function B(p: { c: string; children: ComponentChildren }) {
  return (
    <div role="columnheader" class={p.c}>
      {p.children}
    </div>
  );
}

export function H(p: { c: string; l?: string; children?: ComponentChildren }) {
  return (
    <div role="cell" class={p.c} data-l={p.l}>
      {p.children}
    </div>
  );
}

export function hata(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

// A failed call's text in a message; an ended session says so on the sign-in page instead.
export function hataGoster(e: unknown): Promise<void> {
  if (e instanceof ServerError && e.status === 401) return Promise.resolve();
  return mesaj(hata(e));
}
