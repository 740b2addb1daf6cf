#!/usr/bin/env python3
"""The project's benchmark: the emulated face against its anchors, in one run.

usage: bash bench/run [SCALE]

SCALE 1 (the default) is the full run; 0.05 takes about a minute. Every
figure is printed as ours, the anchor and their ratio, with the goal and the
peak resident size of each run. Nothing is asserted: the table is the result.
"""
import glob
import os
import random
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# PELMORA_BENCH_BUILD measures a build directory made elsewhere, as it is.
BUILD = os.environ.get("PELMORA_BENCH_BUILD", os.path.join(ROOT, "build", "linux"))
OUT = os.path.join(os.path.dirname(BUILD), "bench")
JAKARTA = ["/usr/share/java/jakarta-mail.jar", "/usr/share/java/jakarta-activation.jar"]
MAPIEMU = os.path.join(BUILD, "emulation", "mapiemu")
SERVER = "EXSRV"
PEOPLE = [("alice", "Alice Archer"), ("bob", "Bob Builder"), ("carol", "Carol Clark"), ("dave", "Dave Dunn")]

rows = []  # (figure, ours, anchor, ratio, goal, met, rss)


def say(text):
    print(text, flush=True)


def run(command, env=None, quiet=True):
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("bench: %s failed (%d):\n%s%s" % (" ".join(command), result.returncode, result.stdout, result.stderr))
    return result.stdout


def measured(command, env=None):
    """Runs a program under /usr/bin/time: its RESULT lines, its peak RSS in MiB, its wall time in s."""
    start = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "MAXRSS %M"] + command, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("bench: %s failed (%d):\n%s%s" % (" ".join(command), result.returncode, result.stdout, result.stderr))
    values = {}
    for line in result.stdout.splitlines():
        if line.startswith("RESULT "):
            _, name, value, *_ = line.split()
            values[name] = float(value)
    rss = 0.0
    for line in result.stderr.splitlines():
        if line.startswith("MAXRSS "):
            rss = int(line.split()[1]) / 1024.0
    return values, rss, wall


def setup():
    missing = [p for p in ("libjakarta-mail-java", "time") if subprocess.run(
        ["dpkg", "-s", p], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0]
    if missing:
        say("bench: installing the anchors: " + " ".join(missing))
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        run(sudo + ["apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y"] + missing)
    if "PELMORA_BENCH_BUILD" not in os.environ:
        say("bench: building the linux preset")
        subprocess.run(["cmake", "--preset", "linux"], cwd=ROOT, stdout=subprocess.DEVNULL, check=True)
        subprocess.run(["cmake", "--build", "--preset", "linux", "-j", os.environ.get("JOBS", "6")], cwd=ROOT,
                       stdout=subprocess.DEVNULL, check=True)
    os.makedirs(os.path.join(OUT, "classes"), exist_ok=True)
    javac = os.path.realpath(shutil.which("javac"))
    java_home = os.path.dirname(os.path.dirname(javac))
    run(["cc", "-O2", "-shared", "-fPIC", "-I", os.path.join(java_home, "include"),
         "-I", os.path.join(java_home, "include", "linux"), os.path.join(ROOT, "bench", "native", "floor.c"),
         "-o", os.path.join(OUT, "libBenchFloor.so")])
    gmime = run(["pkg-config", "--cflags", "--libs", "gmime-3.0"]).split()
    run(["cc", "-O2", os.path.join(ROOT, "bench", "native", "gmime_copies.c"), "-o",
         os.path.join(OUT, "gmime_copies")] + gmime)
    run(["javac", "-d", os.path.join(OUT, "classes"), "-cp", ":".join([pelmora_jar()] + JAKARTA)]
        + glob.glob(os.path.join(ROOT, "bench", "java", "bench", "*.java")))


def pelmora_jar():
    jars = [jar for jar in glob.glob(os.path.join(BUILD, "java", "pelmora-*.jar"))
            if not jar.endswith(("-sources.jar", "-javadoc.jar", "-tests.jar", "-demo.jar"))]
    if not jars:
        sys.exit("bench: no pelmora-<version>.jar in " + os.path.join(BUILD, "java"))
    return sorted(jars)[-1]


def java(mode, root, *arguments):
    env = dict(os.environ, MAPIEMU_ROOT=root)
    classpath = ":".join([pelmora_jar(), os.path.join(OUT, "classes")] + JAKARTA)
    library_path = os.path.join(BUILD, "bridge") + ":" + OUT
    main = "bench.JakartaBench" if mode.startswith("jakarta-") else "bench.PelmoraBench"
    mode = mode[len("jakarta-"):] if mode.startswith("jakarta-") else mode
    return measured(["java", "-Xss8m", "-Djava.library.path=" + library_path, "-cp", classpath, main, mode]
                    + list(arguments), env)


def workstation(name):
    root = os.path.join(OUT, "work", name)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    env = dict(os.environ, MAPIEMU_ROOT=root)
    run([MAPIEMU, "init"], env)
    for alias, display in PEOPLE:
        run([MAPIEMU, "mailbox", "add", SERVER, alias, display, alias + "@example.com"], env)
        run([MAPIEMU, "profile", "add", display.split()[0], "--exchange", SERVER, alias], env)
    return root


def maildir(root, alias="bob"):
    return os.path.join(root, "exchange", SERVER, alias)


WORDS = ("quarterly figures north region report budget meeting notes review draft plan customer invoice "
         "schedule update agenda minutes travel project status release").split()


def message_text(i, rng):
    sender = PEOPLE[i % 4]
    subject = " ".join(rng.choice(WORDS) for _ in range(5)).capitalize() + " %d" % i
    body = "\r\n".join(" ".join(rng.choice(WORDS) for _ in range(12)) for _ in range(12)) + "\r\n"
    head = ("From: %s <%s@example.com>\r\nTo: Bob Builder <bob@example.com>\r\nCc: Dave Dunn <dave@example.com>\r\n"
            "Subject: %s\r\nDate: Fri, 25 Dec 2026 08:%02d:%02d +0000\r\nMessage-ID: <bench-%d@example.com>\r\n"
            "MIME-Version: 1.0\r\n" % (sender[1], sender[0], subject, (i // 60) % 60, i % 60, i))
    if i % 10:
        return head + "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + body
    attachment = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
                         for _ in range(2736))
    lines = "\r\n".join(attachment[k:k + 76] for k in range(0, len(attachment), 76))
    return (head + "Content-Type: multipart/mixed; boundary=\"b%d\"\r\n\r\n--b%d\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n\r\n%s--b%d\r\nContent-Type: application/octet-stream\r\n"
            "Content-Disposition: attachment; filename=\"figures-%d.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            "%s\r\n--b%d--\r\n" % (i, i, body, i, i, lines, i))


def seed_inbox(root, count):
    """Drops `count` messages into Bob's new/, as a Maildir delivery does."""
    rng = random.Random(count)
    directory = os.path.join(maildir(root), "new")
    for i in range(count):
        with open(os.path.join(directory, "1766649600.M%06dP1Q%d.bench" % (i, i)), "w", newline="") as out:
            out.write(message_text(i, rng))


def add(figure, ours, anchor, ratio, goal, met, rss):
    rows.append((figure, ours, anchor, ratio, goal, met, rss))
    say("  %-52s %-14s %-22s %-9s %-10s %-4s %s" % (figure, ours, anchor, ratio, goal, "yes" if met else "NO", rss))


def us(ns):
    return "%.3f us" % (ns / 1000.0) if ns < 10000 else "%.1f us" % (ns / 1000.0)


def main():
    scale = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    sizes = [max(100, int(n * scale)) for n in (1000, 10000, 100000)]
    attachment_mib = max(8, int(256 * scale))
    send_mib = max(1, int(10 * scale))
    delivers = max(20, int(200 * scale))
    samples = max(50, int(500 * min(1.0, scale * 4)))
    setup()
    load = os.getloadavg()
    say("bench: scale %g, Inboxes of %s messages; machine load %.1f %.1f %.1f on %d cores (shared)"
        % (scale, "/".join(str(n) for n in sizes), load[0], load[1], load[2], os.cpu_count()))
    say("  %-52s %-14s %-22s %-9s %-10s %-4s %s" % ("figure", "ours", "anchor", "ratio", "goal", "met",
                                                     "peak RSS ours / anchor"))

    inboxes = {}
    for n in sizes:
        root = workstation("inbox-%d" % n)
        seed_inbox(root, n)
        inboxes[n] = root

    # Accessors against the JNI floor, on the middle Inbox.
    values, rss, _ = java("accessors", inboxes[sizes[1]])
    for name, floor, goal in (("subject", "floor_text", 1.5), ("sender", "floor_text", 1.5),
                              ("unread", "floor_flag", 2.0)):
        label = {"subject": "JNIgetSubject", "sender": "JNIgetSenderName", "unread": "JNIisUnread"}[name]
        ratio = values[name] / values[floor]
        add("%s per call (%d snapshot)" % (label, sizes[1]), us(values[name]), "JNI floor " + us(values[floor]),
            "%.2fx" % ratio, "<= %.1fx" % goal, ratio <= goal, "%.0f MiB (one JVM)" % rss)

    # The listing, each Inbox in a fresh process, against Jakarta Mail's parse.
    first = {}
    for n in sizes:
        values, rss, _ = java("listing", inboxes[n])
        jakarta, jakarta_rss, _ = java("jakarta-listing", inboxes[n], maildir(inboxes[n]))
        first[n] = values["listing_first"]
        for which in ("first", "again"):
            ratio = values["listing_" + which] / jakarta["jakarta_listing"]
            add("listing per message, %s JNIread, %d" % (which, n), us(values["listing_" + which]),
                "Jakarta parse " + us(jakarta["jakarta_listing"]), "%.2fx" % ratio, "<= 0.5x", ratio <= 0.5,
                "%.0f / %.0f MiB" % (rss, jakarta_rss))
    growth = first[sizes[2]] / first[sizes[0]]
    add("listing per message, %d vs %d" % (sizes[2], sizes[0]), us(first[sizes[2]]), us(first[sizes[0]]),
        "%.2fx" % growth, "<= 1.2x", growth <= 1.2, "")

    # Per-message operations at the smallest and the largest Inbox, twice in
    # turn, the best of each: the machine is shared, and a slow moment should
    # not pass for a slow Inbox.
    operations = {}
    roots = {}
    for n in (sizes[0], sizes[2]):
        roots[n] = workstation("operations-%d" % n)
        seed_inbox(roots[n], n)
    for round in range(2):
        for n in (sizes[0], sizes[2]):
            values, rss, _ = java("operations", roots[n], str(min(samples, n // 4)), str(round))
            best = operations.setdefault(n, values)
            for name, value in values.items():
                best[name] = min(best[name], value)
    n = sizes[2]
    jakarta, jakarta_rss, _ = java("jakarta-content", roots[n], maildir(roots[n]), str(min(samples, n // 4)))
    ratio = operations[n]["body"] / jakarta["jakarta_content"]
    add("JNIgetBody per call, %d" % n, us(operations[n]["body"]),
        "Jakarta getContent " + us(jakarta["jakarta_content"]), "%.2fx" % ratio, "<= 1x", ratio <= 1.0,
        "%.0f / %.0f MiB" % (rss, jakarta_rss))
    for name, label in (("body", "JNIgetBody"), ("set_read", "JNIsetReadFlag"),
                        ("attachment_names", "JNIgetAttachmentFileName"), ("recipients", "JNIgetAllRecipients"),
                        ("delete", "JNIdeleteMessage")):
        big, small = operations[sizes[2]][name], operations[sizes[0]][name]
        add("%s per call, %d vs %d" % (label, sizes[2], sizes[0]), us(big), us(small), "%.2fx" % (big / small),
            "<= 1.2x", big / small <= 1.2, "")

    # One message with a large attachment: reading the Inbox, saving the file.
    root = workstation("attachment")
    payload = os.path.join(OUT, "work", "payload.bin")
    with open(payload, "wb") as out:
        out.write(os.urandom(attachment_mib * 1024 * 1024))
    compose_big_message(root, payload)
    values, rss, _ = java("bigread", root)
    add("JNIread, one message with %d MiB attached" % attachment_mib, "%.1f ms" % values["bigread"], "-", "-",
        "< 20 ms", values["bigread"] < 20, "%.0f MiB" % rss)
    saved = os.path.join(OUT, "work", "saved")
    shutil.rmtree(saved, ignore_errors=True)
    os.makedirs(saved)
    values, rss, _ = java("attachment", root, saved)
    os.remove(os.path.join(saved, "payload.bin"))
    start = time.monotonic()
    run(["cp", payload, saved + "/"])
    copy = time.monotonic() - start
    os.remove(os.path.join(saved, "payload.bin"))
    jakarta, jakarta_rss, _ = java("jakarta-save", root, bob_message(root), saved)
    throughput = copy * 1000 / values["attachment_time"]
    add("JNIgetAttachment %d MiB, throughput" % attachment_mib, "%.0f ms" % values["attachment_time"],
        "cp %.0f ms; Jakarta %.0f ms" % (copy * 1000, jakarta["jakarta_save_time"]), "%.2fx" % throughput,
        ">= 0.5x cp", throughput >= 0.5, "%.0f / %.0f MiB" % (rss, jakarta_rss))
    grown = values["attachment_rss"] / attachment_mib
    add("JNIgetAttachment %d MiB, RSS over baseline" % attachment_mib, "%.0f MiB" % values["attachment_rss"],
        "Jakarta +%.0f MiB" % jakarta["jakarta_save_rss"], "%.2fx size" % grown, "<= 1.2x", grown <= 1.2, "")

    # A send of ten files to three mailboxes against GMime writing the same three copies.
    root = workstation("send")
    files = []
    for k in range(10):
        path = os.path.join(OUT, "work", "file-%d.bin" % k)
        with open(path, "wb") as out:
            out.write(os.urandom(send_mib * 1024 * 1024))
        files.append(path)
    values, rss, _ = java("send", root, *files)
    anchor, anchor_rss, anchor_wall = measured([os.path.join(OUT, "gmime_copies")]
                                               + [maildir(root, alias) for alias in ("bob", "carol", "dave")]
                                               + ["--"] + files)
    ratio = values["send_time"] / (anchor_wall * 1000)
    add("JNIsend 10 x %d MiB to 3 mailboxes" % send_mib, "%.0f ms" % values["send_time"],
        "GMime %.0f ms" % (anchor_wall * 1000), "%.2fx" % ratio, "<= 1.2x", ratio <= 1.2,
        "%.0f / %.0f MiB" % (rss, anchor_rss))
    grown = values["send_rss"] / (10 * send_mib)
    add("JNIsend, RSS over baseline", "%.0f MiB" % values["send_rss"], "%d MiB attached" % (10 * send_mib),
        "%.2fx size" % grown, "<= 1.2x", grown <= 1.2, "")

    # mapiemu deliver, one process per message, against cp of the file.
    root = workstation("deliver")
    message = os.path.join(OUT, "work", "deliver.eml")
    with open(message, "w", newline="") as out:
        out.write(message_text(1, random.Random(1)))
    env = dict(os.environ, MAPIEMU_ROOT=root)
    start = time.monotonic()
    for _ in range(delivers):
        subprocess.run([MAPIEMU, "deliver", SERVER, "bob", message], env=env, stdout=subprocess.DEVNULL, check=True)
    ours = (time.monotonic() - start) / delivers
    target = os.path.join(maildir(root, "carol"), "new")
    start = time.monotonic()
    for k in range(delivers):
        subprocess.run(["cp", message, os.path.join(target, "copy-%d" % k)], check=True)
    anchor = (time.monotonic() - start) / delivers
    _, rss, _ = measured([MAPIEMU, "deliver", SERVER, "bob", message], env)
    _, cp_rss, _ = measured(["cp", message, os.path.join(target, "copy-rss")])
    add("mapiemu deliver per message (%d processes)" % delivers, "%.2f ms" % (ours * 1000),
        "cp %.2f ms" % (anchor * 1000), "%.2fx" % (ours / anchor), "<= 1.5x", ours / anchor <= 1.5,
        "%.1f / %.1f MiB" % (rss, cp_rss))

    # The registry's own benchmark, when it is there.
    # Its arguments: the build measured, then the scale.
    for script in sorted(glob.glob(os.path.join(ROOT, "bench", "registry*"))):
        say("bench: %s" % os.path.relpath(script, ROOT))
        subprocess.run(["bash", script, BUILD, str(scale)], cwd=ROOT)

    missed = [row[0] for row in rows if not row[5]]
    say("bench: %d figures, %d goals missed%s" % (len(rows), len(missed), (": " + "; ".join(missed)) if missed else ""))


def compose_big_message(root, payload):
    """Bob's Inbox holds one message carrying the payload, as a mail client would write it."""
    import base64
    directory = os.path.join(maildir(root), "new")
    with open(payload, "rb") as source, open(os.path.join(directory, "1766649600.M1P1Q1.big"), "wb") as out:
        out.write(b"From: Alice Archer <alice@example.com>\r\nTo: Bob Builder <bob@example.com>\r\n"
                  b"Subject: The big file\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"big\"\r\n"
                  b"\r\n--big\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nHere it is.\r\n--big\r\n"
                  b"Content-Type: application/octet-stream\r\n"
                  b"Content-Disposition: attachment; filename=\"payload.bin\"\r\n"
                  b"Content-Transfer-Encoding: base64\r\n\r\n")
        while True:
            chunk = source.read(57 * 1024 * 16)
            if not chunk:
                break
            encoded = base64.encodebytes(chunk).replace(b"\n", b"\r\n")
            out.write(encoded)
        out.write(b"--big--\r\n")


def bob_message(root):
    return glob.glob(os.path.join(maildir(root), "new", "*"))[0]


if __name__ == "__main__":
    main()
