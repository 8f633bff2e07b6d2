"""The main window's pages as the accessibility bus shows them: the sidebar's rows, and which page is on
screen (its content carries the page's title as its name); and the small home the tests over every page
scan."""

import os

from fixture_home import FixtureHome

# The sidebar's pages, top to bottom; the last two are pinned below the list.
PAGES = ("Search", "Overview", "Large Files", "Apps", "DevTools", "AI Agents", "Duplicates", "Optimize", "Activity",
         "Settings", "CLI and Agents")
PINNED = ("Settings", "CLI and Agents")
SIDEBAR_ROLES = ("list item", "check box", "push button")


def row(app, title):
    """The sidebar's row of the page: an item of its list, or a pinned row, which reads as one too."""
    return app.find(title, "list item")


def page_content(app, node):
    """Whether node, named by a page's title, is that page's content on screen: no sidebar row, and showing."""
    return node.getRoleName() not in SIDEBAR_ROLES and node.getState().contains(app.pyatspi.STATE_SHOWING)


def on_screen(app, title):
    """The page's content, when it shows."""
    return app.find_where(lambda name, node: name == title and page_content(app, node))


def shown(app):
    """The titles of the pages on screen (exactly one, when all is well), from one reading of the tree: each
    reading asks the app for every node anew."""
    found = {name for name, _ in app.matching(lambda name, node: name in PAGES and page_content(app, node))}
    return [title for title in PAGES if title in found]


# Caches the engine knows for safe to delete: the Safe to Clean card's and the approval panel's rows.
CACHES = (".cache/pip", ".npm/_cacache")


def small_home(prefix, large_files=None):
    """A home with a few files and two safe caches, which the app scans at launch; large_files maps more
    files (relative paths) to their sizes, and Large Files then lists the files of 50 MB or more."""
    home = FixtureHome(prefix, usual_places=True)
    for relative, size in (large_files or {}).items():
        home.write(relative, size)
    for relative, size in (("Documents/notes.txt", 1200), ("Documents/Reports/2024.pdf", 250_000),
                           ("Pictures/beach.jpg", 1_300_000)):
        home.write(relative, size)
    home.write(".cache/pip/wheels/numpy.whl", data=os.urandom(300_000))
    home.write(".npm/_cacache/index-v5/ab/cd", data=os.urandom(200_000))
    # No background monitor: the test owns the session bus and looks only at the app.
    preferences = {"DiskSorvikScope": home.home, "DiskSorvikMonitorOff": True}
    if large_files:
        preferences.update({"DiskSorvikLargeFolders": False, "DiskSorvikLargeMinSize": "50000000"})
    home.prefer(preferences)
    return home


def approval_panel(app):
    """The approval panel on screen: a dialog named by its request ("A command wants to delete 2 items")."""
    return app.find_where(lambda name, node: node.getRoleName() == "dialog" and " wants to " in name
                          and node.getState().contains(app.pyatspi.STATE_SHOWING))
