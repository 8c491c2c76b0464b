#!/usr/bin/python3
"""The accessibility audit: walks the screenshot tour with kivo-host and reads every screen
the way a screen reader does, over AT-SPI.

    a11y_audit.py --host KIVO_HOST --backend URL --script TOUR.json --out DIR
                  [--scenes a,b,c] [--pending a,b] [--cache-dir DIR]

Run inside a private D-Bus session with an X server (tools/a11y_audit.sh does both). kivo-host
runs with --tour-audit: at each shot it writes what it draws (kivo_module/tour/a11y_truth.h)
and waits; this script reads the application's AT-SPI tree, holds it against that, and
answers. Tour steps {"a11y": {...}} are done here through AT-SPI actions:
    {"action": "press" | "toggle" | "increase" | "decrease" | "focus",
     "role": "push button", "name": "Continue" | "nameContains": "...", "times": n}
    {"action": "waitFor", "role": ..., "name": ..., "states": ["checked"], "gone": false}
A defect on a screen fails the run unless its scene is listed in --pending (its findings are
printed all the same). Exit 0: no defect outside --pending and every scene walked.
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

# Roles a person acts on: each needs a name.
ACTIONABLE = {
    "push button", "toggle button", "check box", "radio button", "slider", "link", "combo box",
    "menu item", "page tab", "spin button", "entry", "scroll bar", "check menu item",
    "radio menu item", "list item",
}
# Roles that say nothing of what an element is.
NO_ROLE = {"filler", "unknown", "redundant object", "invalid"}
CHECKABLE = {"check box", "radio button", "toggle button", "check menu item", "radio menu item"}

STATE = {
    "showing": pyatspi.STATE_SHOWING,
    "visible": pyatspi.STATE_VISIBLE,
    "enabled": pyatspi.STATE_ENABLED,
    "sensitive": pyatspi.STATE_SENSITIVE,
    "checked": pyatspi.STATE_CHECKED,
    "expandable": pyatspi.STATE_EXPANDABLE,
    "expanded": pyatspi.STATE_EXPANDED,
    "focused": pyatspi.STATE_FOCUSED,
    "selected": pyatspi.STATE_SELECTED,
}


def log(*args):
    print("[a11y]", *args, file=sys.stderr, flush=True)


class Node:
    __slots__ = ("acc", "id", "role", "name", "description", "states", "rect", "value", "actions", "depth", "showing", "where")

    def __init__(self, acc, depth, parent_showing):
        self.acc = acc
        self.depth = depth
        self.where = ""
        path = acc.path if hasattr(acc, "path") else ""
        try:
            self.id = int(str(path).rsplit("/", 1)[-1])
        except ValueError:
            self.id = None
        self.role = acc.getRoleName()
        self.name = acc.name or ""
        self.description = acc.description or ""
        st = acc.getState()
        self.states = {k for k, v in STATE.items() if st.contains(v)}
        self.showing = parent_showing and "showing" in self.states
        try:
            comp = acc.queryComponent()
            e = comp.getExtents(pyatspi.WINDOW_COORDS)
            self.rect = (e.x, e.y, e.width, e.height)
        except NotImplementedError:
            self.rect = None
        try:
            v = acc.queryValue()
            self.value = (v.currentValue, v.minimumValue, v.maximumValue, v.minimumIncrement)
        except NotImplementedError:
            self.value = None
        try:
            a = acc.queryAction()
            self.actions = [a.getName(i).lower() for i in range(a.nActions)]
        except NotImplementedError:
            self.actions = []



    def label(self):
        return "%s \"%s\"%s" % (self.role, self.name, " in " + self.where if self.where else "")


def walk(acc, depth=0, parent_showing=True, out=None):
    out = [] if out is None else out
    if acc is None or depth > 200:
        return out
    try:
        node = Node(acc, depth, parent_showing)
    except Exception:  # noqa: BLE001 - an element that went away while it was read
        return out
    out.append((node, parent_showing))
    for i in range(acc.childCount):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:  # noqa: BLE001 - a child gone mid-walk
            continue
        walk(child, depth + 1, node.showing, out)
    return out


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    ix = max(0, min(ax + aw, bx + bw) - max(ax, bx))
    iy = max(0, min(ay + ah, by + bh) - max(ay, by))
    inter = ix * iy
    union = aw * ah + bw * bh - inter
    return inter / union if union > 0 else 0


def audit(nodes, truth):
    """The defects of one screen: (kind, element, detail)."""
    by_id = {t["id"]: t for t in truth["nodes"]}
    defects = []
    shown = []
    for node, parent_showing in nodes:
        if node.role in ("application", "frame", "window"):
            continue
        t = by_id.get(node.id)
        if t is not None:
            node.where = t.get("where", "")
        if "showing" not in node.states:
            continue
        if not parent_showing:
            defects.append(("hidden-exposed", node.label(), "showing inside a parent that is not"))
            continue
        if t is not None and t["hidden"]:
            defects.append(("hidden-exposed", node.label(), "drawn: " + t["hidden"]))
            continue
        shown.append((node, t))
        actionable = node.role in ACTIONABLE
        if actionable and not node.name.strip():
            defects.append(("no-name", node.label(), "an actionable element without a name"))
        if node.role in NO_ROLE and (node.name.strip() or any(a != "setfocus" for a in node.actions)):
            defects.append(("no-role", node.label(), "exposed without a role"))
        if t is None:
            continue
        enabled = "enabled" in node.states or "sensitive" in node.states
        if enabled != t["enabled"]:
            defects.append(("state", node.label(), "enabled %s, drawn %s" % (enabled, t["enabled"])))
        state = t.get("state", {})
        if node.role in CHECKABLE and "checked" in state and ("checked" in node.states) != state["checked"]:
            defects.append(("state", node.label(), "checked %s, drawn %s" % ("checked" in node.states, state["checked"])))
        if state.get("expandable"):
            # The expanded state, or (Qt Quick cannot set that state) the description's first
            # word: "Expanded" or "Collapsed".
            if "expandable" in node.states:
                said = "expanded" in node.states
            else:
                first = node.description.split(".")[0].strip().lower()
                said = {"expanded": True, "collapsed": False}.get(first)
            if said is None:
                defects.append(("state", node.label(), "drawn expandable, not exposed so"))
            elif said != state["expanded"]:
                defects.append(("state", node.label(), "expanded %s, drawn %s" % (said, state["expanded"])))
        if node.role == "slider":
            if node.value is None:
                defects.append(("state", node.label(), "a slider without a value"))
            elif "value" in state:
                cur, lo, hi, _ = node.value
                want = (state.get("value"), state.get("from", lo), state.get("to", hi))
                if any(abs(a - b) > 1e-6 for a, b in zip((cur, lo, hi), want)):
                    defects.append(("state", node.label(), "value %s..%s..%s, drawn %s..%s..%s" %
                                    (lo, cur, hi, want[1], want[0], want[2])))
    # Two controls on one spot: one of them is a copy, or covers the other.
    controls = [(n, t) for n, t in shown if n.role in ACTIONABLE and n.rect and n.rect[2] > 0 and n.rect[3] > 0]
    for i in range(len(controls)):
        for j in range(i + 1, len(controls)):
            a, b = controls[i][0], controls[j][0]
            if overlap(a.rect, b.rect) > 0.8:
                defects.append(("same-spot", a.label(), "on the spot of " + b.label()))
    # Reading order: a screen reader reads the elements in the tree's order, a person sees
    # them top to bottom. What is read first is the title or a control of the top row (the
    # app bar's Back); nothing read before the heading is drawn below it; and the top row
    # is read before the page's content (what is drawn below the heading).
    in_reach = [n for n, _ in shown if (n.role in ACTIONABLE or n.role == "heading") and n.rect
                and n.rect[2] > 0 and n.rect[3] > 0 and n.rect[1] + n.rect[3] > 0]
    if in_reach:
        topmost = min(in_reach, key=lambda n: n.rect[1])
        top_row = [n for n in in_reach if n.rect[1] < topmost.rect[1] + topmost.rect[3]]
        heading = next((n for n in in_reach if n.role == "heading"), None)
        first = in_reach[0]
        if first is not heading and first not in top_row:
            defects.append(("reading-order", first.label(), "read first, drawn below " + topmost.label()))
        if heading is not None:
            before = in_reach[:in_reach.index(heading)]
            for n in before:
                if n.rect[1] >= heading.rect[1] + heading.rect[3]:
                    defects.append(("reading-order", n.label(), "read before the heading " + heading.label() +
                                    ", drawn below it"))
            content = {id(n) for n in in_reach if n.rect[1] >= heading.rect[1] + heading.rect[3]}
            seen_content = None
            for n in in_reach:
                if id(n) in content and seen_content is None:
                    seen_content = n
                elif n in top_row and n is not heading and seen_content is not None:
                    defects.append(("reading-order", n.label(), "drawn in the top row, read after the page's " +
                                    seen_content.label()))
    # The page's heading may be scrolled out of view (a list scrolled down): it counts while
    # it is in reach, i.e. not hidden for any other reason.
    headings = []
    for node, parent_showing in nodes:
        t = by_id.get(node.id)
        if node.role == "heading" and (("showing" in node.states and parent_showing) if t is None
                                       else t["hidden"] in ("", "clipped", "off-window")):
            headings.append(node)
    # A page still loading has no title drawn yet: its busy indicator says what it is.
    busy = any(n.role == "progress bar" and n.name for n, _ in shown)
    # A sheet or dialog without a drawn title is announced by its name.
    busy = busy or any(n.role == "dialog" and n.name for n, _ in shown)
    if len(headings) > 1 or (not headings and not busy):
        defects.append(("heading", "page", "%d headings shown%s" % (
            len(headings), (": " + ", ".join('"%s"' % h.name for h in headings)) if headings else "")))
    return defects


class Auditor:
    def __init__(self, proc, deadline_s):
        self.proc = proc
        self.deadline_s = deadline_s
        self.app = None
        self.window = None

    def find_app(self):
        deadline = time.monotonic() + self.deadline_s
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.proc.pid:
                        return app
                except Exception:  # noqa: BLE001 - an application leaving
                    pass
            time.sleep(0.05)
        raise RuntimeError("kivo-host never appeared on the accessibility bus")

    def tree(self):
        if self.app is None:
            self.app = self.find_app()
        Atspi.Accessible.clear_cache(self.app)
        # The window shown (the module's, or the gallery's while it is open).
        windows = []
        for i in range(self.app.childCount):
            w = self.app.getChildAtIndex(i)
            if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):
                windows.append(w)
        if not windows:
            return []
        return walk(windows[-1])

    def find(self, wanted, nodes):
        hits = []
        for node, parent_showing in nodes:
            if not (node.showing and parent_showing):
                continue
            if "role" in wanted and node.role != wanted["role"]:
                continue
            if "name" in wanted and node.name != wanted["name"]:
                continue
            if "nameContains" in wanted and wanted["nameContains"] not in node.name:
                continue
            if any(s not in node.states for s in wanted.get("states", [])):
                continue
            hits.append(node)
        return hits

    def step(self, wanted):
        action = wanted.get("action", "press")
        deadline = time.monotonic() + wanted.get("timeoutMs", 15000) / 1000
        want = {"role", "name", "nameContains", "states"}
        what = {k: v for k, v in wanted.items() if k in want}
        while True:
            hits = self.find(what, self.tree())
            if action == "waitFor":
                if bool(hits) != wanted.get("gone", False):
                    return
            elif len(hits) == 1:
                break
            elif len(hits) > 1:
                raise RuntimeError("%d elements match %s" % (len(hits), json.dumps(what)))
            if time.monotonic() > deadline:
                raise RuntimeError("no shown element matches %s" % json.dumps(what))
            time.sleep(0.05)
        name = {"press": "press", "toggle": "toggle", "increase": "increase", "decrease": "decrease",
                "focus": "setfocus"}[action]
        node = hits[0]
        for _ in range(wanted.get("times", 1)):
            self.act(what, node, name, deadline)
            node = None

    def act(self, what, node, name, deadline):
        # A list that its model makes again replaces the element between finding and acting:
        # act on the element that stands there now (until the deadline).
        while True:
            if node is None:
                hits = self.find(what, self.tree())
                node = hits[0] if len(hits) == 1 else None
            if node is not None:
                if name not in node.actions:
                    raise RuntimeError("%s has no %s action (it has %s)" % (node.label(), name, node.actions))
                try:
                    node.acc.queryAction().doAction(node.actions.index(name))
                    return
                except Exception as e:  # noqa: BLE001 - the element went away
                    if "No such object" not in str(e) and "Unknown object" not in str(e):
                        raise
            if time.monotonic() > deadline:
                raise RuntimeError("no shown element matches %s" % json.dumps(what))
            node = None
            time.sleep(0.05)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", required=True)
    ap.add_argument("--backend", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--scenes", default="")
    ap.add_argument("--pending", default="")
    ap.add_argument("--cache-dir", default="")
    ap.add_argument("--deadline", type=float, default=60)
    args = ap.parse_args()

    pending = {s for s in args.pending.split(",") if s}
    cmd = [args.host, "--tour", args.script, "--tour-out", args.out, "--tour-backend", args.backend,
           "--tour-audit"]
    if args.scenes:
        cmd += ["--tour-scenes", args.scenes]
    if args.cache_dir:
        cmd += ["--cache-dir", args.cache_dir]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QUICK_CONTROLS_STYLE="Basic")
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=env, text=True, bufsize=1)
    host_err = []
    failed_scenes = []

    def read_err():
        for line in proc.stderr:
            host_err.append(line)
            if line.startswith("tour: ") and " failed " in line:
                failed_scenes.append(line.strip())
            if line.startswith("tour: "):
                log(line.rstrip())

    threading.Thread(target=read_err, daemon=True).start()

    auditor = Auditor(proc, args.deadline)
    results = []  # (scene, shot, defects)
    for line in proc.stdout:
        if not line.startswith("kivo-a11y "):
            continue
        request = json.loads(line[len("kivo-a11y "):])
        answer = {"ok": True}
        try:
            if "shot" in request:
                with open(request["truth"]) as f:
                    truth = json.load(f)
                nodes = auditor.tree()
                defects = audit(nodes, truth)
                if os.environ.get("KIVO_A11Y_DUMP"):
                    by_id = {t["id"]: t for t in truth["nodes"]}
                    log("tree of", request["shot"])
                    for n, _ in nodes:
                        t = by_id.get(n.id, {})
                        log("  " * n.depth, n.label(), sorted(n.states), n.rect, n.actions,
                            t.get("type"), t.get("objectName"), t.get("hidden"))
                results.append((request["scene"], request["shot"], defects))
            else:
                auditor.step(request["step"])
        except Exception as e:  # noqa: BLE001 - reported to the walk, which fails the scene
            answer = {"ok": False, "error": str(e)}
        proc.stdin.write(json.dumps(answer) + "\n")
        proc.stdin.flush()
    rc = proc.wait()

    # The table by screen.
    bad = 0
    print("\n%-40s %-26s %s" % ("screen", "scene", "defects"))
    for scene, shot, defects in results:
        mark = " (pending)" if scene in pending and defects else ""
        print("%-40s %-26s %d%s" % (shot, scene, len(defects), mark))
        for kind, element, detail in defects:
            print("    %-15s %s: %s" % (kind, element, detail))
        if defects and scene not in pending:
            bad += len(defects)
    print("%d defects%s; kivo-host exit %d" % (bad, " outside the pending scenes" if pending else "", rc))
    for s in failed_scenes:
        print("scene failed: " + s)
    if rc != 0 and not failed_scenes:
        sys.stdout.write("".join(host_err[-40:]))
    return 0 if bad == 0 and rc == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
