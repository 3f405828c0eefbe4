// The smallest program `launcherctl pack` takes as a launcher base: it carries the launcher's
// version block (see tests/CMakeLists.txt) and ends at once with status 0.
int main() { return 0; }
