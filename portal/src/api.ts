// The server's calls: the method endpoint of the program (same methods, same token, same access
// table) and the portal's three answers under /b2b/api/. The token lives in this module's memory
// only and goes out in the Authorization header; nothing is kept in cookies or storage.

export type Record = { type: string; id: number; fields: { [name: string]: unknown } };

export interface Table {
  columns: { name: string; type: string; size: number }[];
  rows: unknown[][];
}

// A table's rows read by column name; the rows stay the server's arrays (no copy per row).
export class Rows {
  readonly rows: unknown[][];
  private readonly index: Map<string, number>;

  constructor(table: Table | null | undefined) {
    this.rows = table?.rows ?? [];
    this.index = new Map((table?.columns ?? []).map((c, i) => [c.name, i]));
  }
  get length(): number {
    return this.rows.length;
  }
  has(column: string): boolean {
    return this.index.has(column);
  }
  text(row: number, column: string): string {
    const i = this.index.get(column);
    const v = i === undefined ? undefined : this.rows[row][i];
    return v === null || v === undefined ? '' : String(v);
  }
  num(row: number, column: string): number {
    const i = this.index.get(column);
    const v = i === undefined ? undefined : this.rows[row][i];
    return typeof v === 'number' ? v : Number(v) || 0;
  }
}

export class ServerError extends Error {
  constructor(readonly status: number, message: string) {
    super(message);
  }
}

export interface Session {
  token: string;
  bilgi: Record;
}

let current: Session | null = null;
let onExpired: (() => void) | null = null;

export function session(): Session | null {
  return current;
}
export function setSession(s: Session | null): void {
  current = s;
}
// Called when the server no longer knows the token (ended elsewhere or expired).
export function whenExpired(f: () => void): void {
  onExpired = f;
}

// The session record every call that takes one gets (the chosen customer in it for salespeople).
export function kayit(): Record {
  return current!.bilgi;
}

export function field<T = string | number>(name: string): T {
  return current?.bilgi.fields[name] as T;
}

const expiredText = 'Oturumun süresi dolmuş. Lütfen yeniden giriş yapınız.';
const connectionText = 'Sunucuya bağlanılamadı. Lütfen bağlantınızı kontrol edip tekrar deneyiniz.';

async function post(path: string, body: unknown): Promise<Response> {
  const headers: { [h: string]: string } = { 'Content-Type': 'application/json' };
  if (current) headers.Authorization = `Bearer ${current.token}`;
  let res: Response;
  try {
    res = await fetch(path, { method: 'POST', headers, body: JSON.stringify(body), credentials: 'omit', cache: 'no-store' });
  } catch {
    throw new ServerError(0, connectionText);
  }
  if (res.ok) return res;
  let text = `Sunucu hatası (HTTP ${res.status})`;
  try {
    const j = await res.json();
    if (typeof j?.error === 'string') text = j.error;
  } catch {
    // not a JSON error answer: the status says it
  }
  if (res.status === 401 && current) {
    current = null;
    onExpired?.();
    text = expiredText;
  }
  throw new ServerError(res.status, text);
}

// One method of TServerMethods1: every declared parameter at its ordinal (out parameters null);
// the answer's values at the out parameters' ordinals and the return value last.
export async function call(method: string, params: unknown[]): Promise<unknown[]> {
  const res = await post(`/datasnap/rest/TServerMethods1/${method}`, { _parameters: params });
  const j = await res.json();
  if (!Array.isArray(j?.result)) throw new ServerError(res.status, `${method}: beklenmeyen cevap`);
  return j.result;
}

export async function callTable(method: string, params: unknown[]): Promise<Rows> {
  const r = await call(method, params);
  return new Rows(r[r.length - 1] as Table | null);
}

export async function signIn(adi: string, sifre: string): Promise<Session> {
  current = null;
  const res = await post('/b2b/api/giris', { adi, sifre });
  const j = await res.json();
  const s: Session = { token: j.token, bilgi: j.bilgi };
  current = s;
  return s;
}

export async function signOut(): Promise<void> {
  const s = current;
  current = null;
  if (!s) return;
  try {
    await fetch('/datasnap/rest/oturum/cikis', {
      method: 'POST',
      headers: { Authorization: `Bearer ${s.token}` },
      credentials: 'omit',
    });
  } catch {
    // the session ends on the server by its time-out then
  }
}

export interface Totals {
  satir: number;
  secili: number;
  aratoplam: number;
  indirim: number;
  net: number;
  vergi: number;
  genel: number;
}

export async function basketTotals(carino: number): Promise<Totals> {
  return (await post('/b2b/api/sepettoplam', { carino })).json();
}

export async function statementPdf(carino: number): Promise<Blob> {
  return (await post('/b2b/api/ekstrepdf', { carino })).blob();
}

// A stream answer {"size":N,"data":"<base64>"} as a PDF blob.
export function streamBlob(v: unknown, type = 'application/pdf'): Blob | null {
  const s = v as { size?: number; data?: string } | null;
  if (!s || !s.data || !s.size) return null;
  const bin = atob(s.data);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type });
}

export function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
