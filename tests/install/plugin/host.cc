// Loads the checker plugin with dlopen and checks two candidates through it: Erdős's
// covering, which passes, and the same family without 7 (mod 12), which leaves residue 7
// uncovered. Exits 0 when both lines are the command's.
//   plugin_host PLUGIN.so
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using CheckFn = int (*)(const char*, char*, size_t);

bool expect(CheckFn check, const char* text, int kind, const char* line) {
  char out[256];
  const int got = check(text, out, sizeof out);
  std::fputs(out, stdout);
  if (got == kind && std::strcmp(out, line) == 0) return true;
  std::fprintf(stderr, "plugin_host: kind %d, expected %d and %s", got, kind, line);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: plugin_host PLUGIN.so\n", stderr);
    return 2;
  }
  void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "plugin_host: %s\n", dlerror());
    return 1;
  }
  const auto check = reinterpret_cast<CheckFn>(dlsym(plugin, "plugin_check"));
  if (check == nullptr) {
    std::fprintf(stderr, "plugin_host: %s\n", dlerror());
    return 1;
  }
  const bool pass = expect(check, "12 5 2 0 3 0 4 1 6 5 12 7", 0,
                           "PASS: 5 canonical classes have distinct moduli <= 12, cover all "
                           "residues modulo 12, and every class is essential\n");
  const bool fail =
      expect(check, "12 4 2 0 3 0 4 1 6 5", 1,
             "FAIL: not a covering system: residue 7 modulo the common period 12 is uncovered\n");
  dlclose(plugin);
  return pass && fail ? 0 : 1;
}
