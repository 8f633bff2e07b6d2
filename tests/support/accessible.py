"""One of our programs as assistive technologies see it over the accessibility bus, and driven as a person
drives it: its nodes, the one showing with a name and role, the texts of its labels, its window's state,
pressing a control the way a screen reader does, and clicking or typing into it with the pointer and the
keyboard of the test's X server."""

import os
import time

from xdisplay import XInput, wait_for, walk


class AccessibleApp:
    """process: the program started by the test, found on the bus by its pid (a second instance handing on
    a link and leaving has the same name); without it, the program called name on the bus. limit: seconds to wait for a control to be ready."""

    def __init__(self, pyatspi, process=None, name="disk-sorvik", limit=60.0, display=None):
        self.pyatspi = pyatspi
        self.process = process
        self.name = name
        self.limit = limit
        self._display = display
        self._input = None

    # ---- reading

    def root(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None:
                    continue
                if app.get_process_id() == self.process.pid if self.process is not None else app.name == self.name:
                    return app
            except Exception:
                continue
        return None

    def nodes(self):
        app = self.root()
        if app is None:
            return []
        app.clearCache()
        return list(walk(app))

    def find(self, name, role=None, showing=True, enabled=False, prefix=False):
        """The first node called name (or whose name starts with it), of that role, on the screen and
        enabled when asked; None when there is none."""
        for node in self.nodes():
            try:
                text = node.name or ""
                if not (text.startswith(name) if prefix else text == name):
                    continue
                if role is not None and node.getRoleName() != role:
                    continue
                states = node.getState()
                if showing and not states.contains(self.pyatspi.STATE_SHOWING):
                    continue
                if enabled and not states.contains(self.pyatspi.STATE_ENABLED):
                    continue
                return node
            except Exception:
                continue
        return None

    def matching(self, test):
        """(name, node) of every node for which test(name, node) holds, from one reading of the tree; a node
        that goes away while it is looked at is passed over."""
        for node in self.nodes():
            try:
                name = node.name or ""
                hit = test(name, node)
            except Exception:
                continue
            if hit:
                yield name, node

    def find_where(self, test):
        """The first node for which test(name, node) holds."""
        return next((node for _, node in self.matching(test)), None)

    def describe(self):
        """What the program shows, one node a line, for a failure's report."""
        if self.process is not None and self.process.poll() is not None:
            return f"the program has ended with {self.process.returncode}"
        if self.root() is None:
            return "the program is not on the accessibility bus"
        lines = []
        for node in self.nodes():
            try:
                box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
                shown = "" if node.getState().contains(self.pyatspi.STATE_SHOWING) else " (hidden)"
                lines.append(f"{node.getRoleName()}: {node.name!r} at {box.x},{box.y} {box.width}x{box.height}{shown}")
            except Exception:
                continue
        return "\n".join(lines)

    def texts(self):
        found = []
        for node in self.nodes():
            try:
                if node.getRoleName() == "label" and node.name:
                    found.append(node.name)
            except Exception:
                continue
        return found

    def window(self):
        for node in self.nodes():
            try:
                if node.getRoleName() == "frame":
                    return node
            except Exception:
                continue
        return None

    def window_title(self):
        window = self.window()
        return window.name if window is not None else None

    def window_active(self):
        return self.active(self.window())

    def keyboard_focus(self):
        """The control that has the keyboard: the last showing node in the focused state (an item view's
        current item after the view itself); None when no window of the program has the keyboard. Qt reports
        a view's current item focused even while the keyboard is elsewhere: an item of a view counts only with
        its view (an item that is a control of its own, as the sidebar's pinned rows are, counts alone)."""
        found = None
        for node in self.nodes():
            try:
                states = node.getState()
                if not (states.contains(self.pyatspi.STATE_FOCUSED) and states.contains(self.pyatspi.STATE_SHOWING)):
                    continue
                parent = node.parent
                if node.getRoleName() in ("list item", "table cell", "tree item") and \
                        parent.getRoleName() in ("list", "list box", "table", "tree", "tree table") and \
                        not parent.getState().contains(self.pyatspi.STATE_FOCUSED):
                    continue
                found = node
            except Exception:
                continue
        return found

    def unnamed(self, root, identifier=lambda name: False):
        """What a screen reader could focus or act on below root (showing) without a name of its own: no name,
        or a name for which identifier holds (a class or object name of the program). Each as "role 'name'"."""
        found = []
        for node in walk(root):
            try:
                states = node.getState()
                if not states.contains(self.pyatspi.STATE_SHOWING):
                    continue
                try:
                    actions = node.queryAction().nActions
                except NotImplementedError:
                    actions = 0
                name = (node.name or "").strip()
                if (states.contains(self.pyatspi.STATE_FOCUSABLE) or actions) and (not name or identifier(name)):
                    found.append(f"{node.getRoleName()} {name!r}")
            except Exception:
                continue
        return found

    def active(self, window):
        return window is not None and window.getState().contains(self.pyatspi.STATE_ACTIVE)

    def enabled(self, node):
        return node is not None and node.getState().contains(self.pyatspi.STATE_ENABLED)

    def checked(self, node):
        return node is not None and node.getState().contains(self.pyatspi.STATE_CHECKED)

    def focused(self, node):
        return node is not None and node.getState().contains(self.pyatspi.STATE_FOCUSED)

    def extents(self, node):
        return node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)

    # ---- pressing, as a screen reader does

    def act(self, node):
        """Runs the node's press, toggle or click action, whichever it has first."""
        try:
            action = node.queryAction()
        except NotImplementedError:
            action = None
        found = {action.getName(i).lower(): i for i in range(action.nActions)} if action is not None else {}
        for name in ("press", "toggle", "click"):
            if name in found:
                action.doAction(found[name])
                return
        raise SystemExit(f"{node.name!r} cannot be pressed: {sorted(found)}")

    def press(self, name, role="push button"):
        button = wait_for(f'the "{name}" {role}, enabled', self.limit,
                          lambda: (lambda b: b if self.enabled(b) else None)(self.find(name, role)))
        button.queryAction().doAction(0)

    # ---- the pointer and the keyboard

    def input(self):
        if self._input is None:
            self._input = XInput(self._display or os.environ["DISPLAY"])
        return self._input

    def click(self, node):
        box = self.extents(node)
        self.input().click(box.x + box.width // 2, box.y + box.height // 2)

    def click_when_ready(self, what, name, role=None, prefix=False, limit=None):
        node = wait_for(what, self.limit if limit is None else limit,
                        lambda: self.find(name, role, enabled=True, prefix=prefix))
        self.click(node)
        return node

    def key(self, *names):
        self.input().key(*names)

    def switch_window(self):
        """Alt+Tab to the window manager's next window."""
        self.input().switch_window()

    def type(self, text):
        self.input().type(text)

    def focus_window(self):
        """Gives the program's window the keyboard, as a window manager would."""
        return self.input().focus_window_of(self.process.pid)

    def choose(self, button, position, limit=None):
        """Opens the menu of a button and picks its entry at position (from 1) with the keyboard. An open
        popup menu is not on the accessibility bus, but its button stays pressed (a pull-down's reads
        expanded) while it shows; a click
        that lands while the page is still being laid out is lost, so the button is clicked again."""
        deadline = time.monotonic() + (self.limit if limit is None else limit)
        while time.monotonic() < deadline:
            node = self.click_when_ready(f"the {button} button", button, "push button",
                                         limit=deadline - time.monotonic())
            try:
                wait_for(f"the {button} menu", 10.0, lambda: node.getState().contains(self.pyatspi.STATE_PRESSED)
                         or node.getState().contains(self.pyatspi.STATE_EXPANDED))
            except SystemExit:
                continue
            for _ in range(position):
                self.key("Down")
            self.key("Return")
            return
        raise SystemExit(f"the {button} menu did not open")
