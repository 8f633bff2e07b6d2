#pragma once
// The program: one running app per user, later launches hand their links to it and exit; otherwise the
// app with its window until it quits. Returns the exit status.

namespace sorvik {

int appMain(int &argc, char **argv);

} // namespace sorvik
