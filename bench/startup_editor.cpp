// The editor's own start, as the program runs it (the command line, the translations, the
// journal sweep, the window), with the probe that reports the first paint.
#include "PaintProbe.h"
#include "Start.h"

int main(int argc, char* argv[]) { return RunEditor(argc, argv); }
