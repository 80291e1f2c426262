#!/usr/bin/env python3
"""The browser portal's speed in a real headless Chromium, measured in the page with performance
marks: the first page usable (navigation start -> the sign-in form rendered, mark "ilk-sayfa"),
and Enter in the stock search -> rows painted (measure "ara-satirlar": from the search handler to
the frame after the rows were put in), for broad name searches on a large catalogue.

    bench_portal.py --server build/server/telmora-server --portal build/server/portal [--scale 50] [--db FILE]

--scale 50 is the 1,000,000-item catalogue (20,000 items each); the database is made once in
--db (kept) or in a temporary folder. Figures go to standard output, with the machine's load.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

WORDS = ['fren', 'filtre', 'balata', 'amortisör', 'conta', 'rulman', 'far', 'radyatör']


def load():
    return open('/proc/loadavg').read().split()[:3]


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--server', required=True)
    p.add_argument('--portal', required=True)
    p.add_argument('--scale', type=int, default=50)
    p.add_argument('--db')
    p.add_argument('--repeat', type=int, default=10)
    a = p.parse_args()
    tmp = tempfile.mkdtemp(prefix='telmora-bench-portal-')
    db = a.db or os.path.join(tmp, 'bench.db')
    if not os.path.exists(db):
        t = time.time()
        # Fills the demo data, makes sure of the account's web access, and exits.
        subprocess.run([a.server, '--db', db, '--demo', '--scale', str(a.scale), '--web-access', 'on', '--account', 'MUSTERI'],
                       check=True, capture_output=True)
        print(f'demo database ({a.scale * 20000} items) made in {time.time() - t:.0f} s')
    server = subprocess.Popen([a.server, '--db', db, '--port', '0', '--portal', a.portal, '--quiet'],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = 0
    for line in server.stdout:
        m = re.match(r'listening on (\d+)', line)
        if m:
            port = int(m.group(1))
            break
    base = f'http://127.0.0.1:{port}/b2b/'
    o = Options()
    o.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    for f in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--user-data-dir=' + os.path.join(tmp, 'profile'), '--window-size=1366,768']:
        o.add_argument(f)
    d = webdriver.Chrome(service=Service(shutil.which('chromedriver') or '/usr/bin/chromedriver'), options=o)
    try:
        first = []
        for _ in range(a.repeat):
            d.get(base)
            WebDriverWait(d, 30).until(lambda d: d.execute_script(
                "return performance.getEntriesByName('ilk-sayfa').length"))
            first.append(d.execute_script("return performance.getEntriesByName('ilk-sayfa')[0].startTime"))
        d.find_element(By.ID, 'adi').send_keys('MUSTERI', Keys.TAB)
        d.switch_to.active_element.send_keys('MUSTERI1', Keys.ENTER)
        box = WebDriverWait(d, 30).until(lambda d: d.find_element(By.CSS_SELECTOR, 'input[aria-label="Stok Ara"]'))
        print(f'loadavg before: {" ".join(load())}; cores: {os.cpu_count()}')
        print(f'first page usable: median {statistics.median(first):.0f} ms, max {max(first):.0f} ms '
              f'({a.repeat} loads)')
        print('| search | rows | Enter -> rows painted, median | max | of it the call (request to answer read), median |')
        print('|---|---|---|---|---|')
        for w in WORDS:
            times = []
            calls = []
            rows = 0
            for _ in range(a.repeat):
                d.execute_script("performance.clearMeasures(); performance.clearResourceTimings()")
                box.clear()
                box.send_keys(w, Keys.ENTER)
                WebDriverWait(d, 60).until(lambda d: d.execute_script(
                    "return performance.getEntriesByName('ara-satirlar').length"))
                times.append(d.execute_script("return performance.getEntriesByName('ara-satirlar')[0].duration"))
                calls.append(d.execute_script(
                    "const r = performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/StokAraGetir'));"
                    "return r.length ? r[r.length - 1].responseEnd - r[r.length - 1].startTime : 0"))
                rows = int(d.find_element(By.CSS_SELECTOR, '.stoklar').get_attribute('aria-rowcount')) - 1
            print(f'| {w} | {rows} | {statistics.median(times):.0f} ms | {max(times):.0f} ms | '
                  f'{statistics.median(calls):.0f} ms |')
        # A long answer scrolled from top to bottom: frames longer than 50 ms.
        d.execute_script("""
            window.__uzun = 0;
            new PerformanceObserver((l) => { window.__uzun += l.getEntries().length; })
              .observe({type: 'longtask', buffered: false});""")
        d.set_script_timeout(120)
        t = time.time()
        d.execute_async_script("""
            const el = document.querySelector('.stoklar');
            const done = arguments[arguments.length - 1];
            let y = 0;
            (function step() {
              y += 600; el.scrollTop = y;
              if (y < el.scrollHeight) requestAnimationFrame(step); else done();
            })();""")
        print(f'scrolled {rows} rows top to bottom in {1000 * (time.time() - t):.0f} ms; '
              f'tasks over 50 ms meanwhile: {d.execute_script("return window.__uzun")}')
        print(f'loadavg after: {" ".join(load())}')
    finally:
        d.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    main()
