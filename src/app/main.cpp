// brantel-pos: the point-of-sale core and its loopback page server.
#include "app/app_run.hpp"

int main(int argc, char** argv) { return pos::app::program_main(argc, argv); }
