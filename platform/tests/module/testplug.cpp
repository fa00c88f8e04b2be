// A plug-in with one menu-installer-like export and a load counter, for the
// tests of loading libraries by configured name.
namespace {
int gLoads = 0;
struct CountLoad {
  CountLoad() { ++gLoads; }
} gCountLoad;
}  // namespace

extern "C" int TestPlugAdd(int a, int b) { return a + b; }
extern "C" int TestPlugLoads() { return gLoads; }
