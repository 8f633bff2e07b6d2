#pragma once
// A program may outlive whoever reads what it writes: the monitor the app started keeps the app's
// standard error, a terminal is closed, `disk-sorvik 2>&1 | head` stops reading, an engine's or a
// caller's end of a pipe or socket goes. Such a write must fail, not end the program (the default of
// SIGPIPE). Call first thing in main; the programs' own children start with the default again
// (ChildLaunch).

namespace sorvik {

void keepRunningWhenReadersGo();

} // namespace sorvik
