// The editor's own start, app/main.cpp as it is (the command line, the translations, the
// journal sweep, the window), with the probe that reports the first paint.
#include "PaintProbe.h"

#define main EditorMain
#include "../app/main.cpp"
#undef main

int main(int argc, char* argv[]) { return EditorMain(argc, argv); }
