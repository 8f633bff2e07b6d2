"""A home of an end-to-end test's own: a new temporary folder holding the person's files, every folder one of
our programs keeps (settings, state, data, cache, the engine's data, the shared container, the runtime
folder), the folder the X server mirrors its screen into, and the programs' stored preferences. Nothing of
the desktop the test runs in reaches a program started in it."""

import json
import os
import shutil
import tempfile

APP_FOLDERS = ("config", "state", "data", "cache", "engine", "container", "runtime")
# Where the XDG folders sit inside the home when a test wants them in their usual places (the uninstall
# names what it removes by them: "Settings (~/.config)").
USUAL_PLACES = {"config": ".config", "data": ".local/share", "cache": ".cache", "state": ".local/state"}
PREFERENCES = "com.qetra.DiskSorvik"


class FixtureHome:
    """folders maps the names in APP_FOLDERS, "fb" and "home" to paths. home is the person's home folder:
    a folder of that name inside the root, or the root itself when None. usual_places puts the XDG folders
    where a desktop keeps them inside the home, instead of beside it."""

    def __init__(self, prefix, home="home", usual_places=False):
        self.root = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.root, 0o700)
        self.home = os.path.join(self.root, home) if home else self.root
        places = USUAL_PLACES if usual_places else {}
        self.folders = {name: os.path.join(self.home, places[name]) if name in places else os.path.join(self.root, name)
                        for name in APP_FOLDERS + ("fb",)}
        self.folders["home"] = self.home
        for path in self.folders.values():
            os.makedirs(path, mode=0o700, exist_ok=True)

    def __getitem__(self, name):
        return self.folders[name]

    def path(self, relative):
        return os.path.join(self.home, relative)

    def write(self, relative, size=0, data=None, mtime=None):
        """A file of the home (relative to it, or an absolute path): data, else size bytes; returns its path."""
        path = relative if os.path.isabs(relative) else self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w" if isinstance(data, str) else "wb") as f:
            f.write(data if data is not None else b"x" * size)
        if mtime is not None:
            os.utime(path, (mtime, mtime))
        return path

    def trash(self, name, size, original, day=1):
        """A file in the home's Trash, as a file manager puts it there: trashed from the folder original (relative
        to the home) on the given day of March 2025."""
        trash = os.path.join(self.folders["data"], "Trash")
        self.write(os.path.join(trash, "files", name), size)
        self.write(os.path.join(trash, "info", name + ".trashinfo"),
                   data=f"[Trash Info]\nPath={self.path(original)}/{name}\nDeletionDate=2025-03-{day:02}T10:00:00\n")

    def install_appimage(self, name):
        """An app of the person's own: ~/Applications/<name>.AppImage (a real program, as an AppImage is) with
        its desktop entry; returns its path."""
        app = self.path(f"Applications/{name}.AppImage")
        os.makedirs(os.path.dirname(app), exist_ok=True)
        shutil.copy("/bin/sleep", app)
        os.chmod(app, 0o755)
        self.write(os.path.join(self.folders["data"], "applications", name.lower() + ".desktop"),
                   data=f"[Desktop Entry]\nType=Application\nName={name}\nExec={app} %F\n")
        return app

    def prefer(self, values, file=PREFERENCES + ".json"):
        """Stores preferences as a program of ours reads them: a JSON object in its settings folder."""
        folder = os.path.join(self.folders["config"], PREFERENCES)
        os.makedirs(folder, mode=0o700, exist_ok=True)
        with open(os.path.join(folder, file), "w") as f:
            json.dump(values, f)

    def files(self, under=None):
        """The paths of every file below under (the home by default), relative to it."""
        top = under or self.home
        return {os.path.relpath(os.path.join(folder, name), top) for folder, _, names in os.walk(top) for name in names}

    def environment(self, display="", accessible=True):
        """The environment of one of our programs on the display, in this home's folders, with assistive
        technologies able to read its windows unless accessible is False."""
        folders = self.folders
        env = dict(os.environ, DISPLAY=display, HOME=self.home, XDG_CONFIG_HOME=folders["config"],
                   XDG_STATE_HOME=folders["state"], XDG_DATA_HOME=folders["data"], XDG_CACHE_HOME=folders["cache"],
                   XDG_RUNTIME_DIR=folders["runtime"], SORVIK_DATA_DIR=folders["engine"],
                   SORVIK_GROUP_CONTAINER=folders["container"], QT_QPA_PLATFORM="xcb",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")  # the checks read figures as the C locale writes them
        if accessible:
            env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        for name in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"):
            env.pop(name, None)
        return env

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
