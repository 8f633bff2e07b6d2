// disk-sorvik: the app's window, or a hand-over of links to the app that already runs.

#include "Disk_Sorvik/program/AppMain.h"

int main(int argc, char *argv[])
{
    return sorvik::appMain(argc, argv);
}
