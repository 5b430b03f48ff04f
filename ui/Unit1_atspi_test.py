#!/usr/bin/python3
"""What a screen reader finds in the running program, through the desktop's accessibility bus.

    Unit1_atspi_test.py PROGRAM

Starts PROGRAM on the X display and D-Bus session it is given (tests/support/private-session makes them),
with Qt's AT-SPI bridge on, and walks the program's accessibility tree as a screen reader does:
every control that is shown and takes the focus has a name, the page control among them, and the
region table's text is nowhere. Exit status 0 when all holds, 1 when not, 77 (skipped) without
pyatspi (Debian python3-pyatspi) or a display.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
START_LIMIT_SECONDS = 30
WHOLE_LIMIT_SECONDS = 120
TABLE_TEXT = "北京市东城区"  # a line of the region table, which the tree must not carry

try:
    import pyatspi
except ImportError:
    pyatspi = None


def find_application(program):
    """The accessible application of the process PROGRAM once it has joined the bus; None when it
    ends first or takes too long."""
    deadline = time.monotonic() + START_LIMIT_SECONDS
    while time.monotonic() < deadline and program.poll() is None:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == program.pid:
                return application
        time.sleep(0.2)
    return None


def nodes(root):
    """ROOT and everything below it, depth first."""
    yield root
    for child in root:
        if child is not None:
            yield from nodes(child)


def texts(node):
    """The name, the description and the whole text of NODE."""
    found = [node.name or "", node.description or ""]
    try:
        text = node.queryText()
        found.append(text.getText(0, text.characterCount))
    except NotImplementedError:
        pass
    return found


def path(node):
    """NODE's place in the tree, as the roles and names from the application down."""
    steps = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        steps.append("%s %r" % (node.getRoleName(), node.name))
        node = node.parent
    return " < ".join(steps)


def problems(application):
    """What is wrong in APPLICATION's tree, one text each; empty when all holds."""
    found = []
    for node in nodes(application):
        states = node.getState()
        if (states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)
                and not node.name):
            found.append("a control that takes the focus has no name: " + path(node))
        if any(TABLE_TEXT in text for text in texts(node)):
            found.append("the region table is in the tree: " + path(node))
    return found


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if pyatspi is None or not os.environ.get("DISPLAY"):
        print("Unit1_atspi_test: needs pyatspi and a display (run under tests/support/private-session)",
              file=sys.stderr)
        return SKIPPED
    signal.alarm(WHOLE_LIMIT_SECONDS)  # a bus that stops answering ends the test, never hangs it
    runtime_dir = tempfile.mkdtemp(prefix="tovrand-atspi-")
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir, XDG_SESSION_ID="atspi-test",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([arguments[0]], env=environment, stdin=subprocess.DEVNULL)
    try:
        application = find_application(program)
        if application is None:
            print("the program did not join the accessibility bus (it ended with %s)"
                  % program.poll(), file=sys.stderr)
            return 1
        found = problems(application)
        for problem in found:
            print(problem, file=sys.stderr)
        return 1 if found else 0
    finally:
        program.terminate()
        program.wait()
        shutil.rmtree(runtime_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
