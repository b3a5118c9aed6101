#!/usr/bin/env bash
# Verdicts as theorems: the Coq library in coq/ compiles; the exported proofs of a pass, a
# hole and an inessential class compile and rest on no axiom; planted faults each make
# coqc refuse the proof; a misprinted family is caught by the family check.
# Runs from the repository root after build/release has been built.
set -euo pipefail
cd "$(dirname "$0")/../.."

bin=build/release/amberlode-report
verify=tools/amberlode-verify-certificate
[ -x "$bin" ] || { echo "no release build at $bin" >&2; exit 1; }

. .ci/packages.sh
ensure_packages coq
. .ci/lib.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
lib="$tmp/lib"
out_dir="$tmp/proofs"
mkdir "$out_dir"
coq() { coqc -Q "$lib" Amberlode -R "$out_dir" Proofs "$@"; }

echo "-- library"
cp -r coq "$lib"
rm -f "$lib"/*.vo "$lib"/*.vok "$lib"/*.vos "$lib"/*.glob
for v in $(grep '\.v$' coq/_CoqProject); do
  (cd "$lib" && coqc -Q . Amberlode "$v") || fail "coq/$v does not compile"
done
[ "$failures" = 0 ] || exit 1

echo "-- exported proofs"
big=18446744073709551615
# name, candidate, the report's options, the verdict the theorem states
exports=(
  "erdos examples/erdos-12.txt - pass"
  "big_pass tests/certificate/families/big-pass.txt - pass"
  "tower tests/coq/tower-12.txt --period-limit=$big pass"
  "tower_hole tests/coq/tower-12-hole.txt --period-limit=$big hole"
  "uncovered examples/verdicts/uncovered.txt - hole"
  "worst tests/certificate/families/worst.txt - inessential"
  "not_minimal examples/verdicts/not-minimal.txt - inessential"
)
for row in "${exports[@]}"; do
  read -r name file options verdict <<<"$row"
  [ "$options" = - ] && options=
  # shellcheck disable=SC2086
  "$bin" $options --coq "$out_dir/$name.v" "$file" >/dev/null || true
  [ -s "$out_dir/$name.v" ] || { fail "$file: no proof written"; continue; }
  grep -q "^Theorem verdict : $verdict " "$out_dir/$name.v" || fail "$file: not a $verdict theorem"
  out=$("$verify" --coq "$file" "$out_dir/$name.v" 2>&1) || fail "$file: family check: $out"
  coq "$out_dir/$name.v" || { fail "$file: coqc refused the exported proof"; continue; }
  printf 'From Proofs Require %s.\nPrint Assumptions %s.verdict.\n' "$name" "$name" \
    >"$out_dir/assumptions_$name.v"
  coq "$out_dir/assumptions_$name.v" | grep -qx "Closed under the global context" ||
    fail "$file: the theorem rests on assumptions"
done

# The faults below are planted in Erdős's proof, which must compile as it is.
[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }

echo "-- planted faults"
# name, sed script on Erdős's exported proof: each must make coqc fail
faults=(
  "hole s/(12, 7)/(12, 11)/g"
  "non_canonical s/(4, 1)/(4, 5)/g"
  "witness_in_two_classes s/witnesses : list Z := \[2;/witnesses : list Z := [0;/"
  "swapped_child s/\[(1, \[0\]); (3, \[2; 1; 3; 4\])\]/[(3, [2; 1; 3; 4]); (1, [0])]/"
  "wrong_hint s/(3, \[2; 1; 3; 4\])/(3, [2; 1; 4; 3])/"
)
for row in "${faults[@]}"; do
  read -r name script <<<"$row"
  sed "$script" "$out_dir/erdos.v" >"$out_dir/fault_$name.v"
  cmp -s "$out_dir/erdos.v" "$out_dir/fault_$name.v" && { fail "fault $name: planted nowhere"; continue; }
  # Refused by the kernel at Qed, where the checker's answer is false: not for a typo.
  if coq "$out_dir/fault_$name.v" >"$tmp/coqc.txt" 2>&1; then
    fail "fault $name: coqc accepted it"
  elif ! grep -q 'The term "eq_refl" has type "true = true"' "$tmp/coqc.txt"; then
    cat "$tmp/coqc.txt"
    fail "fault $name: coqc refused it for another reason"
  fi
done

echo "-- family check"
sed 's/^  (6, 5);$/  (6, 1);/' "$out_dir/erdos.v" >"$out_dir/misprinted.v"
want="$out_dir/misprinted.v:12: class 4 of the proof's family is (6, 1), the candidate's is 6 5"
got=0
out=$("$verify" --coq examples/erdos-12.txt "$out_dir/misprinted.v" 2>&1) || got=$?
[ "$got" = 1 ] && [ "$out" = "$want" ] || fail "misprinted family: status $got, $out"

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "coq: library, exported proofs, faults and family check all as expected"
