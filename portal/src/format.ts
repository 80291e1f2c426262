// Amounts and dates the Turkish way: 1.234,50 and 14.12.2026 09:30.

const money = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const whole = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 3 });

export function tutar(v: number): string {
  return money.format(v);
}

export function adet(v: number): string {
  return whole.format(v);
}

const epoch = Date.UTC(1899, 11, 30);
const two = (n: number) => (n < 10 ? '0' : '') + n;

// A day number of the wire (days since 30 December 1899, the fraction the time of day).
function gun(d: number): Date {
  return new Date(epoch + Math.round(d * 86400000));
}

export function tarih(d: number): string {
  if (!d) return '';
  const t = gun(d);
  return `${two(t.getUTCDate())}.${two(t.getUTCMonth() + 1)}.${t.getUTCFullYear()}`;
}

export function tarihSaat(d: number): string {
  if (!d) return '';
  const t = gun(d);
  return `${tarih(d)} ${two(t.getUTCHours())}:${two(t.getUTCMinutes())}`;
}
