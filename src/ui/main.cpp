#include "ui/app/startup.hpp"

int main(int argc, char** argv) { return launcher::ui::RunLauncher(argc, argv); }
