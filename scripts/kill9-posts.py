#!/usr/bin/env python3
"""Kills velmora-server with SIGKILL while score posts are acknowledged at full speed,
then checks that every acknowledged post is in the SQLite file.

usage: scripts/kill9-posts.py [--server build-lb/src/server/leaderboard/velmora-server]
                              [--seconds 3] [--clients 16] [--rounds 3]
Prints, per round, how many posts were acknowledged ("Done") and how many of those the
database holds after the kill; exits 1 if any acknowledged post is missing.
"""
import argparse
import http.client
import os
import signal
import sqlite3
import subprocess
import tempfile
import threading
import time
import urllib.parse


def run_round(server, seconds, clients, workdir, round_no):
    db = os.path.join(workdir, f"kill9-{round_no}.db")
    config = os.path.join(workdir, "kill9.toml")
    with open(config, "w") as f:
        f.write("[rate]\ndevice_posts_per_minute = 0\naddress_posts_per_minute = 0\n")
    proc = subprocess.Popen(
        [server, "--listen", "127.0.0.1:0", "--db", db, "--config", config, "--threads", "4",
         "--log-level", "warn"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    if "port" not in line:
        proc.kill()
        raise SystemExit("server did not start: " + line)
    port = int(line.strip().rsplit(" ", 1)[1])

    acked = {}  # device -> best acknowledged score
    total = [0]
    lock = threading.Lock()
    stop = threading.Event()

    def client(cid):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        n = 0
        while not stop.is_set():
            n += 1
            device = f"k{cid}-{n % 500}"
            body = urllib.parse.urlencode({
                "table": "useCorvane", "idUser": device, "name": f"K{cid}",
                "avatar": "Null", "score": str(n), "country": "DE",
                "win": "0", "lose": "0", "fail": "0"})
            try:
                conn.request("POST", "/PostScoreCV.php", body,
                             {"Content-Type": "application/x-www-form-urlencoded"})
                reply = conn.getresponse().read().decode()
            except (OSError, http.client.HTTPException):
                return  # the server is gone
            if reply == "Done":
                with lock:
                    acked[device] = max(acked.get(device, 0), n)
                    total[0] += 1

    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    time.sleep(seconds)
    os.kill(proc.pid, signal.SIGKILL)  # mid-stream, no warning
    proc.wait()
    stop.set()
    for t in threads:
        t.join()

    con = sqlite3.connect(db)
    stored = dict(con.execute("SELECT device, score FROM scores WHERE tbl = 'useCorvane'"))
    con.close()
    missing = [d for d, s in acked.items() if stored.get(d, -1) < s]
    devices = len(acked)
    print(f"round {round_no}: {total[0]} posts acknowledged in {seconds:g} s, then kill -9; "
          f"devices acknowledged: {devices}, stored with at least the acknowledged score: "
          f"{devices - len(missing)}, lost: {len(missing)}")
    return len(missing)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default=os.path.join(
        here, "..", "build-lb", "src", "server", "leaderboard", "velmora-server"))
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--clients", type=int, default=16)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    lost = 0
    with tempfile.TemporaryDirectory(prefix="velmora-kill9-") as workdir:
        for r in range(1, args.rounds + 1):
            lost += run_round(args.server, args.seconds, args.clients, workdir, r)
    print("kill -9 check:", "PASS, no acknowledged post lost" if lost == 0 else f"FAIL, {lost} lost")
    raise SystemExit(0 if lost == 0 else 1)


if __name__ == "__main__":
    main()
