// The editor: its window, or --help and --version.
#include "Start.h"

int main(int argc, char* argv[]) { return RunEditor(argc, argv); }
