// Compiled only so that the test programs' shared precompiled header has a
// target to belong to; never run.
int main() { return 0; }
