// The search state through the installed library: a step that closes the one hole of a
// family, and SearchError thrown inside the library and caught here by its type, which
// needs the library to export the exception's type information.
#include <amberlode/amberlode.h>

#include <cstdio>
#include <vector>

int main() {
  const std::vector<amberlode::ResidueClass> classes = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 11}};
  amberlode::SearchState state(classes);
  if (state.uncovered() != 1 || state.delta(4, 7) != -1) return 1;
  state.move(4, 7);
  if (state.uncovered() != 0 || state.verdict().kind != amberlode::Verdict::Kind::pass) return 1;
  try {
    state.move(5, 0);
    return 1;
  } catch (const amberlode::SearchError& e) {
    if (e.kind() != amberlode::SearchError::Kind::bad_index) return 1;
  }
  std::puts("search state: a step and a caught SearchError");
  return 0;
}
