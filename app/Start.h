// The editor's start: reads the command line (--help and --version need no display), starts
// the window, opening the file named on the command line if there is one, and returns the
// program's exit status when the window closes. The program's main() and the start-up
// benchmark both run it.
#pragma once

int RunEditor(int argc, char* argv[]);
