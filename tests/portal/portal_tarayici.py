#!/usr/bin/env python3
"""The browser portal in a real headless Chromium (the distribution's chromium and chromedriver,
driven by python3-selenium) against the real server on a loopback port with a fresh demo database.

    portal_tarayici.py --server PATH/telmora-server --portal PATH/portal [--screenshots DIR]

With --screenshots every page is also saved at 360x740 and 1366x768 as portal-<page>-<size>.png.
"""

import argparse
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, StaleElementReferenceException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
XSS = '<img src=x onerror=alert(1)>'
XSS_CODE = 'DRF-100003'
NO_WEB_TEXT = 'Bu hesapla web üzerinden giriş izni yok. Web erişimi için lütfen firmamızla görüşünüz.'
PHONE = (360, 740)
DESK = (1366, 768)


def find(name, paths):
    for p in paths:
        if p and os.access(p, os.X_OK):
            return p
    return shutil.which(name)


class Server:
    """telmora-server --demo on a free loopback port, in a temporary folder."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix='telmora-portal-')
        self.db = os.path.join(self.dir, 'telmora.db')
        self.log_path = os.path.join(self.dir, 'server.log')
        # Demo data first, and an account the way new accounts are: no web access.
        subprocess.run([ARGS.server, '--db', self.db, '--demo', '--web-access', 'off', '--account', 'GUNCELLE'],
                       check=True, capture_output=True, timeout=600)
        with sqlite3.connect(self.db) as c:
            c.execute('UPDATE stok SET adi = ? WHERE kod = ?', (XSS, XSS_CODE))
        self.log = open(self.log_path, 'w')
        self.proc = subprocess.Popen([ARGS.server, '--db', self.db, '--host', '127.0.0.1', '--port', '0',
                                      '--portal', ARGS.portal], stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.port = 0
        deadline = time.time() + 120
        while time.time() < deadline:
            line = self.proc.stdout.readline()
            if not line:
                break
            m = re.match(r'listening on (\d+)', line)
            if m:
                self.port = int(m.group(1))
                break
        if not self.port:
            raise RuntimeError('the server did not start:\n' + open(self.log_path).read())
        self.base = f'http://127.0.0.1:{self.port}'

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def log_text(self):
        self.log.flush()
        return open(self.log_path, encoding='utf-8').read()

    def post(self, path, body, token=None):
        req = urllib.request.Request(self.base + path, data=json.dumps(body).encode(), method='POST',
                                     headers={'Content-Type': 'application/json'})
        if token:
            req.add_header('Authorization', 'Bearer ' + token)
        try:
            with urllib.request.urlopen(req, timeout=60) as r:
                return r.status, json.loads(r.read() or b'null')
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read() or b'null')

    def sign_in(self, user, password):
        status, answer = self.post('/b2b/api/giris', {'adi': user, 'sifre': password})
        assert status == 200, answer
        return answer

    def call(self, token, method, params):
        status, answer = self.post('/datasnap/rest/TServerMethods1/' + method, {'_parameters': params}, token)
        assert status == 200, (method, status, answer)
        return answer['result']

    def rows(self, token, method, params):
        table = self.call(token, method, params)[-1]
        names = [c['name'] for c in table['columns']]
        return [dict(zip(names, r)) for r in table['rows']]


class PortalTest(unittest.TestCase):
    server = None
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        options = Options()
        options.binary_location = find('chromium', ['/usr/bin/chromium'])
        cls.profile = tempfile.mkdtemp(prefix='telmora-chromium-')
        for a in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-dev-shm-usage', '--lang=tr-TR', '--user-data-dir=' + cls.profile]:
            options.add_argument(a)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        service = Service(find('chromedriver', ['/usr/bin/chromedriver']))
        cls.driver = webdriver.Chrome(service=service, options=options)
        cls.driver.set_script_timeout(60)
        cls.downloads = tempfile.mkdtemp(prefix='telmora-indirilen-')
        cls.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': cls.downloads})

    @classmethod
    def tearDownClass(cls):
        if cls.driver:
            cls.driver.quit()
        if cls.server:
            cls.server.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    # ---- helpers -------------------------------------------------------------------------------

    def size(self, wh):
        w, h = wh
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': w < 600})

    def wait(self, cond, timeout=30):
        # The page re-renders while it is looked at: a row seen a moment ago may be gone.
        return WebDriverWait(self.driver, timeout, ignored_exceptions=[StaleElementReferenceException]).until(cond)

    def el(self, css):
        return self.wait(EC.visibility_of_element_located((By.CSS_SELECTOR, css)))

    def named(self, tag, name):
        """The visible control whose accessible name is `name`."""
        def look(d):
            for e in d.find_elements(By.TAG_NAME, tag):
                if e.is_displayed() and e.accessible_name == name:
                    return e
            return False
        return self.wait(look)

    def open_portal(self, wh=PHONE):
        self.size(wh)
        self.driver.get(self.server.base + '/b2b/')
        self.named('input', 'Kullanıcı Adı')

    def sign_in(self, user, password, wh=PHONE):
        self.open_portal(wh)
        # By keyboard alone: the name, Tab, the password, Enter.
        self.named('input', 'Kullanıcı Adı').send_keys(user, Keys.TAB)
        self.driver.switch_to.active_element.send_keys(password, Keys.ENTER)

    def message(self):
        """The open message's text; it is closed with its first button ("Tamam" or "Evet")."""
        dialog = self.el('dialog.mesaj[open]')
        text = dialog.find_element(By.CSS_SELECTOR, '.mesaj-metin').text
        return dialog, text

    def close_message(self, answer='Tamam'):
        dialog, text = self.message()
        self.named('button', answer).click()

        # This message is gone; the next one (a send's result after "Evet") may already be open,
        # in a new dialog or in this one with another text.
        def closed(d):
            try:
                if not dialog.get_attribute('open'):
                    return True
                return dialog.find_element(By.CSS_SELECTOR, '.mesaj-metin').text != text
            except StaleElementReferenceException:
                return True
        self.wait(closed)
        return text

    def page(self, caption):
        self.named('button', caption).click()

    def search(self, text):
        box = self.named('input', 'Stok Ara')
        box.clear()
        box.send_keys(text, Keys.ENTER)
        self.wait(lambda d: re.match(r'\d+ stok bulundu', d.find_element(By.CSS_SELECTOR, '.durum-yazi').text))
        return self.driver.find_elements(By.CSS_SELECTOR, '.stoklar .govde > [role=row]')

    def no_sideways_scroll(self, where):
        w = self.driver.execute_script(
            'return Math.max(document.documentElement.scrollWidth, document.body.scrollWidth)')
        self.assertLessEqual(w, 360, f'{where}: the page is {w} px wide at 360 px')

    def shot(self, name, wh):
        if ARGS.screenshots:
            time.sleep(0.3)
            self.driver.save_screenshot(os.path.join(ARGS.screenshots, f'portal-{name}-{wh[0]}x{wh[1]}.png'))

    def downloaded(self, prefix):
        """The bytes of the file the browser saved whose name starts with `prefix`."""
        def done(_):
            names = [n for n in os.listdir(self.downloads) if n.startswith(prefix) and not n.endswith('.crdownload')]
            return names[0] if names else False
        name = self.wait(done)
        with open(os.path.join(self.downloads, name), 'rb') as f:
            return f.read()

    def choose_cargo(self):
        """The first cargo type, then the first firm that carries it."""
        self.driver.find_element(By.XPATH, "//fieldset[legend='Kargo Türleri']//label[1]").click()
        self.wait(lambda d: len(d.find_elements(By.XPATH, "//label[contains(., 'Kargo')]/select/option")) > 1)
        self.driver.find_element(By.XPATH, "//label[contains(., 'Kargo')]/select").find_elements(
            By.TAG_NAME, 'option')[1].click()

    def sign_out(self):
        self.named('button', 'Çıkış').click()
        self.named('input', 'Kullanıcı Adı')

    # ---- tests ---------------------------------------------------------------------------------

    def test_1_orderRoad_searchAddSendFindOrder(self):
        self.sign_in('MUSTERI', 'MUSTERI1')
        for tag, name in [('input', 'Stok Ara'), ('button', 'Ara'), ('button', 'Sepet'), ('button', 'Çıkış')]:
            self.named(tag, name)
        wire = self.server.sign_in('MUSTERI', 'MUSTERI1')['token']
        before = {l['STOKNO']: l['MIKTAR'] for l in self.server.rows(wire, 'SepetVer2', [1])}

        rows = self.search('fren')
        # A long answer, of which only the rows in view (and a few around) are in the document.
        count = int(self.driver.find_element(By.CSS_SELECTOR, '.stoklar').get_attribute('aria-rowcount')) - 1
        self.assertGreater(count, 100)
        self.assertTrue(3 <= len(rows) < 40, len(rows))
        found = self.server.rows(wire, 'StokAraGetir', ['fren', self.server.sign_in('MUSTERI', 'MUSTERI1')['bilgi']])
        pick = next(i for i, r in enumerate(found[:10]) if r['STOK_STOKNO'] not in before)
        row = rows[pick]
        self.assertIn(found[pick]['BARKOD'], row.text)
        # Amounts the Turkish way, as the server priced them.
        net = f"{found[pick]['NETFIYAT']:,.2f}".replace(',', 'X').replace('.', ',').replace('X', '.')
        self.assertIn(net, row.text)
        qty = [e for e in row.find_elements(By.TAG_NAME, 'input') if e.accessible_name == 'Adet'][0]
        # A quantity out of the program's range is refused with its message and adds nothing.
        qty.send_keys(Keys.CONTROL, 'a')
        qty.send_keys('0', Keys.ENTER)
        self.assertEqual(self.close_message(), 'Adet yalnızca 1 ile 10000 arasında bir tam sayı olabilir.')
        self.assertEqual(self.driver.switch_to.active_element, qty)
        self.driver.execute_script('arguments[0].select()', qty)
        qty.send_keys('3', Keys.ENTER)
        self.wait(lambda d: 'sepete eklendi' in d.find_element(By.CSS_SELECTOR, '.durum-yazi').text)
        after = {l['STOKNO']: l for l in self.server.rows(wire, 'SepetVer2', [1])}
        stokno = found[pick]['STOK_STOKNO']
        self.assertIn(stokno, after, 'the line is not in the program\'s basket')
        self.assertEqual(after[stokno]['MIKTAR'], 3)
        self.assertEqual(after[stokno]['SEC'], 1)
        self.shot('stok', PHONE)

        self.page('Sepet')
        self.named('button', 'Gönder')
        self.wait(lambda d: found[pick]['BARKOD'] in d.find_element(By.CSS_SELECTOR, '.sepet-satirlari').text)
        total = self.server.post('/b2b/api/sepettoplam', {'carino': 1}, wire)[1]
        genel = f"{total['genel']:,.2f}".replace(',', 'X').replace('.', ',').replace('X', '.')
        self.wait(lambda d: genel in d.find_element(By.CSS_SELECTOR, '.toplamlar').text)
        self.no_sideways_scroll('basket')
        # The program's checks in its order: the cargo type is asked for first here.
        self.named('button', 'Gönder').click()
        self.assertEqual(self.close_message(), 'Lütfen Kargo Türünü Seçiniz !')
        self.choose_cargo()
        self.driver.find_element(By.TAG_NAME, 'textarea').send_keys('Portal siparişi')
        self.shot('sepet', PHONE)
        self.named('button', 'Gönder').click()
        _, summary = self.message()
        self.assertIn('Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?', summary)
        self.assertIn('Açıklama : Portal siparişi', summary)
        self.assertIn(genel, summary)
        self.shot('onay', PHONE)
        self.close_message('Evet')
        sent = self.close_message()
        m = re.search(r'Siparişiniz Gönderildi !\nSipariş No: (\d+) {3}Tarih: \d\d\.\d\d\.\d{4} \d\d:\d\d', sent)
        self.assertTrue(m, sent)
        idno = int(m.group(1))
        orders = self.server.rows(wire, 'OncekiSiparisler', [1])
        self.assertIn(idno, [o['IDNO'] for o in orders])
        lines = self.server.rows(wire, 'SiparisAyrintisi2', [1, idno])
        self.assertIn((stokno, 3), [(l['STOKNO'], l['MIKTAR']) for l in lines])
        self.assertNotIn(stokno, {l['STOKNO'] for l in self.server.rows(wire, 'SepetVer2', [1])})

        self.page('Önceki Siparişler')
        # The order just sent comes first.
        first = self.el('.siparisler .govde > [role=row]')
        self.assertEqual(first.find_element(By.CSS_SELECTOR, '.c-no').text, str(idno))
        self.no_sideways_scroll('previous orders')
        self.shot('onceki', PHONE)
        self.named('button', 'Siparişi İncele').click()
        self.wait(lambda d: f'Sipariş No: {idno}' in d.find_element(By.TAG_NAME, 'h2').text)
        self.wait(lambda d: found[pick]['BARKOD'] in d.find_element(By.CSS_SELECTOR, '.ayrinti-satirlari').text)
        self.assertIn('Portal siparişi', self.driver.find_element(By.CSS_SELECTOR, '.bilgiler').text)
        self.no_sideways_scroll('order detail')
        self.shot('ayrinti', PHONE)
        self.named('button', 'Kapat').click()

        self.page('Cari Ekstre')
        self.el('.hareketler .govde > [role=row]')
        self.no_sideways_scroll('statement')
        self.shot('ekstre', PHONE)
        # The statement and a receipt as PDF documents from the server, saved by the browser.
        self.named('button', 'Ekstre PDF').click()
        self.assertTrue(self.downloaded('ekstre-').startswith(b'%PDF-'))
        # A cash collection has no receipt; a card payment has its virtual-POS receipt.
        rows = self.driver.find_elements(By.CSS_SELECTOR, '.hareketler .govde > [role=row]')
        cash = next(r for r in rows if 'Nakit tahsilat' in r.text)
        cash.find_element(By.TAG_NAME, 'button').click()
        self.assertEqual(self.close_message(), 'Sanal POS makbuzu indirilemedi.')
        card = next(r for r in rows if 'Kredi Kartı' in r.text)
        card.find_element(By.TAG_NAME, 'button').click()
        self.assertTrue(self.downloaded('makbuz-').startswith(b'%PDF-'))
        self.sign_out()
        self.assertRegex(self.server.log_text(), r'oturum/cikis \d+ms ok')

    def test_2_dealerSeesNoCampaignPrice(self):
        # The item with a campaign price for the customer.
        wire = self.server.sign_in('MUSTERI', 'MUSTERI1')
        campaign = [r for r in self.server.rows(wire['token'], 'StokAraGetir', ['fren', wire['bilgi']])
                    if r['KAMPFIYAT'] > 0][0]
        for user, password, shown in [('MUSTERI', 'MUSTERI1', True), ('BAYI', 'BAYI1', False)]:
            with self.subTest(user=user):
                self.sign_in(user, password, DESK)
                rows = self.search(campaign['BARKOD'])
                self.assertTrue(rows)
                header = self.driver.find_element(By.CSS_SELECTOR, '.stoklar .baslik').text
                cells = self.driver.find_elements(By.CSS_SELECTOR, '.stoklar [data-l="Kampanyalı Fiyat"]')
                self.assertEqual('Kampanyalı Fiyat' in header, shown)
                self.assertEqual(bool(cells), shown)
                if shown:
                    self.assertNotEqual(cells[0].text, '')
                else:
                    self.shot('stok-bayi', DESK)
                self.sign_out()

    def test_3_salespersonPicksACustomerAndOrdersForThem(self):
        with sqlite3.connect(self.server.db) as c:
            own = {r[0] for r in c.execute('SELECT cari.carino FROM cari JOIN kullanici k ON k.saticino = cari.saticino '
                                           "WHERE k.adi = 'SATICI'")}
        self.sign_in('SATICI', 'SATICI1')
        self.wait(lambda d: 'Cari Seçimi' in d.find_element(By.TAG_NAME, 'h2').text)
        rows = self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, '.cari-listesi .govde > [role=row]'))
        # Own customers only: as many rows as the salesperson has customers, in the server's order.
        wire = self.server.sign_in('SATICI', 'SATICI1')
        listed = self.server.rows(wire['token'], 'CariAra', [wire['bilgi'], ''])
        self.assertEqual({r['CARINO'] for r in listed}, own)
        table = self.driver.find_element(By.CSS_SELECTOR, '.cari-listesi')
        self.assertEqual(int(table.get_attribute('aria-rowcount')), len(own) + 1)
        self.assertEqual(rows[0].find_element(By.CSS_SELECTOR, '.c-kod').text, listed[0]['CARIKOD'])
        self.no_sideways_scroll('customer choice')
        self.shot('cari', PHONE)
        customer = listed[0]
        rows[0].find_element(By.TAG_NAME, 'button').click()
        self.wait(lambda d: customer['CARIADI'] in d.find_element(By.TAG_NAME, 'header').text)
        rows = self.search('filtre')
        qty = [e for e in rows[0].find_elements(By.TAG_NAME, 'input') if e.accessible_name == 'Adet'][0]
        qty.send_keys(Keys.CONTROL, 'a')
        qty.send_keys('2')
        [b for b in rows[0].find_elements(By.TAG_NAME, 'button') if b.accessible_name == 'Sepete Ekle'][0].click()
        self.wait(lambda d: 'sepete eklendi' in d.find_element(By.CSS_SELECTOR, '.durum-yazi').text)
        self.page('Sepet')
        self.named('button', 'Seçimleri Kaldır')
        basket = self.server.rows(wire['token'], 'SepetVer2', [customer['CARINO']])
        self.assertTrue(basket)
        self.choose_cargo()
        self.named('button', 'Gönder').click()
        self.assertIn('onaylıyor musunuz', self.close_message('Evet'))
        sent = self.close_message()
        idno = int(re.search(r'Sipariş No: (\d+)', sent).group(1))
        order = [o for o in self.server.rows(wire['token'], 'OncekiSiparisler', [customer['CARINO']]) if o['IDNO'] == idno]
        self.assertEqual(len(order), 1)
        self.assertEqual(order[0]['VEREN'], 'SATICI')
        self.sign_out()

    def test_4_customerTokenCannotReadAnotherCustomersBasket(self):
        self.open_portal()
        # The portal's own calls, made from its page.
        statuses = self.driver.execute_async_script('''
            const done = arguments[arguments.length - 1];
            (async () => {
              const post = (path, body, token) => fetch(path, {method: 'POST', body: JSON.stringify(body),
                  headers: Object.assign({'Content-Type': 'application/json'}, token ? {Authorization: 'Bearer ' + token} : {})});
              const s = await (await post('/b2b/api/giris', {adi: 'MUSTERI', sifre: 'MUSTERI1'})).json();
              const own = await post('/datasnap/rest/TServerMethods1/SepetVer2', {_parameters: [1]}, s.token);
              const other = await post('/datasnap/rest/TServerMethods1/SepetVer2', {_parameters: [2]}, s.token);
              const totals = await post('/b2b/api/sepettoplam', {carino: 2}, s.token);
              const none = await post('/datasnap/rest/TServerMethods1/SepetVer2', {_parameters: [1]});
              done([own.status, other.status, (await other.json()).error, totals.status, none.status]);
            })().catch((e) => done(String(e)));
        ''')
        self.assertEqual(statuses[0], 200)
        self.assertEqual(statuses[1], 403)
        self.assertTrue(statuses[2].startswith('Bu işlem için yetkiniz yok'), statuses[2])
        self.assertEqual(statuses[3], 403)
        self.assertEqual(statuses[4], 401)

    def test_5_stockNameWithMarkupShowsAsText(self):
        self.sign_in('MUSTERI', 'MUSTERI1', DESK)
        rows = self.search(XSS_CODE)
        self.assertTrue(rows)
        name = rows[0].find_element(By.CSS_SELECTOR, '.c-adi')
        self.assertEqual(name.text, XSS)
        self.assertFalse(self.driver.find_elements(By.CSS_SELECTOR, 'img[src="x"]'))
        with self.assertRaises(NoAlertPresentException):
            self.driver.switch_to.alert.text
        self.sign_out()

    def test_6_noSidewaysScrollAt360(self):
        self.open_portal()
        # The sign-in's controls by their Turkish captions.
        for tag, name in [('input', 'Kullanıcı Adı'), ('input', 'Şifre'), ('button', 'Giriş')]:
            self.named(tag, name)
        self.no_sideways_scroll('sign-in')
        self.shot('giris', PHONE)
        self.sign_in('MUSTERI', 'MUSTERI1')
        self.search('balata')
        self.no_sideways_scroll('stock list')
        # Everything the page loaded came from the server, and the policy refused nothing.
        urls = self.driver.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
        self.assertTrue(urls)
        self.assertEqual([u for u in urls if not u.startswith(self.server.base + '/')], [])
        log = [e['message'] for e in self.driver.get_log('browser')]
        self.assertEqual([m for m in log if 'Content Security Policy' in m], [])
        self.page('Sepet')
        self.named('button', 'Gönder')
        self.no_sideways_scroll('basket')
        self.sign_out()

    def test_7_accountWithoutWebAccessIsRefused(self):
        for user, password, text in [('GUNCELLE', 'GUNCELLE1', NO_WEB_TEXT),
                                     ('MUSTERI', 'YANLIS', 'Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !')]:
            with self.subTest(user=user):
                self.sign_in(user, password)
                self.wait(lambda d: d.find_element(By.CSS_SELECTOR, '[role=alert]').text == text)
                self.assertFalse(self.driver.find_elements(By.TAG_NAME, 'header'))
                self.no_sideways_scroll('refused sign-in')
                if user == 'GUNCELLE':
                    self.shot('webyok', PHONE)

    def test_8_pagesAtDeskSize(self):
        self.sign_in('MUSTERI', 'MUSTERI1', DESK)
        self.search('fren')
        self.shot('stok', DESK)
        self.page('Sepet')
        self.named('button', 'Gönder')
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, '.sepet-satirlari [role=row]:not(.baslik)'))
        self.shot('sepet', DESK)
        self.page('Önceki Siparişler')
        self.el('.siparisler .govde > [role=row]')
        self.shot('onceki', DESK)
        self.named('button', 'Siparişi İncele').click()
        self.el('.ayrinti-satirlari')
        self.shot('ayrinti', DESK)
        self.named('button', 'Kapat').click()
        self.page('Cari Ekstre')
        self.el('.hareketler .govde > [role=row]')
        self.shot('ekstre', DESK)
        self.sign_out()
        self.shot('giris', DESK)
        self.sign_in('GUNCELLE', 'GUNCELLE1', DESK)
        self.wait(lambda d: d.find_element(By.CSS_SELECTOR, '[role=alert]').text == NO_WEB_TEXT)
        self.shot('webyok', DESK)
        self.sign_in('YONETICI', 'YONETICI1', DESK)
        self.el('.cari-listesi .govde > [role=row]')
        self.shot('cari', DESK)
        self.sign_out()

    def test_9_endedSessionLeadsBackToSignIn(self):
        self.sign_in('BAYI', 'BAYI1')
        self.search('filtre')
        # An account made inactive loses its sessions at once: the next call is refused.
        with sqlite3.connect(self.server.db) as c:
            c.execute("UPDATE kullanici SET aktif = 0 WHERE adi = 'BAYI'")
        try:
            self.named('input', 'Stok Ara').send_keys(Keys.ENTER)
            self.wait(lambda d: d.find_elements(By.ID, 'adi'))
            self.assertEqual(self.el('[role=alert]').text, 'Oturumun süresi dolmuş. Lütfen yeniden giriş yapınız.')
            self.assertFalse(self.driver.find_elements(By.TAG_NAME, 'header'))
            # Said once, on the sign-in page, not again in a message over it.
            time.sleep(0.5)
            self.assertFalse(self.driver.find_elements(By.CSS_SELECTOR, 'dialog.mesaj[open]'))
        finally:
            with sqlite3.connect(self.server.db) as c:
                c.execute("UPDATE kullanici SET aktif = 1 WHERE adi = 'BAYI'")


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument('--server', required=True)
    p.add_argument('--portal', required=True)
    p.add_argument('--screenshots')
    ARGS, rest = p.parse_known_args()
    if ARGS.screenshots:
        os.makedirs(ARGS.screenshots, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
