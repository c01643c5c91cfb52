#!/usr/bin/python3
"""The phone page in a real browser against a real console.

Starts `tavir` offscreen in a folder of its own (remote HTTP on, a free loopback port, the demo
program open, a simulated box folder), opens the page in headless Chromium at a phone's 360 x 740
viewport, presses Play and waits for the step counter to move, then Stop. With a third argument
it saves a screenshot of the page there (the README's picture).

Usage: phone_page_browser_test.py TAVIR_BINARY DEMO_PROGRAM [SCREENSHOT.png]
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WAIT_S = 30


def free_loopback_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_console(binary, demo, root, port):
    folder = os.path.join(root, "show")
    chases = os.path.join(folder, "TR-Chases")
    os.makedirs(chases)
    program = os.path.join(chases, "demo.shw")
    shutil.copy(demo, program)
    with open(os.path.join(folder, "Setting.ini"), "w", encoding="ascii") as ini:
        ini.write("[SETUP]\nPRG_PATH=%s\n[REMOTE]\nHTTP_EN=1\nHTTP_PORT=%d\n" % (program, port))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for name, sub in (("VXUSBDMX_SIM_DIR", "boxes"), ("XDG_RUNTIME_DIR", "runtime"),
                      ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config")):
        path = os.path.join(root, sub)
        os.makedirs(path, mode=0o700)
        env[name] = path
    return subprocess.Popen([binary, "--folder", folder], cwd=folder, env=env)


def wait_for_api(port, console):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        if console.poll() is not None:
            sys.exit("the console ended early with %d" % console.returncode)
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/api/v1/state" % port, timeout=2) as reply:
                if reply.status == 200:
                    return
        except OSError:
            time.sleep(0.2)
    sys.exit("the console's HTTP API did not answer on port %d" % port)


def phone_browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=360,740"):
        options.add_argument(argument)
    options.add_experimental_option(
        "mobileEmulation", {"deviceMetrics": {"width": 360, "height": 740, "pixelRatio": 2}})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    binary, demo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    failures = []
    with tempfile.TemporaryDirectory(prefix="tavir-phone-") as root:
        port = free_loopback_port()
        console = start_console(binary, demo, root, port)
        browser = None
        try:
            wait_for_api(port, console)
            browser = phone_browser()
            wait = WebDriverWait(browser, WAIT_S)
            # Loopback needs no key; the page takes one from the fragment all the same.
            browser.get("http://127.0.0.1:%d/#key=" % port)
            text = lambda id: browser.find_element(By.ID, id).text
            wait.until(lambda b: text("conn").startswith("已连接"))
            wait.until(lambda b: text("program") == "demo.shw")
            if browser.execute_script("return document.documentElement.scrollWidth") > 360:
                failures.append("the page is wider than the phone's screen")
            first = text("step")
            browser.find_element(By.ID, "play").click()
            wait.until(lambda b: text("playState") == "播放中")
            wait.until(lambda b: text("step") not in ("", "—", first))
            print("step counter moved: %r -> %r" % (first, text("step")))
            if screenshot:
                browser.save_screenshot(screenshot)
            browser.find_element(By.ID, "stop").click()
            wait.until(lambda b: text("playState") == "停止")
        except Exception as error:  # the browser's and the wait's failures alike
            failures.append("%s: %s" % (type(error).__name__, error))
        finally:
            if browser:
                browser.quit()
            console.send_signal(signal.SIGTERM)
            try:
                console.wait(WAIT_S)
            except subprocess.TimeoutExpired:
                console.kill()
                failures.append("the console did not end on SIGTERM")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
