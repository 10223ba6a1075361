// bidi-server LIBRARY_PATH: the bidi server process for one device library.
#include "server/server_main.h"

int main(int argc, char** argv) { return BiDiServerMain(argc, argv); }
