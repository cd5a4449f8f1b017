#!/usr/bin/python3
"""What a screen reader reads of Zelmora, through the AT-SPI tree: the text
under the caret in the view, the name of the code page list, and the message
of a message box. Run inside a D-Bus session with the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (see check_screen_reader.sh)."""
import subprocess
import sys
import time

import pyatspi


def find(node, predicate, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if predicate(node):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), predicate, depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def app_named(name, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name and name in app.name.lower():
                return app
        time.sleep(0.5)
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    time.sleep(0.6)


def main():
    failures = 0
    checks = 0

    def check(what, ok, detail=""):
        nonlocal failures, checks
        print(("ok   " if ok else "FAIL ") + what + (f": {detail}" if detail else ""))
        checks += 1
        failures += 0 if ok else 1

    app = app_named("zelmora")
    check("the program is in the accessibility tree", app is not None)
    if app is None:
        return 1
    view = find(app, lambda n: n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_EDITBAR)
                and n.name.endswith(sys.argv[1]))
    check("the text view is named by its file", view is not None)
    if view is not None:
        text = view.queryText()
        check("the view's text is read", text.getText(0, len(sys.argv[2])) == sys.argv[2], repr(text.getText(0, len(sys.argv[2]))))
        check("the caret starts at the beginning", text.caretOffset == 0, str(text.caretOffset))
        states = view.getState()
        check("the view is read-only", states.contains(pyatspi.STATE_READ_ONLY) or not states.contains(pyatspi.STATE_EDITABLE))
        key("End")
        line, start, end = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        check("End moves the caret to the end of the first line", text.caretOffset == len(sys.argv[3]),
              f"caret {text.caretOffset}, line {line!r}")
        key("shift+Home")
        check("Shift+Home selects the line", text.getNSelections() == 1 and text.getSelection(0) == (0, len(sys.argv[3])),
              str(text.getSelection(0) if text.getNSelections() else None))
    combo = find(app, lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX)
    check("the code page list is named", combo is not None and combo.name.startswith("Code Page"),
          combo.name if combo is not None else "none")

    # A message box: find a word the text does not hold.
    key("ctrl+f")
    subprocess.run(["xdotool", "type", "--delay", "50", "zzzqqq"], check=True)
    key("Return")
    alert = None
    end_time = time.time() + 10
    while alert is None and time.time() < end_time:
        alert = find(app, lambda n: n.getRole() == pyatspi.ROLE_ALERT)
        time.sleep(0.5)
    check("a message box is an alert", alert is not None)
    if alert is not None:
        check("the alert carries its message", "zzzqqq" in (alert.description or ""), repr(alert.description))
        names = []
        find(alert, lambda n: names.append((n.getRoleName(), n.name)) and False)
        check("its picture and close button are named",
              any(r in ("image", "label", "icon") and n == "Information" for r, n in names)
              and any(n == "Close" for _, n in names), str(names))
    print(f"screen reader: {checks - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
