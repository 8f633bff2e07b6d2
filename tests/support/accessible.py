"""One of our programs as assistive technologies see it over the accessibility bus: its nodes, the one
showing with a name and role, the texts of its labels, whether its window is active, and pressing a
button the way a screen reader does."""

from xdisplay import wait_for, walk


class AccessibleApp:
    def __init__(self, pyatspi, process, name="disk-sorvik", limit=60.0):
        self.pyatspi = pyatspi
        self.process = process
        self.name = name
        self.limit = limit

    def root(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and (app.get_process_id() == self.process.pid or app.name == self.name):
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

    def find(self, name, role=None, showing=True):
        for node in self.nodes():
            try:
                if node.name != name or (role and node.getRoleName() != role):
                    continue
                states = node.getState()
                if showing and not states.contains(self.pyatspi.STATE_SHOWING):
                    continue
                return node
            except Exception:
                continue
        return None

    def describe(self):
        """What the app shows, one node a line, for a failure's report."""
        if self.process.poll() is not None:
            return f"the app has ended with {self.process.returncode}"
        if self.root() is None:
            return "the app is not on the accessibility bus"
        lines = []
        for node in self.nodes():
            try:
                if node.getState().contains(self.pyatspi.STATE_SHOWING):
                    box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
                    lines.append(f"{node.getRoleName()}: {node.name!r} at {box.x},{box.y} {box.width}x{box.height}")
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

    def window_active(self):
        for node in self.nodes():
            try:
                if node.getRoleName() == "frame":
                    return node.getState().contains(self.pyatspi.STATE_ACTIVE)
            except Exception:
                continue
        return False

    def enabled(self, node):
        return node is not None and node.getState().contains(self.pyatspi.STATE_ENABLED)

    def press(self, name, role="push button"):
        button = wait_for(f'the "{name}" {role}, enabled', self.limit,
                          lambda: (lambda b: b if self.enabled(b) else None)(self.find(name, role)))
        button.queryAction().doAction(0)
